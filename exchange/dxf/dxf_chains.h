#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/dpoint.h"

// The straight segments read from a DXF file, each tagged with its layer,
// and the chains joined from them.
//
// Two segments share a layer when the first 8 characters of their layer
// names agree (case included). Two points meet when both coordinates differ
// by less than the tolerance; a tolerance that is not above 0 joins nothing.
struct CDxfSegment {
    DPoint a;
    DPoint b;
    std::int32_t layer = 0;  // index into CDxfSegmentStore::layers()
};

class CDxfSegmentStore {
public:
    // The layer's index; names are kept once.
    std::int32_t AddLayer(const std::string& name);
    void Add(const DPoint& a, const DPoint& b, std::int32_t layer) { segments_.push_back({a, b, layer}); }
    void Clear();
    // The segments go, the layers stay.
    void ReleaseSegments() {
        segments_.clear();
        segments_.shrink_to_fit();
    }

    const std::vector<CDxfSegment>& segments() const { return segments_; }
    const std::vector<std::string>& layers() const { return layers_; }
    // The names as the reader hands them out, for the caller to change.
    std::string& layer_name(std::int32_t layer) { return layers_[std::size_t(layer)]; }
    // The index shared by the layers whose names agree on their first 8
    // characters.
    std::int32_t join_key(std::int32_t layer) const { return keys_[std::size_t(layer)]; }
    // max(eps, eps * |c|) over every coordinate c of every segment.
    double Tolerance(double eps) const;

private:
    std::vector<CDxfSegment> segments_;
    std::vector<std::string> layers_;
    std::vector<std::int32_t> keys_;
    std::unordered_map<std::string, std::int32_t> ids_;
    std::unordered_map<std::string, std::int32_t> key_ids_;
    // The last layer added, looked up first: entities come in runs of a layer.
    std::int32_t last_ = -1;
};

// One chain: its points are points[first] to points[first + segment_count],
// the last equal to the first when it is closed.
struct CDxfChain {
    std::size_t first = 0;
    std::int32_t segment_count = 0;
    std::int32_t layer = 0;  // the layer of the segment that started it
    bool closed = false;
};

struct CDxfChainSet {
    std::vector<DPoint> points;
    std::vector<CDxfChain> chains;
};

// How the next segment of a chain is found: through cells of the tolerance
// around the chain's ends, or by trying every segment in file order.
enum class CDxfChainSearch { kIndexed, kEverySegment };

// The chains of the segments, in file order: each unused segment starts a
// chain (head its first point, tail its second); the next segment taken is
// the lowest-numbered unused one of the same layer after the last taken
// whose first point meets the tail (appended) or whose second point meets
// the head (put in front), and the search starts again from the first
// segment while it added one. A segment is never joined reversed. A chain
// ends as soon as head and tail meet, and is closed when they do and it has
// more than one segment.
CDxfChainSet BuildDxfChains(const CDxfSegmentStore& store, double tolerance,
                            CDxfChainSearch search = CDxfChainSearch::kIndexed);
