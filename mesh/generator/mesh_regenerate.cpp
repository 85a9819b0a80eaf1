#include <vector>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"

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
        // A quadrilateral counts once, by its first triangle.
        if (e->pairing != -1 && !e->outside && e->materials.Get(stage) != 0) {
            ++element_count;
            for (const int c : e->corners) mark(c);
            const CMeshElement* partner = e->pairing == 1 ? e->next : nullptr;
            if (partner != nullptr) mark(partner->corners[1]);
            if (quadratic) {
                if (partner != nullptr) {
                    for (const CMeshElement* half : {e, partner}) {
                        mark(half->midsides[0]);
                        mark(half->midsides[1]);
                    }
                } else {
                    for (const int m : e->midsides) mark(m);
                }
            }
        }
        e = e->next;
    } while (e != element_head_);
    for (const std::uint8_t m : marks) node_count += m;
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
        MarkExcavatedElements();
        MarkOutsideElements();
        ProgressText("Smoothing Mesh");
        SmoothMesh();

        if (type == kMeshElementQ4 || type == kMeshElementQ8) {
            ProgressText("Creating Quadrilaterals");
            QueueAllEdges();
            CreateQuadrilaterals(nullptr);
            MarkExcavatedElements();
            MarkOutsideElements();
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
