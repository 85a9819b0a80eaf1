// The analysis mesh's drawing: the dispatch of its two passes, restraints
// and prescribed displacements, nodal forces, edge loads, springs and the
// groundwater conditions of nodes and edges.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/entities/dc_state.h"
#include "model/meshes/mesh_draw_support.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr plat::Colour kSymbolRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kSymbolBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kSymbolDarkBlue = plat::rgb(0, 0, 128);
constexpr plat::Colour kSymbolGrey = plat::rgb(128, 128, 128);
constexpr plat::Colour kSymbolWhite = plat::rgb(255, 255, 255);
// Painter sizes in inches and shaft lengths in along sizes.
constexpr double kDisplacementArrow = 1.0;
// In lengths of the arrow, so with the 1.0 inch arrow above the shaft is 0.5 inch before the
// symbol scale is applied.
constexpr double kDisplacementShaft = 0.5;
constexpr double kDisplacementDisc = 0.13;
constexpr double kSupportSymbol = 0.11;
constexpr double kInfiniteArrow = 1.1;
constexpr double kInfiniteShaft = 0.6;
constexpr double kNodalForceScale = 0.8;
// Value labels: this far above the node, and below it for the stiffnesses.
constexpr int kLabelRise = 6;
// Device pixels, added to y because device y grows downward. DrawSpringLabels uses the larger drop
// when the spring has a vertical stiffness and the smaller one otherwise.
constexpr int kStiffnessDrop = 19;
constexpr int kStiffnessDropOneLine = 7;
// Symbols reach this far beyond their node, in inches.
constexpr double kSymbolReach = 1.5;
// Loads below this part of the largest load, and below the floor, are not drawn.
constexpr double kLoadThresholdPart = 1e-4;
// Keeps the threshold above zero when the model's loads are tiny or absent. With a largest load of
// 5000 the part gives 0.5 and wins; with 0.5 it gives 0.00005 and this floor of 0.0001 wins.
constexpr double kLoadThresholdFloor = 1e-4;

// The box of the DC's clip box grown by the symbols' reach.
mesh_draw::WorldBox SymbolBox(const GKT_ViewMapper& mapper, const plat::Dc& dc, double reach_inches) {
    // The reach is converted with the DC being drawn on, so the margin keeps its size in inches on
    // a screen and on a printer, whatever their resolutions.
    return mesh_draw::VisibleBox(mapper, dc, GKT_ViewMapper::inches_to_pixels(&dc, reach_inches, reach_inches).cx);
}

// Scales a vector to length 1: (3, 4) gives (0.6, 0.8). A vector of practically no length comes
// back unchanged, which avoids a division by zero, so callers that need a real direction must rule
// out zero first.
DPoint UnitOrRaw(double x, double y) {
    const double length = std::hypot(x, y);
    return length > FLT_MIN ? DPoint{x / length, y / length} : DPoint{x, y};
}

}  // namespace

// The passes.

void CStageMesh::DrawMeshLayer(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    // Must stay a named local: it lives to the end of the function and so covers the base class's
    // drawing as well as the restraints.
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    CFEMesh::DrawMeshLayer(dc, mapper);
    // The groundwater mode hides the restraints even when their own switch is on.
    if (!display().groundwater_conditions && display().restraints) DrawRestraints(dc, mapper);
}

// The order of the calls is the stacking order: what is drawn later covers what came before.
// Liners come first, then either the groundwater or the load symbols, then the numbers, and the
// selected nodes on top.
void CStageMesh::DrawOverlayLayer(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    const CMeshDisplaySwitches& d = display();
    if (d.liners) DrawLiners(dc, mapper);
    if (d.groundwater_conditions) {
        DrawNodalGroundwaterBCs(dc, mapper);
        DrawEdgeGroundwaterBCs(dc, mapper);
    } else {
        const CProjectSettings* settings = CProjectSettings::Of(mapper);
        // HasLoads spares the walk over every mesh edge in a model without loads; without project
        // settings no distributed load is drawn either.
        if (d.distributed_loads && settings != nullptr && settings->HasLoads()) DrawEdgeLoads(dc, mapper);
        if (d.line_loads_and_springs) {
            DrawNodalForces(dc, mapper);
            DrawSprings(dc, mapper);
        }
        // These switches come from the mapper's display options and not from the mesh's own
        // switches, so a view without such options shows neither moments nor hinges.
        const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
        if (options != nullptr && options->liner_moments_and_hinges) {
            DrawLinerMoments(dc, mapper);
            DrawLinerHinges(dc, mapper);
        }
    }
    // Numbers are outside the branch above, so they appear in both modes.
    if (d.element_numbers) DrawJointAndLinerNumbers(dc, mapper);
    if (d.node_numbers) DrawNodeNumbers(dc, mapper);
    DrawSelectedNodes(dc, mapper);
}

// Restraints.

void CStageMesh::DrawRestraints(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    CAnnotationPainter& p = painter();
    p.clear_text_suppressed();
    // One font serves the whole loop, so it is made before it. DrawNodeRestraint makes none itself
    // and relies on this one for its value labels.
    if (display().boundary_condition_values) {
        p.create_font(dc, 8, mapper->get_symbol_scale(), 0, plat::FW_BOLD, "Arial", false);
    }
    // Grown by the symbols' reach, so a node just outside the clip box still draws the part of its
    // symbol that extends into it.
    const mesh_draw::WorldBox box = SymbolBox(*mapper, dc, kSymbolReach);
    for (int node = kFirstMeshNode; node < GetNodeCount(); ++node) {
        double x = 0.0, y = 0.0;
        // GetNodeXY has to come first, because the box test reads the coordinates it fills in.
        if (!GetNodeXY(node, x, y) || !box.Contains({x, y}) || !IsNodeDrawn(node)) continue;
        DrawNodeRestraint(dc, mapper, node, kSymbolRed);
    }
}

// Works out the restraint as it stands at the displayed stage, then draws one symbol for it: a
// displacement arrow, a support or an infinite direction. It tests neither the visible box nor
// IsNodeDrawn; DrawRestraints does both before calling.
void CStageMesh::DrawNodeRestraint(plat::Dc& dc, GKT_ViewMapper* mapper, int node, plat::Colour colour) {
    const CMeshNode* n = GetNode(node);
    if (mapper == nullptr || n == nullptr || IsNodeSelected(node)) return;
    int code = n->GetRestraintType();
    // The side sits above the low eight bits of the restraint: 0x0203 gives side 2.
    int side = n->restraint >> 8;
    // A node tied to a master takes the master's side but keeps its own restraint type. A negative
    // master, or one that GetNode does not find, leaves the node's own side.
    if (const CMeshNode* master = n->master >= 0 ? GetNode(n->master) : nullptr) side = master->restraint >> 8;
    double dx = n->dx, dy = n->dy;
    // Staging is applied only to nodes with a prescribed displacement; other nodes keep the same
    // restraint at every stage.
    if (n->HasPrescribedDisplacement()) {
        // Staged: a direction freed at the stage is released, the
        // displacements take the stage's factors.
        const int stage = GetDisplayStage();
        const CStagedRestraint& staging = n->GetStaging();
        // Unless both directions are staged separately, y follows the x series for its release and
        // for its factor.
        const bool both = staging.use_both != 0;
        const bool x_free = *staging.free1.GetAt(stage) != 0;
        const bool y_free = *(both ? staging.free2 : staging.free1).GetAt(stage) != 0;
        if (code == kRestraintX && x_free) code = kRestraintFree;
        if (code == kRestraintY && y_free) code = kRestraintFree;
        if (code == kRestraintXY) {
            // Releasing one direction leaves the other restrained: with x free and y held, XY
            // becomes Y and is drawn as a single-direction restraint.
            code = x_free && y_free ? kRestraintFree : x_free ? kRestraintY : y_free ? kRestraintX : kRestraintXY;
        }
        // A factor of 0.5 turns a displacement of 0.02 into 0.01. A factor of 0 leaves no
        // displacement, and the switch below then draws a plain support instead of an arrow.
        dx *= *staging.factor1.GetAt(stage);
        dy *= *(both ? staging.factor2 : staging.factor1).GetAt(stage);
    }
    double x = 0.0, y = 0.0;
    GetNodeXY(node, x, y);
    const DPoint at{x, y};
    const double s = mapper->get_symbol_scale();
    CAnnotationPainter& p = painter();
    // Draws the arrow, then a disc over the node, then the letter on the disc; another order would
    // hide the letter or the disc. The painter keeps the last size set, so the size is changed
    // between arrow and disc.
    const auto displacement = [&](double angle, const std::string& label) {
        p.set_arrow_size(dc, s, kDisplacementArrow, kDisplacementArrow);
        p.set_shaft_length(kDisplacementShaft);
        p.draw_arrow_angle(dc, at, angle, *mapper, kSymbolBlue);
        p.set_arrow_size(dc, s, kDisplacementDisc, kDisplacementDisc);
        p.draw_circle_symbol(dc, at, *mapper, true, kSymbolGrey, mapper->map_colour(kSymbolBlue), plat::PS_SOLID);
        const plat::Point device = mapper->world_to_device(at);
        p.draw_text(dc, device, "D", CAnnotationPainter::kCodeCentred, mapper->map_colour(kSymbolWhite),
                    plat::TRANSPARENT);
        if (display().boundary_condition_values) {
            p.draw_text(dc, {device.x, device.y - kLabelRise}, label, CAnnotationPainter::kCodeAbove,
                        mapper->map_colour(kSymbolBlue), plat::TRANSPARENT);
        }
    };
    // A line marks a node held in both directions, a circle one held in a single direction; both
    // are placed on the side found above.
    const auto support = [&](bool fixed) {
        p.set_arrow_size(dc, s, kSupportSymbol, kSupportSymbol);
        if (fixed) {
            p.draw_side_line_symbol(dc, at, *mapper, side, colour);
        } else {
            p.draw_side_circle_symbol(dc, at, *mapper, side, colour);
        }
    };
    switch (code) {
        case kRestraintXY:
            if (dx != 0.0 || dy != 0.0) {
                // The arrow follows the resultant: dx = 3 and dy = 4 give an angle of about 0.927
                // radians. One nonzero component is enough, and the label then still lists both.
                displacement(std::atan2(dy, dx), mesh_draw::ValueText(dx) + ", " + mesh_draw::ValueText(dy));
            } else {
                support(true);
            }
            break;
        case kRestraintX:
            if (dx != 0.0) {
                // The sign picks the direction along the axis and the size only shows in the
                // label, so a displacement of 0.01 and one of 10 get the same arrow.
                displacement(dx > 0.0 ? 0.0 : -kPi, "ux = " + mesh_draw::ValueText(dx));
            } else {
                support(false);
            }
            break;
        case kRestraintY:
            if (dy != 0.0) {
                displacement(dy > 0.0 ? kPi / 2 : -kPi / 2, "uy = " + mesh_draw::ValueText(dy));
            } else {
                support(false);
            }
            break;
        case kRestraintInfinite: {
            double vx = 0.0, vy = 0.0;
            // Without a direction vector there is no angle to draw, so the node gets no symbol.
            if (!GetInfiniteNodeVector(node, vx, vy)) break;
            p.set_arrow_size(dc, s, kInfiniteArrow, kInfiniteArrow);
            p.set_shaft_length(kInfiniteShaft);
            p.draw_arrow_angle(dc, at, std::atan2(vy, vx), *mapper, colour);
            break;
        }
        default: break;
    }
}

// Loads and springs.

void CStageMesh::DrawNodalForces(plat::Dc& dc, GKT_ViewMapper* mapper) {
    // No value is read from the options here; a view without them simply gets no force symbols.
    if (mapper == nullptr || CModelDisplayOptions::Of(mapper) == nullptr) return;
    std::vector<CStageNodalLoad> forces;
    if (GetNodalForcesAtStage(GetDisplayStage(), forces) == 0) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    // draw_shape below finds the style by its name, so the style has to be in the context before
    // the first shape is drawn.
    if (mesh_draw::UseStyle<GKT_LineStyle>(context, kNodalForceStyle, kSymbolRed, kSymbolRed,
                                           display().boundary_condition_values) == nullptr) {
        return;
    }
    const mesh_draw::WorldBox box = SymbolBox(*mapper, dc, kSymbolReach);
    for (const CStageNodalLoad& force : forces) {
        // A zero force has no direction to point the symbol along.
        if (force.fx == 0.0 && force.fy == 0.0) continue;
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(force.node, x, y) || !box.Contains({x, y}) || !IsNodeDrawn(force.node) ||
            IsNodeSelected(force.node)) {
            continue;
        }
        GKT_LineShape shape;
        // A force at a node is passed as a line shape of no length, with equal directions and
        // magnitudes at its two ends.
        shape.start = shape.end = {x, y};
        // The direction handed over is opposite to the force: a force of (0, -10) gives (0, 1).
        shape.start_direction = shape.end_direction = UnitOrRaw(-force.fx, -force.fy);
        const double magnitude = std::hypot(force.fx, force.fy);
        shape.set_start_magnitude(magnitude);
        shape.set_end_magnitude(magnitude);
        shape.scale = kNodalForceScale;
        context.draw_shape(kNodalForceStyle, shape);
    }
}

// Walks the mesh edges, sums each edge's loads up to the displayed stage and draws one shape per
// edge, provided that what carries the load is present at that stage.
void CStageMesh::DrawEdgeLoads(plat::Dc& dc, GKT_ViewMapper* mapper) {
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (mapper == nullptr || options == nullptr) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    const bool values = display().boundary_condition_values;
    // Both styles are readied before the walk, because the choice between them is made edge by
    // edge at the end.
    if (mesh_draw::UseStyle<GKT_LineStyle>(context, kEdgeLoadStyle, kSymbolRed, kSymbolRed, values) == nullptr ||
        mesh_draw::UseStyle<GKT_LineStyle>(context, kWaterEdgeLoadStyle, kSymbolBlue, kSymbolRed, values) ==
            nullptr) {
        return;
    }
    const int stage = GetDisplayStage();
    const double largest = options->largest_load_magnitude;
    const double threshold = std::max(kLoadThresholdFloor, largest * kLoadThresholdPart);
    // Load arrows grow with the scale factor, and the margin grows with them: a factor of 3 gives
    // 1.5 + 2.4 = 3.9 inches. Factors between -1 and 1 count as 1, so the margin is at least 2.3
    // inches.
    const mesh_draw::WorldBox box =
        SymbolBox(*mapper, dc, kSymbolReach + 0.8 * std::max(1.0, std::fabs(options->load_scale_factor)));
    mesh_draw::ForEachMeshEdge(*this, [&](CMeshEdge* edge) {
        if (!edge->HasLoads()) return;
        DPoint a, b;
        // Tests the box around the whole edge and not its end nodes, so a long edge that crosses
        // the view with both ends outside is kept.
        if (!GetNodeXY(edge->tail, a.x, a.y) || !GetNodeXY(edge->head, b.x, b.y) ||
            !box.Meets(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y))) {
            return;
        }
        CMeshElement* element = nullptr;
        bool on_liner = false, on_joint = false, reversed = false;
        int liner = -1, joint = -1;
        // The liner is considered first, then the joint, then the element, and only the first one
        // found decides whether the load shows. An edge without a carrier draws nothing.
        if (!FindLoadCarrier(edge, true, element, on_liner, liner, on_joint, joint, reversed)) return;
        if (on_liner) {
            const CMeshLinerElement* l = GetLinerElement(liner);
            if (l == nullptr || !l->IsPresentAt(stage)) return;
        } else if (on_joint) {
            const CMeshJointElement* j = GetJointRecord(joint);
            // The install stage counts as present and the remove stage does not: installed at 2
            // and removed at 5, the joint is there at stages 2, 3 and 4. A negative install stage
            // means it is not present at all.
            if (j == nullptr || j->install_stage < 0 || j->install_stage > stage || j->remove_stage <= stage) return;
        } else if (element == nullptr || element->materials.Get(stage) < 1) {
            return;
        }
        // The sums at the stage at the tail (first end) and the head.
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        for (const CEdgeLoad& load : edge->GetLoads()) {
            // Loads are increments that stay in force from their own stage on: 10 at stage 0 and
            // -4 at stage 2 show as 10 at stage 1 and as 6 at stage 2.
            if (load.stage > stage) continue;
            x1 += load.qx_tail;
            y1 += load.qy_tail;
            x2 += load.qx_head;
            y2 += load.qy_head;
        }
        for (double* v : {&x1, &y1, &x2, &y2}) {
            // Each component is tested on its own, which also removes small leftovers that would
            // tilt an arrow: with a threshold of 0.5, (0.3, -100) becomes (0, -100).
            if (std::fabs(*v) < threshold) *v = 0.0;
        }
        const double m1 = std::hypot(x1, y1), m2 = std::hypot(x2, y2);
        if (m1 == 0.0 && m2 == 0.0) return;
        GKT_LineShape shape;
        shape.start = a;
        shape.end = b;
        // An end without load borrows the other end's direction. A triangular load of (0, 0) at
        // the tail and (0, -20) at the head gets (0, 1) at both. The return above guarantees that
        // at least one end has a direction to lend.
        shape.start_direction = m1 > 0.0 ? UnitOrRaw(-x1, -y1) : UnitOrRaw(-x2, -y2);
        shape.end_direction = m2 > 0.0 ? UnitOrRaw(-x2, -y2) : UnitOrRaw(-x1, -y1);
        shape.set_start_magnitude(m1);
        shape.set_end_magnitude(m2);
        shape.scale = options->load_scale_factor;
        shape.use_reference = options->relative_load_sizes ? 1 : 0;
        // Passed in either case; use_reference tells whether the sizes are to be taken relative to
        // it.
        shape.reference = largest;
        context.draw_shape(edge->water_loads ? kWaterEdgeLoadStyle : kEdgeLoadStyle, shape);
    });
}

void CStageMesh::DrawSprings(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || GetSpringCount() == 0) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    const double s = mapper->get_symbol_scale();
    CAnnotationPainter& p = painter();
    p.set_arrow_size(dc, s, kSupportSymbol, kSupportSymbol);
    const bool values = display().boundary_condition_values;
    if (values) p.create_font(dc, 8, s, 0, plat::FW_BOLD, "Arial", false);
    const int stage = GetDisplayStage();
    const mesh_draw::WorldBox box = SymbolBox(*mapper, dc, kSymbolReach);
    for (int i = 0; i < GetSpringCount(); ++i) {
        int node = -1;
        double kx = 0.0, ky = 0.0, fx = 0.0, fy = 0.0;
        // As with joints, the remove stage itself no longer counts. GetSpring must run before the
        // selection test, because it fills in the node that test looks up.
        if (GetSpringInstallStage(i) > stage || GetSpringRemoveStage(i) <= stage ||
            GetSpring(i, node, kx, ky, fx, fy) == 0 || IsNodeSelected(node)) {
            continue;
        }
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(node, x, y) || !box.Contains({x, y})) continue;
        // The directions with stiffness stand in for a restraint type, so that the side can be
        // computed as for a support: kx = 0 and ky = 500 give Y. A spring with no stiffness at all
        // also falls to Y.
        const int type = kx != 0.0 && ky != 0.0 ? kRestraintXY : kx != 0.0 ? kRestraintX : kRestraintY;
        p.draw_spring_symbol(dc, {x, y}, *mapper, ComputeRestraintSide(node, type), kx != 0.0, ky != 0.0,
                             kSymbolRed);
        if (values) DrawSpringLabels(dc, mapper, node, fx, fy, kx, ky);
    }
}

// Writes the forces above the node and the stiffnesses below it. It relies on the font DrawSprings
// has made, so a caller of its own must set one up first.
void CStageMesh::DrawSpringLabels(plat::Dc& dc, GKT_ViewMapper* mapper, int node, double fx, double fy, double kx,
                                  double ky) {
    double x = 0.0, y = 0.0;
    if (mapper == nullptr || !GetNodeXY(node, x, y)) return;
    const plat::Point p = mapper->world_to_device(x, y);
    painter().draw_text(dc, {p.x, p.y - kLabelRise},
                        "fx = " + mesh_draw::ValueText(fx) + ", fy = " + mesh_draw::ValueText(fy),
                        CAnnotationPainter::kCodeAbove, mapper->map_colour(kSymbolBlue), plat::TRANSPARENT);
    // A spring with vertical stiffness has its label 19 pixels below the node, one without it 7
    // pixels below.
    painter().draw_text(dc, {p.x, p.y + (ky != 0.0 ? kStiffnessDrop : kStiffnessDropOneLine)},
                        "kx = " + mesh_draw::ValueText(kx) + ", ky = " + mesh_draw::ValueText(ky),
                        CAnnotationPainter::kCodeBelow, mapper->map_colour(kSymbolDarkBlue), plat::TRANSPARENT);
}

// Groundwater conditions.

void CStageMesh::DrawNodalGroundwaterBCs(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || CModelDisplayOptions::Of(mapper) == nullptr) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    if (mesh_draw::UseStyle<GKT_NodeStyle>(context, kNodalGroundwaterStyle, kSymbolDarkBlue, kSymbolRed,
                                           display().boundary_condition_values) == nullptr) {
        return;
    }
    const int stage = GetDisplayStage();
    // Asked once before the loop, so that without a selection no node has to be looked up in it.
    const bool selection = HasSelectedNodes();
    const mesh_draw::WorldBox box = SymbolBox(*mapper, dc, kSymbolReach);
    for (int node = kFirstMeshNode; node < GetNodeCount(); ++node) {
        const CMeshNode* n = GetNode(node);
        // Nodes without a condition list are dropped before the stage's condition is worked out.
        if (n->GetGroundwaterList() == nullptr) continue;
        const CGroundwaterBC bc = n->GetGroundwater(stage);
        // The range test relies on the numeric order of the condition types: a type numbered
        // outside these two bounds is not drawn at nodes.
        if (bc.type < kGroundwaterTotalHead || bc.type > kGroundwaterNodalFlow || !IsGroundwaterSymbolShown(bc.type)) {
            continue;
        }
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(node, x, y) || !box.Contains({x, y}) || !IsNodeDrawn(node)) continue;
        if (selection && IsNodeSelected(node)) continue;
        GKT_NodeShape shape;
        shape.point = {x, y};
        shape.kind = bc.type;
        shape.value = bc.value;
        // The bar marks a condition with its seep flag set.
        shape.bar = bc.seep != 0;
        context.draw_shape(kNodalGroundwaterStyle, shape);
    }
}

void CStageMesh::DrawEdgeGroundwaterBCs(plat::Dc& dc, GKT_ViewMapper* mapper) {
    // The switch of normal infiltration governs the whole method, so vertical infiltration is
    // shown and hidden along with it.
    if (mapper == nullptr || CModelDisplayOptions::Of(mapper) == nullptr ||
        !IsGroundwaterSymbolShown(kGroundwaterNormalInfiltration)) {
        return;
    }
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    if (mesh_draw::UseStyle<GKT_ArrowStyle>(context, kEdgeGroundwaterStyle, kSymbolDarkBlue, kSymbolRed,
                                            display().boundary_condition_values) == nullptr) {
        return;
    }
    const int stage = GetDisplayStage();
    const mesh_draw::WorldBox box = SymbolBox(*mapper, dc, kSymbolReach);
    mesh_draw::ForEachMeshEdge(*this, [&](CMeshEdge* edge) {
        if (edge->GetGroundwaterList() == nullptr) return;
        const CGroundwaterBC bc = edge->GetGroundwater(stage);
        // Infiltration is the only kind drawn along edges; an edge with another condition is
        // passed over here.
        if (!bc.IsInfiltration()) return;
        DPoint a, b;
        // Both end nodes have to be drawn nodes: if either is hidden, the whole edge symbol is
        // left out.
        if (!GetNodeXY(edge->tail, a.x, a.y) || !GetNodeXY(edge->head, b.x, b.y) ||
            !box.Meets(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)) ||
            !IsNodeDrawn(edge->tail) || !IsNodeDrawn(edge->head)) {
            return;
        }
        GKT_ArrowShape shape;
        shape.start = a;
        shape.end = b;
        // Tells the two kinds of infiltration apart; start, end, value and bar are filled the same
        // way for both.
        shape.vertical = bc.type == kGroundwaterVerticalInfiltration;
        shape.value = bc.value;
        shape.bar = bc.seep != 0;
        context.draw_shape(kEdgeGroundwaterStyle, shape);
    });
}
