// The Show Coordinates roll-up over the model windows of the composed
// program: its kinds, the labels it turns on and off by kind and by pick,
// the label style in every window of the model, and its closing.
#include "ui/analysis/show_coordinates_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/entities/view_mapper.h"
#include "plat/docview.h"
#include "plat/ui_thread.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/tests/drawn_model_fixture.h"
#include "ui/controls/colour_picker.h"

namespace {

using D = CShowCoordinatesDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

class ShowCoordinatesTest : public DrawnModelFixture {
protected:
    ShowCoordinatesTest() : DrawnModelFixture("show_coordinates") {
        // The provider main() installs.
        analysis().show_coordinates = OpenShowCoordinatesDialog;
    }

    D* rollup() const { return dynamic_cast<D*>(frame().rollup(RollupKind::show_coordinates)); }
    D& open() {
        run(QV_CMD_SHOW_COORDINATES);
        EXPECT_NE(rollup(), nullptr);
        return *rollup();
    }
    DialogDriver driver() { return runner.driver_of(*rollup()); }
    // The list's rows with their checks: [x] checked, [ ] unchecked, [-] some.
    std::vector<std::string> rows() {
        plat::CheckListBox& list = rollup()->KindList();
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i) {
            const int check = list.GetCheck(i);
            texts.push_back(list.GetText(i) + (check == plat::BST_CHECKED         ? " [x]"
                                               : check == plat::BST_INDETERMINATE ? " [-]"
                                                                                  : " [ ]"));
        }
        return texts;
    }
    // A click on the check box of a row, as the user makes it.
    void toggle_row(int row) {
        DialogDriver d = driver();
        const plat::Rect r = d.item(D::IDC_KINDS)->rect();
        const int h = rollup()->KindList().GetItemHeight();
        d.mouse(plat::MouseInput::Kind::left_down, {r.left + 4, r.top + row * h + h / 2});
        d.mouse(plat::MouseInput::Kind::left_up, {r.left + 4, r.top + row * h + h / 2});
    }
    bool labelled(const CEntity* e) const { return e->get_show_vertex_coords(); }
    std::string key() const { return app->get_registry_key(GKT_KEY_COORDINATES); }
    // The model's second window, which becomes the active one.
    CQuarvelView& second_window() {
        toolkit.frames().at(0)->command(plat::ID_WINDOW_NEW);
        EXPECT_EQ(doc().GetViews().size(), 2u);
        return *dynamic_cast<CQuarvelView*>(doc().GetViews().at(1));
    }
    int decimals_of(const GKT_ViewMapper& m) const { return m.label_style().decimals; }

    ScriptedDialogRunner runner;
};

// The roll-up lists the kinds the model shows, in its own order (here no
// stage boundaries, joints, bolts or SSR zone), puts the model into its
// picking mode with the pick cursor, and the command is checked while it
// is open; the command again closes it.
TEST_F(ShowCoordinatesTest, ListsTheKindsTheModelShowsAndPicksWhileOpen) {
    draw_model(kOrigins[1]);
    EXPECT_TRUE(state(QV_CMD_SHOW_COORDINATES).enabled());
    EXPECT_NE(state(QV_CMD_SHOW_COORDINATES).check(), plat::CmdUI::checked);
    D& dialog = open();
    EXPECT_EQ(dialog.GetWindowText(), "Show Coordinates");
    EXPECT_EQ(rows(), (std::vector<std::string>{"External Boundary [ ]", "Excavation Boundaries [ ]",
                                                "Material Boundaries [ ]"}));
    EXPECT_EQ(dialog.KindCodes(), (std::vector<int>{kTypeExternal, kTypeExcavation, kTypeMaterial}));
    EXPECT_EQ(mode(), InteractiveMode::ShowCoordinates);
    EXPECT_EQ(mode_prompt(), "Pick objects to display their coordinates");
    GKT_Event cursor(kModeCursor, 0);
    ASSERT_TRUE(view().DispatchModeEvent(cursor));
    EXPECT_EQ(cursor.get_cursor(), CPickListRollup::kPickCursor);
    EXPECT_EQ(state(QV_CMD_SHOW_COORDINATES).check(), plat::CmdUI::checked);
    run(QV_CMD_SHOW_COORDINATES);
    plat::run_posted_ui_tasks();
    EXPECT_EQ(rollup(), nullptr);
    EXPECT_EQ(mode(), InteractiveMode::Idle);
}

// A row is checked when every object of its kind is labelled, unchecked
// when none is, indeterminate in between; Show All and Clear All label
// every object of every row or none, and a labelled kind stays so when
// another row is checked. An indeterminate row is left as it is.
TEST_F(ShowCoordinatesTest, RowsFollowTheLabelsAndLabelTheirKinds) {
    for (const Origin& o : kOrigins) {
        SCOPED_TRACE(o.name);
        draw_model(o);
        const int before = steps();
        left->set_show_vertex_coords(true);
        open();
        EXPECT_EQ(rows(), (std::vector<std::string>{"External Boundary [ ]", "Excavation Boundaries [-]",
                                                    "Material Boundaries [ ]"}));
        // Checking the external boundary leaves the excavations as they were.
        toggle_row(0);
        EXPECT_TRUE(labelled(external));
        EXPECT_TRUE(labelled(left));
        EXPECT_FALSE(labelled(right));
        EXPECT_FALSE(labelled(material));

        driver().click(CPickListRollup::IDC_SHOW_ALL);
        for (const CEntity* e : {external, left, right, material}) EXPECT_TRUE(labelled(e));
        EXPECT_EQ(rows(), (std::vector<std::string>{"External Boundary [x]", "Excavation Boundaries [x]",
                                                    "Material Boundaries [x]"}));
        driver().click(CPickListRollup::IDC_CLEAR_ALL);
        for (const CEntity* e : {external, left, right, material}) EXPECT_FALSE(labelled(e));
        EXPECT_EQ(steps(), before) << "labels are no edit of the model";
        escape();
        plat::run_posted_ui_tasks();
    }
}

// A click labels the one object under it or takes its labels off; a
// window takes every object it crosses, each from its own state; the rows
// follow.
TEST_F(ShowCoordinatesTest, PicksToggleEachObjectFromItsOwnState) {
    for (const Origin& o : kOrigins) {
        SCOPED_TRACE(o.name);
        draw_model(o);
        open();
        click(80, 25);
        EXPECT_TRUE(labelled(right));
        EXPECT_FALSE(labelled(left) || labelled(external) || labelled(material));
        EXPECT_EQ(rows()[1], "Excavation Boundaries [-]");
        // Crossing both excavations and the material boundary: the labelled
        // right one loses its labels, the others gain theirs.
        drag(15, 26, 85, 50);
        EXPECT_TRUE(labelled(left));
        EXPECT_TRUE(labelled(material));
        EXPECT_FALSE(labelled(right));
        EXPECT_FALSE(labelled(external));
        EXPECT_EQ(rows(), (std::vector<std::string>{"External Boundary [ ]", "Excavation Boundaries [-]",
                                                    "Material Boundaries [x]"}));
        click(50, 110);  // nothing there
        EXPECT_TRUE(labelled(left) && labelled(material));
        EXPECT_EQ(mode(), InteractiveMode::ShowCoordinates);
        escape();
        plat::run_posted_ui_tasks();
    }
}

// More shows the format controls; the decimals, the colours, the
// transparent background and the labels of selected vertices go to every
// window of the model. Closing keeps the active window's style under the
// product's Coordinates key, and the next opening starts folded again.
TEST_F(ShowCoordinatesTest, TheLabelStyleGoesToEveryWindowAndIsKeptOnClose) {
    draw_model(kOrigins[1]);
    const int before = steps();
    CQuarvelView& other = second_window();
    for (CQuarvelView* v : {&view(), &other}) v->get_mapper()->set_label_style(1, 0, 0xFFFFFF, 0);
    D& dialog = open();
    const int folded = dialog.client_size().cx;
    EXPECT_FALSE(dialog.FormatControlsShown());
    EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_MORE), "More >>");
    EXPECT_FALSE(dialog.GetDlgItem(CPickListRollup::IDC_DECIMALS)->IsWindowVisible());
    driver().click(CPickListRollup::IDC_MORE);
    EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_MORE), "Less <<");
    EXPECT_TRUE(dialog.GetDlgItem(CPickListRollup::IDC_DECIMALS)->IsWindowVisible());
    const int marker = dialog.GetDlgItem(CPickListRollup::IDC_FORMAT_MARKER)->rect().width();
    EXPECT_EQ(dialog.client_size().cx, folded + marker);
    EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_DECIMALS), "1");

    driver().spin(CPickListRollup::IDC_DECIMALS_SPIN, 2);
    EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_DECIMALS), "3");
    for (CQuarvelView* v : {&view(), &other}) EXPECT_EQ(decimals_of(*v->get_mapper()), 3);

    // The text colour from the palette, which offers no default colour here.
    runner.expect(CColourPaletteDialog::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.item(CColourPaletteDialog::IDC_DEFAULT), nullptr);
        d.type(CColourPaletteDialog::IDC_RED, "200");
        d.type(CColourPaletteDialog::IDC_GREEN, "0");
        d.type(CColourPaletteDialog::IDC_BLUE, "0");
        d.click(CColourPaletteDialog::IDC_SET);
    });
    driver().click(CPickListRollup::IDC_TEXT_COLOUR);
    EXPECT_TRUE(dialog.GetDlgItem(CPickListRollup::IDC_BACK_COLOUR)->IsWindowEnabled());
    driver().click(CPickListRollup::IDC_TRANSPARENT);
    EXPECT_FALSE(dialog.GetDlgItem(CPickListRollup::IDC_BACK_COLOUR)->IsWindowEnabled());
    driver().click(CPickListRollup::IDC_SELECTED_VERTICES);
    for (CQuarvelView* v : {&view(), &other}) {
        const GKT_ViewMapper::LabelStyle& style = v->get_mapper()->label_style();
        EXPECT_EQ(style.text_colour, plat::rgb(200, 0, 0));
        EXPECT_EQ(style.transparent, 1);
        EXPECT_TRUE(v->get_mapper()->get_show_vertex_labels());
    }
    EXPECT_EQ(steps(), before) << "the style is the windows', not the model's";

    driver().click(CPickListRollup::IDC_CLOSE);
    plat::run_posted_ui_tasks();
    EXPECT_EQ(rollup(), nullptr);
    EXPECT_EQ(mode(), InteractiveMode::Idle);
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(key(), false, plat::KEY_READ));
    EXPECT_EQ(registry.read_long("num decimals", -1), 3);
    EXPECT_EQ(registry.read_dword("fgcolor", 0), plat::rgb(200, 0, 0));
    EXPECT_EQ(registry.read_int("transparent", 0), 1);
    EXPECT_EQ(registry.read_int("show vertex", 0), 1);
    EXPECT_TRUE(registry.key_exists(GetRollupRegistryRoot() + D::kRegistryName)) << "the caption's state";

    D& again = open();
    EXPECT_EQ(again.GetDlgItemText(CPickListRollup::IDC_MORE), "More >>");
    EXPECT_FALSE(again.FormatControlsShown());
    EXPECT_EQ(again.client_size().cx, folded);
}

// The Close button, Enter, Escape in the roll-up and its caption's close
// box each close it, end the picking mode and free the frame's slot.
TEST_F(ShowCoordinatesTest, EveryWayOfClosingEndsTheMode) {
    draw_model(kOrigins[0]);
    struct Case {
        const char* name;
        void (*close)(DialogDriver&);
    };
    const Case cases[] = {
        {"Close", [](DialogDriver& d) { d.click(CPickListRollup::IDC_CLOSE); }},
        {"Enter", [](DialogDriver& d) { d.enter(); }},
        {"Escape", [](DialogDriver& d) { d.escape(); }},
        {"the caption's close box", [](DialogDriver& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_EQ(mode(), InteractiveMode::ShowCoordinates);
        DialogDriver d = driver();
        c.close(d);
        plat::run_posted_ui_tasks();
        EXPECT_EQ(rollup(), nullptr);
        EXPECT_EQ(mode(), InteractiveMode::Idle);
        EXPECT_EQ(mode_prompt(), "");
    }
}

// A stored style that is out of range or of the wrong type leaves the
// window's defaults, and closing writes valid values back; the spin stays
// within 0 to 10.
TEST_F(ShowCoordinatesTest, AStoredStyleOutOfRangeKeepsTheDefaults) {
    draw_model(kOrigins[0]);
    struct Case {
        const char* name;
        void (*write)(GKT_Registry&);
    };
    const Case cases[] = {
        {"99 decimals", [](GKT_Registry& r) { r.write_long("num decimals", 99); }},
        {"-1 decimals", [](GKT_Registry& r) { r.write_long("num decimals", -1); }},
        {"decimals as text", [](GKT_Registry& r) { r.write_string("num decimals", "four"); }},
        {"a colour as text", [](GKT_Registry& r) { r.write_string("fgcolor", "red"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            GKT_Registry registry(store);
            ASSERT_TRUE(registry.open_key(key(), true, plat::KEY_ALL_ACCESS));
            registry.write_long("num decimals", 3);
            registry.write_dword("fgcolor", 0);
            c.write(registry);
        }
        // A new window reads the stored style.
        CQuarvelView& fresh = second_window();
        EXPECT_EQ(decimals_of(*fresh.get_mapper()), 3);
        EXPECT_EQ(fresh.get_mapper()->label_style().text_colour, 0u);
        D& dialog = open();
        driver().click(CPickListRollup::IDC_MORE);
        EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_DECIMALS), "3");
        driver().spin(CPickListRollup::IDC_DECIMALS_SPIN, 20);
        EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_DECIMALS), "10");
        driver().spin(CPickListRollup::IDC_DECIMALS_SPIN, -30);
        EXPECT_EQ(dialog.GetDlgItemText(CPickListRollup::IDC_DECIMALS), "0");
        EXPECT_EQ(decimals_of(*fresh.get_mapper()), 0);
        driver().click(CPickListRollup::IDC_CLOSE);
        plat::run_posted_ui_tasks();
        GKT_Registry registry(store);
        ASSERT_TRUE(registry.open_key(key(), false, plat::KEY_READ));
        EXPECT_EQ(registry.read_long("num decimals", -1), 0);
        EXPECT_EQ(registry.read_dword("fgcolor", 1), 0u);
        fresh.GetParentFrame()->DestroyWindow();
        ASSERT_EQ(doc().GetViews().size(), 1u);
    }
}

// Opened with no model window, the roll-up lists every kind and its
// buttons and picks change nothing.
TEST_F(ShowCoordinatesTest, WithoutAModelWindowNothingIsDroppedOrApplied) {
    draw_model(kOrigins[0]);
    external->set_show_vertex_coords(true);
    plat::MDIChildWnd* active = frame().MDIGetActive();
    ASSERT_NE(active, nullptr);
    frame().MDIActivate(nullptr);
    std::unique_ptr<CRollupWindow> window = OpenShowCoordinatesDialog(frame());
    auto* dialog = dynamic_cast<D*>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->KindNames().size(), D::kKinds.size());
    DialogDriver d = runner.driver_of(*dialog);
    d.click(CPickListRollup::IDC_CLEAR_ALL);
    d.click(CPickListRollup::IDC_MORE);
    d.spin(CPickListRollup::IDC_DECIMALS_SPIN, 1);
    GKT_Event up(kModeButtonUp, 0);
    EXPECT_TRUE(dialog->HandlePick(up, manager()));
    EXPECT_TRUE(labelled(external));
    window->Destroy();
    frame().MDIActivate(active);
}

}  // namespace
