/*
 * Checks the status bar as part of a whole main frame: which pane shows which drawing aid, how it
 * is drawn, and what clicks do. A rig supplies the frame and a fake host; tests click panes
 * through it, then look at the active document's entity manager, the host's panes or its list of
 * redraws. Pane texts and colours are read by drawing into a recording device. The last test feeds
 * read progress a hand-moved clock and follows it to the message pane.
 */
#include "framework/cad/shell/status_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/shell/tests/frame_rig.h"
#include "framework/core/progress.h"
#include "plat/dialog.h"
#include "platform/testing/recording_dc.h"

namespace {

using frame_test::FrameRig;
using Kind = plat::MouseInput::Kind;

// The product's status bar: panes 0 message, 1 data tips, 2 snap, 3 grid,
// 4 ortho, 5 object snap, 6 coordinates.
constexpr int kDataTips = 1, kSnap = 2, kGrid = 3, kOrtho = 4, kObjectSnap = 5, kCoordinates = 6;

class StatusBarTest : public ::testing::Test {
protected:
    StatusBarTest() { rig.create_with_status_bar(); }

    GKT_StatusBar& bar() { return rig.frame->get_status_bar(); }
    // What pane draws: its text, or "(blank)", and its colour.
    std::pair<std::string, plat::Colour> drawn(int pane) {
        RecordingDc dc;
        rig.host.draw_pane(pane, dc);
        const std::vector<std::size_t> calls = dc.find("DrawText");
        if (calls.empty()) return {"(blank)", 0};
        return {dc.calls()[calls.front()].text, dc.calls()[calls.front()].colour};
    }
    static GKT_EntityManager& aids(GKT_Doc* doc) { return doc->get_entity_manager(); }

    FrameRig rig;
};

TEST_F(StatusBarTest, BindsIndicatorsAndMakesTheTogglePanesOwnerDrawn) {
    EXPECT_EQ(bar().grid_pane(), kGrid);
    EXPECT_EQ(bar().data_tip_pane(), kDataTips);
    EXPECT_EQ(bar().coordinates_pane(), kCoordinates);
    EXPECT_EQ(bar().set_ortho_pane(99999), -1) << "an id that is no indicator binds nothing";
    // Binds the pane again after the refused id, so the styles below are checked with a valid
    // binding.
    bar().set_ortho_pane(GKT_IND_ORTHO);
    const std::vector<plat::StatusPane>& panes = rig.host.panes();
    ASSERT_EQ(panes.size(), 7u);
    for (int pane : {kDataTips, kSnap, kGrid, kOrtho, kObjectSnap}) {
        SCOPED_TRACE(pane);
        // Owner-drawn panes get their text from the bar at paint time, which is how they can be
        // blank or grey; the coordinates and message panes hold plain text.
        EXPECT_NE(panes[pane].style & plat::SBPS_OWNERDRAW, 0u);
        EXPECT_GT(panes[pane].width, 0) << "the width stays that of the indicator's text";
    }
    EXPECT_EQ(panes[kCoordinates].style & plat::SBPS_OWNERDRAW, 0u);
    EXPECT_EQ(panes[kCoordinates].text, "");
    EXPECT_EQ(panes[0].style & plat::SBPS_OWNERDRAW, 0u);
}

TEST_F(StatusBarTest, TogglePanesAreBlankWithoutDocumentsAndKeepTheirLastTextsWithoutAView) {
    for (int pane : {kDataTips, kSnap, kGrid, kOrtho, kObjectSnap}) EXPECT_EQ(drawn(pane).first, "(blank)");

    GKT_Doc* doc = rig.new_drawing();
    ASSERT_NE(doc, nullptr);
    aids(doc).set_grid(kGridShown, false);
    aids(doc).set_option(kOptionOrtho, kActionOff, false);
    aids(doc).set_data_tip_mode(kDataTipOff, false);
    const plat::Colour dark = plat::GetSysColor(7), grey = plat::GetSysColor(plat::COLOR_GRAYTEXT);
    // Were both colours equal, the checks below could not tell an aid that is on from one that is
    // off.
    ASSERT_NE(dark, grey);
    const std::string grid_text = rig.host.panes()[kGrid].text;
    EXPECT_EQ(drawn(kGrid), std::make_pair(grid_text, dark));
    EXPECT_EQ(drawn(kOrtho).second, grey);
    EXPECT_EQ(drawn(kDataTips), std::make_pair(std::string("DATA TIPS OFF"), grey));

    // No active view (the document stays open): the last drawn texts and
    // states, even though the drawing's aids change meanwhile.
    rig.frame->MDIActivate(nullptr);
    // The grid is now hidden, yet the pane must go on drawing the dark text for shown, as the bar
    // falls back on what it last drew.
    aids(doc).set_grid(kGridHidden, false);
    EXPECT_EQ(drawn(kGrid), std::make_pair(grid_text, dark));
    EXPECT_EQ(drawn(kDataTips), std::make_pair(std::string("DATA TIPS OFF"), grey));
}

TEST_F(StatusBarTest, TogglePanesRedrawWhenTheFrameRepaintsOrAnotherDrawingIsActive) {
    GKT_Doc* first = rig.new_drawing();
    GKT_Doc* second = rig.new_drawing();
    ASSERT_TRUE(first && second);
    aids(first).set_grid(kGridShown, false);
    aids(second).set_grid(kGridHidden, false);
    // The drawing opened last is the active one, so the pane shows the second drawing's hidden
    // grid in grey.
    EXPECT_EQ(drawn(kGrid).second, plat::GetSysColor(plat::COLOR_GRAYTEXT));

    // The host's list holds every redraw since the start, so a count means something only against
    // one taken earlier.
    const auto redraws_of = [this](int pane) {
        const std::vector<int>& all = rig.host.pane_redraws();
        return std::count(all.begin(), all.end(), pane);
    };
    auto before = redraws_of(kGrid);
    // The first child holds the first drawing, whose grid is shown, so the pane must turn from
    // grey to dark.
    rig.frame->MDIActivate(rig.frame->children().front());
    EXPECT_GT(redraws_of(kGrid), before);
    EXPECT_EQ(drawn(kGrid).second, plat::GetSysColor(7));

    // The grid command of the view repaints the main window.
    before = redraws_of(kGrid);
    rig.host.command(GKT_CMD_GRID);
    EXPECT_EQ(aids(first).grid_code(), kGridHidden);
    EXPECT_GT(redraws_of(kGrid), before);
    EXPECT_GT(redraws_of(kOrtho), 0);
}

TEST_F(StatusBarTest, DataTipPaneChangesTheModeOfEveryDrawing) {
    GKT_Doc* first = rig.new_drawing();
    GKT_Doc* second = rig.new_drawing();
    ASSERT_TRUE(first && second);
    aids(first).set_data_tip_mode(kDataTipMax, false);
    aids(second).set_data_tip_mode(kDataTipMax, false);
    // Worked out before the click from the mode both drawings start in, so the test does not
    // depend on the order of the modes.
    const int expected = aids(first).next_data_tip_mode(kDataTipMax);

    rig.click_pane(kDataTips);
    EXPECT_EQ(aids(first).get_data_tip_mode(), expected);
    EXPECT_EQ(aids(second).get_data_tip_mode(), expected);
    EXPECT_EQ(rig.host.pane_redraws().back(), kDataTips);

    // Clicked round to the mode that is off, the pane says so in capitals.
    for (int i = 0; i < 6 && aids(second).get_data_tip_mode() != kDataTipOff; ++i) rig.click_pane(kDataTips);
    ASSERT_EQ(aids(second).get_data_tip_mode(), kDataTipOff);
    EXPECT_EQ(drawn(kDataTips).first, "DATA TIPS OFF");
}

TEST_F(StatusBarTest, ClicksSwitchTheActiveDrawingsAidsAndADoubleClickSwitchesTwice) {
    GKT_Doc* doc = rig.new_drawing();
    ASSERT_NE(doc, nullptr);
    aids(doc).set_grid(kGridHidden, false);
    aids(doc).set_option(kOptionOrtho, kActionOff, false);
    aids(doc).set_option(kOptionTracking, kActionOff, false);

    rig.click_pane(kGrid);
    EXPECT_EQ(aids(doc).grid_code(), kGridShown);
    rig.click_pane(kOrtho);
    EXPECT_TRUE(aids(doc).get_option(kOptionOrtho));
    rig.click_pane(kObjectSnap);
    EXPECT_TRUE(aids(doc).get_option(kOptionTracking));
    const int snap = aids(doc).get_snap_mode();
    // Snap has more than an on and off value to offer here, so the check asks only that the mode
    // changed.
    rig.click_pane(kSnap);
    EXPECT_NE(aids(doc).get_snap_mode(), snap);

    // A double click arrives as a button-down and then a double click.
    rig.click_pane(kGrid, Kind::left_down);
    rig.click_pane(kGrid, Kind::left_double);
    EXPECT_EQ(aids(doc).grid_code(), kGridShown);

    // Clicks elsewhere on the bar, or on the message pane, switch nothing.
    rig.click_pane(0);
    // The point lies above and to the left of the pane, so a hit test by pane number alone would
    // wrongly switch the grid.
    rig.host.mouse_on_pane(kGrid, Kind::left_down, {-5, -5});
    EXPECT_EQ(aids(doc).grid_code(), kGridShown);
}

TEST_F(StatusBarTest, RightClicksOpenTheSettingsOfTheAid) {
    int grid_dialogs = 0, snap_dialogs = 0;
    // Without a drawing nothing opens, and left clicks change nothing.
    rig.click_pane(kGrid, Kind::right_down);
    rig.click_pane(kGrid);

    GKT_Doc* doc = rig.new_drawing();
    ASSERT_NE(doc, nullptr);
    // The comma counts the call first and then returns 2 as the dialog's result.
    doc->grid_dialog = [&](GKT_Doc::GridSettings&) { return ++grid_dialogs, 2; };
    doc->snap_dialog = [&](GKT_Doc::SnapSettings&) { return ++snap_dialogs, 2; };
    rig.click_pane(kGrid, Kind::right_down);
    for (int pane : {kSnap, kOrtho, kObjectSnap}) rig.click_pane(pane, Kind::right_down);
    rig.click_pane(kDataTips, Kind::right_down);
    EXPECT_EQ(grid_dialogs, 1);
    // The snap, ortho and object snap panes share one dialog, which makes three; the data tips
    // click adds to neither count.
    EXPECT_EQ(snap_dialogs, 3);
}

TEST_F(StatusBarTest, CoordinatesAndMessageTexts) {
    bar().set_coordinates_text("12.5, 3.25");
    EXPECT_EQ(rig.host.panes()[kCoordinates].text, "12.5, 3.25");
    EXPECT_EQ(rig.host.pane_redraws().back(), kCoordinates);
    rig.frame->set_message_text("Ready");
    EXPECT_EQ(rig.host.panes()[0].text, "Ready");

    // The pane on the screen: the bar lies along the window's bottom.
    const plat::Rect pane = rig.host.status_pane_rect(kCoordinates);
    const plat::Rect screen = rig.frame->coordinates_pane_rect();
    EXPECT_EQ(screen.width(), pane.width());
    // The bar's top edge lies 22 above the window's bottom, and the pane's own top is measured
    // from there.
    EXPECT_EQ(screen.top, rig.host.window_rect().bottom - 22 + pane.top);

    // A bar that was not created and has no bound panes must ignore the text and report an empty
    // rectangle.
    GKT_StatusBar unbound;
    unbound.set_coordinates_text("ignored");
    EXPECT_EQ(unbound.coordinates_pane_rect(), plat::Rect{});
}

TEST_F(StatusBarTest, ProgressShowsOverTheMessagePaneOnceAReadLooksLong) {
    // The progress objects read this variable through their clock function, so adding to it is how
    // time passes.
    std::uint32_t now = 1000;
    GKT_ReadProgress quick(&bar(), 0, 100, [&now] { return now; });
    now += 300;
    quick.set_percent(50);
    EXPECT_FALSE(bar().is_visible()) << "50 percent after 300 ms: done in 600 ms";

    GKT_ReadProgress slow(&bar(), 0, 100, [&now] { return now; });
    now += 300;
    // 5 percent after 300 ms points to about 300 * 100 / 5 = 6000 ms in all, long enough for the
    // progress to appear.
    slow.set_percent(5);
    ASSERT_TRUE(bar().is_visible());
    // While progress shows, the message pane becomes owner-drawn so that the bar can paint it;
    // hiding the progress must take that style off again.
    EXPECT_NE(rig.host.panes()[0].style & plat::SBPS_OWNERDRAW, 0u);
    slow.set_percent(40);
    EXPECT_EQ(bar().progress_position(), 40);

    RecordingDc dc;
    rig.host.draw_pane(0, dc);
    const std::vector<std::size_t> fills = dc.find("FillSolidRect");
    ASSERT_EQ(fills.size(), 2u);
    const std::vector<int>& whole = dc.calls()[fills[0]].args;
    const std::vector<int>& done = dc.calls()[fills[1]].args;
    // The first fill covers the whole track and the second the finished part. With a track 200
    // wide, 40 percent gives 200 * 40 / 100 = 80.
    EXPECT_EQ(done[2] - done[0], (whole[2] - whole[0]) * 40 / 100);

    bar().hide_progress();
    EXPECT_FALSE(bar().is_visible());
    EXPECT_EQ(rig.host.panes()[0].style & plat::SBPS_OWNERDRAW, 0u);
}

}  // namespace
