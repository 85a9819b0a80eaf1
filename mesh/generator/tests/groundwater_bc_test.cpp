#include "mesh/generator/groundwater_bc.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "framework/core/name_code_table.h"

namespace {

TEST(GroundwaterBC, KeywordsOfTheProjectFile) {
    const char* types[] = {"none", "total head", "elev head", "undefined", "flow", "norm infilt", "vert infilt"};
    const GKT_NameCodeTable& table = CGroundwaterBC::TypeKeywords();
    for (int code = kGroundwaterNone; code <= kGroundwaterVerticalInfiltration; ++code) {
        EXPECT_EQ(table.name_of(code), types[code]);
        int read = -1;
        EXPECT_TRUE(table.code_of(types[code], true, read));
        EXPECT_EQ(read, code);
    }
    const char* interpolations[] = {"none", "vert", "dist"};
    const GKT_NameCodeTable& heads = CGroundwaterBC::InterpolationKeywords();
    for (int code = kHeadInterpolationNone; code <= kHeadInterpolationDistance; ++code) {
        EXPECT_EQ(heads.name_of(code), interpolations[code]);
    }
    // The first entry is the default of both.
    EXPECT_EQ(table.name_of(7), "none");
    EXPECT_EQ(heads.default_code(), kHeadInterpolationNone);
    int unknown = -1;
    EXPECT_FALSE(table.code_of("Total Head", true, unknown));
}

TEST(GroundwaterBC, ValidConditionsAndWhichAreEdgeConditions) {
    struct Case {
        CGroundwaterBC bc;
        bool valid, infiltration;
    };
    const Case cases[] = {
        {{kGroundwaterNone, 0, 0, 0}, true, false},
        {{kGroundwaterTotalHead, 3, 0, kHeadInterpolationDistance}, true, false},
        {{kGroundwaterNormalInfiltration, -1, 1, 0}, true, true},
        {{kGroundwaterVerticalInfiltration, 2, 0, 0}, true, true},
        {{-1, 0, 0, 0}, false, false},
        {{7, 0, 0, 0}, false, false},
        {{kGroundwaterTotalHead, 3, 0, 3}, false, false},
        {{kGroundwaterNodalFlow, NAN, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bc.type << " " << c.bc.value << " " << c.bc.interpolation);
        EXPECT_EQ(c.bc.IsValid(), c.valid);
        EXPECT_EQ(c.bc.IsInfiltration(), c.infiltration);
    }
}

}  // namespace
