/*
 * Exercises the parameter object of a pick: its defaults, its setters, the bounded candidate list
 * and the rounding of a picked point. The mapper passed to the constructor matters only to
 * rounding here, because the width of a pixel in world units decides how many decimals are kept.
 * The other tests can therefore pass a null mapper. Out-of-range reads are expected to give null
 * or DBL_MAX instead of failing.
 */
#include "framework/entities/pick_query.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "framework/entities/line.h"
#include "framework/entities/view_mapper.h"

namespace {

// A mapper whose pixels are `pixel` world units wide.
void set_pixel_width(GKT_ViewMapper& mapper, double pixel) {
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(1000, 1000);
    // The world origin is the top left corner, since device y grows downwards. With pixel = 0.05
    // the 1000 pixels span 50 world units.
    mapper.set_world_origin(0.0, 1000.0 * pixel);
    mapper.set_world_size(1000.0 * pixel, 1000.0 * pixel);
}

}  // namespace

TEST(PickQuery, StartsWithTheDefaults) {
    GKT_ViewMapper mapper;
    GKT_PickQuery query(&mapper, 12, 34);
    EXPECT_EQ(query.get_mapper(), &mapper);
    EXPECT_EQ(query.get_device_point(), (plat::Point{12, 34}));
    EXPECT_EQ(query.get_mode(), 35);
    EXPECT_FALSE(query.get_show_marker());
    EXPECT_FALSE(query.get_all_entities());
    EXPECT_FALSE(query.get_include_anchors());
    EXPECT_FALSE(query.has_distance_limit());
    // Flag and value are separate: the limit reads 1000 even while it is switched off.
    EXPECT_EQ(query.get_distance_limit(), 1000.0);
    EXPECT_EQ(query.get_excluded_entity(0), nullptr);
    EXPECT_EQ(query.get_excluded_entity(1), nullptr);
    EXPECT_EQ(query.get_candidate_count(), 0);
}

TEST(PickQuery, ResetClearsEverythingButPointAndMapper) {
    GKT_ViewMapper mapper;
    GKT_PickQuery query(&mapper, 5, 6);
    query.set_mode(33);
    query.set_show_marker(true);
    query.set_all_entities(true);
    query.set_include_anchors(true);
    query.set_distance_limit(true, 50.0);
    CLine dragged;
    query.set_excluded_entities(&dragged, nullptr);
    query.add_candidate({1, 2});
    query.reset();
    EXPECT_EQ(query.get_mode(), 35);
    EXPECT_FALSE(query.get_show_marker() || query.get_all_entities() || query.get_include_anchors());
    EXPECT_FALSE(query.has_distance_limit());
    EXPECT_EQ(query.get_distance_limit(), 1000.0);
    EXPECT_EQ(query.get_excluded_entity(0), nullptr);
    EXPECT_EQ(query.get_candidate_count(), 0);
    EXPECT_EQ(query.get_device_point(), (plat::Point{5, 6}));
    EXPECT_EQ(query.get_mapper(), &mapper);
}

TEST(PickQuery, SetModeAcceptsOnlyItsSet) {
    struct Case {
        int mode;
        int after;
    };
    // 32 is refused although it lies between accepted modes, so a plain range check would not do.
    // A new query already starts at 35, so 35 is what a refused mode reads back as.
    const Case cases[] = {{29, 29}, {30, 30}, {31, 31}, {32, 35}, {33, 33},
                          {34, 34}, {35, 35}, {28, 35}, {36, 35}, {-1, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GKT_PickQuery query(nullptr, 0, 0);
        query.set_mode(c.mode);
        EXPECT_EQ(query.get_mode(), c.after);
    }
}

TEST(PickQuery, KeepsNineteenCandidates) {
    GKT_PickQuery query(nullptr, 0, 0);
    // 25 are offered and the first 19 stay: index 18 still holds 18, so later candidates are
    // dropped and do not push out earlier ones.
    for (int i = 0; i < 25; ++i) query.add_candidate({double(i), -double(i)});
    EXPECT_EQ(query.get_candidate_count(), 19);
    EXPECT_EQ(query.get_candidate(18).x, 18.0);
    EXPECT_EQ(query.get_candidate(18).y, -18.0);
    // 19 is the first index past the end; it gives the undefined point just as -1 does.
    for (int i : {19, 20, -1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(query.get_candidate(i).x, DBL_MAX);
        EXPECT_EQ(query.get_candidate(i).y, DBL_MAX);
    }
}

TEST(PickQuery, ExcludedEntityOutsideBothSlotsIsNull) {
    CLine a, b;
    GKT_PickQuery query(nullptr, 0, 0);
    query.set_excluded_entities(&a, &b);
    EXPECT_EQ(query.get_excluded_entity(0), &a);
    EXPECT_EQ(query.get_excluded_entity(1), &b);
    EXPECT_EQ(query.get_excluded_entity(2), nullptr);
}

TEST(PickQuery, RoundPointByPixelWidth) {
    struct Case {
        const char* name;
        double pixel;
        double expected;
    };
    // A pixel of exactly 0.001 still gives three decimals, so that bound belongs to the coarser
    // step.
    const Case cases[] = {
        {"normal zoom: three decimals", 0.05, 1.235},
        {"exactly a thousandth", 0.001, 1.235},
        {"finer: four decimals", 0.0005, 1.2346},
        {"finer still: unchanged", 0.00005, 1.23456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_ViewMapper mapper;
        set_pixel_width(mapper, c.pixel);
        GKT_PickQuery query(&mapper, 0, 0);
        DPoint p{1.23456, 1.23456};
        query.round_point(p, true, false);
        EXPECT_NEAR(p.x, c.expected, 1e-12);
        // Exact comparison: with its flag off, a coordinate must not be touched at all.
        EXPECT_EQ(p.y, 1.23456);
        query.round_point(p, false, true);
        EXPECT_NEAR(p.y, c.expected, 1e-12);
    }
}

TEST(PickQuery, RoundPointLeavesUndefinedAndMapperlessPointsAlone) {
    // Without a mapper there is no pixel width to choose the decimals by, so the point stays as
    // given.
    GKT_PickQuery without(nullptr, 0, 0);
    DPoint p{1.23456, 7.891011};
    without.round_point(p, true, true);
    EXPECT_EQ(p.x, 1.23456);
    EXPECT_EQ(p.y, 7.891011);

    GKT_ViewMapper mapper;
    set_pixel_width(mapper, 0.05);
    GKT_PickQuery query(&mapper, 0, 0);
    // The two coordinates are judged separately: DBL_MAX means undefined and must survive exactly,
    // while y beside it is still rounded to three decimals.
    DPoint undefined{DBL_MAX, -2.0004};
    query.round_point(undefined, true, true);
    EXPECT_EQ(undefined.x, DBL_MAX);
    EXPECT_NEAR(undefined.y, -2.0, 1e-12);
}
