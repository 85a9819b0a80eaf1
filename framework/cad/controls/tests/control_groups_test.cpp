/*
 * Checks how controls are gathered into pages by the frame they lie in, how pages are stacked on
 * an anchor and switched, and how a dialog is sized to a control. The tests build a template in
 * memory, hand it to ShownDialog to get live windows, call the code under test on that dialog and
 * read back rectangles, visibility and enabled state. Groups are initialised first and then given
 * their frames; the order of those calls decides a page's index and tab.
 */
#include "framework/cad/controls/control_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/cad/controls/dialog_layout.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::ControlKind;
using plat::DialogTemplate;
using plat::Rect;
using plat::fake::FakeDialogHost;

namespace {

// Frame ids lie 100 apart, which leaves room to number a frame's controls from it: 101 to 110 in
// the first test, id + 1 and id + 2 in the templates below.
enum : int {
    IDC_TABS = 50,
    IDC_GENERAL = 100,
    IDC_STRESS = 200,
    IDC_WATER = 300,
    IDC_UNNAMED = 400,
    IDC_ANCHOR = 900,
    IDC_ELSEWHERE = 950,
};

// A dialog made from its template and shown on a fake screen for the test's
// life. Base units of 4 by 8 make a dialog unit one pixel.
class ShownDialog {
public:
    explicit ShownDialog(DialogTemplate t) : dialog(std::move(t)), host(dialog) {
        dialog.set_base_units({4, 8});
        dialog.create_window(host, true);
        dialog.init_dialog();
    }
    ~ShownDialog() { dialog.destroy_window(); }

    plat::DlgItem& item(int id) { return *dialog.GetDlgItem(id); }
    // Where the control lies in the dialog's client area.
    Rect at(int id) { return item(id).rect(); }

    // Declared before host because members are initialised in this order and host is built from
    // dialog. The destructor body closes the window while both still exist.
    plat::Dialog dialog;
    FakeDialogHost host;
};

// Keeps the group's order, so a caller can check sequence as well as membership. The handles must
// still belong to live controls, so call it while the ShownDialog exists.
std::vector<int> ids_of(const ControlGroup& group) {
    std::vector<int> ids;
    for (const plat::WindowHandle h : group.windows)
        ids.push_back(dynamic_cast<plat::DlgItem*>(plat::window_from_handle(h))->GetDlgCtrlID());
    return ids;
}

bool holds(const ControlGroup& group, int id) {
    const std::vector<int> ids = ids_of(group);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A control belongs to a frame when its left and top are at or beyond the frame's and its right
// and bottom stay short of the frame's. General ends at x = 110, so a control ending at 109 is in
// and one ending at 110 is out. Control 107 spans 90 to 105, inside both frames, and joins both
// groups.
TEST(ControlGroups, AGroupTakesTheControlsInsideItsFrameWithItsRightAndBottomEdgesOutside) {
    // Two overlapping frames: General (10,10)-(110,60) and Stress (80,10)-(180,60).
    DialogTemplate t;
    t.size = {200, 100};
    t.add(ControlKind::group_box, IDC_GENERAL, "General", 10, 10, 100, 50);
    t.add(ControlKind::group_box, IDC_STRESS, "Stress", 80, 10, 100, 50);
    struct Case {
        const char* what;
        int id;
        Rect rect;
        bool in_general;
        bool in_stress;
    };
    const std::vector<Case> cases = {
        {"well inside", 101, {20, 20, 60, 30}, true, false},
        {"touching the right edge", 102, {60, 35, 110, 45}, false, false},
        {"touching the bottom edge", 103, {20, 50, 60, 60}, false, false},
        {"one pixel short of both edges", 104, {70, 48, 109, 59}, true, false},
        {"across the left edge", 105, {5, 20, 30, 30}, false, false},
        {"at the top-left corner", 106, {10, 10, 20, 20}, true, false},
        {"in both frames", 107, {90, 20, 105, 30}, true, true},
        {"in the second frame only", 108, {120, 20, 170, 59}, false, true},
        {"touching the second frame's right edge", 109, {150, 20, 180, 30}, false, false},
        {"one pixel short of the second frame's right edge", 110, {150, 32, 179, 42}, false, true},
    };
    // A Rect holds edges while the template wants a size, so {20, 20, 60, 30} is added as 40 by 10
    // at (20, 20).
    for (const Case& c : cases)
        t.add(ControlKind::check_box, c.id, c.what, c.rect.left, c.rect.top, c.rect.width(), c.rect.height());
    ShownDialog shown(t);
    CControlGroups groups;
    // The first frame is the anchor, so that its page stays while the second's is made.
    groups.Init(&shown.dialog, IDC_GENERAL, false);
    // The keys differ from the positions 0 and 1, so a lookup that returned the position instead
    // of the key would fail.
    groups.AddGroup(IDC_GENERAL, 7);
    groups.AddGroup(IDC_STRESS, 8);
    ASSERT_EQ(groups.groups().size(), 2u);
    const ControlGroup& general = *groups.groups()[0];
    const ControlGroup& stress = *groups.groups()[1];
    EXPECT_EQ(ids_of(general).front(), IDC_GENERAL) << "the frame comes first";
    EXPECT_EQ(ids_of(stress).front(), IDC_STRESS);
    EXPECT_EQ(general.key, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(holds(general, c.id), c.in_general);
        EXPECT_EQ(holds(stress, c.id), c.in_stress);
    }
    EXPECT_EQ(ids_of(general), (std::vector<int>{IDC_GENERAL, 101, 104, 106, 107})) << "in the dialog's child order";
    EXPECT_EQ(groups.KeyOfFrame(IDC_STRESS), 8);
    // 108 is a check box inside Stress, not the frame of a group, so the lookup answers -1.
    EXPECT_EQ(groups.KeyOfFrame(108), -1);
}

// The captioned frames start at x = 170, 240 and 310 and are 60 wide, so no control falls in two
// pages. The edit sits 5 right and 10 below its frame's corner, the check box 5 right and 30
// below; the tabbed test expects these distances to survive the move.
DialogTemplate three_pages() {
    DialogTemplate t;
    t.size = {400, 200};
    t.add(ControlKind::tab, IDC_TABS, "", 5, 5, 150, 100);
    t.add(ControlKind::static_text, IDC_ANCHOR, "ANCHOR", 10, 30, 20, 8);
    // Three pages side by side beyond the strip, each a frame with two controls.
    const int frames[] = {IDC_GENERAL, IDC_STRESS, IDC_WATER};
    const char* captions[] = {"General", "Stress Analysis", "Groundwater "};
    for (int page = 0; page < 3; ++page) {
        const int left = 170 + page * 70, id = frames[page];
        t.add(ControlKind::group_box, id, captions[page], left, 30, 60, 60);
        t.add(ControlKind::edit, id + 1, "", left + 5, 40, 40, 12);
        t.add(ControlKind::check_box, id + 2, "Check", left + 5, 60, 40, 10);
    }
    t.add(ControlKind::group_box, IDC_UNNAMED, "", 170, 120, 60, 40);
    t.add(ControlKind::static_text, IDC_ELSEWHERE, "", 300, 150, 20, 8);
    return t;
}

TEST(ControlGroups, TabbedGroupsBecomeTabsInOrderAndShowOneAtATime) {
    ShownDialog shown(three_pages());
    // Hidden before grouping, so that the checks after SelectGroup can tell a frame left alone
    // from one that was switched: Stress must stay hidden even when its page is selected.
    shown.item(IDC_STRESS).ShowWindow(plat::SW_HIDE);
    const Rect edit_before = shown.at(IDC_WATER + 1);
    CControlGroups groups;
    groups.InitTabbed(&shown.dialog, IDC_ANCHOR, &shown.item(IDC_TABS));
    for (const int frame : {IDC_GENERAL, IDC_STRESS, IDC_WATER, IDC_UNNAMED}) groups.AddTabbedGroup(frame);

    EXPECT_TRUE(groups.skip_first());
    ASSERT_EQ(groups.groups().size(), 3u) << "a frame without a caption makes no page";
    plat::DlgItem& tabs = shown.item(IDC_TABS);
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetItemText(0, 0), "General");
    EXPECT_EQ(tabs.GetItemText(1, 0), "Stress Analysis");
    EXPECT_EQ(tabs.GetItemText(2, 0), "Groundwater ");
    EXPECT_EQ(groups.KeyOfFrame(IDC_GENERAL), 0);
    EXPECT_EQ(groups.KeyOfFrame(IDC_STRESS), 1);
    EXPECT_EQ(groups.KeyOfFrame(IDC_WATER), 2);
    EXPECT_EQ(groups.KeyOfFrame(IDC_UNNAMED), -1);

    // Every page stacked on the anchor, its controls where they were in its frame.
    const Rect anchor = shown.at(IDC_ANCHOR);
    // Stress goes from x = 240 to the anchor's 10, a shift of -230, and its edit from 245 to 15,
    // so the distance of 5 is kept. Frame and anchor both have their top at 30 already.
    for (const int frame : {IDC_GENERAL, IDC_STRESS, IDC_WATER}) {
        EXPECT_EQ(shown.at(frame).left, anchor.left);
        EXPECT_EQ(shown.at(frame).top, anchor.top);
        EXPECT_EQ(shown.at(frame + 1).left - shown.at(frame).left, 5);
        EXPECT_EQ(shown.at(frame + 2).top - shown.at(frame).top, 30);
    }
    const Rect edit_after = shown.at(IDC_WATER + 1);
    EXPECT_EQ(edit_after.width(), edit_before.width());
    EXPECT_EQ(edit_after.height(), edit_before.height());
    EXPECT_EQ(shown.at(IDC_ELSEWHERE).left, 300) << "controls of no page stay";

    groups.SelectGroup(1);
    for (const int frame : {IDC_GENERAL, IDC_STRESS, IDC_WATER}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(shown.item(frame + 1).IsWindowVisible(), frame == IDC_STRESS);
        EXPECT_EQ(shown.item(frame + 2).IsWindowVisible(), frame == IDC_STRESS);
    }
    EXPECT_TRUE(shown.item(IDC_GENERAL).IsWindowVisible()) << "the frames keep their visibility";
    EXPECT_FALSE(shown.item(IDC_STRESS).IsWindowVisible());
    EXPECT_TRUE(shown.item(IDC_WATER).IsWindowVisible());

    groups.EnableGroup(2, false);
    EXPECT_FALSE(shown.item(IDC_WATER + 1).IsWindowEnabled());
    EXPECT_FALSE(shown.item(IDC_WATER + 2).IsWindowEnabled());
    EXPECT_TRUE(shown.item(IDC_WATER).IsWindowEnabled()) << "and their state";
    EXPECT_TRUE(shown.item(IDC_STRESS + 1).IsWindowEnabled());

    // A control taken out of its page is no longer shown or hidden with it.
    groups.RemoveControl(1, IDC_STRESS + 2);
    // Removing the frame has no effect, as it stays first in the group. The check box really
    // leaves: SelectGroup(1) had shown it, so it stays visible when page 0 is selected, while the
    // edit still in the group is hidden.
    groups.RemoveControl(1, IDC_STRESS);
    groups.SelectGroup(0);
    EXPECT_FALSE(shown.item(IDC_STRESS + 1).IsWindowVisible());
    EXPECT_TRUE(shown.item(IDC_STRESS + 2).IsWindowVisible());
    EXPECT_EQ(ids_of(*groups.groups()[1]).front(), IDC_STRESS) << "the frame stays the group's";
}

// The cases share one dialog, so a call that builds nothing must also leave no tab, move or hidden
// control behind for the next case.
TEST(ControlGroups, NothingIsBuiltWithoutADialogAnAnchorATabOrTheFrame) {
    ShownDialog shown(three_pages());
    const Rect before = shown.at(IDC_GENERAL + 1);
    struct Case {
        const char* what;
        plat::Dialog* dialog;
        int anchor;
        bool tabbed;
        int frame;
    };
    const std::vector<Case> cases = {
        {"no dialog", nullptr, IDC_ANCHOR, true, IDC_GENERAL},
        {"no anchor id", &shown.dialog, 0, true, IDC_GENERAL},
        {"an anchor that is not there", &shown.dialog, 12345, true, IDC_GENERAL},
        {"a frame that is not there", &shown.dialog, IDC_ANCHOR, true, 12345},
        {"a tabbed group without a tab control", &shown.dialog, IDC_ANCHOR, false, IDC_GENERAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CControlGroups groups;
        if (c.tabbed)
            groups.InitTabbed(c.dialog, c.anchor, &shown.item(IDC_TABS));
        else
            groups.Init(c.dialog, c.anchor, true);
        groups.AddTabbedGroup(c.frame);
        EXPECT_TRUE(groups.groups().empty());
        EXPECT_EQ(shown.item(IDC_TABS).GetItemCount(), 0);
        EXPECT_EQ(shown.at(IDC_GENERAL + 1), before);
        // Operations on missing groups do nothing.
        groups.SelectGroup(0);
        groups.EnableGroup(0, false);
        groups.RemoveControl(0, IDC_GENERAL + 1);
        EXPECT_TRUE(shown.item(IDC_GENERAL + 1).IsWindowVisible());
        EXPECT_TRUE(shown.item(IDC_GENERAL + 1).IsWindowEnabled());
    }
}

// Frame at (150, 40) and anchor at (20, 30) give a shift of -130 and -10. The button ends at x =
// 200 + 50 = 250 and y = 110 + 14 = 124; adding 7 and 3 gives the 257 by 127 of the fitting test.
DialogTemplate fitted() {
    DialogTemplate t;
    t.size = {300, 200};
    t.add(ControlKind::static_text, IDC_ANCHOR, "", 20, 30, 10, 8);
    t.add(ControlKind::group_box, IDC_GENERAL, "", 150, 40, 100, 60);
    t.add(ControlKind::edit, IDC_GENERAL + 1, "", 160, 50, 40, 12);
    t.add(ControlKind::check_box, IDC_GENERAL + 2, "", 160, 70, 40, 10);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 200, 110, 50, 14);
    return t;
}

TEST(DialogLayout, MoveControlsToAnchorMovesByTheFirstsOffsetAndShowsAsAsked) {
    struct Case {
        const char* what;
        bool show;
        bool skip_first;
        bool first_visible;
        bool rest_visible;
    };
    // With skip_first the first control ends up hidden whether show is true or false; the others
    // follow show.
    const std::vector<Case> cases = {
        {"shown, frame skipped", true, true, false, true},
        {"shown", true, false, true, true},
        {"hidden", false, false, false, false},
        {"hidden, frame skipped", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownDialog shown(fitted());
        const int ids[] = {IDC_GENERAL, IDC_GENERAL + 1, 4321, IDC_GENERAL + 2};
        EXPECT_EQ(MoveControlsToAnchor(&shown.dialog, IDC_ANCHOR, ids, 4, c.show, c.skip_first), 4)
            << "a missing control is skipped and counted";
        EXPECT_EQ(shown.at(IDC_GENERAL), (Rect{20, 30, 120, 90}));
        EXPECT_EQ(shown.at(IDC_GENERAL + 1), (Rect{30, 40, 70, 52}));
        EXPECT_EQ(shown.at(IDC_GENERAL + 2), (Rect{30, 60, 70, 70}));
        EXPECT_EQ(shown.item(IDC_GENERAL).IsWindowVisible(), c.first_visible);
        EXPECT_EQ(shown.item(IDC_GENERAL + 1).IsWindowVisible(), c.rest_visible);
        EXPECT_EQ(shown.item(IDC_GENERAL + 2).IsWindowVisible(), c.rest_visible);
    }
}

// The two failures differ. Without the first control there is no offset, yet the rest are still
// counted and shown or hidden; without a dialog or an anchor the function returns 0 and changes
// nothing.
TEST(DialogLayout, MoveControlsToAnchorWithoutItsFirstControlOrAnAnchor) {
    ShownDialog shown(fitted());
    const int missing_first[] = {4321, IDC_GENERAL + 1};
    EXPECT_EQ(MoveControlsToAnchor(&shown.dialog, IDC_ANCHOR, missing_first, 2, false, false), 2);
    EXPECT_EQ(shown.at(IDC_GENERAL + 1), (Rect{160, 50, 200, 62})) << "no first control: no offset";
    EXPECT_FALSE(shown.item(IDC_GENERAL + 1).IsWindowVisible()) << "but shown as asked";

    const int ids[] = {IDC_GENERAL, IDC_GENERAL + 2};
    EXPECT_EQ(MoveControlsToAnchor(&shown.dialog, 4321, ids, 2, false, false), 0);
    EXPECT_EQ(MoveControlsToAnchor(nullptr, IDC_ANCHOR, ids, 2, false, false), 0);
    EXPECT_EQ(shown.at(IDC_GENERAL + 2), (Rect{160, 70, 200, 80}));
    EXPECT_TRUE(shown.item(IDC_GENERAL + 2).IsWindowVisible());
}

TEST(DialogLayout, FittingEndsTheDialogBeyondTheControl) {
    ShownDialog shown(fitted());
    // A non-zero origin, so that a dialog thrown back to (0, 0) by the resize would be noticed.
    shown.host.set_screen_offset({500, 300});
    FitDialogToControl(&shown.dialog, plat::IDCANCEL, 7, 3);
    EXPECT_EQ(shown.dialog.client_size(), (plat::Size{257, 127}));
    // The margin of the anchor's left edge, 20 pixels, on both sides.
    FitDialogToControlWithMargin(&shown.dialog, plat::IDCANCEL, IDC_ANCHOR);
    // 250 + 20 = 270 and 124 + 20 = 144. Nothing is carried over from the earlier fit, because the
    // size follows from the button's edges.
    EXPECT_EQ(shown.dialog.client_size(), (plat::Size{270, 144}));
    EXPECT_EQ(shown.dialog.GetClientScreenRect().left, 500) << "the dialog stays where it is";

    // Counts resizes rather than comparing sizes, since a resize to the current size would leave
    // the same numbers.
    const std::size_t resizes = shown.host.client_resizes().size();
    FitDialogToControl(&shown.dialog, 4321, 7, 3);
    FitDialogToControlWithMargin(&shown.dialog, plat::IDCANCEL, 4321);
    FitDialogToControl(nullptr, plat::IDCANCEL, 7, 3);
    EXPECT_EQ(shown.host.client_resizes().size(), resizes) << "absent controls change nothing";
}

}  // namespace
