#include "model/objects/settings/composite_property.h"

#include <gtest/gtest.h>

#include <string>

TEST(CompositeProperty, TypesWithTheirLayersJointsAndSelection) {
    struct Case {
        int type;
        const char* text;
        int liners, joints;
        int selected_joint;  // after the type is set
        int last_joint_taken;
    };
    const Case cases[] = {
        {0, "2 liners", 2, 0, -1, -1},
        {1, "3 liners", 3, 0, -1, -1},
        {2, "4 liners", 4, 0, -1, -1},
        {3, "1 liner  (with slip)", 1, 1, 0, 0},
        {4, "2 liners (with slip)", 2, 1, 0, 0},
        {5, "3 liners (with slip)", 3, 1, 0, 0},
        {6, "4 liners (with slip)", 4, 1, 0, 0},
        {7, "", 1, 0, -1, -1},
        {8, "", 1, 2, 0, 1},
        {9, "", 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CCompositeProperty p;
        p.SelectLiner(0);
        p.SetCompositeType(c.type);
        EXPECT_EQ(p.GetCompositeType(), c.type);
        EXPECT_EQ(std::string(CCompositeProperty::DialogText(c.type)), c.text);
        EXPECT_EQ(p.GetLinerCount(), c.liners);
        EXPECT_EQ(p.GetJointCount(), c.joints);
        EXPECT_EQ(p.GetSelectedLiner(), 0);
        EXPECT_EQ(p.GetSelectedJoint(), c.selected_joint);
        // A joint below the count is taken, the next is not; -1 always is.
        p.SelectJoint(c.joints - 1);
        EXPECT_EQ(p.GetSelectedJoint(), c.last_joint_taken);
        p.SelectJoint(c.joints);
        EXPECT_EQ(p.GetSelectedJoint(), c.last_joint_taken);
        p.SelectLiner(c.liners - 1);
        EXPECT_EQ(p.GetSelectedLiner(), c.liners - 1);
        p.SelectLiner(c.liners);
        EXPECT_EQ(p.GetSelectedLiner(), c.liners - 1);
        p.SelectJoint(-1);
        EXPECT_EQ(p.GetSelectedJoint(), -1);
    }

    // An unknown type keeps the old one, but the selection is reset.
    CCompositeProperty p;
    p.SetCompositeType(4);
    p.SelectLiner(1);
    p.SelectJoint(-1);
    p.SetCompositeType(12);
    EXPECT_EQ(p.GetCompositeType(), 4);
    EXPECT_EQ(p.GetSelectedLiner(), 0);
    EXPECT_EQ(p.GetSelectedJoint(), 0);
    EXPECT_EQ(CCompositeProperty::LinerCount(12), 0);
    EXPECT_EQ(CCompositeProperty::JointCount(-1), 0);

    // A new record: type 0, liner 0 selected, no joint.
    const CCompositeProperty fresh;
    EXPECT_EQ(fresh.GetCompositeType(), 0);
    EXPECT_EQ(fresh.GetSelectedLiner(), 0);
    EXPECT_EQ(fresh.GetSelectedJoint(), -1);
}

TEST(CompositeProperty, IndicesOutsideTheRecordAreIgnoredAndAnswerZero) {
    CCompositeProperty p;
    p.SetLinerStageDelay(3, 2);
    p.SetLinerStageDelay(4, 3);
    p.SetLinerPropertyIndex(3, 7);
    p.SetLinerPropertyIndex(-1, 7);
    p.SetJointPropertyIndex(1, 4);
    p.SetJointPropertyIndex(2, 5);
    EXPECT_EQ(p.GetLinerStageDelay(3), 2);
    EXPECT_EQ(p.GetLinerPropertyIndex(3), 7);
    EXPECT_EQ(p.GetJointPropertyIndex(1), 4);
    for (int i : {-1, 4}) {
        EXPECT_EQ(p.GetLinerStageDelay(i), 0);
        EXPECT_EQ(p.GetLinerPropertyIndex(i), 0);
    }
    for (int i : {-1, 2}) EXPECT_EQ(p.GetJointPropertyIndex(i), 0);
}
