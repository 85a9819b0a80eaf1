/*
 * Ties the finite element mesh to the drawing and to the model's stages: extents, redraw area, hit
 * tests, progress reports, element numbers and pore pressures. Long operations set a text and then
 * report steps; the step code keeps text and step count together in step_text_ and passes them to
 * the progress dialog, if there is one. Cancelling leaves an operation by exception. Pore
 * pressures are held per stage, and a stage outside 0 to kStageCount - 1 is refused on writing and
 * reads as an empty list.
 */
#include "model/meshes/stage_mesh.h"

#include <algorithm>
#include <cmath>

#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/progress.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh_exception.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// The painter's own arrows: the analysis mesh draws its loads with them.
constexpr double kHeadAngle = 10.0;
constexpr double kBarbLength = 0.2;
constexpr double kNotchPosition = 0.15;

// Load and support symbols reach this far beyond the extents' corners.
int SymbolMargin(const plat::Dc* dc, int caps) {
    // Without a device context 96 dpi is assumed, which gives trunc(10.56) + 100 = 110 device
    // units.
    const int dpi = dc != nullptr ? dc->GetDeviceCaps(caps) : 96;
    return int(std::trunc(0.11 * dpi)) + 100;
}

// The getters return references, so the empty answer must outlive the call.
const std::vector<double>& NoValues() {
    static const std::vector<double> none;
    return none;
}

}  // namespace

CStageMesh::CStageMesh(GKT_EntityManager* manager) {
    set_type_code(kTypeStageMesh);
    set_draw_order(kDrawOrderStageMesh);
    ClearNodeSelection();
    painter().set_head_angle(kHeadAngle);
    painter().set_head_lengths(kBarbLength, kNotchPosition);
    // Stays null without a manager; GetModelStageCount then falls back to kStageCount.
    settings_ = manager != nullptr ? CProjectSettings::Find(*manager) : nullptr;
    display().midside_nodes = 1;
    display().material_fill = false;
}

CStageMesh::~CStageMesh() = default;

int CStageMesh::GetModelStageCount() const {
    return settings_ != nullptr ? settings_->analysis().GetStageCount() : kStageCount;
}

// Pass 0 draws at the mesh's own order, any other pass at the overlay's.
int CStageMesh::get_pass_draw_order(int pass) const { return pass == 0 ? get_draw_order() : kDrawOrderMeshOverlay; }

bool CStageMesh::add_to_extents(GKT_ExtentsQuery& query) const {
    // The base call comes first, so the box read below already includes the mesh.
    CFEMesh::add_to_extents(query);
    if (CModelDisplayOptions::Of(query.get_mapper()) == nullptr) return true;
    double left = 0, top = 0, right = 0, bottom = 0;
    query.get_box(left, top, right, bottom);
    // Moves each side inwards by 5 % to find symbols near the border. A box of 200 by 100 from the
    // origin becomes x 10..190 and y 5..95; y grows upwards, hence top minus bottom.
    const double dx = 0.05 * (right - left), dy = 0.05 * (top - bottom);
    left += dx;
    right -= dx;
    top -= dy;
    bottom += dy;
    const CMeshDisplaySwitches& shown = display();
    std::vector<int> ring;
    GetExternalBoundaryNodes(ring);
    bool on_left = false, on_right = false, on_top = false, on_bottom = false;
    // Walks the boundary edges until all four sides are known to need room.
    for (std::size_t i = 0; i < ring.size() && !(on_left && on_right && on_top && on_bottom); ++i) {
        // The modulo closes the ring by pairing the last node with the first.
        const int a = ring[i], b = ring[(i + 1) % ring.size()];
        const CMeshEdge* edge = FindEdge(a, b);
        const CMeshNode* na = GetNode(a);
        const CMeshNode* nb = GetNode(b);
        bool counts = false;
        // With groundwater conditions shown, loads are not looked at. A list of several runs
        // counts whatever its values, a single run only when its value is not zero.
        if (shown.groundwater_conditions) {
            const auto* list = edge != nullptr ? edge->GetGroundwaterList() : nullptr;
            counts = list != nullptr && (list->GetRunCount() > 1 || edge->GetGroundwater(0).value != 0.0);
        } else {
            // Forces at either end are enough for the edge to count.
            counts = (shown.distributed_loads && edge != nullptr && edge->HasLoads()) ||
                     (shown.line_loads_and_springs && (na->forces != nullptr || nb->forces != nullptr));
        }
        if (!counts) continue;
        // Both ends are tested against all sides, so an edge at a corner can claim two of them.
        for (const CMeshNode* n : {na, nb}) {
            on_left = on_left || n->x() < left;
            on_right = on_right || n->x() > right;
            on_top = on_top || n->y() > top;
            on_bottom = on_bottom || n->y() < bottom;
        }
    }
    if (!(on_left || on_right || on_top || on_bottom)) return true;
    int horizontal = 0, vertical = 0;
    ComputeLabelMargins(horizontal, vertical);
    // Only the sides with symbols near them get a margin; the others stay tight.
    query.grow_margins(on_left ? horizontal : 0, on_top ? vertical : 0, on_right ? horizontal : 0,
                       on_bottom ? vertical : 0);
    return true;
}

void CStageMesh::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    const plat::Dc* dc = mapper != nullptr ? mapper->get_dc() : nullptr;
    // Horizontal and vertical resolution can differ, so each direction has its own margin.
    const int grow_x = SymbolMargin(dc, plat::LOGPIXELSX), grow_y = SymbolMargin(dc, plat::LOGPIXELSY);
    if (!GetDeviceBox(mapper, grow_x, grow_y, rect)) CEntity::get_redraw_rect(rect, mapper, window);
}

bool CStageMesh::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int capability_id) const {
    return capability_id == kCapabilityDataTip;
}

bool CStageMesh::contains_point(GKT_Context*, double x, double y, bool) const {
    double left = 0, top = 0, right = 0, bottom = 0;
    // Tests the bounding box, not the outline, so a point in a notch or hole of the mesh is a hit
    // too. Without a box the test fails before the zeros are compared.
    return GetMeshBox(left, top, right, bottom) && x >= left && x <= right && y >= bottom && y <= top;
}

// The window passed in is ignored: the answer is whether a liner lies under the last mouse
// position, and only in the three data tip modes.
bool CStageMesh::intersects_window(double, double, double, double, GKT_ViewMapper* mapper, plat::Wnd*) const {
    if (mapper == nullptr) return false;
    const int mode = mapper->get_label_mode();
    if (mode != kDataTipDeveloper && mode != kDataTipMin && mode != kDataTipMax) return false;
    const plat::Point mouse = mapper->get_last_mouse();
    if (mouse.x == GKT_ViewMapper::kNoMouse) return false;
    return PickLiner(mapper->device_to_world(mouse), mapper) >= 0;
}

// Progress.

void CStageMesh::ProgressText(const std::string& text) {
    QXMesh::ProgressText(text);
    SetProgressText(text);
}

void CStageMesh::SetProgressText(const std::string& text) {
    step_text_ = text;
    // Marks where the text ends and the dots that StepProgress appends begin.
    step_base_length_ = text.size();
}

void CStageMesh::ProgressStep(int done, int total) {
    QXMesh::ProgressStep(done, total);
    StepProgress(done, total);
}

void CStageMesh::StepProgress(int done, int total) {
    if (progress_ == nullptr) return;
    // The dots count steps and are cut off again before display. Once the text is over its limit,
    // the count starts again from the bare text.
    if (!step_text_.empty()) {
        if (step_text_.size() > kLongestProgressText) {
            step_text_.resize(step_base_length_);
        } else {
            step_text_ += '.';
        }
    }
    // -1 means that the amount of work is unknown, so the dots stand in for it: the third step
    // after a new text shows 3 of 100.
    if (done == -1 || total == -1) {
        done = int(step_text_.size() - step_base_length_);
        total = 100;
    }
    // A progress tree overrides the figures above. Its sums are scaled by 100 before truncation so
    // that fractions survive: 0.456 becomes 45.
    if (const GKT_ProgressStep* root = GetProgressRoot()) {
        done = int(std::trunc(root->sum_children(true) * 100.0));
        total = int(std::trunc(root->sum_children(false) * 100.0));
    }
    progress_->SetProgress(done, total, step_text_.substr(0, step_base_length_));
    progress_->PumpMessages();
}

void CStageMesh::CheckCancel() {
    // The exception unwinds the running operation, so code that calls this must be ready to be
    // left at that point. Without a dialog nothing is cancelled.
    if (progress_ != nullptr && IsCancelRequested()) throw CMeshException(kMeshCancelled);
}

void CStageMesh::ContiguityProgress(int done, int total, int stage_number, int stage_count) {
    CheckCancel();
    if (progress_ == nullptr) return;
    // An empty check shows 0 % instead of dividing by zero. The percentage is only for the text;
    // the dialog gets the raw counts.
    const double percent = total != 0 ? done * 100.0 / total : 0.0;
    progress_->SetProgress(done, total,
                           plat::format_c("Contiguous Mesh Check, Stage %d of %d, (%.0f%% done)", stage_number,
                                          stage_count, percent));
    progress_->PumpMessages();
}

// Springs, forces, pore pressures.

int CStageMesh::GetSpringNumber(int index) const {
    const CMeshSpring* spring = GetSpringRecord(index);
    return spring != nullptr ? spring->number : -1;
}

void CStageMesh::SetSpringNumber(int index, int number) {
    // Numbers below 1 are ignored and the spring keeps the one it has.
    if (number > 0) SetSpringElementNumber(index, number);
}

void CStageMesh::SetLinerElementNumber(int index, int number) {
    if (number < 1) return;
    // An index without a liner element is passed over silently.
    if (CMeshLinerElement* liner = EditLinerElement(index)) liner->number = number;
}

bool CStageMesh::HasNodalForces() const {
    // Node numbers run from kFirstMeshNode, so the slots below it are not read.
    for (int i = kFirstMeshNode; i < GetNodeCount(); ++i) {
        if (GetNode(i)->forces != nullptr) return true;
    }
    return false;
}

const std::vector<double>& CStageMesh::GetNodalPorePressures(int stage) const {
    // The reference is to the stored list, so a later set for the same stage changes what the
    // caller sees. An empty list can mean a stage out of range or one without values.
    return stage >= 0 && stage < kStageCount ? nodal_pore_pressures_[std::size_t(stage)] : NoValues();
}

bool CStageMesh::SetNodalPorePressures(int stage, std::vector<double> values) {
    if (stage < 0 || stage >= kStageCount) return false;
    // Replaces the stage's whole list; the caller can move its vector in to avoid a copy. A
    // refused stage leaves the stored lists as they were.
    nodal_pore_pressures_[std::size_t(stage)] = std::move(values);
    return true;
}

const std::vector<double>& CStageMesh::GetElementPorePressures(int stage) const {
    return stage >= 0 && stage < kStageCount ? element_pore_pressures_[std::size_t(stage)] : NoValues();
}

bool CStageMesh::SetElementPorePressures(int stage, std::vector<double> values) {
    if (stage < 0 || stage >= kStageCount) return false;
    // Kept apart from the nodal list, so setting one leaves the other unchanged.
    element_pore_pressures_[std::size_t(stage)] = std::move(values);
    return true;
}
