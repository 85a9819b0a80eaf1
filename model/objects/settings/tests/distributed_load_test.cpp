#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/tests/keyed_record.h"

namespace {

constexpr const char* kSection = "settings";

// The record as a traction group's "settings" sub-section holds it, with the
// model's stage count.
struct Keyed {
    CDistributedLoad& load;
    int stages;
    void TransferKeyed(GKT_FileSection& section) { load.TransferKeyed(section, stages); }
};

std::string Write(CDistributedLoad& load, int stages) {
    Keyed keyed{load, stages};
    return keyed_test::Write(keyed, kSection);
}

void Read(const std::string& text, CDistributedLoad& load, int stages) {
    Keyed keyed{load, stages};
    keyed_test::Read(text, keyed, kSection);
}

bool OnNanoGrid(double v) { return std::fabs(v * 1e9 - std::round(v * 1e9)) < 1e-3; }

}  // namespace

TEST(DistributedLoad, UnitDirectionsByTypeAndFlip) {
    struct Case {
        const char* name;
        int type;
        double angle;
        bool flip;
        DPoint p, q;
        DPoint want;
    };
    const DPoint o{0, 0}, east{4, 0};
    const Case cases[] = {
        {"global angle 30", CDistributedLoad::kGlobalAngle, 30, false, o, east, {-0.866025404, -0.5}},
        {"global angle ignores the flip", CDistributedLoad::kGlobalAngle, 30, true, o, east, {-0.866025404, -0.5}},
        {"none: right-hand normal", CDistributedLoad::kNone, 0, false, o, east, {0, -1}},
        {"none ignores the flip", CDistributedLoad::kNone, 0, true, o, east, {0, -1}},
        {"normal", CDistributedLoad::kNormal, 0, false, {1e6, 5e5}, {1e6, 5e5 + 3}, {1, 0}},
        {"normal flipped", CDistributedLoad::kNormal, 0, true, {1e6, 5e5}, {1e6, 5e5 + 3}, {-1, 0}},
        {"normal of a zero-length segment", CDistributedLoad::kNormal, 0, false, {2, 3}, {2, 3}, {0, 0}},
        {"vertical", CDistributedLoad::kVertical, 0, false, o, east, {0, 1}},
        {"vertical flipped", CDistributedLoad::kVertical, 0, true, o, east, {0, -1}},
        {"horizontal", CDistributedLoad::kHorizontal, 0, false, o, east, {-1, 0}},
        {"horizontal flipped", CDistributedLoad::kHorizontal, 0, true, o, east, {1, 0}},
        // From q to p is 180 degrees; 90 more points down.
        {"local angle 90", CDistributedLoad::kLocalAngle, 90, false, o, east, {0, -1}},
        {"local angle flipped", CDistributedLoad::kLocalAngle, 90, true, o, east, {0, 1}},
        {"an unknown code acts as none", 9, 0, true, o, {0, 2}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDistributedLoad load;
        load.type = c.type;
        load.angle = c.angle;
        load.flip_angle = c.flip;
        const DPoint d = load.GetUnitDirection(c.p, c.q);
        EXPECT_NEAR(d.x, c.want.x, 1e-12);
        EXPECT_NEAR(d.y, c.want.y, 1e-12);
        EXPECT_TRUE(OnNanoGrid(d.x) && OnNanoGrid(d.y)) << d.x << ", " << d.y;
    }
}

TEST(DistributedLoad, StagedRecordReadsBackWithTheLastStageCarriedOn) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kLocalAngle;
    load.angle = 12.5;
    load.triangular = 1;
    load.magnitude1 = 10;
    load.magnitude2 = 20;
    load.is_staged = 1;
    load.stage_factors_on_second_end = 1;
    load.stage_factors[0] = 0.5;
    load.stage_factors[1] = 0.75;
    load.stage_factors[2] = 1.25;
    load.stage_factors_end2[2] = 3.0;
    load.total_head_by_stage[1] = 7.0;
    load.apply_total_head_by_stage[0] = 0;
    const std::string text = Write(load, 3);
    EXPECT_NE(text.find("type: \"local angle\""), std::string::npos) << text;
    EXPECT_NE(text.find("stage factors on end #2 start"), std::string::npos) << text;

    CDistributedLoad read;
    Read(text, read, 3);
    EXPECT_EQ(Write(read, 3), text);
    EXPECT_EQ(read.type, CDistributedLoad::kLocalAngle);
    for (int s = 3; s < CDistributedLoad::kStageCount; ++s) {
        ASSERT_EQ(read.stage_factors[std::size_t(s)], 1.25) << s;
        ASSERT_EQ(read.stage_factors_end2[std::size_t(s)], 3.0) << s;
        ASSERT_EQ(read.total_head_by_stage[std::size_t(s)], 0.0) << s;
        ASSERT_EQ(read.apply_total_head_by_stage[std::size_t(s)], 1) << s;
    }
    EXPECT_EQ(read.apply_total_head_by_stage[0], 0);
    EXPECT_EQ(read.total_head_by_stage[1], 7.0);
}

TEST(DistributedLoad, MissingValuesKeepTheRecordsOwn) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kVertical;
    load.magnitude1 = 4;
    const std::string text = Write(load, 1);
    const std::string without_flip = keyed_test::Replaced(text, "flip angle: no", "comment: none");

    CDistributedLoad fresh;
    Read(without_flip, fresh, 1);
    EXPECT_EQ(fresh.flip_angle, 0);
    EXPECT_EQ(fresh.type, CDistributedLoad::kVertical);
    EXPECT_EQ(fresh.magnitude1, 4.0);
    CDistributedLoad flipped;
    flipped.flip_angle = 1;
    Read(without_flip, flipped, 1);
    EXPECT_EQ(flipped.flip_angle, 1);

    // Unstaged: both factor arrays are reset; an unknown type is "none".
    CDistributedLoad old;
    old.stage_factors[4] = 9.0;
    old.stage_factors_end2[0] = 2.0;
    Read(keyed_test::Replaced(text, "\"vertical\"", "\"sideways\""), old, 1);
    EXPECT_EQ(old.type, CDistributedLoad::kNone);
    EXPECT_EQ(old.stage_factors[4], 1.0);
    EXPECT_EQ(old.stage_factors_end2[0], 1.0);
}

// An unstaged load keeps the stage values the user gave it: staged again,
// they are there after a save and an open.
TEST(DistributedLoad, AnUnstagedLoadKeepsItsStageValues) {
    CDistributedLoad load;
    load.triangular = 1;
    load.is_staged = 0;
    load.stage_factors[1] = 1.0 / 3.0;
    load.stage_factors_on_second_end = 1;
    load.stage_factors_end2[2] = 0.5;
    load.total_head_by_stage[0] = 12.345678901;
    load.apply_total_head_by_stage[1] = 0;
    const std::string text = Write(load, 3);
    CDistributedLoad read;
    Read(text, read, 3);
    EXPECT_EQ(read.is_staged, 0);
    EXPECT_EQ(read.stage_factors[1], 1.0 / 3.0);
    EXPECT_EQ(read.stage_factors_on_second_end, 1);
    EXPECT_EQ(read.stage_factors_end2[2], 0.5);
    EXPECT_EQ(read.total_head_by_stage[0], 12.345678901);
    EXPECT_EQ(read.apply_total_head_by_stage[1], 0);
    EXPECT_EQ(Write(read, 3), text);
}

TEST(DistributedLoad, DamagedRecordsAreRefusedAndChangeNothing) {
    CDistributedLoad load;
    load.is_staged = 1;
    load.stage_factors[1] = 2.0;
    const std::string text = Write(load, 3);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"text for a number", keyed_test::Replaced(text, "magnitude1: 0", "magnitude1: heavy"), "magnitude1"},
        {"a stage factor short", keyed_test::Replaced(text, "    3: 1\r\n  stage factors end", "  stage factors end"),
         "\"3\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDistributedLoad target;
        target.magnitude1 = 6.0;
        target.stage_factors[1] = 0.25;
        Keyed keyed{target, 3};
        keyed_test::ExpectRefused(c.text, keyed, kSection, c.message);
    }
}

TEST(DistributedLoad, DescriptionsOfMechanicalAndWaterLoads) {
    const GKT_Units units(kUnitsMetricMPa);
    CDistributedLoad angle;
    angle.type = CDistributedLoad::kGlobalAngle;
    angle.angle = 30;
    angle.magnitude1 = 0.25;
    EXPECT_EQ(angle.Describe(units, 0),
              "\nDistribution: Uniform\nOrientation: Angle from horizontal 30\xC2\xB0\nNo stage factors"
              "\nMagnitude :\n   at both ends:  0.25   (MN/m2)");

    CDistributedLoad triangle;
    triangle.type = CDistributedLoad::kNormal;
    triangle.triangular = 1;
    triangle.magnitude1 = 10;
    triangle.magnitude2 = 20;
    triangle.is_staged = 1;
    triangle.stage_factors[2] = 0.5;
    triangle.stage_factors_end2[2] = 2.0;
    EXPECT_EQ(triangle.Describe(units, 2),
              "\nDistribution: Triangular\nOrientation: Normal to boundary\nStage factors are applied"
              "\nMagnitude  (at this stage) :\n   at start:  5   (MN/m2)\n   at   end:  10   (MN/m2)");
    triangle.stage_factors_on_second_end = 1;
    EXPECT_NE(triangle.Describe(units, 2).find("at   end:  40   (MN/m2)"), std::string::npos);

    CDistributedLoad water;
    water.is_groundwater = 1;
    water.total_head = 12;
    EXPECT_EQ(water.Describe(units, 0), "\nMagnitude :\n   Total head:  12   (m)");
    water.is_staged = 1;
    water.total_head_by_stage[1] = 8;
    water.apply_total_head_by_stage[1] = 0;
    EXPECT_EQ(water.Describe(units, 1), "\nTotal Head is staged\nMagnitude  (at this stage) :\n   Total head:  ");
    water.apply_total_head_by_stage[1] = 1;
    EXPECT_EQ(water.Describe(units, 1),
              "\nTotal Head is staged\nMagnitude  (at this stage) :\n   Total head:  8   (m)");
}
