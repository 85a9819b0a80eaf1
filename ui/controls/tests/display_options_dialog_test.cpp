// The Display Options roll-up over a model window: the boxes and their
// rules, the scale factor's typing, the colour, what a close keeps, and the
// window it edits when another gains the focus.
#include "ui/controls/display_options_dialog.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/controls/rollup_caption.h"
#include "framework/core/registry.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/command.h"
#include "plat/ui_thread.h"

namespace {

using D = CDisplayOptionsDialog;
using plat::fake::DialogDriver;

class DisplayOptionsTest : public ModelViewFixture {
protected:
    DisplayOptionsTest() : ModelViewFixture("display_options") {
        // The provider main() installs.
        app->dialogs().services.display_options = [this](CMainFrame& frame) {
            return OpenDisplayOptionsDialog(frame, app.get());
        };
    }
    ~DisplayOptionsTest() override {
        frame().CloseRollups();
        plat::run_posted_ui_tasks();
    }

    D* dialog() const { return dynamic_cast<D*>(frame().rollup(RollupKind::display_options)); }
    D& open() {
        run(QV_CMD_DISPLAY_OPTIONS);
        EXPECT_NE(dialog(), nullptr);
        return *dialog();
    }
    DialogDriver driver() { return runner.driver_of(*dialog()); }
    bool checked(int id) const { return dialog()->IsDlgButtonChecked(id) != 0; }
    bool control_enabled(int id) const { return dialog()->GetDlgItem(id)->IsWindowEnabled(); }
    CQuarvelViewOptions& options() const { return view().options(); }
    FakeWindowHost& view_host() const { return *dynamic_cast<FakeWindowHost*>(view().host()); }
    std::string last_box() const { return boxes.boxes().empty() ? "" : boxes.boxes().back().text; }

    plat::fake::ScriptedDialogRunner runner;
};

// Ctrl+D opens the roll-up on the window's own options, shown once it has
// them; a second Ctrl+D brings the open one forward.
TEST_F(DisplayOptionsTest, OpensOnTheViewsOptionsAndOnlyOnce) {
    options().node_numbers = true;
    options().piezometric_lines = false;
    EXPECT_TRUE(enabled(QV_CMD_DISPLAY_OPTIONS));
    D& d = open();
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(d.target(), &options());
    EXPECT_EQ(d.target_view(), &view());
    EXPECT_TRUE(checked(D::IDC_NODE_NUMBERS));
    EXPECT_FALSE(checked(D::IDC_PIEZOMETRIC_LINES));
    EXPECT_TRUE(checked(D::IDC_ELEMENTS));
    EXPECT_EQ(d.GetDlgItemText(D::IDC_SCALE_FACTOR), "1");
    EXPECT_EQ(d.colour_picker().GetColour(), options().mesh_line_colour);
    EXPECT_FALSE(d.GetDlgItem(D::IDC_FLOATING_BOUNDARIES)->IsWindowVisible());
    run(QV_CMD_DISPLAY_OPTIONS);
    EXPECT_EQ(dialog(), &d);
}

// Each click shows at once; the boxes follow the elements rules.
TEST_F(DisplayOptionsTest, ShrunkElementsAreElementsAndNoElementsShrinkNothing) {
    struct Case {
        const char* name;
        bool elements, shrink;  // before
        int click;
        bool elements_after, shrink_after;
    };
    const Case cases[] = {
        {"shrink with elements", true, false, D::IDC_SHRINK_ELEMENTS, true, true},
        {"shrink without elements", false, false, D::IDC_SHRINK_ELEMENTS, false, false},
        {"no elements while shrunk", true, true, D::IDC_ELEMENTS, false, false},
        {"elements again", false, false, D::IDC_ELEMENTS, true, false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options().elements = c.elements;
        options().shrink_elements = c.shrink;
        dialog()->LoadFromTarget();
        view_host().clear_invalidations();
        driver().click(c.click);
        EXPECT_EQ(options().elements, c.elements_after);
        EXPECT_EQ(options().shrink_elements, c.shrink_after);
        EXPECT_EQ(checked(D::IDC_ELEMENTS), c.elements_after);
        EXPECT_EQ(checked(D::IDC_SHRINK_ELEMENTS), c.shrink_after);
        EXPECT_FALSE(view_host().invalidations().empty()) << "the view repaints";
    }
}

TEST_F(DisplayOptionsTest, EveryBoxReachesItsOption) {
    struct Case {
        int id;
        std::function<bool(const CQuarvelViewOptions&)> option;
    };
    const std::vector<Case> cases = {
        {D::IDC_NODE_NUMBERS, [](auto& o) { return o.node_numbers; }},
        {D::IDC_ELEMENT_NUMBERS, [](auto& o) { return o.element_numbers; }},
        {D::IDC_MIDSIDE_NODES, [](auto& o) { return o.midside_nodes; }},
        {D::IDC_DISCRETIZATIONS, [](auto& o) { return o.discretizations_with_mesh; }},
        {D::IDC_MATERIALS, [](auto& o) { return o.materials; }},
        {D::IDC_BC_VALUES, [](auto& o) { return o.boundary_condition_values; }},
        {D::IDC_RESTRAINTS, [](auto& o) { return o.restraints; }},
        {D::IDC_LINER_MOMENTS, [](auto& o) { return o.liner_moments_and_hinges; }},
        {D::IDC_LINER_ORIENTATION, [](auto& o) { return o.liner_orientation; }},
        {D::IDC_JOINT_END_CONDITIONS, [](auto& o) { return o.joint_end_conditions; }},
        {D::IDC_INTERFACE_ORIENTATIONS, [](auto& o) { return o.structural_orientations; }},
        {D::IDC_EXPAND_INTERFACE, [](auto& o) { return o.expand_structural_interface; }},
        {D::IDC_LINE_LOADS, [](auto& o) { return o.line_loads_and_springs; }},
        {D::IDC_RELATIVE_SIZES, [](auto& o) { return o.relative_load_sizes; }},
        {D::IDC_PRESSURE_GRID, [](auto& o) { return o.water_pressure_grid; }},
        {D::IDC_GRID_VALUES, [](auto& o) { return o.show_grid_values; }},
        {D::IDC_PONDED_WATER, [](auto& o) { return o.ponded_water; }},
        {D::IDC_PIEZOMETRIC_LINES, [](auto& o) { return o.piezometric_lines; }},
        {D::IDC_SCALE_ON_ZOOM, [](auto& o) { return o.scale_items_on_zoom; }},
        {D::IDC_SSR_AREA, [](auto& o) { return o.ssr_search_area; }},
    };
    open();
    const int steps_before = steps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bool before = c.option(options());
        EXPECT_EQ(checked(c.id), before);
        driver().click(c.id);
        EXPECT_EQ(c.option(options()), !before);
    }
    // One box for all six groundwater conditions.
    options().groundwater_bcs = {true, false, true, true, true, true};
    dialog()->LoadFromTarget();
    driver().click(D::IDC_GROUNDWATER_BCS);
    EXPECT_EQ(options().groundwater_bcs, (std::array<bool, 6>{false, false, false, false, false, false}));
    driver().click(D::IDC_GROUNDWATER_BCS);
    EXPECT_EQ(options().groundwater_bcs, (std::array<bool, 6>{true, true, true, true, true, true}));
    // The boundary vertices are redrawn at the next repaint.
    options().vertex_display_changed = false;
    driver().click(D::IDC_BOUNDARY_VERTICES);
    EXPECT_FALSE(options().show_boundary_vertices);
    EXPECT_TRUE(options().vertex_display_changed);
    EXPECT_EQ(steps(), steps_before) << "display options are not model data";
}

// The box the user never sees carries "Floating Boundaries" through every
// exchange: what the view holds comes back from Apply, and what the box
// holds is what Apply gives the view.
TEST_F(DisplayOptionsTest, TheHiddenFloatingBoundariesBoxSetsItsOption) {
    open();
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        options().floating_boundaries = floating;
        dialog()->LoadFromTarget();
        EXPECT_EQ(checked(D::IDC_FLOATING_BOUNDARIES), floating);
        driver().click(D::IDC_NODE_NUMBERS);
        EXPECT_EQ(options().floating_boundaries, floating) << "another box's Apply keeps it";
        dialog()->CheckDlgButton(D::IDC_FLOATING_BOUNDARIES, floating ? plat::BST_UNCHECKED : plat::BST_CHECKED);
        driver().click(D::IDC_APPLY);
        EXPECT_EQ(options().floating_boundaries, !floating);
    }
}

TEST_F(DisplayOptionsTest, DistributedLoadsOffGreyTheirSizeControls) {
    open();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        driver().click(D::IDC_DISTRIBUTED_LOADS);
        EXPECT_EQ(options().distributed_loads, on);
        for (const int id : {D::IDC_RELATIVE_SIZES, D::IDC_SCALE_LABEL, D::IDC_SCALE_FACTOR})
            EXPECT_EQ(control_enabled(id), on) << id;
    }
    options().distributed_loads = false;
    dialog()->LoadFromTarget();
    EXPECT_FALSE(control_enabled(D::IDC_SCALE_FACTOR)) << "loaded greyed too";
}

// The scale factor is read on Apply (Enter), Done or the next click, never
// while it is typed; a text that is no number is refused by name and
// nothing is applied.
TEST_F(DisplayOptionsTest, TheScaleFactorIsReadOnlyWhenApplied) {
    const std::string refused = "\"Scale factor\" needs a number. The valid value range is (-inf,inf).";
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {{"2.5", true, 2.5}, {"", false, 1.0},  {"abc", false, 1.0},
                          {"1e999", false, 1.0}, {"-1", true, -1.0}, {"0", true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        options().load_scale_factor = 1.0;
        options().node_numbers = false;
        dialog()->LoadFromTarget();
        boxes.clear();
        driver().type(D::IDC_SCALE_FACTOR, c.text);
        EXPECT_EQ(options().load_scale_factor, 1.0) << "typing applies nothing";
        EXPECT_TRUE(boxes.boxes().empty());
        // The next click reads it with its own box.
        driver().click(D::IDC_NODE_NUMBERS);
        EXPECT_EQ(options().load_scale_factor, c.value);
        EXPECT_EQ(options().node_numbers, c.accepted) << "a refused exchange applies nothing";
        EXPECT_EQ(last_box(), c.accepted ? "" : refused);
        // Enter is Apply, the default button: refused again, the roll-up stays.
        boxes.clear();
        driver().enter();
        EXPECT_EQ(boxes.boxes().size(), c.accepted ? 0u : 1u);
        EXPECT_NE(dialog(), nullptr);
        frame().CloseRollups();
    }
}

// Done applies what was typed; the caption's Close and Escape apply
// nothing, and the place is kept for the next opening.
TEST_F(DisplayOptionsTest, DoneAppliesTypingAndCloseDoesNot) {
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> close;
        double value;
    };
    const Case cases[] = {
        {"Done", [](DialogDriver& d) { d.click(plat::IDOK); }, 3.0},
        {"the caption's Close", [](DialogDriver& d) { d.close(); }, 1.0},
        {"Escape", [](DialogDriver& d) { d.escape(); }, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options().load_scale_factor = 1.0;
        open();
        driver().type(D::IDC_SCALE_FACTOR, "3");
        DialogDriver d = driver();
        c.close(d);
        plat::run_posted_ui_tasks();
        EXPECT_EQ(dialog(), nullptr) << "closed, the frame lets go";
        EXPECT_EQ(options().load_scale_factor, c.value);
    }
    // The place without the rolled state.
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(GetRollupRegistryRoot() + D::kRegistryName, false, plat::KEY_READ));
    EXPECT_TRUE(registry.value_exists("relative_x"));
    EXPECT_TRUE(registry.value_exists("relative_y"));
    EXPECT_FALSE(registry.value_exists("saved barstate"));
    EXPECT_FALSE(registry.value_exists("rolled up"));
}

// A toggle from the menu while the roll-up is open stays when a box is
// clicked afterwards, and the roll-up shows it.
TEST_F(DisplayOptionsTest, AMenusToggleIsKeptByTheNextClick) {
    open();
    ASSERT_FALSE(checked(D::IDC_LINER_ORIENTATION));
    options().liner_orientation = true;  // as Show Liner Orientation does
    driver().click(D::IDC_NODE_NUMBERS);
    EXPECT_TRUE(options().liner_orientation);
    EXPECT_TRUE(options().node_numbers);
    EXPECT_TRUE(checked(D::IDC_LINER_ORIENTATION));
    // Unless the user changed that box too before the click.
    options().liner_orientation = false;
    driver().click(D::IDC_LINER_ORIENTATION);
    EXPECT_FALSE(options().liner_orientation);
}

// A palette colour becomes the view's mesh colour and the one new views
// and the results program take.
TEST_F(DisplayOptionsTest, APaletteColourIsTheMeshColourFromNowOn) {
    open();
    const plat::Colour red = CColourCells::StandardColours()[16];
    runner.expect(CColourPaletteDialog::IDD, [](DialogDriver& d) {
        const plat::Rect cell = dynamic_cast<CColourPaletteDialog&>(d.dialog()).cells().CellRect(16);
        d.click_at(CColourPaletteDialog::IDC_CELLS, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    });
    driver().click(D::IDC_ELEMENTS_COLOUR);
    EXPECT_EQ(options().mesh_line_colour, red);
    plat::Colour stored = 0;
    app->ExchangeMeshColour(stored, false);
    EXPECT_EQ(stored, red);
    EXPECT_EQ(CQuarvelView(app.get()).options().mesh_line_colour, red) << "a new view takes it";
}

// Another window of the model gaining the focus is the one edited; a
// window that closes is edited no longer.
TEST_F(DisplayOptionsTest, TheFocusedWindowIsTheOneEdited) {
    open();
    toolkit.frames().at(0)->command(plat::ID_WINDOW_NEW);
    ASSERT_EQ(doc().GetViews().size(), 2u);
    auto& second = *dynamic_cast<CQuarvelView*>(doc().GetViews().at(1));
    second.options().node_numbers = true;
    second.on_set_focus(false);
    EXPECT_EQ(dialog()->target(), &second.options());
    EXPECT_TRUE(checked(D::IDC_NODE_NUMBERS));
    driver().click(D::IDC_ELEMENT_NUMBERS);
    EXPECT_TRUE(second.options().element_numbers);
    EXPECT_FALSE(options().element_numbers) << "the first window's options stay";
    view().on_set_focus(true);
    EXPECT_EQ(dialog()->target(), &options());
    EXPECT_FALSE(checked(D::IDC_NODE_NUMBERS));

    second.on_set_focus(false);
    second.GetParentFrame()->OnClose();
    frame().delete_closed_children();
    ASSERT_EQ(doc().GetViews().size(), 1u);
    EXPECT_EQ(dialog()->target(), nullptr);
    driver().click(D::IDC_NODE_NUMBERS);
    EXPECT_FALSE(options().node_numbers);
}

}  // namespace
