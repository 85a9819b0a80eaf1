#include "exchange/dxf/dxf_chains.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Layers join on their first 8 characters.
constexpr std::size_t kJoinCharacters = 8;
constexpr std::int32_t kNone = -1;

bool meet(const DPoint& p, const DPoint& q, double tol) { return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol; }

// The segments' end points by cells of a grid wider than the tolerance: a
// point meets only points of the cells its tolerance box overlaps. Each cell lists its segments by number, lowest first; a used segment
// is unlinked when a walk meets it.
class EndIndex {
public:
    EndIndex(const std::vector<CDxfSegment>& segments, bool first_ends, double cell)
        : segments_(segments), first_ends_(first_ends), cell_(cell), next_(segments.size(), kNone) {
        std::size_t size = 16;
        while (size < 2 * segments.size()) size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        // From the last segment down, each put in front: the lists run upwards.
        // The slots a few segments ahead are fetched early, so that a large
        // drawing waits on memory once per batch, not once per segment.
        constexpr std::size_t kAhead = 16;
        std::vector<Key> keys(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) keys[i] = key_of(end_of(std::int32_t(i)));
        for (std::size_t i = segments.size(); i-- > 0;) {
            if (i >= kAhead) __builtin_prefetch(&slots_[hash(keys[i - kAhead])], 1);
            Slot& slot = find_or_add(keys[i]);
            next_[i] = slot.head;
            slot.head = std::int32_t(i);
        }
    }

    // The lowest-numbered unused segment above after whose indexed end meets
    // the point, on the join key; kNone when there is none.
    // reach: how far a meeting end can lie from the point on either axis,
    // the tolerance with a margin for rounding.
    template <class Usable>
    std::int32_t Find(const DPoint& point, double tol, double reach, std::int32_t after, const Usable& usable) {
        // Cells are wider than the reach: mostly one cell, at most four.
        const Key low = key_of({point.x - reach, point.y - reach});
        const Key high = key_of({point.x + reach, point.y + reach});
        std::int32_t best = kNone;
        for (std::int64_t x = low.x; x <= high.x; ++x) {
            for (std::int64_t y = low.y; y <= high.y; ++y) {
                Slot* slot = find({x, y});
                if (!slot) continue;
                std::int32_t* link = &slot->head;
                while (*link != kNone) {
                    const std::int32_t s = *link;
                    if (best != kNone && s >= best) break;
                    if (!usable.unused(s)) {
                        *link = next_[std::size_t(s)];
                        continue;
                    }
                    if (s > after && usable.same_layer(s) && meet(end_of(s), point, tol)) {
                        best = s;
                        break;
                    }
                    link = &next_[std::size_t(s)];
                }
            }
        }
        return best;
    }

private:
    struct Key {
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        std::int32_t head = kNone;
        bool used = false;
    };

    const DPoint& end_of(std::int32_t s) const {
        const CDxfSegment& segment = segments_[std::size_t(s)];
        return first_ends_ ? segment.a : segment.b;
    }
    Key key_of(const DPoint& p) const {
        return {static_cast<std::int64_t>(std::floor(p.x / cell_)), static_cast<std::int64_t>(std::floor(p.y / cell_))};
    }
    std::size_t hash(const Key& key) const {
        std::uint64_t h = static_cast<std::uint64_t>(key.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(key.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask_;
    }
    Slot* find(const Key& key) {
        for (std::size_t i = hash(key);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot;
        }
    }
    Slot& find_or_add(const Key& key) {
        for (std::size_t i = hash(key);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                return slot;
            }
            if (slot.key == key) return slot;
        }
    }

    const std::vector<CDxfSegment>& segments_;
    bool first_ends_;
    double cell_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::int32_t> next_;
};

// The chain being built: its points from the head on, with room to put
// points in front.
class ChainPoints {
public:
    void Start(const DPoint& a, const DPoint& b) {
        front_.clear();
        back_.clear();
        back_.push_back(a);
        back_.push_back(b);
    }
    void Append(const DPoint& p) { back_.push_back(p); }
    void Prepend(const DPoint& p) { front_.push_back(p); }
    const DPoint& head() const { return front_.empty() ? back_.front() : front_.back(); }
    const DPoint& tail() const { return back_.back(); }
    std::size_t count() const { return front_.size() + back_.size(); }
    void MoveTo(std::vector<DPoint>& out) const {
        out.insert(out.end(), front_.rbegin(), front_.rend());
        out.insert(out.end(), back_.begin(), back_.end());
    }

private:
    std::vector<DPoint> front_;  // reversed
    std::vector<DPoint> back_;
};

}  // namespace

std::int32_t CDxfSegmentStore::AddLayer(const std::string& name) {
    if (last_ >= 0 && layers_[std::size_t(last_)] == name) return last_;
    const auto [found, added] = ids_.try_emplace(name, std::int32_t(layers_.size()));
    if (added) {
        const auto [key, new_key] =
            key_ids_.try_emplace(name.substr(0, std::min(name.size(), kJoinCharacters)), std::int32_t(key_ids_.size()));
        keys_.push_back(key->second);
        layers_.push_back(name);
    }
    return last_ = found->second;
}

void CDxfSegmentStore::Clear() {
    segments_.clear();
    segments_.shrink_to_fit();
    layers_.clear();
    keys_.clear();
    ids_.clear();
    key_ids_.clear();
    last_ = -1;
}

double CDxfSegmentStore::Tolerance(double eps) const {
    double largest = 0.0;
    for (const CDxfSegment& s : segments_)
        for (double v : {s.a.x, s.a.y, s.b.x, s.b.y}) largest = std::max(largest, std::fabs(v));
    return std::max(eps, eps * largest);
}

CDxfChainSet BuildDxfChains(const CDxfSegmentStore& store, double tolerance, CDxfChainSearch search) {
    CDxfChainSet out;
    const std::vector<CDxfSegment>& segments = store.segments();
    const std::int32_t count = static_cast<std::int32_t>(segments.size());
    const bool joins = tolerance > 0.0;  // false for NaN too
    std::vector<std::uint8_t> used(segments.size(), 0);

    // The reach covers the tolerance and the rounding of a coordinate less
    // it. Cells of many reaches make most look-ups one cell (a large drawing
    // waits on memory for each), and are wide enough that every cell number
    // of the drawing fits in 64 bits.
    double largest = 0.0;
    for (const CDxfSegment& s : segments)
        for (double v : {s.a.x, s.a.y, s.b.x, s.b.y}) largest = std::max(largest, std::fabs(v));
    const double reach = 1.5 * tolerance + largest * 0x1p-50;
    const double cell = std::max(16.0 * reach, largest * 0x1p-40);
    const bool indexed = joins && search == CDxfChainSearch::kIndexed;
    std::unique_ptr<EndIndex> starts, ends;
    if (indexed) {
        starts = std::make_unique<EndIndex>(segments, true, cell);
        ends = std::make_unique<EndIndex>(segments, false, cell);
    }

    ChainPoints chain;
    for (std::int32_t s = 0; s < count; ++s) {
        if (used[std::size_t(s)]) continue;
        const CDxfSegment& first = segments[std::size_t(s)];
        const std::int32_t key = store.join_key(first.layer);
        chain.Start(first.a, first.b);
        used[std::size_t(s)] = 1;
        std::int32_t taken = 1;
        bool closed = joins && meet(chain.head(), chain.tail(), tolerance);
        struct Usable {
            const std::vector<std::uint8_t>& used;
            const std::vector<CDxfSegment>& segments;
            const CDxfSegmentStore& store;
            std::int32_t key;
            bool unused(std::int32_t t) const { return !used[std::size_t(t)]; }
            bool same_layer(std::int32_t t) const { return store.join_key(segments[std::size_t(t)].layer) == key; }
        } usable{used, segments, store, key};

        // Every segment before s is used: each pass starts after s.
        std::int32_t position = s;
        bool added_in_pass = false;
        while (joins && !closed) {
            std::int32_t next = kNone;
            bool append = false;
            const std::int32_t following = position + 1;
            if (following < count && usable.unused(following) && usable.same_layer(following) &&
                (meet(segments[std::size_t(following)].a, chain.tail(), tolerance) ||
                 meet(segments[std::size_t(following)].b, chain.head(), tolerance))) {
                // The very next segment is the lowest candidate there can be.
                next = following;
                append = meet(segments[std::size_t(next)].a, chain.tail(), tolerance);
            } else if (indexed) {
                const std::int32_t onto_tail = starts->Find(chain.tail(), tolerance, reach, position, usable);
                const std::int32_t onto_head = ends->Find(chain.head(), tolerance, reach, position, usable);
                next = onto_tail == kNone ? onto_head
                       : onto_head == kNone ? onto_tail
                                            : std::min(onto_tail, onto_head);
                append = next != kNone && next == onto_tail;
            } else {
                for (std::int32_t t = following; t < count; ++t) {
                    if (!usable.unused(t) || !usable.same_layer(t)) continue;
                    if (meet(segments[std::size_t(t)].a, chain.tail(), tolerance)) {
                        next = t;
                        append = true;
                        break;
                    }
                    if (meet(segments[std::size_t(t)].b, chain.head(), tolerance)) {
                        next = t;
                        break;
                    }
                }
            }
            if (next == kNone) {
                if (!added_in_pass) break;
                added_in_pass = false;
                position = s;
                continue;
            }
            const CDxfSegment& joined = segments[std::size_t(next)];
            if (append)
                chain.Append(joined.b);
            else
                chain.Prepend(joined.a);
            used[std::size_t(next)] = 1;
            ++taken;
            added_in_pass = true;
            position = next;
            closed = meet(chain.head(), chain.tail(), tolerance);
        }
        CDxfChain made;
        made.first = out.points.size();
        made.segment_count = taken;
        made.layer = first.layer;
        made.closed = closed && taken > 1;
        chain.MoveTo(out.points);
        out.chains.push_back(made);
    }
    return out;
}
