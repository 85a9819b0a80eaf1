/*
 * Finds what lies under the pointer and builds the text of the data tip. A liner is looked for
 * first, by testing the segment as it is drawn against a small pick window; if none is hit, the
 * tip names the material at the point and its changes in later stages. The mapper's label mode
 * decides how much follows: names and stages, property descriptions, or the developer's lines with
 * node numbers and results. Those lines are built per element, with the three liners of a
 * structural interface handled as a group. Everything here is const and changes just the text
 * passed in.
 */
#include "model/meshes/stage_mesh.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/polygon.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "plat/text.h"

namespace {

// Liners are drawn and picked pulled in from their end nodes by this part
// of their length at each end.
constexpr double kLinerShrink = 0.2;

// The continuation indent of the developer's lines.
constexpr const char* kIndent = "\n           ";

// The name of a table entry, empty outside the table.
template <class Record>
std::string NameOf(const Record* record) {
    return record != nullptr ? record->name : std::string();
}

}  // namespace

// Gives the segment that PickLiner tests. On a missing liner or end node it returns false and
// leaves both points as they were.
bool CStageMesh::GetLinerDrawSegment(int liner, DPoint& first, DPoint& last) const {
    const CMeshLinerElement* l = GetLinerElement(liner);
    if (l == nullptr) return false;
    const CMeshNode* a = GetNode(l->first_node);
    const CMeshNode* b = GetNode(l->last_node);
    if (a == nullptr || b == nullptr) return false;
    first = {a->x(), a->y()};
    last = {b->x(), b->y()};
    // With a shrink of 0.2, a liner from x = 0 to x = 10 runs from 2 to 8. The gaps at shared
    // nodes keep neighbouring liners apart.
    if (!unshortened_liners) ShrinkSegment(first, last, kLinerShrink);
    return true;
}

// Returns the index of the first liner that meets the pick window, or -1. After BeginPickTest
// there is no early return, so EndPickTest is reached on each path; keep it that way when adding a
// condition.
int CStageMesh::PickLiner(const DPoint& point, GKT_ViewMapper* mapper) const {
    if (mapper == nullptr) return -1;
    BeginPickTest();
    // The point goes to device coordinates because the pick window is laid out around a device
    // position; its corners come back in world coordinates, like the nodes.
    const plat::Point device = mapper->world_to_device(point);
    DPoint c1, c2;
    mapper->get_pick_window(device.x, device.y, c1, c2);
    CSegmentWindowTest test;
    test.set_meets_mode();
    // The two corners may come in either order, as device and world y can run in opposite
    // directions, so they are sorted into top, left, bottom and right.
    test.set_window(std::max(c1.y, c2.y), std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x));
    int hit = -1;
    // The loop ends at the first hit, so where liners overlap the lowest index wins.
    for (int i = 0; i < GetLinerElementCount() && hit < 0; ++i) {
        const CMeshLinerElement* l = GetLinerElement(i);
        // Only the first layer of a composite liner is picked.
        if (l->composite_layer >= 2 || !IsNodeDrawn(l->first_node) || !IsNodeDrawn(l->last_node)) continue;
        DPoint a, b;
        if (!GetLinerDrawSegment(i, a, b)) continue;
        test.set_segment_points(a, b);
        if (test.test()) hit = i;
    }
    EndPickTest();
    return hit;
}

// Liners take precedence over materials. The early returns leave text untouched, while a point
// outside any material clears it.
void CStageMesh::get_data_tip_text(const DPoint& point, int, GKT_ViewMapper* mapper, std::string& text) const {
    const int stage = GetDisplayStage();
    if (mapper == nullptr || settings_ == nullptr || stage < 0 || stage >= kStageCount) return;
    const int liner = PickLiner(point, mapper);
    if (liner >= 0) {
        GetLinerTipText(liner, mapper, text);
        return;
    }
    std::array<int, kStageCount> materials{};
    if (!GetMaterialsAtPoint(point.x, point.y, materials.data())) {
        text.clear();
        return;
    }
    const CModelData& tables = settings_->model_data();
    // Material numbers start at 1 and 0 means excavated, so material 3 reads record 2. A number
    // without a record gives an empty name.
    auto name = [&](int material) {
        return material == 0 ? std::string("Excavated") : NameOf(tables.GetMaterial(material - 1));
    };
    const int shown = materials[std::size_t(stage)];
    text += name(shown);
    int last = shown;
    // A later stage is listed only when its material differs from the one before it. From stage
    // index 0, materials 2, 2, 0, 0, 3 give the name of 2, then "stage 3: Excavated" and "stage
    // 5:" with the name of 3.
    for (int s = stage + 1; s < GetModelStageCount(); ++s) {
        const int m = materials[std::size_t(s)];
        if (m == last) continue;
        text += plat::format_c("\nstage %d: %s", s + 1, name(m).c_str());
        last = m;
    }
    // An excavated point has no record, so its tip ends with the stage list in every label mode.
    const CMaterialProperties* record = shown > 0 ? tables.GetMaterial(shown - 1) : nullptr;
    if (mapper->get_label_mode() != kDataTipMax || record == nullptr) return;
    const GKT_Units* units = mapper->get_units();
    if (units == nullptr) return;
    // DBL_MAX stands for no value, and it is passed on to the describer unless GetPointValues sets
    // something else.
    double value1 = DBL_MAX, value2 = DBL_MAX;
    GetPointValues(mapper, &value1, &value2);
    std::string description;
    constexpr int kAllGroups = 7;
    CPropertyDescriber::Of(mapper).DescribeMaterialProperties(description, *settings_, *record, *units, stage, nullptr,
                                                              true, kAllGroups, &point, value1, value2);
    if (!description.empty()) text += "\n" + description;
}

// Sorts the liner into one of three kinds (structural interface, composite or plain), writes its
// title and stages, and adds detail as the label mode asks. It replaces the text, unlike the
// material tip, which appends to it.
void CStageMesh::GetLinerTipText(int liner, GKT_ViewMapper* mapper, std::string& text) const {
    const CMeshLinerElement* l = GetLinerElement(liner);
    if (l == nullptr || settings_ == nullptr) return;
    const CModelData& tables = settings_->model_data();
    // The clamped stage is used as an array index further down, in AppendLinerElementLines.
    const int stage = std::clamp(GetDisplayStage(), 0, kStageCount - 1);
    const int mode = mapper != nullptr ? mapper->get_label_mode() : 0;

    // A liner of a structural interface rests on the interface's joint and
    // carries the interface record as its composite property.
    const CMeshJointElement* joint = l->joint_index >= 0 ? GetJointRecord(l->joint_index) : nullptr;
    const bool interface = joint != nullptr && joint->IsStructuralInterface();
    const CCompositeProperty* interface_record = interface ? tables.GetStructural(l->composite_property) : nullptr;
    // Numbers beyond the liner table are composites. With 20 liners in the table, property 20
    // reads liner record 19 and property 21 counts as composite.
    const bool composite = !interface && l->property > int(tables.liners.size());
    const CCompositeProperty* composite_record =
        composite ? tables.GetComposite(l->property - kCompositeLinerOffset) : nullptr;
    // At most one of the three records is set, matching the kind; a kind whose record is missing
    // still gets a title branch and the stage lines.
    const CLinerProperties* liner_record = !interface && !composite ? tables.GetLiner(l->property - 1) : nullptr;

    if (interface) {
        text = interface_record != nullptr ? "Structural Interface: " + interface_record->name : std::string();
    } else if (composite) {
        text = composite_record != nullptr ? "Composite Liner: " + composite_record->name : std::string();
    } else {
        text = "Liner: " + NameOf(liner_record);
    }

    const int stage_count = GetModelStageCount();
    // Stage 0 has no stage before it to compare with, so it is handled apart from the loop.
    if (l->IsPresentAt(0)) text += "\nInstalled in stage: 1";
    for (int s = 1; s < kStageCount; ++s) {
        const bool before = l->IsPresentAt(s - 1), now = l->IsPresentAt(s);
        // A removal past the model's last stage is not reported. In a model of four stages, a
        // liner present at indexes 0 and 1 and gone from 2 on reads "Installed in stage: 1" and
        // "Removed in stage: 3".
        if (before && !now && s < stage_count) {
            text += plat::format_c("\nRemoved in stage: %d  ", s + 1);
        } else if (!before && now) {
            text += plat::format_c("\nInstalled in stage: %d", s + 1);
        }
    }

    // Other modes end with the title and stages. Both modes let through here get the description;
    // the developer mode alone goes on to the element lines.
    if (mode != kDataTipDeveloper && mode != kDataTipMax) return;
    const CPropertyDescriber& describer = CPropertyDescriber::Of(mapper);
    std::string description;
    if (interface) {
        if (interface_record != nullptr)
            describer.DescribeStructuralInterface(description, *settings_, *interface_record);
    } else if (composite) {
        // The tip sets the layers off by a blank line.
        const std::string layers = DescribeCompositeLayers(*settings_, composite_record);
        if (!layers.empty()) description = "\n" + layers;
    } else if (liner_record != nullptr && mapper != nullptr && mapper->get_units() != nullptr) {
        describer.DescribeLinerProperties(description, *liner_record, *mapper->get_units(), stage, nullptr, true);
    }
    if (!description.empty()) text += "\n" + description;

    if (mode != kDataTipDeveloper) return;
    text += "\n\nDeveloper:";
    if (interface) {
        AppendInterfaceLines(liner, stage, text);
        return;
    }
    // A composite's layers are elements of their own that name the picked liner in base_liner, so
    // they are found by a pass over all liners and printed in index order.
    for (int i = 0; i < GetLinerElementCount(); ++i) {
        if (i == liner || GetLinerElement(i)->base_liner == liner) {
            AppendLinerElementLines(i, LinerDisplayNumber(i), "", false, stage, text);
        }
    }
}

// Liners are numbered after the elements, joints and joint results, starting from 1. With 100, 10
// and 5 of those, liner 0 shows as 116.
int CStageMesh::LinerDisplayNumber(int liner) const {
    return liner + GetElementCount() + GetJointElementCount() + GetJointResultCount() + 1;
}

void CStageMesh::AppendInterfaceLines(int liner, int stage, std::string& text) const {
    // The interface liner carries the attached flag; its two flanks follow it.
    auto attached = [this](int i) {
        const CMeshLinerElement* l = GetLinerElement(i);
        return l != nullptr && l->joint_attached != 0;
    };
    // Relies on the three liners being stored in a row. If liner 8 is attached, picking 8, 9 or 10
    // gives 8 each time: directly, from the neighbour before it, or by the final step back of two.
    const int main = attached(liner) ? liner : attached(liner - 1) ? liner - 1 : liner - 2;
    if (const CMeshLinerElement* l = GetLinerElement(main)) {
        // The interface's liner is shown under its own stored number, while its two sides below
        // use their display number.
        AppendLinerElementLines(main, l->number, "", true, stage, text);
        if (!l->IsPresentAt(stage)) text += std::string(kIndent) + "(Liner not present in this stage)";
    }
    const struct {
        int index;
        const char* prefix;
        const char* absent;
    } sides[] = {{main + 1, "Positive   side ", "\nPositive   side not present in this stage"},
                 {main + 2, "Negative side ", "\nNegative side not present in this stage"}};
    for (const auto& side : sides) {
        const CMeshLinerElement* l = GetLinerElement(side.index);
        if (l == nullptr) continue;
        AppendLinerElementLines(side.index, LinerDisplayNumber(side.index), side.prefix, true, stage, text);
        if (!l->IsPresentAt(stage)) text += side.absent;
    }
}

// Writes the joint line, when the liner rests on a joint, and then the liner line with its
// results. It appends nothing for a missing liner. The stage must already lie within the stage
// arrays.
void CStageMesh::AppendLinerElementLines(int liner, int number, const char* prefix, bool interface, int stage,
                                         std::string& text) const {
    const CMeshLinerElement* l = GetLinerElement(liner);
    if (l == nullptr) return;
    const CMeshLinerElement* main = GetLinerElement(l->base_liner);
    const CMeshJointElement* joint = l->joint_index >= 0 ? GetJointRecord(l->joint_index) : nullptr;
    const bool main_on_joint = main != nullptr && main->joint_index >= 0;
    // On a joint, layer numbers move up by one, so composite layer 1 is shown as layer 2. A plain
    // liner off a joint stays at 0 and gets no layer heading.
    const int layer = l->composite_layer + (joint != nullptr || main_on_joint ? 1 : 0);

    if (joint != nullptr) {
        text += interface ? std::string("\n") + prefix : plat::format_c("\nlayer %d  ", layer);
        int n1 = joint->GetCornerNode1(stage), n2 = joint->GetCornerNode2(stage);
        int m1 = joint->first_base, m2 = joint->last_base;
        int s1 = joint->GetMidsideNode1(stage), s2 = joint->GetMidsideNode2(stage);
        std::array<int, 6> nodes{};
        // A side of an interface has its own nodes, which replace the joint's. Slots 2 and 3 are
        // read crosswise: meshnode 1 comes from slot 3 and meshnode 2 from slot 2.
        if (l->joint_side > 0 && GetLinerJointNodes(liner, stage, nodes)) {
            n1 = nodes[0];
            n2 = nodes[1];
            m1 = nodes[3];
            m2 = nodes[2];
            s1 = nodes[4];
            s2 = nodes[5];
        }
        text += plat::format_c("Joint element: %d  node 1: %d  node 2: %d  meshnode 1: %d  meshnode 2: %d", joint->id,
                               n1, n2, m1, m2);
        if (s1 > 0 || s2 > 0) text += plat::format_c("  midside-node 1: %d  midside-node 2: %d", s1, s2);
        const double results[4] = {
            GetJointNormalStress(joint->number, stage), GetJointShearStress(joint->number, stage),
            GetJointNormalDisplacement(joint->number, stage), GetJointShearDisplacement(joint->number, stage)};
        // DBL_MAX marks a missing result, and a single missing one hides all four, so that the
        // marker is not printed as a number.
        if (std::none_of(std::begin(results), std::end(results), [](double v) { return v == DBL_MAX; })) {
            text += kIndent;
            text += plat::format_c("  Norm Stress: %g  Shear Stress: %g  Norm Disp: %g  Shear Disp: %g", results[0],
                                   results[1], results[2], results[3]);
        }
        // A side is described by its joint alone; the other liners on a joint continue with the
        // liner line.
        if (l->joint_side > 0) return;
    }

    text += layer < 1 || interface ? std::string("\n") : plat::format_c("\nlayer %d  ", layer);
    text += plat::format_c("Liner element: %d  node 1: %d  node 2: %d", number, l->first_node, l->last_node);
    // The base nodes are printed only when at least one differs from the liner's own end node.
    if (l->first_base != l->first_node || l->last_base != l->last_node) {
        text += plat::format_c("  meshnode 1: %d  meshnode 2: %d", l->first_base, l->last_base);
    }
    const CLinerStageValues* values = l->GetStageValues();
    if (values == nullptr) return;
    const std::size_t s = std::size_t(stage);
    // Axial force, the two moments and the shear force, then the two
    // axisymmetric values.
    const double axial = values->values[0][s], moment1 = values->values[1][s], moment2 = values->values[2][s],
                 shear = values->values[3][s], axi_force = values->more_values[0][s],
                 axi_moment = values->more_values[1][s];
    const int code = values->codes[s];
    // All values zero together with code 0 is taken as having no results. A nonzero yield code
    // alone is enough to print the line.
    if (axial == 0.0 && moment1 == 0.0 && moment2 == 0.0 && shear == 0.0 && axi_force == 0.0 && axi_moment == 0.0 &&
        code == 0) {
        return;
    }
    text += plat::format_c(" yield code: %d", code);
    text += kIndent;
    text += plat::format_c("  Axial F: %g  Moment_1: %g  Moment_2: %g  Shear F: %g", axial, moment1, moment2, shear);
    // The two axisymmetric values are printed for that analysis type alone, although the zero test
    // above looks at them in any type.
    if (settings_ != nullptr && settings_->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric) {
        text += plat::format_c("  axi_sym_force: %g  axi_sym_moment: %g", axi_force, axi_moment);
    }
}

// Sets neither value, so get_data_tip_text hands DBL_MAX to the describer.
void CStageMesh::GetPointValues(GKT_ViewMapper*, double*, double*) const {}

// Does nothing here; PickLiner calls it before its first look at the liners and EndPickTest after
// the last.
void CStageMesh::BeginPickTest() const {}

void CStageMesh::EndPickTest() const {}

// Counts every node as drawn, so here PickLiner passes over no liner on account of its nodes'
// visibility.
bool CStageMesh::IsNodeDrawn(int) const { return true; }
