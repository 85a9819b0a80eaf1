#include "mesh/generator/mesh.h"

#include <algorithm>
#include <cmath>

#include "framework/core/progress.h"

namespace {

// Where the four bounding nodes start, before they are placed around the model.
constexpr double kBoundingStart = 1e10;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
double Dot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }

}  // namespace

CMeshNeighbourIterator::CMeshNeighbourIterator(const QXMesh& mesh, int node) : mesh_(mesh), node_(node) {}

void CMeshNeighbourIterator::Restart() {
    started_ = false;
    first_ = current_ = nullptr;
}

bool CMeshNeighbourIterator::Next(int& neighbour, CMeshEdge** edge) {
    const CMeshNode* node = mesh_.GetNode(node_);
    if (node == nullptr) return false;
    if (!started_) {
        started_ = true;
        first_ = current_ = node->ring;
    } else if (current_ == first_) {
        current_ = nullptr;
    }
    if (current_ == nullptr || !current_->Touches(node_)) {
        current_ = nullptr;
        return false;
    }
    neighbour = current_->FarNode(node_);
    if (edge) *edge = current_;
    current_ = current_->NextAt(node_);
    return true;
}

QXMesh::QXMesh() {
    random_.Seed(CMeshRandom::kMeshSeed);
    ResetQualityLimits();
    ResetPointers();
}

QXMesh::~QXMesh() { ClearMesh(); }

void QXMesh::Serialize(plat::Archive& archive) {
    CEntity::Serialize(archive);
    set_draw_order(kMeshDrawOrder);
}

void QXMesh::ComputeQualityStatistics(CMeshQualityStatistics*) {}

void QXMesh::ContiguityProgress(int, int, int, int) {}

int QXMesh::MapStage(int stage) const { return stage; }

void QXMesh::ResetPointers() {
    start_polygon_.clear();
    last_inserted_ = 0;
    joint_flag_ = 0;
    changed_ = 0;
    progress_step_ = nullptr;
    queue_head_ = nullptr;
}

bool QXMesh::GetNodeXY(int index, double& x, double& y) const {
    const CMeshNode* node = GetNode(index);
    if (node == nullptr) return false;
    x = node->x();
    y = node->y();
    return true;
}

bool QXMesh::GetNodeXYValue(int index, double& x, double& y, double& value) const {
    const CMeshNode* node = GetNode(index);
    if (node == nullptr) return false;
    x = node->x();
    y = node->y();
    value = node->value;
    return true;
}

int QXMesh::GetElementCount() const {
    int count = 0;
    const CMeshElement* e = element_head_;
    if (e == nullptr) return 0;
    do {
        if (!e->outside && e->pairing != 1) ++count;
        e = e->next;
    } while (e != element_head_);
    return count;
}

int QXMesh::IncreaseElementDensity(double, double, double, double) { return 0; }

bool QXMesh::HasLiners() const { return false; }

void QXMesh::SetChanged(int changed) {
    changed_ = changed;
    material_table_stale_ = 1;
}

int QXMesh::IsChanged() const { return changed_; }

int QXMesh::AddNode(double x, double y, bool boundary, bool midside) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    return MeshGuardAllocation([&] {
        if (nodes_.empty()) {
            elements_.Clear();
            edges_.Clear();
            element_head_ = nullptr;
            queue_head_ = nullptr;
            start_polygon_.clear();
            unconnected_nodes_.clear();
            node_index_.Invalidate();
            nodes_.reserve(2000);
            nodes_.emplace_back(-kBoundingStart, -kBoundingStart, true, false, nullptr);
            nodes_.emplace_back(kBoundingStart, -kBoundingStart, true, false, nullptr);
            nodes_.emplace_back(kBoundingStart, kBoundingStart, true, false, nullptr);
            nodes_.emplace_back(-kBoundingStart, kBoundingStart, true, false, nullptr);
            set_extents(kBoundingStart, -kBoundingStart, -kBoundingStart, kBoundingStart);
        }
        nodes_.emplace_back(x, y, boundary, midside, nullptr);
        node_index_.OnAppend(nodes_);
        set_extents(std::min(get_left(), x), std::max(get_top(), y), std::max(get_right(), x),
                    std::min(get_bottom(), y));
        SetChanged(1);
        return int(nodes_.size()) - 1;
    });
}

int QXMesh::FindNodeAt(double x, double y, int first, double tol) {
    return node_index_.Find(nodes_, x, y, first, tol);
}

const CMeshNode* QXMesh::GetNode(int index) const {
    return index >= 0 && index < int(nodes_.size()) ? &nodes_[std::size_t(index)] : nullptr;
}

CMeshNode* QXMesh::GetNode(int index) {
    return index >= 0 && index < int(nodes_.size()) ? &nodes_[std::size_t(index)] : nullptr;
}

void QXMesh::MoveNode(int index, double x, double y) {
    CMeshNode& node = nodes_[std::size_t(index)];
    node.x_ = x;
    node.y_ = y;
    node_index_.Invalidate();
}

bool QXMesh::SetNodeXY(int index, double x, double y) {
    if (GetNode(index) == nullptr || !std::isfinite(x) || !std::isfinite(y)) return false;
    MoveNode(index, x, y);
    SetChanged(1);
    return true;
}

bool QXMesh::IsBoundaryNode(int index) const {
    const CMeshNode* node = GetNode(index);
    return node != nullptr && node->boundary != 0;
}

void QXMesh::SetBoundaryFlag(int index) {
    if (CMeshNode* node = GetNode(index)) node->boundary = 1;
}

void QXMesh::GetNodeExtents(double& min_x, double& min_y, double& max_x, double& max_y) const {
    if (nodes_.size() <= std::size_t(kFirstMeshNode)) {
        min_x = min_y = 0.0;
        max_x = max_y = 40.0;
        return;
    }
    min_x = max_x = nodes_[kFirstMeshNode].x();
    min_y = max_y = nodes_[kFirstMeshNode].y();
    for (std::size_t i = kFirstMeshNode + 1; i < nodes_.size(); ++i) {
        min_x = std::min(min_x, nodes_[i].x());
        max_x = std::max(max_x, nodes_[i].x());
        min_y = std::min(min_y, nodes_[i].y());
        max_y = std::max(max_y, nodes_[i].y());
    }
}

CMeshEdge* QXMesh::FindEdge(int a, int b) const {
    const CMeshNode* node = GetNode(a);
    if (node == nullptr || GetNode(b) == nullptr || node->ring == nullptr) return nullptr;
    CMeshEdge* e = node->ring;
    do {
        if (e->FarNode(a) == b) return e;
        e = e->NextAt(a);
    } while (e != node->ring && e != nullptr);
    return nullptr;
}

CMeshEdge* QXMesh::FindOrCreateEdge(int tail, int head, CMeshElement* element) {
    if (GetNode(tail) == nullptr || GetNode(head) == nullptr || tail == head) return nullptr;
    if (CMeshEdge* e = FindEdge(tail, head)) {
        if (e->tail == tail) {
            e->left = element;
        } else {
            e->right = element;
        }
        return e;
    }
    CMeshEdge* e = edges_.Make();
    e->tail = tail;
    e->head = head;
    e->left = element;
    InsertIntoRing(tail, e);
    InsertIntoRing(head, e);
    return e;
}

void QXMesh::InsertIntoRing(int node, CMeshEdge* edge) {
    CMeshNode& n = nodes_[std::size_t(node)];
    if (n.ring == nullptr) {
        edge->NextAt(node) = edge;
        edge->PrevAt(node) = edge;
        n.ring = edge;
        return;
    }
    CMeshEdge* after = nullptr;
    CMeshEdge* before = nullptr;
    FindRingWedge(node, edge->FarNode(node), after, before);
    before->NextAt(node) = edge;
    edge->PrevAt(node) = before;
    edge->NextAt(node) = after;
    after->PrevAt(node) = edge;
}

void QXMesh::RemoveFromRing(int node, CMeshEdge* edge) {
    CMeshNode& n = nodes_[std::size_t(node)];
    CMeshEdge* next = edge->NextAt(node);
    CMeshEdge* prev = edge->PrevAt(node);
    if (next == edge || next == nullptr) {
        n.ring = nullptr;
    } else {
        prev->NextAt(node) = next;
        next->PrevAt(node) = prev;
        n.ring = next;
    }
    edge->NextAt(node) = nullptr;
    edge->PrevAt(node) = nullptr;
}

void QXMesh::FindRingWedge(int node, int other, CMeshEdge*& after, CMeshEdge*& before) const {
    after = before = nullptr;
    const CMeshNode* p = GetNode(node);
    const CMeshNode* o = GetNode(other);
    if (p == nullptr || o == nullptr || p->ring == nullptr) return;
    before = p->ring;
    if (before->NextAt(node) == before) {
        after = before;
        return;
    }
    const double nx = o->x() - p->x(), ny = o->y() - p->y();
    const CMeshNode& fb = nodes_[std::size_t(before->FarNode(node))];
    double bx = fb.x() - p->x(), by = fb.y() - p->y();
    double b_cross = Cross(bx, by, nx, ny);
    // A consistent ring always has a wedge; a broken one ends after one turn.
    for (CMeshEdge* start = before;;) {
        after = before->NextAt(node);
        const CMeshNode& fa = nodes_[std::size_t(after->FarNode(node))];
        const double ax = fa.x() - p->x(), ay = fa.y() - p->y();
        const double w = Cross(bx, by, ax, ay);
        const double a_cross = Cross(ax, ay, nx, ny);
        bool stop;
        if (w > 0.0) {
            stop = b_cross >= 0.0 && a_cross <= 0.0;
        } else if (w < 0.0) {
            stop = b_cross >= 0.0 || a_cross <= 0.0;
        } else if (Dot(bx, by, ax, ay) > 0.0) {
            stop = before->ElementAfter(node) == nullptr || (b_cross == 0.0 && Dot(nx, ny, bx, by) >= 0.0);
        } else {
            stop = b_cross > 0.0 || (b_cross == 0.0 && Dot(nx, ny, bx, by) >= 0.0);
        }
        if (stop || after == start) return;
        before = after;
        bx = ax;
        by = ay;
        b_cross = a_cross;
    }
}
