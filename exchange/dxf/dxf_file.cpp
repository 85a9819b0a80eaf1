/*
 * Turns the entities of an ASCII DXF file into straight segments and hands out the chains joined
 * from them. ReadNextChain starts BuildChains, which finds the ENTITIES section and pulls segments
 * from ReadNextSegment; that calls a reader for the entity, and the reader puts its segments in
 * queue_. The text arrives as pairs of a code line and a value line, with room to push one pair
 * back, so the group 0 that ends one entity also starts the next. A ReadError thrown at any depth
 * ends in BuildChains, which keeps its text.
 */
#include "exchange/dxf/dxf_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/core/circle_arc.h"
#include "framework/core/text_utils.h"
#include "plat/text.h"

namespace {

constexpr char kInvalidLine[] = "Line %d of the file is not valid DXF.";
constexpr char kBinaryFile[] = "Only ASCII DXF files can be imported.";
constexpr char kLineTooLong[] = "Line %d of the file is longer than 65536 characters: it is not valid DXF.";
constexpr char kTooManySegments[] =
    "The drawing has more than 50,000,000 line segments once its arcs are divided: it is too large to import.";
constexpr char kReadFailed[] = "The file could not be read to its end.";
constexpr char kCutShort[] = "The file ends inside its ENTITIES section: it may have been cut short.";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Carries a reading failure from deep in the reader to the build, which
// keeps its text and reads nothing.
struct ReadError {
    std::string message;
    bool invalid_line = false;
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// from_chars takes no plus sign, so one is removed first. The whole text must be used up: " +42 "
// gives 42, "12a" fails.
bool parse_integer(std::string_view text, long& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The steps of ArcThrough3Points reach the end up to rounding and the end
// follows once more: the exact end takes the last step's place, leaving
// n + 1 points.
void end_at_exact_end(CPointList& points, int n) {
    // With n = 16 the list holds 18 points: point 17 overwrites point 16 and the size becomes 17.
    // A list of another size is left as it is.
    if (points.get_count() != static_cast<std::size_t>(n) + 2) return;
    points[std::size_t(n)] = points[std::size_t(n) + 1];
    points.set_size(std::size_t(n) + 1);
}

}  // namespace

CDxfFile::CDxfFile(std::FILE* file) : stream_(file) {}

CDxfFile::~CDxfFile() = default;

bool CDxfFile::Import() { return false; }

bool CDxfFile::ExportToDialogPath(const std::filesystem::path&) { return false; }

void CDxfFile::SetArcSegments(int n) { arc_segments_ = std::clamp(n, 1, kMaxArcSteps); }

void CDxfFile::Fail(const std::string& message, bool invalid_line) const { throw ReadError{message, invalid_line}; }

void CDxfFile::FailAtLine(int line) const { Fail(plat::format_c(kInvalidLine, line), true); }

// pair.value is a view into the stream's buffer or into pushed_value_ and holds only until the
// next read or push-back. False means the file ended between two pairs; a bad line throws instead.
bool CDxfFile::ReadGroupPair(Pair& pair) {
    if (pushed_) {
        pushed_ = false;
        pair.code = pushed_code_;
        pair.value = pushed_value_;
        return true;
    }
    // ReadLine returns false for an overlong line, a read failure and the end of the file alike.
    // The first two throw here, so only the end is left to handle.
    const auto stream_failed = [this] {
        if (stream_.line_too_long()) Fail(plat::format_c(kLineTooLong, stream_.GetLineNumber()), false);
        if (stream_.read_failed()) Fail(kReadFailed, false);
    };
    std::string_view code;
    if (!stream_.ReadLine(code)) {
        stream_failed();
        return false;
    }
    const int code_line = stream_.GetLineNumber();
    if (code_line == 1 && code.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        code.remove_prefix(kByteOrderMark.size());
    // The code becomes a number before the value line is read, since that read can move the buffer
    // under the code's view.
    long number = 0;
    if (!parse_integer(code, number) || number < -32768 || number > 32767) FailAtLine(code_line);
    std::string_view value;
    if (!stream_.ReadLine(value)) {
        stream_failed();
        FailAtLine(code_line + 1);
    }
    pair.code = static_cast<int>(number);
    pair.value = value;
    return true;
}

// There is one slot, so a pushed pair must be read again before another is pushed. The value is
// copied because its view ends with the next read.
void CDxfFile::PushBack(const Pair& pair) {
    pushed_ = true;
    pushed_code_ = pair.code;
    pushed_value_.assign(pair.value);
}

// take must use or copy the value during its call. What it has set stays set when the file ends
// first, so callers test the result before they use it.
template <class Take>
bool CDxfFile::ReadEntityGroups(Take take) {
    Pair pair;
    while (ReadGroupPair(pair)) {
        if (pair.code == 0) {
            PushBack(pair);
            return true;
        }
        take(pair);
    }
    return false;
}

// The copy gives the parser a terminated string. At most 63 characters fit; longer text fails, as
// does text that is not wholly one finite number. The value line was the last one read, so the
// stream's line number is the one to report.
double CDxfFile::ReadGroupValue(const Pair& pair) const {
    const std::string_view text = trimmed(pair.value);
    char copy[64];
    if (text.empty() || text.size() >= sizeof copy) FailAtLine(stream_.GetLineNumber());
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    const char* end = nullptr;
    const double value = plat::parse_double(copy, &end);
    if (end != copy + text.size() || !std::isfinite(value)) FailAtLine(stream_.GetLineNumber());
    return value;
}

int CDxfFile::ReadInteger(const Pair& pair) const {
    long value = 0;
    if (!parse_integer(pair.value, value) || value < INT32_MIN || value > INT32_MAX)
        FailAtLine(stream_.GetLineNumber());
    return static_cast<int>(value);
}

std::int32_t CDxfFile::ReadLayerName(const Pair& pair) {
    assign_utf8_or_cp1252(layer_text_, pair.value);
    return segments_.AddLayer(layer_text_);
}

bool CDxfFile::FindEntitiesSection() {
    pushed_ = false;
    if (!stream_.Rewind()) Fail(kReadFailed, false);
    std::string_view first;
    if (stream_.ReadLine(first) && first.substr(0, kBinarySentinel.size()) == kBinarySentinel)
        Fail(kBinaryFile, false);
    if (!stream_.Rewind()) Fail(kReadFailed, false);
    Pair pair;
    while (ReadGroupPair(pair)) {
        if (pair.code != 0 || pair.value != "SECTION") continue;
        if (!ReadGroupPair(pair)) return false;
        if (pair.code == 2 && pair.value == "ENTITIES") return true;
        // The pair after SECTION may itself be a group 0 with SECTION, so it goes through the loop
        // again.
        PushBack(pair);
    }
    return false;
}

void CDxfFile::Queue(const DPoint& a, const DPoint& b, std::int32_t layer) {
    // Stored and waiting segments both count, so the limit also holds in the middle of an entity.
    if (segments_.segments().size() + queue_.size() >= kMaxSegments) Fail(kTooManySegments, false);
    queue_.push_back({a, b, layer});
    state_ = ReadState::draining;
}

void CDxfFile::QueuePoints(std::int32_t layer) {
    for (std::size_t i = 1; i < point_list_.get_count(); ++i) Queue(point_list_[i - 1], point_list_[i], layer);
    point_list_.remove_all();
}

// Serves queued segments before reading on, which keeps them in file order. When a reader queues
// nothing, as for an incomplete entity, the loop goes on to the next group 0.
bool CDxfFile::ReadNextSegment(CDxfSegment& segment) {
    for (;;) {
        if (queue_position_ < queue_.size()) {
            segment = queue_[queue_position_++];
            if (queue_position_ == queue_.size()) {
                queue_.clear();
                queue_position_ = 0;
                state_ = ReadState::idle;
            }
            return true;
        }
        Pair pair;
        if (!ReadGroupPair(pair)) return false;
        // Groups of entities that have no reader are passed over here.
        if (pair.code != 0) continue;
        const std::string_view name = pair.value;
        if (name == "ENDSEC") entities_ended_ = true;
        if (name == "LINE")
            ReadLine(false);
        else if (name == "POINT")
            ReadLine(true);
        else if (name == "POLYLINE")
            ReadPolyline();
        else if (name == "LWPOLYLINE")
            ReadLwPolyline();
        else if (name == "ARC")
            ReadArc();
        else if (name == "CIRCLE")
            ReadCircle();
    }
}

void CDxfFile::ReadLine(bool point) {
    std::int32_t layer = default_layer_;
    double values[4] = {};
    unsigned have = 0;
    const bool whole = ReadEntityGroups([&](const Pair& pair) {
        switch (pair.code) {
            case 8: layer = ReadLayerName(pair); break;
            case 10: values[0] = ReadGroupValue(pair), have |= 1; break;
            case 20: values[1] = ReadGroupValue(pair), have |= 2; break;
            case 11: values[2] = ReadGroupValue(pair), have |= 4; break;
            case 21: values[3] = ReadGroupValue(pair), have |= 8; break;
            default: break;
        }
    });
    // A POINT needs x and y (1 + 2 = 3), a LINE both ends (1 + 2 + 4 + 8 = 15). An entity that
    // lacks one of them is dropped without an error.
    const unsigned needed = point ? 3 : 15;
    if (!whole || (have & needed) != needed) return;
    const DPoint a{values[0], values[1]};
    // A POINT becomes a segment of length 0.
    Queue(a, point ? a : DPoint{values[2], values[3]}, layer);
}

void CDxfFile::AddBulgeArc(const DPoint& p1, const DPoint& p2, double bulge) {
    ArcFromBulge(p1, p2, bulge, arc_segments_, point_list_);
    end_at_exact_end(point_list_, arc_segments_);
}

// The vertices are gathered up to SEQEND before a segment is queued, because only then is the
// polyline known to be whole.
void CDxfFile::ReadPolyline() {
    state_ = ReadState::polyline;
    std::int32_t header_layer = default_layer_;
    bool closed = false;
    if (!ReadEntityGroups([&](const Pair& pair) {
            if (pair.code == 8) header_layer = ReadLayerName(pair);
            // Only the header's flags: bit 1 closes it.
            if (pair.code == 70) closed = (ReadInteger(pair) & 1) != 0;
        })) {
        state_ = ReadState::idle;
        return;
    }
    std::vector<Vertex> vertices;
    for (;;) {
        Pair pair;
        // A polyline cut off by the end of the file or by another entity
        // yields nothing.
        if (!ReadGroupPair(pair)) {
            state_ = ReadState::idle;
            return;
        }
        // ReadEntityGroups stopped at a group 0 and pushed it back, so this pair's value is an
        // entity name and its code needs no test.
        if (pair.value == "VERTEX") {
            Vertex vertex;
            unsigned have = 0;
            if (!ReadEntityGroups([&](const Pair& group) {
                    switch (group.code) {
                        case 8: vertex.layer = ReadLayerName(group); break;
                        case 10: vertex.point.x = ReadGroupValue(group), have |= 1; break;
                        case 20: vertex.point.y = ReadGroupValue(group), have |= 2; break;
                        case 42: vertex.bulge = ReadGroupValue(group); break;
                        default: break;
                    }
                })) {
                state_ = ReadState::idle;
                return;
            }
            if (have != 3) continue;
            // Vertices waiting here are not in queue_ yet, so they are counted separately to keep
            // the vector within the limit.
            if (segments_.segments().size() + vertices.size() >= kMaxSegments) Fail(kTooManySegments, false);
            vertices.push_back(vertex);
            continue;
        }
        if (pair.value == "SEQEND") {
            if (!ReadEntityGroups([](const Pair&) {})) {
                state_ = ReadState::idle;
                return;
            }
            break;
        }
        // Given back so that ReadNextSegment can read the entity that interrupted the polyline.
        PushBack(pair);
        state_ = ReadState::idle;
        return;
    }
    state_ = ReadState::idle;
    if (vertices.size() < 2) return;
    const auto add = [this](const Vertex& from, const Vertex& to, std::int32_t layer) {
        // The bulge of the vertex where a segment starts shapes that segment.
        if (from.bulge != 0.0) {
            AddBulgeArc(from.point, to.point, from.bulge);
            QueuePoints(layer);
        } else {
            Queue(from.point, to.point, layer);
        }
    };
    // The first segment lies on the header's layer, each later one on the
    // layer of the vertex it runs to, the closing one on the layer of the
    // segment before it.
    std::int32_t layer = header_layer;
    // With header layer A and vertices on B, C, D and one without a layer, the segments lie on A,
    // D and D, and a closing one on D.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        if (i > 0 && vertices[i + 1].layer >= 0) layer = vertices[i + 1].layer;
        add(vertices[i], vertices[i + 1], layer);
    }
    if (closed) add(vertices.back(), vertices.front(), layer);
}

// Works as the groups arrive: a 20 completes the vertex begun by the last 10, and a 42 after it
// bends the run to the next vertex. The points share one list, so a single layer holds for the
// whole outline.
void CDxfFile::ReadLwPolyline() {
    std::int32_t layer = default_layer_;
    bool closed = false;
    bool have_x = false;
    double x = 0.0;
    double bulge = 0.0;
    point_list_.remove_all();
    CPointList arc;
    // Adds an arc without its two ends, which are vertices in their own right: 16 steps give 17
    // points, of which 15 are added. from may refer into point_list_, so it is used up before the
    // first append.
    const auto inner_points = [&](const DPoint& from, const DPoint& to) {
        ArcFromBulge(from, to, bulge, arc_segments_, arc);
        end_at_exact_end(arc, arc_segments_);
        for (std::size_t i = 1; i + 1 < arc.get_count(); ++i) point_list_.append(arc[i]);
    };
    const bool whole = ReadEntityGroups([&](const Pair& pair) {
        switch (pair.code) {
            case 8: layer = ReadLayerName(pair); break;
            case 10:
                x = ReadGroupValue(pair);
                have_x = true;
                break;
            case 20: {
                const double y = ReadGroupValue(pair);
                if (!have_x) break;
                const DPoint vertex{x, y};
                if (bulge != 0.0 && !point_list_.is_empty()) inner_points(point_list_[point_list_.get_count() - 1], vertex);
                point_list_.append(vertex);
                // Without a 42 of its own, a vertex starts a straight run.
                bulge = 0.0;
                if (segments_.segments().size() + point_list_.get_count() >= kMaxSegments)
                    Fail(kTooManySegments, false);
                break;
            }
            case 42: bulge = ReadGroupValue(pair); break;
            case 70: closed = (ReadInteger(pair) & 1) != 0; break;
            default: break;
        }
    });
    if (!whole) {
        point_list_.remove_all();
        return;
    }
    // bulge still holds the last vertex's value here, and it bends the closing run back to the
    // first point.
    if (closed && bulge != 0.0 && !point_list_.is_empty()) inner_points(point_list_[point_list_.get_count() - 1], point_list_[0]);
    // Tested before the closing point is appended, so that a lone vertex does not count twice.
    if (point_list_.get_count() < 2) {
        point_list_.remove_all();
        return;
    }
    if (closed) point_list_.append(point_list_[0]);
    QueuePoints(layer);
}

void CDxfFile::ReadArc() {
    std::int32_t layer = default_layer_;
    double values[5] = {};
    unsigned have = 0;
    const bool whole = ReadEntityGroups([&](const Pair& pair) {
        switch (pair.code) {
            case 8: layer = ReadLayerName(pair); break;
            case 10: values[0] = ReadGroupValue(pair), have |= 1; break;
            case 20: values[1] = ReadGroupValue(pair), have |= 2; break;
            case 40: values[2] = ReadGroupValue(pair), have |= 4; break;
            case 50: values[3] = ReadGroupValue(pair), have |= 8; break;
            case 51: values[4] = ReadGroupValue(pair), have |= 16; break;
            default: break;
        }
    });
    // All five values are needed (1 + 2 + 4 + 8 + 16 = 31).
    if (!whole || have != 31) return;
    ArcFromCenterRadiusAngles({values[0], values[1]}, values[2], values[3], values[4], arc_segments_, point_list_);
    end_at_exact_end(point_list_, arc_segments_);
    if (point_list_.get_count() < 2) {
        point_list_.remove_all();
        return;
    }
    QueuePoints(layer);
}

void CDxfFile::ReadCircle() {
    std::int32_t layer = default_layer_;
    double values[3] = {};
    unsigned have = 0;
    const bool whole = ReadEntityGroups([&](const Pair& pair) {
        switch (pair.code) {
            case 8: layer = ReadLayerName(pair); break;
            case 10: values[0] = ReadGroupValue(pair), have |= 1; break;
            case 20: values[1] = ReadGroupValue(pair), have |= 2; break;
            case 40: values[2] = ReadGroupValue(pair), have |= 4; break;
            default: break;
        }
    });
    if (!whole || have != 7) return;
    // For centre (5, 2) and radius 3 the start is (8, 2) and the opposite point (2, 2).
    const DPoint start{values[0] + values[2], values[1]};
    const DPoint opposite{values[0] - values[2], values[1]};
    // Round through the opposite point and back: 2n + 1 steps.
    ArcThrough3Points(start, opposite, start, 2 * arc_segments_ + 1, point_list_);
    if (point_list_.get_count() < 2) {
        point_list_.remove_all();
        return;
    }
    // The exact start replaces the last computed point, so rounding leaves no gap in the ring.
    point_list_[point_list_.get_count() - 1] = start;
    QueuePoints(layer);
}

// A ReadError goes no further than this: it leaves no chains and its text in read_error_. built_
// is set either way, so ReadNextChain then meets the end at once.
void CDxfFile::BuildChains() {
    segments_.Clear();
    chains_ = CDxfChainSet();
    read_error_.clear();
    invalid_line_ = false;
    join_tolerance_ = 0.0;
    queue_.clear();
    queue_position_ = 0;
    point_list_.remove_all();
    state_ = ReadState::idle;
    try {
        // The layer of entities without a group 8. It is added after Clear, so that the index
        // belongs to the present layer list.
        default_layer_ = segments_.AddLayer("0");
        entities_ended_ = false;
        // A file without the section gives no chains and no error.
        if (FindEntitiesSection()) {
            CDxfSegment segment;
            while (ReadNextSegment(segment)) segments_.Add(segment.a, segment.b, segment.layer);
            // Cut short, a file would give the chains before the cut as if whole.
            if (!entities_ended_) Fail(kCutShort, false);
        }
        // Taken once all segments are in, since it grows with the largest coordinate: a factor of
        // 1e-8 and a largest coordinate of 5000 give 5e-5, and one of 0.5 gives 1e-8.
        join_tolerance_ = SegmentTolerance();
        chains_ = BuildDxfChains(segments_, join_tolerance_);
    } catch (const ReadError& error) {
        read_error_ = error.message;
        invalid_line_ = error.invalid_line;
        chains_ = CDxfChainSet();
        queue_.clear();
        queue_position_ = 0;
        state_ = ReadState::idle;
    }
    pushed_ = false;
    // The chains have their own points, but ReadNextChain still takes their names from the layers,
    // which stay.
    segments_.ReleaseSegments();
    built_ = true;
}

bool CDxfFile::ReadNextChain(const DPoint*& points, int& segment_count, std::string*& layer, bool& closed,
                             bool build) {
    // With build set, a cursor at 0 reads the file anew, even if chains from an earlier pass are
    // still held.
    if (cursor_ == 0 && build) BuildChains();
    if (built_ && cursor_ < chains_.chains.size()) {
        const CDxfChain& chain = chains_.chains[cursor_++];
        // This pointer and the one to the layer name hold until the chains are built again or
        // released.
        points = chains_.points.data() + chain.first;
        segment_count = chain.segment_count;
        layer = &segments_.layer_name(chain.layer);
        closed = chain.closed;
        return true;
    }
    // Without build the chains are kept, and the next call starts another pass over them.
    cursor_ = 0;
    if (build) ReleaseChains();
    return false;
}

// read_error_ and join_tolerance_ are left alone, so both can still be asked for after the pass.
void CDxfFile::ReleaseChains() {
    chains_ = CDxfChainSet();
    segments_.Clear();
    cursor_ = 0;
    built_ = false;
}
