// The model view: what a drawing pass sets and puts back, the symbol scale,
// the view toggles and printing.
#include "app/view/quarvel_view.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/print/header_footer_text.h"
#include "framework/cad/print/page_layout.h"
#include "framework/cad/print/print_settings.h"
#include "framework/entities/line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/tools/ruler.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/recording_dc.h"
#include "plat/command.h"

namespace {

// Real-world coordinates, as models sit.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
// Tests write small offsets: at(100, 60) is the point 500100, 4500060. The large base makes the
// mapper and the meshes work with numbers of the size real models have, so lost precision would
// show in the results.
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Helpers that add entities hand ownership to the entity manager and return a plain reference,
// which holds until the manager removes that entity. The helpers that commit or mesh use the same
// 100 by 60 rectangle, so a test can combine them.
class QuarvelViewTest : public ModelViewFixture {
protected:
    QuarvelViewTest() : ModelViewFixture("quarvel_view") {}

    // 1000 by 720 units over the view's 800 by 576 pixels.
    void show_window() {
        // The left edge lies 450 units left of the model's corner, and ShowEntity's test counts on
        // that number. Both directions have the same scale: 1000 / 800 and 720 / 576 are both 1.25
        // units per pixel.
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }
    void add_external() {
        EnterBoundary(manager(), std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        // The flags are cleared first so that the commit sees a geometry edit and nothing left
        // from earlier steps. Marking before clearing would lose the edit.
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        // ASSERT_TRUE leaves this helper only, not the test that called it. After a failed commit
        // the test runs on, and its later checks may fail as well.
        ASSERT_TRUE(doc().CommitEdit("Add External Boundary"));
    }
    CLine& add_line(DPoint a, DPoint b) {
        auto line = std::make_unique<CLine>();
        line->set_points(a.x, a.y, b.x, b.y);
        CLine* added = line.get();
        // The raw pointer was taken above because release() empties the unique_ptr. From here the
        // manager has the line, and the caller must not delete it.
        manager().add_entity(line.release(), false);
        return *added;
    }
    // The model's rectangle meshed into a stage mesh and a material mesh,
    // which take the place of the material mesh the commit made.
    CStageMesh& add_stage_mesh() {
        // These are the corners add_external() enters, so the meshes fill the committed boundary
        // exactly. Tests call add_external() first.
        const std::vector<DPoint> outline{at(0, 0), at(100, 0), at(100, 60), at(0, 60)};
        auto mesh = std::make_unique<CStageMesh>(&manager());
        mesh->SetExternalBoundaryPoints(outline, true);
        // EXPECT is used here because the ASSERT macros return without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_TRUE(mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, false));
        auto materials = std::make_unique<CMaterialMesh>();
        materials->SetExternalBoundaryPoints(outline, true);
        EXPECT_TRUE(materials->GenerateMesh(kMeshTypeGraded, 0, 0.0, false));
        const DPoint inside = at(50, 30);
        // The region is picked by a tiny box, 0.02 units on a side, around the centre of the
        // rectangle. Its corners go left, top, right, bottom, and the top has the larger y because
        // world y grows upwards.
        EXPECT_TRUE(materials->AssignMaterialToRegions(inside.x - 0.01, inside.y + 0.01, inside.x + 0.01,
                                                       inside.y - 0.01, true, 1, 0, true));
        // The materials must be copied while this function still holds the material mesh: the
        // std::move below gives it to the document and leaves the pointer null.
        mesh->CopyMaterialsFrom(materials.get());
        CStageMesh* made = mesh.get();
        manager().add_entity(mesh.release(), false);
        // The commit's mesh is looked up before TakeMeshes puts the new one in its place, since
        // afterwards the document no longer leads to it. It is taken out of the manager last, and
        // the null check covers a document without a material mesh.
        CMaterialMesh* old = doc().GetMaterialMesh();
        doc().TakeMeshes(made, std::move(materials), nullptr);
        if (old) manager().remove_entity(old);
        return *made;
    }
};

TEST_F(QuarvelViewTest, OptionsStartWithTheirDefaultsAndReachTheModelThroughTheMapper) {
    const CQuarvelViewOptions& o = view().options();
    // Addresses are compared, not values: the mapper's hook must lead to the view's own options
    // object, so that a switch set there is what the drawing code reads, with no copy to keep in
    // step.
    EXPECT_EQ(CModelDisplayOptions::Of(&mapper()), &o);
    EXPECT_TRUE(o.relative_load_sizes && o.ponded_water && o.water_pressure_grid && o.piezometric_lines &&
                o.liner_moments_and_hinges && o.ssr_search_area && o.joint_end_conditions && o.materials &&
                o.midside_nodes && o.scale_items_on_zoom && o.floating_boundaries && o.restraints &&
                o.boundary_condition_values && o.show_boundary_vertices && o.line_loads_and_springs &&
                o.distributed_loads && o.elements && o.liner_elements);
    EXPECT_FALSE(o.groundwater_conditions || o.discretizations_with_mesh || o.show_grid_values ||
                 o.view_piezos_by_stage || o.structural_orientations || o.expand_structural_interface ||
                 o.element_numbers || o.node_numbers || o.liner_orientation || o.vertex_display_changed ||
                 o.shrink_elements);
    EXPECT_EQ(o.load_scale_factor, 1.0);
    EXPECT_EQ(o.largest_load_magnitude, 0.0);
    EXPECT_EQ(o.mesh_line_colour, plat::rgb(160, 160, 164));
    // The document's settings and entity list are the other two hooks.
    EXPECT_EQ(CProjectSettings::Of(&mapper()), doc().GetSettings());
    EXPECT_NE(mapper().get_hook(2), nullptr);
}

TEST_F(QuarvelViewTest, TheStoredMeshColourIsRead) {
    // The colour has to be stored before the view is made, because the new view is asked for it
    // straight after construction, with no paint or update in between.
    plat::Colour stored = plat::rgb(10, 20, 30);
    app->ExchangeMeshColour(stored, true);
    const CQuarvelView fresh(app.get());
    EXPECT_EQ(fresh.options().mesh_line_colour, stored);
}

// The symbols scale by the model's box grown by a tenth on every side
// against the window shown: the external boundary's box when there is one.
TEST_F(QuarvelViewTest, SymbolsScaleByTheGrownBoxOfTheModel) {
    struct Case {
        const char* what;
        bool external;
        bool scale_items;
        double scale;
    };
    const Case cases[] = {
        // 120 of 1000 units across: 0.12 of the stored 1 / 0.9.
        {"the external boundary's box, not the far line's", true, true, 0.12 / 0.9},
        {"without one, symbols keep their size", false, true, 1.0},
        {"Scale Items on Zoom off: symbols keep their size", true, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop runs over a copy of the entity list because remove_entity changes the manager's
        // own list. It takes away the line and boundary of the case before, so each case starts
        // without them.
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (dynamic_cast<CLine*>(e) || e == doc().GetExternalBoundary()) manager().remove_entity(e);
        if (c.external) add_external();
        add_line(at(0, 80), at(400, 80));
        view().options().scale_items_on_zoom = c.scale_items;
        show_window();
        paint();
        EXPECT_NEAR(mapper().get_symbol_scale(), c.scale, 1e-9);
    }
}

TEST_F(QuarvelViewTest, TheRulerBandIsKeptFreeWhileTheRulerShows) {
    EXPECT_EQ(view().GetRulerMargins(), (plat::Rect{0, 0, 0, 0}));
    doc().GetRuler()->set_visible(true);
    plat::Size size{0, 0};
    doc().GetRuler()->GetPixelSize(size, &view());
    // A ruler of no size would make the check below pass with empty margins, so the size is
    // asserted first. The width is kept free at the left and the height at the bottom.
    ASSERT_GT(size.cx, 0);
    EXPECT_EQ(view().GetRulerMargins(), (plat::Rect{size.cx, 0, 0, size.cy}));
}

// The meshes: which shows and with what, by Hide Main Mesh; both have their
// visibility back after the pass.
TEST_F(QuarvelViewTest, HideMainMeshShowsTheMaterialMeshWithTheElementSwitches) {
    add_external();
    CStageMesh& stage_mesh = add_stage_mesh();
    ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    // The reference is taken after add_stage_mesh(), which removes the material mesh the commit
    // made; one taken earlier would refer to the removed mesh.
    CMaterialMesh& material_mesh = *doc().GetMaterialMesh();
    CQuarvelViewOptions& o = view().options();
    // With these options on, a false on the material mesh below can come only from the rule for
    // the shown main mesh and not from the option itself. Materials are off, so the fill is
    // expected to be off in both rounds.
    o.element_numbers = o.node_numbers = o.shrink_elements = true;
    o.materials = false;
    window().SetNumStageTabs(3);
    window().SetStage(2);
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden main mesh" : "main mesh shown");
        // The command is a toggle, so it is sent only when the view is not yet in the wanted
        // state. The first round needs none if the view starts with the mesh shown.
        if (view().hide_main_mesh() != hide) plat::execute_command(view(), QV_CMD_HIDE_MAIN_MESH);
        plat::CmdUI ui(QV_CMD_HIDE_MAIN_MESH);
        plat::route_update(view(), ui);
        EXPECT_EQ(ui.check() == plat::CmdUI::checked, hide);
        // Both rounds start from the same visibility, stage mesh on and material mesh off. In the
        // hidden round the pass has to show them the other way round, so the two checks after
        // paint() prove that it restored what it found.
        stage_mesh.set_visible(true);
        material_mesh.set_visible(false);
        paint();
        EXPECT_TRUE(stage_mesh.is_visible());
        EXPECT_FALSE(material_mesh.is_visible());
        const CMeshDisplaySwitches& m = material_mesh.display();
        EXPECT_EQ(m.element_numbers, hide);
        EXPECT_EQ(m.node_numbers, hide);
        EXPECT_EQ(m.shrink_elements, hide);
        EXPECT_EQ(m.element_outlines, hide);
        EXPECT_FALSE(m.material_fill);
        const CMeshDisplaySwitches& s = stage_mesh.display();
        // The stage mesh takes the options in both rounds, even while it is hidden; only the
        // material mesh's switches follow Hide Main Mesh.
        EXPECT_TRUE(s.element_numbers && s.node_numbers && s.shrink_elements && s.restraints);
        // The display options' hidden "Floating Boundaries" goes to the stage mesh.
        for (const bool floating : {false, true}) {
            o.floating_boundaries = floating;
            paint();
            EXPECT_EQ(stage_mesh.display().floating_boundaries, floating);
        }
        // Stages count from 0, so 2 is the last of the three tabs. Both meshes get the window's
        // stage, whichever of them is shown.
        EXPECT_EQ(stage_mesh.GetDisplayStage(), 2);
        EXPECT_EQ(material_mesh.GetDisplayStage(), 2);
        EXPECT_TRUE(o.model_has_mesh);
        EXPECT_FALSE(o.model_has_no_mesh);
        EXPECT_EQ(o.current_stage, 2);
    }
}

// What the pass draws: the mesh pen's colour shows only while the main mesh
// is not hidden (and the material mesh draws no elements).
TEST_F(QuarvelViewTest, TheHiddenMainMeshIsNotDrawn) {
    add_external();
    CStageMesh& stage_mesh = add_stage_mesh();
    // A colour nothing else in the test is given, so that the recorded calls carrying it can be
    // counted as the mesh pen's.
    const plat::Colour marked = plat::rgb(1, 2, 3);
    stage_mesh.display().element_outlines = true;
    view().options().mesh_line_colour = marked;
    // Runs one drawing pass on a fresh recording device as large as the client area and returns
    // how many recorded calls have the marked colour. Each comparison adds 0 or 1 to the count.
    const auto drawn = [&] {
        const plat::Rect client = view().GetClientRect();
        RecordingDc dc({client.width(), client.height()});
        // As on paper: straight onto the dc, not through the screen's cache.
        dc.set_printing(true);
        view().OnDraw(dc);
        int n = 0;
        for (const auto& call : dc.calls()) n += call.colour == marked;
        return n;
    };
    show_window();
    // The count with the mesh shown is taken before the command hides it. It must be above zero,
    // or the zero expected afterwards would prove nothing.
    const int shown = drawn();
    plat::execute_command(view(), QV_CMD_HIDE_MAIN_MESH);
    // The material mesh stands in for the hidden main mesh and could draw its elements in the same
    // colour, so the elements are turned off to leave the main mesh as the one source of it.
    view().options().elements = false;
    EXPECT_GT(shown, 0);
    EXPECT_EQ(drawn(), 0);
    EXPECT_TRUE(stage_mesh.is_visible());
}

TEST_F(QuarvelViewTest, PiezometricLinesShowByStageOnlyWhereAMaterialUsesThem) {
    CQuarvelViewOptions& o = view().options();
    // Without lines the switches come back on and off.
    o.piezometric_lines = false;
    // Both switches are set against what the pass should leave. With no piezometric line in the
    // model, it turns the lines back on and the by-stage view off.
    o.view_piezos_by_stage = true;
    paint();
    EXPECT_TRUE(o.piezometric_lines);
    EXPECT_FALSE(o.view_piezos_by_stage);
    plat::CmdUI none(QV_CMD_VIEW_PIEZOS_BY_STAGE);
    plat::route_update(view(), none);
    EXPECT_FALSE(none.enabled()) << "nothing to show by stage";

    auto line = std::make_unique<CPiezometricLineEntity>();
    for (const DPoint& p : {at(0, 50), at(100, 50)}) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        line->append_vertex(v);
    }
    CPiezometricLineEntity& piezo = *line;
    manager().add_entity(line.release(), false);
    plat::CmdUI some(QV_CMD_VIEW_PIEZOS_BY_STAGE);
    // The command's state is asked for again without a paint between: adding the line to the model
    // is enough to enable it.
    plat::route_update(view(), some);
    EXPECT_TRUE(some.enabled());

    struct Case {
        const char* what;
        int stages;
        bool lines;
        bool by_stage;
        bool shown;
        bool by_stage_after;
    };
    const Case cases[] = {
        {"all lines", 2, true, false, true, false},
        {"\"Piezometric Lines\" off", 2, false, false, false, false},
        {"by stage: no material uses the line", 2, true, true, false, true},
        {"one stage: never by stage", 1, true, true, true, false},
    };
    for (const Case& c : cases) {
        doc().GetSettings()->analysis().SetNumStages(c.stages);
        o.piezometric_lines = c.lines;
        // The command runs at least once in each case and a second time if that left the wrong
        // state. From off, a case that wants off goes on and off again, while one that wants on
        // stops after the first.
        plat::execute_command(view(), QV_CMD_VIEW_PIEZOS_BY_STAGE);
        if (o.view_piezos_by_stage != c.by_stage) plat::execute_command(view(), QV_CMD_VIEW_PIEZOS_BY_STAGE);
        // In the last case the model has one stage, so the pass itself turns the by-stage view off
        // and the line shows, although no material uses it. With two stages the same switch hides
        // the line.
        paint();
        EXPECT_EQ(piezo.is_visible(), c.shown) << c.what;
        EXPECT_EQ(o.view_piezos_by_stage, c.by_stage_after) << c.what;
    }
}

TEST_F(QuarvelViewTest, ShowBoundaryVerticesReachesTheBoundariesOncePerChange) {
    add_external();
    auto& external = dynamic_cast<CPolyLine&>(*doc().GetExternalBoundary());
    CQuarvelViewOptions& o = view().options();
    // The starting state is read, not assumed, and the option is set to its opposite, so the test
    // holds whichever way the boundary's markers start.
    const bool before = external.get_show_vertex_markers();
    o.show_boundary_vertices = !before;
    paint();
    EXPECT_EQ(external.get_show_vertex_markers(), before) << "only a change from the roll-up is applied";
    o.vertex_display_changed = true;
    paint();
    EXPECT_EQ(external.get_show_vertex_markers(), !before);
    EXPECT_FALSE(o.vertex_display_changed);
    // The markers are set back by hand while the option still says the opposite. The next pass
    // must leave them alone, because the pass before it cleared the change flag.
    external.set_show_vertex_markers(before);
    paint();
    EXPECT_EQ(external.get_show_vertex_markers(), before);
}

// The preference from Preferences reaches the mapper at every pass.
TEST_F(QuarvelViewTest, TheVertexStylePreferenceReachesTheMapperAtTheNextPass) {
    // The order matters: the mapper must start without crosses for the first check to hold, and
    // the second round then finds the crosses the first one left. Before each paint the mapper
    // still has the old value.
    for (const bool crosses : {true, false}) {
        app->set_draw_v5_vertex(crosses);
        EXPECT_EQ(mapper().get_cross_vertex_markers(), !crosses) << "the last pass's";
        paint();
        EXPECT_EQ(mapper().get_cross_vertex_markers(), crosses);
    }
}

// The developer's marker over the material mesh shows at its stage whether
// the mesh is shown or not; a hidden mesh draws the marker alone and is
// hidden again after the pass.
TEST_F(QuarvelViewTest, TheMaterialMeshMarkerShowsAloneOverAHiddenMesh) {
    add_external();
    add_stage_mesh();
    doc().GetSettings()->analysis().SetNumStages(3);
    window().SetNumStageTabs(3);
    window().SetStage(1);
    CMaterialMesh& mesh = *doc().GetMaterialMesh();
    const DPoint inside = at(50, 30);
    ASSERT_TRUE(mesh.AssignMaterialToRegions(inside.x - 0.01, inside.y + 0.01, inside.x + 0.01, inside.y - 0.01,
                                             true, 0, 1, true));
    ASSERT_TRUE(mesh.ToggleMarker());
    show_window();
    struct Case {
        const char* name;
        bool hide_main_mesh;
        bool mesh_shown;  // by the pass's own rule
    };
    // The first case draws the marker for the first time: its rectangle
    // comes from that drawing.
    const Case cases[] = {{"below the shown main mesh", false, false}, {"with the main mesh hidden", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (view().hide_main_mesh() != c.hide_main_mesh) plat::execute_command(view(), QV_CMD_HIDE_MAIN_MESH);
        // The flag is set to the opposite of what the case expects, so the check after the drawing
        // can pass only if the pass wrote it.
        mesh.SetMarkerDrawnAlone(c.mesh_shown);
        // The mesh starts hidden in both cases. With the main mesh hidden the pass shows it for
        // the drawing, so the last check also covers the way back.
        mesh.set_visible(false);
        const plat::Rect client = view().GetClientRect();
        RecordingDc dc({client.width(), client.height()});
        dc.set_printing(true);
        view().OnDraw(dc);
        plat::Rect covered{};
        ASSERT_TRUE(mesh.GetMarkerRect(covered));
        EXPECT_FALSE(covered.is_empty()) << "the marker is drawn";
        EXPECT_EQ(mesh.IsMarkerDrawnAlone(), !c.mesh_shown);
        EXPECT_FALSE(mesh.is_visible()) << "the visibility the pass found is put back";
    }
}

// A mouse move repaints the marker's own rectangle, without erasing, in the
// idle mode and in a mode that takes the move; nothing while it is off.
TEST_F(QuarvelViewTest, AMouseMoveRepaintsOnlyTheMarkerWhileItIsOn) {
    add_external();
    add_stage_mesh();
    CMaterialMesh& mesh = *doc().GetMaterialMesh();
    const DPoint inside = at(50, 30);
    ASSERT_TRUE(mesh.AssignMaterialToRegions(inside.x - 0.01, inside.y + 0.01, inside.x + 0.01, inside.y - 0.01,
                                             true, 0, 0, true));
    ASSERT_TRUE(mesh.ToggleMarker());
    show_window();
    // The marker's rectangle is known only after it has been drawn, so one pass has to run before
    // it is read and compared with the repaints.
    paint();
    plat::Rect covered{};
    ASSERT_TRUE(mesh.GetMarkerRect(covered));
    ASSERT_FALSE(covered.is_empty());
    auto& host = *dynamic_cast<FakeWindowHost*>(view().host());
    struct Case {
        int mode;
        bool marker_on;
    };
    const Case cases[] = {{0, true}, {static_cast<int>(InteractiveMode::Pan), true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.marker_on ? " on" : " off"));
        if (mesh.IsMarkerOn() != c.marker_on) mesh.ToggleMarker();
        doc().mode = c.mode;
        // The log is cleared after the marker and the mode are set, so that what these steps may
        // have invalidated is not counted with the move's own repaint.
        host.clear_invalidations();
        host.send_mouse({plat::MouseInput::Kind::move, {300, 200}, 0});
        const FakeWindowHost::Invalidation marker{covered, false, false};
        const auto& log = host.invalidations();
        // Entries are counted only when the rectangle and both flags match. Another repaint asked
        // for by the mode does not fail the test, but a second one of the marker's rectangle does.
        EXPECT_EQ(std::count(log.begin(), log.end(), marker), c.marker_on ? 1 : 0);
    }
    doc().mode = 0;
}

TEST_F(QuarvelViewTest, TheSeismicArrowShowsFromItsStageOn) {
    CEnt_StressBlock& block = *doc().GetStressBlock();
    CLoadingSettings& loading = doc().GetSettings()->loading();
    doc().GetSettings()->analysis().SetNumStages(3);
    window().SetNumStageTabs(3);
    struct Case {
        bool one_stage;
        int applied;  // 1-based
        int stage;
        bool shown;
    };
    // The applied stage counts from 1 and the window's from 0, so applied stage 2 is window stage
    // 1: stage 0 hides the arrow, 1 and 2 show it. Without the one-stage setting the arrow shows
    // at stage 0 too.
    const Case cases[] = {{false, 2, 0, true}, {true, 2, 0, false}, {true, 2, 1, true}, {true, 2, 2, true}};
    for (const Case& c : cases) {
        loading.SetSeismicInStage(c.one_stage);
        loading.SetSeismicStage(c.applied);
        window().SetStage(c.stage);
        paint();
        EXPECT_EQ(block.GetShowSeismic(), c.shown) << c.one_stage << " " << c.stage;
        EXPECT_EQ(view().options().show_seismic, c.shown);
    }
}

TEST_F(QuarvelViewTest, PrintingAndDrawingIntoAPageCellLeaveTheZoomAsItWas) {
    add_external();
    show_window();
    // Copies are taken before printing begins. They are compared exactly at the end, since the
    // zoom should be put back from saved values and not worked out again with rounding.
    const DPoint origin = mapper().get_world_origin(), size = mapper().get_world_size();
    const plat::Size device = mapper().get_device_size();
    RecordingDc printer({4800, 6600}, 600);
    printer.set_printing(true);
    plat::PrintInfo info;
    view().OnBeginPrinting(printer, info);
    // The middle of the 4800 by 6600 page, read while the mapper is set for the whole page.
    const DPoint centre = mapper().device_to_world_d(2400, 3300);
    view().draw(printer, {400, 1000, 4400, 4000}, info, app->get_print_settings());
    EXPECT_EQ(mapper().get_device_origin(), (plat::Point{400, 1000}));
    // The cell is 4000 by 3000 pixels with its corner at 400, 1000, so its middle is 2400, 2500.
    // The world point there must be the one from the middle of the page: the cell changes the
    // place and size of the picture, not its centre.
    const DPoint cell_centre = mapper().device_to_world_d(400 + 2000, 1000 + 1500);
    EXPECT_NEAR(cell_centre.x, centre.x, 1e-6);
    EXPECT_NEAR(cell_centre.y, centre.y, 1e-6);
    view().OnEndPrinting(printer, info);
    EXPECT_EQ(mapper().get_world_origin().x, origin.x);
    EXPECT_EQ(mapper().get_world_origin().y, origin.y);
    EXPECT_EQ(mapper().get_world_size().x, size.x);
    EXPECT_EQ(mapper().get_world_size().y, size.y);
    EXPECT_EQ(mapper().get_device_size(), device);
}

// A printer's page: the recording device with its paper as large as what it
// prints on.
class PrinterPage : public RecordingDc {
public:
    using RecordingDc::RecordingDc;
    int GetDeviceCaps(int index) const override {
        if (index == plat::PHYSICALWIDTH) return RecordingDc::GetDeviceCaps(plat::HORZRES);
        if (index == plat::PHYSICALHEIGHT) return RecordingDc::GetDeviceCaps(plat::VERTRES);
        return RecordingDc::GetDeviceCaps(index);
    }
};

// The model's printout on a page with a header line: the header's
// "$StageName" reads the window's stage, and the view is drawn below it.
// A layout without the view's cell leaves the page to the view alone.
TEST_F(QuarvelViewTest, APreviewedHeaderReadsTheWindowsStageOverTheModel) {
    add_external();
    show_window();
    CAnalysisSettings& analysis = doc().GetSettings()->analysis();
    analysis.SetNumStages(3);
    analysis.SetStageNames({"Stage 1", "Excavate", "Stage 3"});
    window().SetNumStageTabs(3);
    GKT_PrintSettings& settings = app->get_print_settings();
    // A band of its own: the program's print settings attach their own
    // header and footer (bands 4 and 5) to the view.
    constexpr int kHeaderBand = 6;
    constexpr int kDpi = 600;
    GKT_PageLayout page(1, "Model View");
    // A height of 0.25 at 600 dots per inch is 150 pixels, the kDpi / 4 that the model's cell must
    // start below. The view's cell takes the share that is left.
    page.add_child(GKT_LayoutCell(kHeaderBand, GKT_LayoutCell::size_absolute, 0.25));
    page.add_child(GKT_LayoutCell(CQuarvelView::kModelViewPrintout, GKT_LayoutCell::size_share, -1.0));
    settings.add_profile(page);
    // The new profile is the last in the list, so its index is the count less one.
    settings.select_profile(settings.get_profile_count() - 1, false);
    GKT_HeaderFooterText header;
    header.set_band_number(kHeaderBand);
    header.set_left_text("$StageName");
    header.set_variables(&app->get_print_variables());

    struct Case {
        const char* name;
        bool with_layout;
        int stage;
        const char* header;  // null: no header printed
    };
    const Case cases[] = {{"the first stage", true, 0, "Stage 1"},
                          {"a named stage", true, 1, "Excavate"},
                          {"no layout shows the view", false, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profiles are not put back, so the case without a layout has to stay last.
        if (!c.with_layout) settings.remove_all_profiles();
        window().SetStage(c.stage);
        PrinterPage printer({4800, 6600}, kDpi);
        printer.set_printing(true);
        plat::PrintInfo info;
        info.preview = true;
        ASSERT_TRUE(view().OnPreparePrinting(info));
        // A line of the test's layout beside the printout's own header.
        settings.add_band(&header);
        view().OnBeginPrinting(printer, info);
        view().OnPrepareDC(printer, &info);
        // The rectangle is emptied before printing, so what is read after OnPrint was set by that
        // call. It stays empty when no layout gives the view a cell.
        mapper().set_print_rect({0, 0, 0, 0});
        view().OnPrint(printer, info);
        const plat::Rect cell = mapper().get_print_rect();
        view().OnEndPrinting(printer, info);
        const std::vector<std::string> texts = printer.texts();
        if (c.header) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.header), texts.end());
            EXPECT_GE(cell.top, kDpi / 4) << "the model below the header line";
            EXPECT_GT(cell.height(), 6600 / 2);
        } else {
            // This case stands at stage 0, whose name is "Stage 1", so that is the text a header
            // would have printed.
            EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t == "Stage 1"; }));
            EXPECT_TRUE(cell.is_empty()) << "the view draws straight onto the page";
        }
        EXPECT_FALSE(printer.find("Polygon").empty() && printer.find("LineTo").empty()) << "the model is printed";
    }
}

// A saved model of the finite-element groundwater analysis alone opens on
// its boundary conditions; a new one, or one with the stress analysis, not.
TEST_F(QuarvelViewTest, AGroundwaterOnlyModelOpensOnItsBoundaryConditions) {
    struct Case {
        const char* name;
        bool saved;
        int method;
        int with_stress;
        bool shown;
    };
    // The conditions show when all three hold: a path, the finite-element method and no stress
    // analysis. Each of the other cases changes just one of them.
    const Case cases[] = {
        {"saved, groundwater alone", true, CGroundwaterSettings::kFiniteElement, 0, true},
        {"saved, with the stress analysis", true, CGroundwaterSettings::kFiniteElement, 1, false},
        {"saved, piezometric lines", true, CGroundwaterSettings::kPiezometricLines, 0, false},
        {"never saved", false, CGroundwaterSettings::kFiniteElement, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGroundwaterSettings& groundwater = doc().GetSettings()->groundwater();
        groundwater.method = c.method;
        groundwater.stress_with_groundwater = c.with_stress;
        // A path that is not empty is what makes the model count as saved here; the test writes no
        // file.
        doc().SetPathName(c.saved ? folder / "model.fea" : std::filesystem::path(), false);
        // The option is turned off before each case, or the first case's true would carry over
        // into those that expect false.
        view().options().groundwater_conditions = false;
        view().OnInitialUpdate();
        EXPECT_EQ(view().options().groundwater_conditions, c.shown);
    }
}

TEST_F(QuarvelViewTest, ShowEntityWidensTheWindowOnlyForWhatLiesOutside) {
    show_window();
    const GKT_ViewMapper::WorldBox before = mapper().get_visible_window();
    CLine& inside = add_line(at(0, 0), at(10, 10));
    view().ShowEntity(inside);
    const GKT_ViewMapper::WorldBox same = mapper().get_visible_window();
    EXPECT_EQ(same.left, before.left);
    EXPECT_EQ(same.top, before.top);

    CLine& far = add_line(at(0, 0), at(3000, 10));
    view().ShowEntity(far);
    const GKT_ViewMapper::WorldBox after = mapper().get_visible_window();
    EXPECT_LE(after.left, before.left);
    // Widened by a tenth on both sides of the box from the old left edge to the line's end.
    EXPECT_GE(after.right, kX0 + 3000 + 0.1 * (3000 + 450) - 1e-6);
    EXPECT_GE(after.top, before.top);
}

// The sets of boundary kinds the commands ask for, by the one boundary in the
// model; only a boundary in the boundaries' draw order counts.
TEST_F(QuarvelViewTest, EachBoundarySetHoldsItsKinds) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CPolyLine>()> make;
        // Indexed by the number of the set. Read down the table: set 0 holds all four kinds tried,
        // set 1 leaves out the piezometric line, set 2 the external boundary, and set 3 holds the
        // external and stage boundaries.
        bool in_set[4];
        bool drawn_elsewhere = false;
    };
    const Case cases[] = {
        {"nothing", nullptr, {false, false, false, false}},
        {"external", [] { return std::make_unique<CBound_External>(); }, {true, true, false, true}},
        {"joint", [] { return std::make_unique<CBound_Joint>(); }, {true, true, true, false}},
        {"piezometric line", [] { return std::make_unique<CPiezometricLineEntity>(); }, {true, false, true, false}},
        {"stage", [] { return std::make_unique<CBound_Stage>(); }, {true, true, true, true}},
        {"external in another draw order", [] { return std::make_unique<CBound_External>(); },
         {false, false, false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPolyLine* added = nullptr;
        if (c.make) {
            std::unique_ptr<CPolyLine> line = c.make();
            SetVertices(*line, {at(0, 0), at(100, 0), at(100, 60)});
            // The same kind as in the second case, moved one place in the draw order. All four
            // sets must then answer false, which shows that the kind alone is not enough.
            if (c.drawn_elsewhere) line->set_draw_order(line->get_draw_order() + 1);
            added = line.get();
            manager().add_entity(line.release(), false);
        }
        for (int set = 0; set < 4; ++set) EXPECT_EQ(view().HasBoundaryOfKinds(set), c.in_set[set]) << "set " << set;
        // No set outside the four.
        EXPECT_FALSE(view().HasBoundaryOfKinds(-1));
        EXPECT_FALSE(view().HasBoundaryOfKinds(4));
        // The boundary goes out again so that the next case has only its own. The case named
        // "nothing" added none, so its pointer is null.
        if (added) manager().remove_entity(added, false);
    }
}

}  // namespace
