#include <algorithm>
#include <vector>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"

namespace {

// The nodes an element that takes part in a stage brings: its corners, and
// its midsides in a quadratic mesh; a quadrilateral (two paired triangles,
// counted by the first) brings its partner's too.
template <class Fn>
void ForEachCountedNode(const CMeshElement& e, bool quadratic, Fn&& take) {
    for (const int c : e.corners) take(c);
    const CMeshElement* partner = e.pairing == 1 ? e.next : nullptr;
    if (partner != nullptr) take(partner->corners[1]);
    if (!quadratic) return;
    if (partner != nullptr) {
        for (const CMeshElement* half : {&e, partner}) {
            take(half->midsides[0]);
            take(half->midsides[1]);
        }
    } else {
        for (const int m : e.midsides) take(m);
    }
}

bool IsCounted(const CMeshElement& e) { return e.pairing != -1 && !e.outside; }

}  // namespace

bool QXMesh::CountStageElementsAndNodes(int stage, int& node_count, int& element_count) const {
    node_count = element_count = 0;
    if (nodes_.size() <= std::size_t(kFirstMeshNode) || element_head_ == nullptr || stage < 0 || stage > kLastStage) {
        return false;
    }
    std::vector<std::uint8_t> marks(nodes_.size() + 10, 0);
    auto mark = [&](int node) {
        if (node >= 0 && node < int(nodes_.size())) marks[std::size_t(node)] = 1;
    };
    const bool quadratic = IsQuadratic();
    const CMeshElement* e = element_head_;
    do {
        if (IsCounted(*e) && e->materials.Get(stage) != 0) {
            ++element_count;
            ForEachCountedNode(*e, quadratic, mark);
        }
        e = e->next;
    } while (e != element_head_);
    for (const std::uint8_t m : marks) node_count += m;
    return true;
}

bool QXMesh::CountElementsAndNodesByStage(int stage_count, std::vector<int>& node_counts,
                                          std::vector<int>& element_counts) const {
    stage_count = std::clamp(stage_count, 0, kStageCount);
    node_counts.assign(std::size_t(stage_count), 0);
    element_counts.assign(std::size_t(stage_count), 0);
    if (nodes_.size() <= std::size_t(kFirstMeshNode) || element_head_ == nullptr || stage_count == 0) return false;
    // The runs of stages in which each element takes part, and for each of
    // its nodes the same runs; counts by stage from their differences.
    struct NodeRun {
        int node, first, last;
    };
    std::vector<NodeRun> node_runs;
    std::vector<int> element_steps(std::size_t(stage_count) + 1, 0);
    const bool quadratic = IsQuadratic();
    const int node_total = int(nodes_.size());
    const CMeshElement* e = element_head_;
    do {
        if (IsCounted(*e)) {
            int open = -1;  // the first stage of the run being joined, or -1
            const auto close = [&](int last) {
                ++element_steps[std::size_t(open)];
                --element_steps[std::size_t(last) + 1];
                ForEachCountedNode(*e, quadratic, [&](int node) {
                    if (node >= 0 && node < node_total) node_runs.push_back({node, open, last});
                });
                open = -1;
            };
            e->materials.ForEachRun([&](int first, int, int material) {
                if (first >= stage_count) return;
                if (material == 0) {
                    if (open >= 0) close(first - 1);
                } else if (open < 0) {
                    open = first;
                }
            });
            if (open >= 0) close(stage_count - 1);
        }
        e = e->next;
    } while (e != element_head_);
    for (int s = 0, running = 0; s < stage_count; ++s) element_counts[std::size_t(s)] = running += element_steps[std::size_t(s)];

    // The runs grouped by node (a counting sort), then joined per node so
    // that a node counts once in each stage.
    std::vector<int> starts(std::size_t(node_total) + 1, 0);
    for (const NodeRun& r : node_runs) ++starts[std::size_t(r.node) + 1];
    for (std::size_t n = 1; n < starts.size(); ++n) starts[n] += starts[n - 1];
    std::vector<NodeRun> by_node(node_runs.size());
    std::vector<int> fill(starts.begin(), starts.end() - 1);
    for (const NodeRun& r : node_runs) by_node[std::size_t(fill[std::size_t(r.node)]++)] = r;
    std::vector<int> node_steps(std::size_t(stage_count) + 1, 0);
    for (int n = 0; n < node_total; ++n) {
        const auto begin = by_node.begin() + starts[std::size_t(n)], end = by_node.begin() + starts[std::size_t(n) + 1];
        if (begin == end) continue;
        std::sort(begin, end, [](const NodeRun& a, const NodeRun& b) { return a.first < b.first; });
        int first = begin->first, last = begin->last;
        for (auto r = begin + 1; r != end; ++r) {
            if (r->first <= last + 1) {
                last = std::max(last, r->last);
                continue;
            }
            ++node_steps[std::size_t(first)];
            --node_steps[std::size_t(last) + 1];
            first = r->first;
            last = r->last;
        }
        ++node_steps[std::size_t(first)];
        --node_steps[std::size_t(last) + 1];
    }
    for (int s = 0, running = 0; s < stage_count; ++s) node_counts[std::size_t(s)] = running += node_steps[std::size_t(s)];
    return true;
}

bool QXMesh::RegenerateForElementType(int type) {
    error_text_.clear();
    // The busy indicator of the status sink, never a cursor file.
    struct Busy {
        CStatusSink* sink;
        explicit Busy(CStatusSink* s) : sink(s) {
            if (sink != nullptr) sink->begin_busy();
        }
        ~Busy() {
            if (sink != nullptr) sink->end_busy();
        }
    } busy(status_);
    const bool with_regions = !mapped_regions_.empty();
    // Liners name nodes and edges of the elements about to go; the document
    // carries them over to the new elements by their coordinates.
    ClearLinerData();
    // A mesh that fails half way keeps its nodes but no elements, so that it
    // is never taken for a generated one.
    auto abandon = [&]() noexcept {
        ClearElements();
        ClearJointState();
        if (with_regions) ReleaseMappedRegionBoundaries();
        ClearEdgeQueue();
    };
    auto fail = [&](const char* text) {
        if (error_text_.empty()) error_text_ = text;
        abandon();
        ProgressEnd();
        return false;
    };
    try {
        // The midside nodes go while the mesh still says it has them, then the
        // requested shape comes in its linear form until they are made again.
        RemoveMidsideNodes();
        if (type != -1) element_type_ = LinearElementType(type);
        // Without the quadrilateral step every element stays a triangle.
        if (type == -1 && IsQuadrilateral()) element_type_ = kMeshElementT3;
        PlaceBoundingNodes();
        ProgressText("Generating Mesh");
        ClearElements();
        RemoveDuplicateJointNodes();
        ClearJointState();
        if (with_regions) InsertMappedRegionSides();

        Triangulate(nullptr);
        if (!RecoverBoundarySegments()) return fail("");
        MarkElements(true, true);
        ReconcileMarks();
        ProgressText("Smoothing Mesh");
        SmoothMesh();

        if (type == kMeshElementQ4 || type == kMeshElementQ8) {
            ProgressText("Creating Quadrilaterals");
            QueueAllEdges();
            CreateQuadrilaterals(nullptr);
            MarkElements(true, true);
            ReconcileMarks();
        }
        if (with_regions) {
            BuildMappedRegions();
            ReleaseMappedRegionBoundaries();
        }
        ClearEdgeQueue();
        if (CreateJointElements() == 0 && !error_text_.empty()) return fail("");
        QueueAllEdges();
        if ((type == kMeshElementT6 || type == kMeshElementQ8) && !GenerateMidsideNodes(nullptr)) {
            return fail("The midside nodes could not be made.");
        }
    } catch (...) {
        abandon();
        throw;
    }
    SetChanged(1);
    MarkMaterialTableStale();
    ProgressEnd();
    return true;
}
