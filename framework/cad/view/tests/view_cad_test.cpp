#include "framework/cad/view/view_cad.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/do_modal.h"
#include "framework/cad/document/tests/test_document.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/tests/box_entity.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/cad/interaction/tests/state_script.h"
#include "framework/cad/view/frame_services.h"
#include "framework/entities/poly_line.h"
#include "plat/command.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/print.h"
#include "plat/resources.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using cad_test::FakePromptBarView;
using cad_test::ScratchUser;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// Controls of the framework's scale dialog.
constexpr int IDC_SCALE = 1030;
constexpr int IDC_FIXED = 1031;

// The entity menu of the tests and its commands: one with a handler in the
// document, one without any.
constexpr int kBoxMenu = 30000;
constexpr unsigned kInspect = 40001;
constexpr unsigned kNobodysCommand = 40002;

// Given to each TestTool as its type code by the constructor.
constexpr int kToolType = 1000;

// A drawing tool without drawing of its own; its snapshot holds its kind.
class TestTool : public CPolyLine, public GKT_DrawingTool {
public:
    TestTool() { set_type_code(kToolType); }
    // The section carries one entry, the quoted item_type. The local string starts as "Line" on
    // every call and whatever the exchange leaves in it is dropped, so the tool itself never
    // changes here. A tool made under the name "PolyLine" therefore also passes "Line".
    bool exchange_file_section(bool, GKT_FileSection& section, GKT_Context*) override {
        std::string type = "Line";
        section.exchange_quoted_string("item_type", type, true);
        return true;
    }
    void SetInProgress(bool) override {}
    void SetSquare(bool) override {}
    void SetDimensionStyle(int) override {}
};

std::unique_ptr<CEntity> make_tool() { return std::make_unique<TestTool>(); }
// Both names share one factory. Nothing below refers to the array, so its elements matter only for
// being constructed at start-up, before the tests run.
const GKT_DrawingToolRegistrar registrars[] = {{"Line", &make_tool}, {"PolyLine", &make_tool}};

// The framework's machine with a hook that sees each event first, and a log
// of the events the current state was offered (not its parents' turns).
class HookedMachine : public GKT_StateMachine {
public:
    using GKT_StateMachine::GKT_StateMachine;
    // The order matters: the event is logged first, so it appears in codes even if the hook then
    // consumes it. The hook runs next and sees the state as it was before the event took effect.
    // If it marks the event handled the framework's machine never gets it; if it only changes the
    // event, for example its world point, the machine goes on with the changed one.
    void handle_event(GKT_Event& event) override {
        if (get_stack().size() == 1 || get_stack().back().events) codes.push_back(event.get_code());
        if (hook) hook(event, current_state());
        if (!event.is_handled()) GKT_StateMachine::handle_event(event);
    }
    // May be empty. Tests replace it between steps, and it is called for every event, so a hook
    // has to filter by event code.
    std::function<void(GKT_Event&, int state)> hook;
    std::vector<int> codes;
};

// Puts the hooked machine in place through the document's own factory method, so the view under
// test finds it in the ordinary way through its document.
class HookedDoc : public GKT_Doc {
public:
    using GKT_Doc::GKT_Doc;
    std::shared_ptr<GKT_StateMachine> create_state_machine() override {
        return std::make_shared<HookedMachine>(&get_context());
    }
};

class RecordingFrame : public GKT_FrameServices {
public:
    void set_coordinates_text(const std::string& text) override { texts.push_back(text); }
    // The "(none)" answer tells a text that was never set apart from one that was set to empty,
    // which is what leaving the window does.
    std::string last() const { return texts.empty() ? std::string("(none)") : texts.back(); }
    std::vector<std::string> texts;
};

// A window host that lets a test look at the view while a pop-up is open.
class MenuHost : public FakeWindowHost {
public:
    using FakeWindowHost::FakeWindowHost;
    int track_popup_menu(const plat::Menu& popup, plat::Point screen) override {
        // Runs before the fake host gives its scripted answer, so the callback sees the view
        // exactly as it stands while the user would be looking at the menu.
        if (while_open) while_open();
        return FakeWindowHost::track_popup_menu(popup, screen);
    }
    std::function<void()> while_open;
};

// A view that counts its drawings.
class CountingView : public GKT_ViewCAD {
public:
    void OnDraw(plat::Dc& dc) override {
        // Counts calls of OnDraw, not of paint. A paint that leaves this number alone has reused
        // an earlier drawing.
        ++draws;
        GKT_ViewCAD::OnDraw(dc);
    }
    int draws = 0;
};

// A CAD view on an initialised document, in an 800 x 600 window whose client
// area starts at screen (100, 50). The mapper shows world (0, 0) - (80, 60):
// ten pixels a unit, world (x, y) at device (10 x, 600 - 10 y). Snap and
// ortho are off. The resources hold the zoom-window cursor, the state menu
// and the box menu; the document holds one undo step.
class ViewRig {
public:
    // Builds from the inside out: services, document, resources, prompt bar, then the view and its
    // window. The view gets its resources, frame and document before OnInitialUpdate, which links
    // it to the document's state machine and sets up the mapper.
    ViewRig() {
        services.undo_settings = &user.settings;
        services.store = user.store.get();
        services.default_extension = "fea";
        services.snap_registry_key = "Software\\Orvexa\\Test\\Snap";
        // The callback holds the address of this rig, so the rig has to stay where it was built
        // for as long as the document may call it.
        services.repaint_main_window = [this] { ++main_window_repaints; };
        doc = std::make_unique<HookedDoc>(services);
        doc->OnNewDocument();
        // With snap or ortho on, a clicked point could be moved before it is used, and the exact
        // coordinates that the tests expect would no longer follow from the pixels.
        entities().set_option(kOptionSnap, kActionOff, false);
        entities().set_option(kOptionOrtho, kActionOff, false);

        // This is the only cursor in the table. The cursor test relies on that: the pan cursor has
        // to be missing there.
        table.add_cursor(23064, plat::Image(16, 16), {8, 8});
        table.add_menu(GKT_IDR_STATE_MENU,
                       {{plat::menu_popup("Cancel", {plat::menu_command(GKT_CMD_CANCEL, "Cancel")}),
                         plat::menu_popup("Done", {plat::menu_command(GKT_CMD_DONE, "Done")})}});
        table.add_menu(kBoxMenu, {{plat::menu_popup("Box", {plat::menu_command(kInspect, "Inspect"),
                                                            plat::menu_command(kNobodysCommand, "Other")})}});
        // The chain is given the table by address; the table is declared before the chain and so
        // outlives it.
        chain.append(&table);

        bar.set_view(&bar_view);
        bar.bind_controls(FakePromptBarView::kEdit, FakePromptBarView::kPrompt, -1, -1);
        machine().set_prompt_bar(&bar);

        view = std::make_unique<CountingView>();
        host = std::make_unique<MenuHost>(plat::Size{800, 600}, view.get());
        host->set_screen_offset({100, 50});
        view->set_resources(&chain);
        view->set_frame_services(&frame);
        doc->AddView(view.get());
        view->OnInitialUpdate();
        // The origin is the top left corner of the window, hence y = 60 with the world's y axis
        // pointing up. Setting it after OnInitialUpdate gives every test the same numbers whatever
        // window the start-up chose.
        mapper().set_world_origin(0.0, 60.0);
        mapper().set_world_size(80.0, 60.0);
        // Forgets the repaints caused by the set-up, so that a later check with covers() can only
        // be met by what the test itself did.
        host->clear_invalidations();
    }
    // The bar is declared after the document and so would be destroyed before it, leaving the
    // machine with a dangling pointer; it is taken off first. The host goes before the view it was
    // given, and the view before the document it shows.
    ~ViewRig() {
        machine().set_prompt_bar(nullptr);
        host.reset();
        view.reset();
    }

    GKT_EntityManager& entities() { return doc->get_entity_manager(); }
    // The cast holds because doc is built as a HookedDoc, whose factory method makes a
    // HookedMachine.
    HookedMachine& machine() { return static_cast<HookedMachine&>(*doc->get_state_machine()); }
    GKT_ViewMapper& mapper() { return *view->get_mapper(); }
    int state() { return machine().current_state(); }

    // Returns whether the command found a handler, which is not the same as success: a print
    // command that fails with a message box still yields true.
    bool run(unsigned id) { return plat::execute_command(*view, id); }
    // Asks the command targets for the state of one item, as a menu would before it opens, and
    // returns the answer for the test to examine.
    plat::CmdUI update(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(*view, ui);
        return ui;
    }
    void move(int x, int y, unsigned flags = 0) { host->send_mouse({plat::MouseInput::Kind::move, {x, y}, flags}); }
    // Sends the move first, as a real mouse would, so a click reaches the machine as MOUSE_MOVE,
    // LEFT_BUTTON_DOWN, LEFT_BUTTON_UP. The release carries no button flag because the button is
    // already up by then.
    void click(int x, int y) {
        move(x, y);
        host->send_mouse({plat::MouseInput::Kind::left_down, {x, y}, plat::MK_LBUTTON});
        host->send_mouse({plat::MouseInput::Kind::left_up, {x, y}, 0});
    }
    // Context menu and wheel calls take screen points. With the offset of the rig, client (300,
    // 300) becomes screen (400, 350).
    plat::Point screen(int x, int y) const { return host->client_to_screen({x, y}); }
    std::vector<std::string> undo_names() const {
        std::vector<std::string> names;
        doc->get_undo_names(names, true);
        return names;
    }
    // Takes world units. The box used most, 20 to 40 both ways, covers device 200 to 400 both
    // ways, so (300, 300) is its centre and (700, 100), world (70, 50), lies well outside. The rig
    // hands the new entity to the manager and never deletes it; the pointer returned is for
    // setting it up and looking at it.
    BoxEntity* add_box(double left, double bottom, double right, double top) {
        auto* box = new BoxEntity(left, bottom, right, top);
        entities().add_entity(box, false);
        return box;
    }

    // The members are in order of dependence, since they are destroyed in reverse: the scratch
    // user's settings and store, to which the services point, outlive the document.
    ScratchUser user;
    GKT_DocServices services;
    int main_window_repaints = 0;
    std::unique_ptr<GKT_Doc> doc;
    plat::ResourceTable table{"framework"};
    plat::ResourceChain chain;
    FakePromptBarView bar_view;
    GKT_PromptBar bar;
    RecordingFrame frame;
    std::unique_ptr<CountingView> view;
    std::unique_ptr<MenuHost> host;
};

// Commands

TEST(ViewCAD, StateCommandsCheckTheirStateAndEndItWhenChosenAgain) {
    struct Case {
        const char* name;
        unsigned id;
        int state;
    };
    const Case cases[] = {
        {"pan", GKT_CMD_PAN, GKT_S_PAN},
        {"zoom window", GKT_CMD_ZOOM_WINDOW, GKT_S_ZOOM_WINDOW},
        {"zoom mouse", GKT_CMD_ZOOM_MOUSE, GKT_S_ZOOM_MOUSE},
        {"vertex add", GKT_CMD_VERTEX_ADD, GKT_S_VERTEX_ADD},
        {"vertex delete", GKT_CMD_VERTEX_DELETE, GKT_S_VERTEX_DELETE},
        {"vertex move", GKT_CMD_VERTEX_MOVE, GKT_S_VERTEX_MOVE},
        {"line", GKT_CMD_TOOL_LINE, GKT_S_ADD_TOOLS_LINE},
        {"polyline", GKT_CMD_TOOL_POLYLINE, GKT_S_ADD_TOOLS_POLYLINE},
        {"text box", GKT_CMD_TOOL_TEXT_BOX, GKT_S_ADD_TOOLS_TEXT_BOX},
        {"dimension height", GKT_CMD_TOOL_DIM_HEIGHT, GKT_S_ADD_TOOLS_DIM_HEIGHT},
    };
    // One rig serves all cases because each ends in the idle state, the starting point the next
    // one needs.
    ViewRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.update(c.id).check(), plat::CmdUI::unchecked);
        ASSERT_TRUE(rig.run(c.id));
        EXPECT_EQ(rig.state(), c.state);
        EXPECT_EQ(rig.update(c.id).check(), plat::CmdUI::checked);
        // Zoom all is a plain command without a state of its own, so it must stay unchecked while
        // another command's state is current.
        EXPECT_EQ(rig.update(GKT_CMD_ZOOM_ALL).check(), plat::CmdUI::unchecked);
        rig.run(c.id);
        EXPECT_EQ(rig.state(), GKT_S_IDLE);
        EXPECT_EQ(rig.update(c.id).check(), plat::CmdUI::unchecked);
    }
}

TEST(ViewCAD, ZoomCommandsScaleTheWorldWindowAboutItsCentre) {
    ViewRig rig;
    rig.run(GKT_CMD_ZOOM_IN);
    // One step in multiplies the window by 0.9: 80 x 60 becomes 72 x 54.
    EXPECT_NEAR(rig.mapper().get_world_size().x, 72.0, 1e-9);
    EXPECT_NEAR(rig.mapper().get_world_size().y, 54.0, 1e-9);
    EXPECT_TRUE(rig.host->covers({0, 0, 800, 600}));
    rig.run(GKT_CMD_ZOOM_OUT);
    rig.run(GKT_CMD_ZOOM_OUT);
    // One step in and two out leave a net step out: 72 / 0.9 = 80, then 80 / 0.9 = 88.9 or so. The
    // device centre (400, 300) still shows world (40, 30).
    EXPECT_NEAR(rig.mapper().get_world_size().x, 80.0 / 0.9, 1e-9);
    const DPoint centre = rig.mapper().device_to_world(400, 300);
    EXPECT_NEAR(centre.x, 40.0, 1e-9);
    EXPECT_NEAR(centre.y, 30.0, 1e-9);

    rig.add_box(200.0, 100.0, 210.0, 104.0);
    rig.run(GKT_CMD_ZOOM_ALL);
    double left, bottom, right, top;
    rig.mapper().get_visible_extent(left, bottom, right, top);
    EXPECT_LT(left, 200.0);
    EXPECT_GT(right, 210.0);
    // The box is 10 wide and starts at x = 200. A window that still took in the old region from x
    // = 0 would be over 200 wide, so this bound shows that the drawing alone decides the extent.
    EXPECT_LT(right - left, 20.0);
    EXPECT_LE(bottom, 100.0);
    EXPECT_GE(top, 104.0);
}

TEST(ViewCAD, FixedScaleTurnsZoomCommandsIntoTheScaleDialog) {
    ViewRig rig;
    // Setting the flag does not resize the world window by itself; that happens in a paint. None
    // happens here, so the width can be compared with 80 exactly.
    rig.mapper().set_fixed_scale(true);
    ScriptedDialogRunner runner;
    const unsigned zooms[] = {GKT_CMD_ZOOM_IN, GKT_CMD_ZOOM_OUT, GKT_CMD_ZOOM_WINDOW, GKT_CMD_ZOOM_MOUSE};
    for (unsigned id : zooms) {
        SCOPED_TRACE(id);
        // The script has to be queued before the command runs, since the dialog opens and closes
        // inside run(). Cancelling must leave both the state and the window alone, even for the
        // two zooms that would otherwise start a state.
        runner.expect(CDoModal::IDD_SCALE, [](DialogDriver& d) { d.click(plat::IDCANCEL); });
        rig.run(id);
        EXPECT_EQ(rig.state(), GKT_S_IDLE);
        EXPECT_EQ(rig.mapper().get_world_size().x, 80.0);
    }
    ASSERT_EQ(runner.shown().size(), 4u);
    for (const auto& shown : runner.shown()) EXPECT_EQ(shown.result, plat::IDCANCEL);
}

TEST(ViewCAD, ScaleDialogProposesThePaperUnitAndFixesTheScale) {
    ViewRig rig;
    ScriptedDialogRunner runner;
    std::string proposed;
    runner.expect(CDoModal::IDD_SCALE, [&](DialogDriver& d) {
        // Read before anything is typed, so this is the view's own proposal.
        proposed = d.dialog().GetDlgItemText(IDC_SCALE);
        d.type(IDC_SCALE, "500");
        d.click(IDC_FIXED);
        d.click(plat::IDOK);
    });
    rig.run(GKT_CMD_SCALE);
    // 1000 mm are 3779 pixels at 96 pixels an inch, a pixel a tenth of a unit.
    EXPECT_EQ(proposed, "377.9");
    EXPECT_TRUE(rig.mapper().is_fixed_scale());
    EXPECT_EQ(rig.mapper().get_scale_value(), 500.0);
    EXPECT_EQ(rig.update(GKT_CMD_SCALE).check(), plat::CmdUI::checked);

    // The paint applies the fixed scale: 800 pixels of 3779 a metre at 1 : 500.
    plat::Image image(800, 600);
    plat::CairoDc dc(image);
    rig.view->paint(dc);
    // About 105.8 units, where the rig started with 80.
    EXPECT_NEAR(rig.mapper().get_world_size().x, 800.0 / 3779.0 * 500.0, 1e-9);
}

TEST(ViewCAD, LimitsDialogShowsTheVisibleWindowAndOtherKindsHaveNone) {
    ViewRig rig;
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_LIMITS, [](DialogDriver& d) {
        // Only the right edge is typed over; the left one keeps the value the dialog was filled
        // with, so the window must end up from 0 to 160.
        d.type(1052, "160");  // largest x
        d.click(plat::IDOK);
    });
    EXPECT_EQ(rig.view->settings_dialog(GKT_DIALOG_LIMITS), plat::IDOK);
    ASSERT_EQ(runner.shown().size(), 1u);
    EXPECT_EQ(runner.shown()[0].init_item(1050)->text, "0");
    double left, bottom, right, top;
    rig.mapper().get_visible_extent(left, bottom, right, top);
    EXPECT_NEAR(left, 0.0, 1e-9);
    EXPECT_NEAR(right, 160.0, 1e-9);
    EXPECT_TRUE(rig.host->covers({0, 0, 800, 600}));
    // The answer -1 means that there is no such dialog, which differs from any button's result.
    // The plain base view gives it even for the scale dialog, a kind the CAD view does have.
    EXPECT_EQ(rig.view->settings_dialog(7), -1);
    EXPECT_EQ(GKT_View().settings_dialog(GKT_DIALOG_SCALE), -1);
}

TEST(ViewCAD, DrawingAidCommandsToggleTheirOptionAndRepaintTheMainWindow) {
    struct Case {
        const char* name;
        unsigned id;
        int option;
    };
    const Case cases[] = {
        {"snap", GKT_CMD_SNAP, kOptionSnap},
        {"ortho", GKT_CMD_ORTHO, kOptionOrtho},
        {"object snap", GKT_CMD_OBJECT_SNAP, kOptionTracking},
    };
    ViewRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting value is read rather than assumed, because the rig turns off snap and ortho
        // but leaves object snap as the document has it.
        const bool before = rig.entities().get_option(c.option);
        const int repaints = rig.main_window_repaints;
        rig.run(c.id);
        EXPECT_EQ(rig.entities().get_option(c.option), !before);
        EXPECT_EQ(rig.update(c.id).check(), before ? plat::CmdUI::unchecked : plat::CmdUI::checked);
        EXPECT_EQ(rig.main_window_repaints, repaints + 1);
        rig.run(c.id);
        EXPECT_EQ(rig.entities().get_option(c.option), before);
    }
    // The Grid item is checked exactly while the grid shows, both ways round.
    const int grid = rig.entities().grid_code();
    // The two turns cover both directions, whichever way the grid starts, and the code must then
    // be back at its first value.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        const int code = rig.entities().grid_code();
        rig.run(GKT_CMD_GRID);
        EXPECT_NE(rig.entities().grid_code(), code);
        EXPECT_EQ(rig.update(GKT_CMD_GRID).check(),
                  rig.entities().grid_code() == kGridShown ? plat::CmdUI::checked : plat::CmdUI::unchecked);
    }
    EXPECT_EQ(rig.entities().grid_code(), grid);
}

TEST(ViewCAD, DataTipModeCommandsCheckTheOneModeInForce) {
    const std::pair<unsigned, int> modes[] = {{GKT_CMD_DATA_TIPS_MAX, kDataTipMax},
                                              {GKT_CMD_DATA_TIPS_MIN, kDataTipMin},
                                              {GKT_CMD_DATA_TIPS_OFF, kDataTipOff},
                                              {GKT_CMD_DATA_TIPS_VALUE, kDataTipValue}};
    ViewRig rig;
    const int repaints = rig.main_window_repaints;
    for (const auto& [id, mode] : modes) {
        SCOPED_TRACE(id);
        rig.run(id);
        EXPECT_EQ(rig.entities().get_data_tip_mode(), mode);
        // After each command all four items are asked, so a mode left checked beside the new one
        // would be found.
        for (const auto& [other, other_mode] : modes)
            EXPECT_EQ(rig.update(other).check(), other == id ? plat::CmdUI::checked : plat::CmdUI::unchecked);
    }
    // Four commands, four repaints: one for each change of mode.
    EXPECT_EQ(rig.main_window_repaints, repaints + 4);
}

TEST(ViewCAD, EraserIsEnabledOnlyWhileTheDrawingHasTools) {
    ViewRig rig;
    EXPECT_FALSE(rig.update(GKT_CMD_TOOL_ERASER).enabled());
    // The bare tool is enough to enable the command. The item stays unchecked because the eraser
    // has not been started.
    auto* tool = new TestTool;
    tool->append_point(1.0, 1.0);
    rig.entities().add_entity(tool, false);
    const plat::CmdUI ui = rig.update(GKT_CMD_TOOL_ERASER);
    EXPECT_TRUE(ui.enabled());
    EXPECT_EQ(ui.check(), plat::CmdUI::unchecked);
}

TEST(ViewCAD, DoneAndCancelSendEnterAndEscapeToTheState) {
    ViewRig rig;
    // Two different states are used so that each command has one of its own to end: Done finishes
    // the mouse zoom, Cancel drops the zoom window.
    rig.run(GKT_CMD_ZOOM_MOUSE);
    rig.run(GKT_CMD_DONE);
    EXPECT_EQ(rig.state(), GKT_S_IDLE);
    rig.run(GKT_CMD_ZOOM_WINDOW);
    rig.run(GKT_CMD_CANCEL);
    EXPECT_EQ(rig.state(), GKT_S_IDLE);
    EXPECT_TRUE(rig.update(GKT_CMD_DONE).enabled());
}

TEST(ViewCAD, DocumentCommandsAreReachedFromTheView) {
    ViewRig rig;
    // The commands below are sent to the view but concern the document, so an enabled item shows
    // that routing goes on from one to the other. Show tools is disabled at first because the
    // drawing holds no tools yet.
    EXPECT_FALSE(rig.update(GKT_CMD_SHOW_TOOLS).enabled());
    rig.run(GKT_CMD_TOOL_LINE);
    // The two clicks place the ends of the line at world (10, 10) and (30, 10); the second
    // completes the tool and makes the undo step.
    rig.click(100, 500);
    rig.click(300, 500);
    ASSERT_EQ(rig.undo_names().size(), 1u);
    EXPECT_TRUE(rig.update(GKT_CMD_SHOW_TOOLS).enabled());
    EXPECT_TRUE(rig.update(GKT_CMD_EDIT_UNDO).enabled());
    EXPECT_TRUE(rig.run(GKT_CMD_EDIT_UNDO));
    EXPECT_TRUE(rig.undo_names().empty());
    EXPECT_TRUE(rig.run(GKT_CMD_EDIT_REDO));
    EXPECT_EQ(rig.undo_names().size(), 1u);
}

TEST(ViewCAD, PrintCommandsNeedTheApplicationsPrintSettings) {
    ViewRig rig;
    plat::fake::MessageBoxRecorder boxes;
    for (unsigned id : {plat::ID_FILE_PRINT, plat::ID_FILE_PRINT_DIRECT, plat::ID_FILE_PRINT_PREVIEW}) {
        SCOPED_TRACE(id);
        // Cleared on each turn, so the count of one below belongs to this command alone.
        boxes.clear();
        EXPECT_TRUE(rig.update(id).enabled());
        EXPECT_TRUE(rig.run(id));
        // Outside an application there is nothing to print with.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Command failed.");
    }
}

TEST(ViewCAD, PrintsTheDrawingAroundTheViewsCentreAndRestoresTheView) {
    ViewRig rig;
    auto* line = new TestTool;
    // In the 80 x 60 window the line lies at half height and runs from 10/80 to 70/80 of the
    // width.
    line->append_point(10.0, 30.0);
    line->append_point(70.0, 30.0);
    line->set_line_colour(plat::rgb(255, 0, 0));
    rig.entities().add_entity(line, false);

    // An A4 page at 300 pixels an inch, rendered at a quarter.
    plat::PageInfo page;
    plat::PreviewTarget target(page, 0.25);
    const plat::PrintJobResult result = plat::run_print_job(*rig.view, target);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(target.pages().size(), 1u);
    // The view's world window on the page: the line from an eighth of the
    // page's width to seven eighths, half-way down, and nothing else.
    const plat::Image& printed = target.pages()[0];
    // A4 at 300 pixels an inch is 2480 x 3508; a quarter of that is 620 x 877.
    ASSERT_EQ(printed.width(), 620);
    // Half of 877 is 438 in whole numbers, so the band covers rows 430 to 446 and leaves room for
    // the width of the line.
    const plat::Rect band{0, 877 / 2 - 8, 620, 877 / 2 + 8};
    // Counts all pixels that are not white on the whole page. Finding the same number inside the
    // band then proves that nothing was printed above or below it. The line is about 465 pixels
    // long (0.75 x 620), hence the lower bound of 400.
    const int ink = plat::fake::count_not_colour(printed, 0xFFFFFF, printed.bounds());
    EXPECT_GT(ink, 400);
    EXPECT_EQ(plat::fake::count_not_colour(printed, 0xFFFFFF, band), ink);
    // The line should start near column 77 and end near column 542. The 3 pixels of slack on
    // either side allow for its soft ends.
    EXPECT_EQ(plat::fake::count_not_colour(printed, 0xFFFFFF, {0, band.top, 620 / 8 - 3, band.bottom}), 0);
    EXPECT_EQ(plat::fake::count_not_colour(printed, 0xFFFFFF, {620 * 7 / 8 + 3, band.top, 620, band.bottom}), 0);

    // Printing maps the drawing to the page's size for a while; afterwards the mapper must hold
    // the window's size and world window again, or the next paint would be wrong.
    EXPECT_EQ(rig.mapper().get_device_size(), (plat::Size{800, 600}));
    EXPECT_EQ(rig.mapper().get_world_size().x, 80.0);
    EXPECT_EQ(rig.mapper().get_world_origin().y, 60.0);
}

// Undo

TEST(ViewCAD, ACompletedToolIsOneUndoStepNamedAfterIt) {
    ViewRig rig;
    rig.run(GKT_CMD_TOOL_LINE);
    rig.click(100, 500);
    EXPECT_TRUE(rig.undo_names().empty());
    rig.click(300, 500);
    EXPECT_EQ(rig.undo_names(), (std::vector<std::string>{"Line"}));
    EXPECT_EQ(rig.state(), GKT_S_IDLE);
}

TEST(ViewCAD, ActionNamesAreAskedOnceAndOnlyNamedActionsAreRecorded) {
    ViewRig rig;
    int questions = 0;
    std::string answer;
    // The hook plays a state that completes an action on every key press. The view then sends
    // ACTION_NAME to learn what to call the undo step; a text set on that event is the name, and
    // no text means that nothing is recorded.
    rig.machine().hook = [&](GKT_Event& event, int) {
        if (event.get_code() == KEY_DOWN) {
            // Completed, and the state stays current.
            event.set_result(GKT_RESULT_COMPLETED);
            event.set_handled(true);
        } else if (event.get_code() == ACTION_NAME) {
            ++questions;
            if (!answer.empty()) event.set_prompt_text(answer);
        }
    };
    // The answer is still empty here, so the question is asked but no step is made.
    rig.view->on_key({'Q', true});
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(rig.undo_names().empty());

    // A state that answers every time it is asked still makes one step.
    answer = "Stay";
    rig.view->on_key({'W', true});
    // The total is now two, so the second key press led to exactly one question as well.
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(rig.undo_names(), (std::vector<std::string>{"Stay"}));

    // Handled without completing: no question.
    rig.machine().hook = [](GKT_Event& event, int) {
        if (event.get_code() == KEY_DOWN) event.set_handled(true);
    };
    rig.view->on_key({'E', true});
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(rig.undo_names().size(), 1u);
}

// Data tips

TEST(ViewCAD, DataTipShowsTheEntityUnderTheMouseOnlyWhereItMayShow) {
    struct Case {
        const char* name;
        std::function<void(ViewRig&)> setup;
        unsigned flags;
        bool shown;
    };
    const Case cases[] = {
        {"idle", [](ViewRig&) {}, 0, true},
        {"middle button down", [](ViewRig&) {}, plat::MK_MBUTTON, false},
        {"another window active", [](ViewRig& r) { r.host->set_top_level_active(false); }, 0, false},
        {"panning", [](ViewRig& r) { r.run(GKT_CMD_PAN); }, 0, false},
        {"drawing", [](ViewRig& r) { r.run(GKT_CMD_TOOL_LINE); }, 0, false},
        {"tips off", [](ViewRig& r) { r.run(GKT_CMD_DATA_TIPS_OFF); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig for each case, since the set-ups start states, change the mode or deactivate the
        // window, none of which is undone.
        ViewRig rig;
        rig.add_box(20.0, 20.0, 40.0, 40.0)->tip = "box 1";
        // Set before the case's own set-up runs, so that the "tips off" case can override it.
        rig.run(GKT_CMD_DATA_TIPS_MAX);
        int heard = 0;
        rig.view->data_tip().set_listener([&](const GKT_DataTip&) { ++heard; });
        c.setup(rig);
        // The point is the centre of the box. For the middle button case only the flag is passed
        // and no button-down message is sent, so the flag alone must keep the tip away.
        rig.move(300, 300, c.flags);
        EXPECT_EQ(rig.view->data_tip().shown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(rig.view->data_tip().text(), "box 1");
            EXPECT_EQ(rig.view->data_tip().background(), plat::GetSysColor(plat::COLOR_INFOBK));
            EXPECT_GT(heard, 0);
            // Away from the box the tip goes.
            rig.move(700, 100);
            EXPECT_FALSE(rig.view->data_tip().shown());
        }
    }
}

TEST(ViewCAD, DataTipIsWhiteOutsideTheNormalColoursAndPopsOnAClick) {
    ViewRig rig;
    rig.add_box(20.0, 20.0, 40.0, 40.0);
    rig.run(GKT_CMD_DATA_TIPS_MIN);
    rig.mapper().set_colour_mode(GKT_COLOUR_GREY);
    rig.move(300, 300);
    EXPECT_TRUE(rig.view->data_tip().shown());
    EXPECT_EQ(rig.view->data_tip().background(), 0xFFFFFFu);
    rig.host->send_mouse({plat::MouseInput::Kind::left_down, {300, 300}, plat::MK_LBUTTON});
    EXPECT_FALSE(rig.view->data_tip().shown());
    // A single pixel of movement over the same box is enough to bring the tip back after the
    // click.
    rig.move(301, 300);
    EXPECT_TRUE(rig.view->data_tip().shown());

    // The middle button starts a pan, which puts the tip away.
    rig.host->send_mouse({plat::MouseInput::Kind::middle_down, {301, 300}, plat::MK_MBUTTON});
    EXPECT_EQ(rig.state(), GKT_S_PAN);
    EXPECT_FALSE(rig.view->data_tip().is_active());
}

// Context menus

TEST(ViewCAD, EntityMenuShowsItsEntitySelectedWhileOpenAndNamesItToTheCommand) {
    ViewRig rig;
    BoxEntity* box = rig.add_box(20.0, 20.0, 40.0, 40.0);
    box->set_context_menu(kBoxMenu, 0);
    CEntity* commanded = nullptr;
    // The handler sits on the document, so the command has to travel from the view to it. It asks
    // for the context entity while it runs, the only time that entity has to be known.
    static_cast<plat::CmdTarget&>(*rig.doc).on_command(kInspect, [&] { commanded = rig.view->get_context_entity(); });
    bool selected_while_open = false;
    int invalidations_before_open = 0;
    rig.host->while_open = [&] {
        selected_while_open = box->test_state_flag(kStateSelected);
        // A count above zero means that the view asked for a repaint before the menu opened.
        // Otherwise the selected look would not be seen while the menu is up.
        invalidations_before_open = int(rig.host->invalidations().size());
    };
    rig.host->answer_popup(int(kInspect));

    rig.view->on_context_menu(rig.screen(300, 300));
    ASSERT_EQ(rig.host->shown_menus().size(), 1u);
    const FakeWindowHost::ShownMenu& shown = rig.host->shown_menus()[0];
    EXPECT_EQ(shown.screen, rig.screen(300, 300));
    EXPECT_EQ(shown.answer, int(kInspect));
    EXPECT_TRUE(selected_while_open);
    EXPECT_GT(invalidations_before_open, 0);
    EXPECT_FALSE(box->test_state_flag(kStateSelected));
    EXPECT_EQ(commanded, box);
    // Cleared once the command is done, so a later command from elsewhere cannot act on a stale
    // entity.
    EXPECT_EQ(rig.view->get_context_entity(), nullptr);
    // Items are enabled by the routing of their commands.
    EXPECT_TRUE(shown.menu.find_command(kInspect)->is_enabled());
    EXPECT_FALSE(shown.menu.find_command(kNobodysCommand)->is_enabled());
}

TEST(ViewCAD, EntityMenuLeavesASelectedEntitySelected) {
    ViewRig rig;
    BoxEntity* box = rig.add_box(20.0, 20.0, 40.0, 40.0);
    box->set_context_menu(kBoxMenu, 0);
    // Selected beforehand, so the view must not take away a selection that it did not make itself.
    box->change_state_flag(kOpSet, kStateSelected);
    rig.view->on_context_menu(rig.screen(300, 300));
    EXPECT_EQ(rig.host->shown_menus().size(), 1u);
    EXPECT_TRUE(box->test_state_flag(kStateSelected));
}

TEST(ViewCAD, StateMenuComesBeforeEntityMenus) {
    ViewRig rig;
    // The box under the point has a menu of its own, so finding the Cancel item proves that the
    // state's menu took precedence. Choosing it then ends the zoom state.
    rig.add_box(20.0, 20.0, 40.0, 40.0)->set_context_menu(kBoxMenu, 0);
    rig.run(GKT_CMD_ZOOM_WINDOW);
    rig.host->answer_popup(int(GKT_CMD_CANCEL));
    rig.view->on_context_menu(rig.screen(300, 300));
    ASSERT_EQ(rig.host->shown_menus().size(), 1u);
    EXPECT_NE(rig.host->shown_menus()[0].menu.find_command(GKT_CMD_CANCEL), nullptr);
    EXPECT_EQ(rig.state(), GKT_S_IDLE);
}

TEST(ViewCAD, NoMenuShowsWhereNeitherAStateNorAnEntityHasOne) {
    ViewRig rig;
    BoxEntity* box = rig.add_box(20.0, 20.0, 40.0, 40.0);
    // The first request falls on a box without a menu, the second on empty space.
    rig.view->on_context_menu(rig.screen(300, 300));
    rig.view->on_context_menu(rig.screen(700, 100));
    // A pop-up index of a menu that does not exist.
    box->set_context_menu(kBoxMenu + 1, 0);
    rig.view->on_context_menu(rig.screen(300, 300));
    EXPECT_TRUE(rig.host->shown_menus().empty());
    // The failed request must not leave the box with the temporary selection that an open menu
    // would give it.
    EXPECT_FALSE(box->test_state_flag(kStateSelected));
}

// Cursors

TEST(ViewCAD, SetCursorShowsTheStatesCursorWhenItLoads) {
    struct Case {
        const char* name;
        unsigned command;  // 0: idle
        bool answered;
        int cursor;
    };
    const Case cases[] = {
        {"idle: the arrow", 0, true, plat::IDC_ARROW},
        {"zoom window: its resource", GKT_CMD_ZOOM_WINDOW, true, 23064},
        {"pan: its resource is missing", GKT_CMD_PAN, false, 0},
        {"drawing: no pointer", GKT_CMD_TOOL_LINE, true, GKT_CURSOR_HIDDEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        if (c.command) rig.run(c.command);
        // The move starts the hover tracking whose end is checked below; without it the last check
        // would mean nothing.
        rig.move(300, 300);
        ASSERT_TRUE(rig.view->is_tracking_hover());
        EXPECT_EQ(rig.view->on_set_cursor(plat::HTCLIENT, int(plat::MouseInput::Kind::move)), c.answered);
        EXPECT_EQ(rig.host->cursor(), c.cursor);
        // A request no state answered ends the hover tracking.
        EXPECT_EQ(rig.view->is_tracking_hover(), c.answered);
    }
    ViewRig rig;
    EXPECT_FALSE(rig.view->set_cursor_by_id(12345));
    // Neither id has a cursor in the table. Below, even the zoom-window cursor cannot be found
    // once the view has no resources.
    EXPECT_FALSE(rig.view->set_cursor_by_id(GKT_CURSOR_SELECT));
    rig.view->set_resources(nullptr);
    EXPECT_FALSE(rig.view->set_cursor_by_id(GKT_CURSOR_ZOOM_WINDOW));
}

// Mouse, wheel and hover

TEST(ViewCAD, MouseMoveShowsTheWorldPointInTheDocumentsFormat) {
    ViewRig rig;
    // World x is 105 / 10 = 10.5 and y is (600 - 303) / 10 = 29.7.
    rig.move(105, 303);
    EXPECT_EQ(rig.frame.last(), "10.500,  29.700");
    // A state's point (a snapped or typed one) is the one shown.
    rig.machine().hook = [](GKT_Event& event, int) {
        if (event.get_code() == MOUSE_MOVE) event.set_world_point({-1.25, 1e6});
    };
    rig.move(102, 298);
    EXPECT_EQ(rig.frame.last(), "-1.250,  1000000.000");
    rig.host->send_leave();
    EXPECT_EQ(rig.frame.last(), "");
}

TEST(ViewCAD, WheelZoomsAndThenMovesAtTheCursor) {
    ViewRig rig;
    rig.machine().codes.clear();
    const DPoint before = rig.mapper().device_to_world(200, 150);
    // One notch forward at client (200, 150), which is world (20, 45). The window shrinks from 80
    // to 72 while that point stays put.
    rig.view->on_wheel({120, 0, {200, 150}, rig.screen(200, 150)});
    EXPECT_NEAR(rig.mapper().get_world_size().x, 72.0, 1e-9);
    EXPECT_EQ(rig.machine().codes, (std::vector<int>{MOUSE_WHEEL, MOUSE_MOVE}));
    // The zoom is about the cursor: the world point under it stays there.
    const DPoint p = rig.mapper().device_to_world(200, 150);
    EXPECT_NEAR(p.x, before.x, 1e-9);
    EXPECT_NEAR(p.y, before.y, 1e-9);
    // This text comes from the move that follows the zoom, sent although the mouse itself has not
    // moved.
    EXPECT_EQ(rig.frame.last(), "20.000,  45.000");
    // The relayed notch goes the other way: 72 / 0.9 = 80.
    EXPECT_TRUE(rig.view->relay_wheel(0, -120, rig.screen(200, 150)));
    EXPECT_NEAR(rig.mapper().get_world_size().x, 80.0, 1e-9);
}

TEST(ViewCAD, KeysAndButtonsBecomeEventsAndAClickFocusesThePromptLine) {
    ViewRig rig;
    // Drops whatever the set-up logged, so the list compared below holds only this test's events.
    rig.machine().codes.clear();
    rig.click(10, 10);
    rig.host->send_mouse({plat::MouseInput::Kind::left_double, {10, 10}, 0});
    // The right button has no entry in the expected list: pressing it sends the machine no event.
    rig.host->send_mouse({plat::MouseInput::Kind::right_down, {10, 10}, 0});
    rig.view->on_key({'A', true});
    rig.view->relay_key(KEY_UP, plat::VK_SHIFT, 1, 0);
    EXPECT_EQ(rig.machine().codes, (std::vector<int>{MOUSE_MOVE, LEFT_BUTTON_DOWN, LEFT_BUTTON_UP,
                                                     LEFT_BUTTON_DOUBLE_DOWN, KEY_DOWN, KEY_UP}));
    EXPECT_EQ(rig.bar_view.focused, FakePromptBarView::kEdit);
}

TEST(ViewCAD, EveryRestOfTheMouseIsReportedOnce) {
    ViewRig rig;
    rig.run(GKT_CMD_TOOL_LINE);
    rig.move(300, 300);
    EXPECT_TRUE(rig.host->hover_pending());
    rig.machine().codes.clear();
    // The clock of the fake host is moved by hand, so the hover comes due without real waiting.
    rig.host->advance(400);
    EXPECT_EQ(rig.machine().codes, (std::vector<int>{MOUSE_HOVER_POINT}));
    // More time at the same spot must not report again; only the next move arms the hover anew.
    rig.host->advance(1000);
    EXPECT_EQ(rig.machine().codes.size(), 1u);
    rig.move(320, 300);
    rig.host->advance(400);
    // The move adds entries of its own to the log, so the hover events are counted rather than the
    // whole list compared.
    EXPECT_EQ(std::count(rig.machine().codes.begin(), rig.machine().codes.end(), MOUSE_HOVER_POINT), 2);
}

// Paint and size

TEST(ViewCAD, TrackerFramesMoveOverTheDrawingWithoutDrawingItAgain) {
    ViewRig rig;
    // Filled with a colour that the view does not use, so a white pixel afterwards shows that the
    // paint covered it.
    plat::Image screen(800, 600, 0x123456);
    plat::CairoDc dc(screen);
    rig.view->paint(dc);
    EXPECT_EQ(rig.view->draws, 1);
    EXPECT_EQ(screen.pixel(10, 10), 0xFFFFFFu);

    rig.run(GKT_CMD_ZOOM_WINDOW);
    rig.click(100, 100);
    rig.move(300, 250);
    ASSERT_TRUE(rig.view->drag_frame().has_frame());
    rig.view->paint(dc);
    rig.move(400, 350);
    rig.view->paint(dc);
    // Two paints with a frame have added only one drawing: the first draws the picture anew, and
    // the second puts the moved frame over the picture that was kept.
    EXPECT_EQ(rig.view->draws, 2);
    // Copied by value, because the corner is looked at once more after the command has ended and
    // the view has no frame any more.
    const plat::Rect frame = rig.view->drag_frame().frame();
    EXPECT_EQ(screen.pixel(frame.left, frame.top), 0x000000u);
    EXPECT_EQ(screen.pixel((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2), 0xFFFFFFu);

    // A change of the drawing while the frame shows is drawn anew.
    rig.doc->UpdateAllViews(nullptr, 0, nullptr);
    rig.view->paint(dc);
    EXPECT_EQ(rig.view->draws, 3);
    rig.run(GKT_CMD_CANCEL);
    EXPECT_FALSE(rig.view->drag_frame().has_frame());
    rig.view->paint(dc);
    EXPECT_EQ(rig.view->draws, 4);
    // The corner was black while the frame showed. White now means that the last paint left no
    // trace of it.
    EXPECT_EQ(screen.pixel(frame.left, frame.top), 0xFFFFFFu);
}

TEST(ViewCAD, InitialUpdateLinksTheDocumentAndSizeKeepsTheCentre) {
    ViewRig rig;
    // A view that never met a document has no state machine, and its mouse handler must report the
    // click as not handled instead of failing.
    GKT_ViewCAD fresh;
    EXPECT_EQ(fresh.get_state_machine(), nullptr);
    EXPECT_FALSE(fresh.OnLButtonDown(0, {1, 1}));
    EXPECT_EQ(rig.view->get_state_machine(), rig.doc->get_state_machine());
    EXPECT_EQ(rig.mapper().get_window(), rig.view.get());
    EXPECT_EQ(rig.mapper().get_device_size(), (plat::Size{800, 600}));

    // The host's size is changed before the view is told. The new centre (200, 150) must show the
    // same world point (40, 30) that (400, 300) showed before.
    rig.host->set_client_size({400, 300});
    rig.view->on_size({400, 300});
    EXPECT_EQ(rig.mapper().get_device_size(), (plat::Size{400, 300}));
    const DPoint centre = rig.mapper().device_to_world(200, 150);
    EXPECT_NEAR(centre.x, 40.0, 1e-9);
    EXPECT_NEAR(centre.y, 30.0, 1e-9);
}

}  // namespace
