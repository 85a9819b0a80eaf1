/*
 * Tests the drop-down list of undo and redo names, first alone and then driving a real document.
 * Input goes straight to the popup or its list, and the tests read back geometry, selection,
 * footer text and pixels. A choice leaves through the callback given to the constructor, which
 * must also send the list a kill-focus, since that closes the popup. In the popup's own fixture,
 * slot turns null when the popup closes. The document test checks that one choice of several steps
 * equals as many single undo or redo calls.
 */
#include "framework/cad/controls/undo_list_popup.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/line.h"
#include "plat/registry_store.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/recording_dc.h"

namespace {

namespace fs = std::filesystem;
using plat::rgb;
using Kind = plat::MouseInput::Kind;

// Counts down, so names(3) gives "Action 3", "Action 2", "Action 1", and a count of zero gives an
// empty list.
std::vector<std::string> names(int count) {
    std::vector<std::string> out;
    for (int i = count; i >= 1; --i) out.push_back("Action " + std::to_string(i));
    return out;
}

plat::MouseInput mouse(Kind kind, int x, int y) { return {kind, {x, y}, 0}; }

// Opens popups as the main frame does and answers them as it does: the
// choice is noted and the frame takes the focus, which closes the popup.
// RecordingDc measures 7 x 14 pixels a character: rows of 18 pixels.
class UndoListPopupTest : public ::testing::Test {
protected:
    // This must be filled in before open is called, because open hands environment to the popup's
    // constructor. The placement cases below depend on the work area ending at x = 1000.
    UndoListPopupTest() {
        environment.owner_dc = &owner_dc;
        environment.work_area = {0, 0, 1000, 800};
        environment.scroll_bar_width = 16;
    }
    // A test that stops early can leave its popup open. It is closed here, while slot and the
    // other members its callback uses still exist.
    ~UndoListPopupTest() override {
        if (slot) slot->destroy_window();
    }

    // Nothing here deletes the popup: a test ends it with destroy_window or with input that closes
    // it, and does not use the returned pointer afterwards. The second point passed to create is
    // the button's right edge, 23 pixels from its left.
    GKT_UndoListPopup* open(const std::vector<std::string>& list, bool undo, plat::Point anchor = {100, 50}) {
        auto* popup = new GKT_UndoListPopup(environment, [this](GKT_UndoListPopup& p, unsigned id, int selected) {
            choices.emplace_back(id, selected);
            p.list().on_kill_focus();
        });
        popup->set_names(list);
        popup->set_owner_slot(&slot);
        slot = popup;
        EXPECT_TRUE(popup->create(anchor, {anchor.x + 23, anchor.y}, undo ? GKT_CMD_EDIT_UNDO : GKT_CMD_EDIT_REDO, undo));
        return popup;
    }

    RecordingDc owner_dc;
    GKT_UndoListEnvironment environment;
    GKT_UndoListPopup* slot = nullptr;
    std::vector<std::pair<unsigned, int>> choices;
};

TEST_F(UndoListPopupTest, MeasuresItsListAndOpensUnderTheButton) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        plat::Point anchor;
        plat::Rect window;
        int list_width;
    };
    // The window is 6 pixels wider than the list and 9 higher than list and footer together: 138 +
    // 6 = 144, and 108 + 20 + 9 = 137, so it ends at 50 + 137 = 187. Thirty characters take 210
    // pixels and the list adds 26, giving 236; short names get 138. In the last case 856 + 144 =
    // 1000 reaches the end of the work area, so the window is placed to end at 856 + 23 = 879.
    const Case cases[] = {
        {"below the button's left corner", names(3), {100, 50}, {100, 50, 244, 187}, 138},
        {"a long name widens the list", {std::string(30, 'x')}, {100, 50}, {100, 50, 342, 187}, 236},
        {"at the right edge of the desktop it ends under the button's right edge", names(3), {856, 50},
         {879 - 144, 50, 879, 187}, 138},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_UndoListPopup* popup = open(c.list, true, c.anchor);
        EXPECT_EQ(popup->row_height(), 18);
        EXPECT_EQ(popup->list_width(), c.list_width);
        // Six rows of 18 pixels, even when the list holds only one or three names.
        EXPECT_EQ(popup->list_height(), 108);
        EXPECT_EQ(popup->footer_height(), 20);
        EXPECT_EQ(popup->window_rect(), c.window);
        // The list's rectangle ends at 110, so it is 107 pixels high, one less than list_height
        // reports.
        EXPECT_EQ(popup->list().rect(), (plat::Rect{3, 3, 3 + c.list_width, 110}));
        EXPECT_EQ(popup->list().selected_index(), 0);
        popup->destroy_window();
        EXPECT_EQ(slot, nullptr) << "the popup clears the owner's pointer";
    }
}

TEST_F(UndoListPopupTest, ScrollsSixRowsAtATime) {
    constexpr int none = -1;
    struct Case {
        const char* name;
        int count;
        int start;  // scrolled there first (none: not scrolled)
        int code;
        int position, top, selected;
    };
    using B = GKT_UndoListBox;
    // Six rows are visible, so the last position is the count minus 6: 4 for ten names. Paging
    // down from 0 would reach 6 and is cut to 4. A move down selects the last visible row, 4 + 5 =
    // 9, and a move up selects the top one, so paging up from 9 in twenty names gives 3 for both.
    // A code that moves nothing leaves the selection as it was.
    const Case cases[] = {
        {"page down from the top of ten goes to the last", 10, none, B::SB_PAGEDOWN, 4, 4, 9},
        {"line down", 10, none, B::SB_LINEDOWN, 1, 1, 6},
        {"line down at the bottom does nothing", 10, 4, B::SB_LINEDOWN, 4, 4, 9},
        {"line up selects the new top row", 10, 4, B::SB_LINEUP, 3, 3, 3},
        {"line up at the top does nothing", 10, none, B::SB_LINEUP, 0, 0, 0},
        {"page up", 20, 9, B::SB_PAGEUP, 3, 3, 3},
        {"page up short of a page", 10, 3, B::SB_PAGEUP, 0, 0, 0},
        {"page down in a long list", 20, none, B::SB_PAGEDOWN, 6, 6, 11},
        {"bottom", 10, none, B::SB_BOTTOM, 4, 4, 9},
        {"top", 10, 4, B::SB_TOP, 0, 0, 0},
        {"the thumb", 20, none, B::SB_THUMBTRACK, 2, 2, 7},
        {"other codes do nothing", 10, none, B::SB_ENDSCROLL, 0, 0, 0},
        {"one name cannot scroll", 1, none, B::SB_LINEDOWN, 0, 0, 0},
        {"six names cannot scroll", 6, none, B::SB_PAGEDOWN, 0, 0, 0},
        {"seven names scroll by one", 7, none, B::SB_PAGEDOWN, 1, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_UndoListPopup* popup = open(names(c.count), true);
        GKT_UndoListBox& list = popup->list();
        EXPECT_EQ(list.has_scroll_bar(), c.count > 6);
        // Starting through the thumb also moves the selection to the last visible row, which is
        // why "line down at the bottom" expects 9 and not 0.
        if (c.start != none) list.on_vscroll(B::SB_THUMBPOSITION, c.start);
        // Only the thumb case uses the 2 as a position. Line down from the top still gives 1, so
        // the other codes must ignore it.
        list.on_vscroll(c.code, 2);
        EXPECT_EQ(list.scroll_position(), c.position);
        EXPECT_EQ(list.top_index(), c.top);
        EXPECT_EQ(list.selected_index(), c.selected);
        popup->destroy_window();
    }
}

TEST_F(UndoListPopupTest, KeysScrollAcceptAndCancel) {
    GKT_UndoListPopup* popup = open(names(10), true);
    const std::pair<int, int> keys[] = {{plat::VK_NEXT, 4}, {plat::VK_HOME, 0}, {plat::VK_END, 4},
                                        {plat::VK_UP, 3},   {plat::VK_DOWN, 4}, {plat::VK_PRIOR, 0}};
    // The keys run on one popup, each from the position the last one left. Up goes from 4 to 3 and
    // Down back to 4; Page Up would then reach -2 and stops at 0.
    for (const auto& [key, position] : keys) {
        popup->list().on_key({key, true, 1});
        EXPECT_EQ(popup->list().scroll_position(), position) << key;
    }
    // The final Page Up selected row 0. The footer counts rows from the top through the selected
    // one, so index 0 reads as one action, in the singular.
    EXPECT_EQ(popup->footer_text(), "Undo 1 Action");
    popup->list().on_key({plat::VK_RETURN, true, 1});
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(choices, (std::vector<std::pair<unsigned, int>>{{GKT_CMD_EDIT_UNDO, 0}}));

    // Return closed the first popup, so Escape needs a new one. The earlier choice is still in
    // choices, hence the expected size of 1.
    open(names(3), true)->list().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(slot, nullptr) << "Escape closes the popup";
    EXPECT_EQ(choices.size(), 1u) << "and chooses nothing";
}

TEST_F(UndoListPopupTest, TheMouseSelectsARunFromTheTop) {
    {
        // Eight names on the redo side, the mouse over the third row.
        GKT_UndoListPopup* popup = open(names(8), false);
        // y is 41, inside the third row, which covers 36 to 53. The index counts from zero while
        // the footer shows the number of actions, so index 2 reads as 3.
        popup->list().on_mouse(mouse(Kind::move, 20, 2 * 18 + 5));
        EXPECT_EQ(popup->list().selected_index(), 2);
        EXPECT_EQ(popup->footer_text(), "Redo 3 Actions");
        popup->list().on_mouse(mouse(Kind::left_up, 20, 2 * 18 + 5));
        EXPECT_EQ(slot, nullptr);
    }
    {
        // Below the last name the selection stays.
        GKT_UndoListPopup* popup = open(names(3), true);
        // y = 20 falls in row 1. Three names end at 54, so y = 90 is over empty space and must
        // neither clear the selection nor move it to the last name.
        popup->list().on_mouse(mouse(Kind::move, 20, 20));
        popup->list().on_mouse(mouse(Kind::move, 20, 90));
        EXPECT_EQ(popup->list().selected_index(), 1);
        // A click on the footer closes the popup without a choice.
        popup->on_mouse(mouse(Kind::left_down, 20, popup->list_height() + 10));
        EXPECT_EQ(slot, nullptr);
    }
    {
        GKT_UndoListPopup* popup = open(names(1), true);
        EXPECT_EQ(popup->footer_text(), "Undo 1 Action");
        // With a single name there is no row to move to, so Down must leave index 0 selected for
        // the click that follows.
        popup->list().on_key({plat::VK_DOWN, true, 1});
        EXPECT_EQ(popup->list().selected_index(), 0);
        popup->list().on_mouse(mouse(Kind::left_up, 5, 5));
    }
    // Two entries from three popups: the click on the footer added none.
    EXPECT_EQ(choices, (std::vector<std::pair<unsigned, int>>{{GKT_CMD_EDIT_REDO, 2}, {GKT_CMD_EDIT_UNDO, 0}}));
}

TEST_F(UndoListPopupTest, PaintsTheSelectedRunAndTheFooter) {
    plat::Image screen(10, 10);
    plat::CairoDc screen_dc(screen);
    // Text is now measured by a real drawing context, so a row need not be 18 pixels high and the
    // positions below are worked out from the popup's own sizes.
    environment.owner_dc = &screen_dc;
    const GKT_UndoListColours c;
    for (bool xp : {false, true}) {
        SCOPED_TRACE(xp ? "XP menu style" : "classic");
        environment.xp_menu_style = xp;
        GKT_UndoListPopup* popup = open(names(8), true);
        popup->list().on_mouse(mouse(Kind::move, 20, popup->row_height() + 3));
        const plat::Image image = popup->render_all();
        image.write_png(plat::fake::review_image_path(xp ? "undo_list_popup_xp.png" : "undo_list_popup.png"));
        const int rh = popup->row_height();
        // The band covers rows 1 and 2 and its frame (XP) is the highlight.
        const plat::Colour band = xp ? popup->light_highlight() : c.highlight;
        // The list starts 3 pixels inside the window. One pixel further in lies past the band's
        // left edge but before the text, so no letter can cover the sampled pixel.
        EXPECT_EQ(image.pixel(3 + 1, 3 + rh / 2), band);
        EXPECT_EQ(image.pixel(3 + 1, 3 + rh + rh / 2), band);
        EXPECT_EQ(image.pixel(3 + 0, 3 + rh), c.highlight) << "the band's left edge";
        EXPECT_EQ(image.pixel(3 + 1, 3 + 2 * rh + rh / 2), c.window) << "the third row is not selected";
        // Text in the band: white on the highlight, or the window text on XP's light band.
        const plat::Rect first_row{3 + 2, 3, 3 + popup->list().client_area().width() - 2, 3 + rh - 1};
        // Smoothed letters have few pixels of the pure text colour, so the check asks for more
        // than a handful and not for an exact count.
        EXPECT_GT(plat::fake::count_colour(image, xp ? c.window_text : c.window, first_row), 5);
        EXPECT_GT(plat::fake::count_colour(image, c.window_text, {5, 3 + 2 * rh, 100, 3 + 3 * rh}), 5);
        // The footer: a raised frame, the face inside, and the count.
        EXPECT_EQ(image.pixel(0, 0), xp ? c.button_shadow : c.button_highlight);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), c.button_shadow);
        const plat::Colour face = xp ? popup->light_face() : c.button_face;
        EXPECT_EQ(image.pixel(2, image.height() - 2), face);
        const plat::Rect footer{3, popup->list_height() + 6, popup->footer_width() + 2,
                                popup->list_height() + 6 + popup->footer_height() - 1};
        EXPECT_GT(plat::fake::count_colour(image, c.button_text, footer), 10);
        EXPECT_EQ(popup->footer_text(), "Undo 2 Actions");
        // Closed in each pass, so no popup is left for the fixture's destructor after the local
        // screen_dc is gone.
        popup->destroy_window();
    }
}

TEST(BlendColor, MixesEachByteTruncatingTowardZero) {
    struct Case {
        plat::Colour a, b;
        int percent;
        plat::Colour expected;
    };
    // Each byte is a + (b - a) * percent / 100, with the division cut toward zero: 10 toward 0 at
    // 15 percent is 10 - 1 = 9, because -1.5 becomes -1. Percentages above 100 are not clamped:
    // 100 toward 200 at 200 percent is 300, which wraps to 44 in a byte. The byte above the three
    // colours is dropped from the result.
    const Case cases[] = {
        {rgb(0, 0, 0), rgb(255, 255, 255), 50, rgb(127, 127, 127)},
        {rgb(10, 200, 30), rgb(0, 0, 0), 15, rgb(9, 170, 26)},
        {rgb(100, 0, 0), rgb(200, 0, 0), 200, rgb(44, 0, 0)},
        {rgb(1, 2, 3) | 0xFF000000u, rgb(1, 2, 3), 0, rgb(1, 2, 3)},
        {rgb(236, 233, 216), rgb(255, 255, 255), 70, rgb(249, 248, 243)},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendColor(c.a, c.b, c.percent), c.expected);
}

// A document whose model is a row of vertical lines, kept as one number a
// line in its snapshot files.
class LinesDoc : public GKT_Doc {
public:
    using GKT_Doc::GKT_Doc;
    // The state is saved after the line is added, so each snapshot holds the model as it stands
    // once the named action is done.
    void act(int x) {
        add(x);
        save_undo_state("Add Line " + std::to_string(x), true);
    }
    // Gives the x values in the entity manager's order, so comparing two documents also compares
    // the order of their lines.
    std::vector<int> xs() {
        std::vector<int> out;
        for (CEntity* e : get_entity_manager().entities())
            if (auto* line = dynamic_cast<CLine*>(e)) out.push_back(int(line->get_x1()));
        return out;
    }
    bool write_to_path(const fs::path& path, bool) override {
        std::ofstream out(path, std::ios::trunc);
        for (int x : xs()) out << x << "\n";
        return bool(out);
    }
    // The old lines are removed before the file's are added; otherwise a restored state would be
    // added to the current one. A file that cannot be opened returns false before the model is
    // touched.
    bool read_from_path(const fs::path& path, bool) override {
        std::ifstream in(path);
        if (!in) return false;
        reset_entities();
        for (int x; in >> x;) add(x);
        return true;
    }
    bool get_document_extensions(std::vector<std::string>& extensions) const override {
        extensions = {"fea"};
        return true;
    }

private:
    // Saves no undo state, so reading a snapshot back can use it without recording a new action.
    void add(int x) {
        auto* line = new CLine;
        line->set_points(x, 0, x, 1);
        get_entity_manager().add_entity(line);
    }
};

class UndoListChoiceTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs in separate folders. The two documents share the registry
    // store but have their own snapshot folder and recovery key, so undoing in one cannot disturb
    // the other.
    UndoListChoiceTest()
        : root(fs::path(::testing::TempDir()) / ("undo_list_" + std::to_string(::getpid()))), store(root / "registry") {
        fs::remove_all(root);
        for (int i = 0; i < 2; ++i) {
            settings[i].temp_folder = root / ("undo" + std::to_string(i));
            settings[i].settings_key = "Software\\Orvexa\\Test\\Preferences";
            settings[i].recovery_key = "Software\\Orvexa\\Test\\" + std::to_string(i) + "\\";
            settings[i].extensions = {"fea"};
            services[i].undo_settings = &settings[i];
            services[i].store = &store;
            services[i].default_extension = "fea";
        }
    }
    ~UndoListChoiceTest() override { fs::remove_all(root); }

    static void start(LinesDoc& doc) {
        ASSERT_TRUE(doc.OnNewDocument());
        for (int x = 1; x <= 8; ++x) doc.act(x);
    }

    // The popup of the document's undo or redo side, with the mouse on row
    // `row` and a click.
    void choose(LinesDoc& doc, bool undo, int row) {
        RecordingDc dc;
        GKT_UndoListEnvironment environment;
        environment.owner_dc = &dc;
        std::vector<std::string> list;
        doc.get_undo_names(list, undo);
        // The choice is applied to the document first and the popup closed second. It has to be
        // closed before choose returns, because dc is a local.
        auto* popup = new GKT_UndoListPopup(environment, [&doc](GKT_UndoListPopup& p, unsigned id, int selected) {
            ApplyUndoListChoice(doc, id, selected);
            p.list().on_kill_focus();
        });
        popup->set_names(list);
        ASSERT_TRUE(popup->create({0, 0}, {20, 0}, undo ? GKT_CMD_EDIT_UNDO : GKT_CMD_EDIT_REDO, undo));
        popup->list().on_mouse(mouse(Kind::move, 5, row * popup->row_height() + 2));
        popup->list().on_mouse(mouse(Kind::left_up, 5, row * popup->row_height() + 2));
    }

    // Compares both name lists as well as the lines, since two documents can show the same model
    // with different steps left to undo or redo.
    static void expect_same(LinesDoc& a, LinesDoc& b) {
        EXPECT_EQ(a.xs(), b.xs());
        EXPECT_EQ(a.IsModified(), b.IsModified());
        for (bool side : {true, false}) {
            std::vector<std::string> na, nb;
            a.get_undo_names(na, side);
            b.get_undo_names(nb, side);
            EXPECT_EQ(na, nb);
        }
    }

    fs::path root;
    plat::RegistryStore store;
    GKT_UndoSettings settings[2];
    GKT_DocServices services[2];
};

TEST_F(UndoListChoiceTest, UndoingFiveAtOnceEqualsFiveSingleUndos) {
    LinesDoc at_once(services[0]), one_by_one(services[1]);
    start(at_once);
    start(one_by_one);

    choose(at_once, true, 4);
    for (int i = 0; i < 5; ++i) one_by_one.undo_redo(1, true);
    EXPECT_EQ(at_once.xs(), (std::vector<int>{1, 2, 3}));
    expect_same(at_once, one_by_one);

    choose(at_once, false, 2);
    for (int i = 0; i < 3; ++i) one_by_one.undo_redo(1, false);
    EXPECT_EQ(at_once.xs(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    expect_same(at_once, one_by_one);
}

}  // namespace
