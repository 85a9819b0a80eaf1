/*
 * Drives the frame's toolbar manager against a fake frame host and checks how toolbars are made,
 * styled, docked, looked up and given drop-downs. The fixture puts the toolbar and bitmap
 * resources into the program first; each test then calls rig.create() and compares the manager's
 * toolbars with what the host recorded. A host failure has to be arranged before create(), because
 * the toolbars are made during that call. Both sides are joined by the bar() handle, which also
 * indexes the host's list.
 */
#include "framework/cad/shell/toolbar_manager.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/shell/tests/frame_rig.h"

namespace {

using frame_test::FrameRig;

// Toolbars 7001 to 7006 of ten buttons: 4 + 10 x 23 = 234 pixels wide and
// 22 high on the fake host; four fit in a row of the 1024-pixel frame.
constexpr unsigned kFirst = 7001;
constexpr int kWidth = 234;
constexpr int kHeight = 22;

std::vector<unsigned> six() { return {7001, 7002, 7003, 7004, 7005, 7006}; }

class ToolBarManagerTest : public ::testing::Test {
protected:
    // The ids are what the frame is asked to make, while the loop below gives resources to 7001 to
    // 7006 whatever the ids are. A derived fixture can thus ask for an id that has no resource.
    explicit ToolBarManagerTest(std::vector<unsigned> ids = six()) : rig(std::move(ids), {0, 0, 1024, 768}) {
        for (unsigned id = kFirst; id < kFirst + 6; ++id) {
            std::vector<unsigned> buttons;
            for (unsigned b = 0; b < 10; ++b) buttons.push_back(id * 10 + b);
            rig.program.add_toolbar(id, frame_test::toolbar_of(buttons));
            rig.program.add_bitmap(id, plat::Image(16 * 10, 15));
        }
    }

    GKT_ToolBarManager& manager() { return rig.frame->get_toolbar_manager(); }
    // Pass only ids the frame was given: find() returns null for others, and the result is
    // dereferenced unchecked.
    plat::Rect rect_of(unsigned id) { return rig.host.toolbar_rect(manager().find(id)->bar()); }

    FrameRig rig;
};

TEST_F(ToolBarManagerTest, MakesTheToolbarsInOrderWithTheirStyles) {
    ASSERT_TRUE(rig.create());
    ASSERT_EQ(rig.host.toolbars().size(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        const GKT_ToolBar* toolbar = manager().toolbars()[i].get();
        EXPECT_EQ(toolbar->resource_id(), kFirst + i);
        EXPECT_EQ(rig.host.toolbars()[toolbar->bar()].spec.id, kFirst + i);
        EXPECT_EQ(toolbar->bar_style() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC),
                  unsigned(CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC));
        EXPECT_EQ(toolbar->docking(), unsigned(CBRS_ALIGN_ANY));
        EXPECT_EQ(toolbar->borders(), (plat::Rect{2, 3, 2, 3}));
    }
    EXPECT_EQ(rect_of(kFirst).width(), kWidth);
}

TEST_F(ToolBarManagerTest, SixToolbarsWrapIntoASecondRowUnderTheFirst) {
    ASSERT_TRUE(rig.create());
    // Four toolbars end at 4 x 234 = 936 pixels; a fifth would end at 1170, past 1024, so 7005
    // starts again at left 0, one toolbar height down.
    const int lefts[] = {0, kWidth, 2 * kWidth, 3 * kWidth, 0, kWidth};
    const int tops[] = {0, 0, 0, 0, kHeight, kHeight};
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rect_of(kFirst + i).left, lefts[i]);
        EXPECT_EQ(rect_of(kFirst + i).top, tops[i]);
        EXPECT_TRUE(rig.host.toolbars()[i].docked);
    }
}

TEST_F(ToolBarManagerTest, AHiddenToolbarLeavesNoGap) {
    ASSERT_TRUE(rig.create());
    // With 7002 hidden, 7003 moves up to 234 and 7005 takes the fourth place at 702, which leaves
    // 7006 alone in the second row.
    rig.host.show_toolbar(manager().find(7002)->bar(), false);
    manager().dock_all(*rig.frame);
    EXPECT_EQ(rect_of(7003).left, kWidth);
    EXPECT_EQ(rect_of(7005).left, 3 * kWidth);
    EXPECT_EQ(rect_of(7005).top, 0);
    EXPECT_EQ(rect_of(7006).left, 0);
    EXPECT_EQ(rect_of(7006).top, kHeight);
}

TEST_F(ToolBarManagerTest, UnknownToolbarsAreNotFoundAndGetNoDropDown) {
    ASSERT_TRUE(rig.create());
    EXPECT_EQ(manager().find(4242), nullptr);
    manager().set_dropdown(*rig.frame, 4242, 70010);
    for (const FakeFrameHost::Toolbar& t : rig.host.toolbars()) EXPECT_TRUE(t.dropdowns.empty());
    manager().set_dropdown(*rig.frame, 7001, 70010);
    EXPECT_EQ(rig.host.toolbars()[0].dropdowns, std::vector<unsigned>{70010});
    EXPECT_TRUE(rig.host.toolbars()[0].dropdown_arrows);
}

TEST_F(ToolBarManagerTest, AToolbarThatCannotBeMadeStopsTheRestButNotTheFrame) {
    // Counting starts at 0, so 7001 and 7002 are made and 7003 is refused. The later toolbars can
    // still be found, but report that they were not created.
    rig.host.fail_toolbars_from(2);
    ASSERT_TRUE(rig.create());
    EXPECT_EQ(rig.host.toolbars().size(), 2u);
    EXPECT_TRUE(manager().find(7002)->created());
    EXPECT_FALSE(manager().find(7003)->created());
    EXPECT_FALSE(manager().find(7006)->created());
    EXPECT_EQ(manager().create_all(*rig.frame), -1);
}

class MissingToolbarTest : public ToolBarManagerTest {
protected:
    // 7002 has a resource but stands after 4242, so it shows that creation ends at the first
    // failure.
    MissingToolbarTest() : ToolBarManagerTest({7001, 4242, 7002}) {}
};

TEST_F(MissingToolbarTest, AToolbarWithoutAResourceStopsTheRest) {
    ASSERT_TRUE(rig.create());
    EXPECT_TRUE(manager().find(7001)->created());
    EXPECT_FALSE(manager().find(4242)->created());
    EXPECT_FALSE(manager().find(7002)->created());
    EXPECT_TRUE(manager().relayout_needed()) << "the styles were set all the same";
}

}  // namespace
