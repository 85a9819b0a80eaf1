#include "model/objects/settings/analysis_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Names = std::vector<std::string>;

TEST(AnalysisSettings, StageNamesFollowTheStageCount) {
    CAnalysisSettings a;
    EXPECT_EQ(a.GetStageCount(), 1);
    EXPECT_EQ(a.GetStageNames(), Names{"Stage 1"});
    a.SetNumStages(3);
    a.SetStageNames({"Excavate", "Support", "Load"});
    a.SetNumStages(5);
    EXPECT_EQ(a.GetStageNames(), (Names{"Excavate", "Support", "Load", "Stage 4", "Stage 5"}));
    a.SetNumStages(2);
    EXPECT_EQ(a.GetStageNames(), (Names{"Excavate", "Support"}));

    // Beyond the stored names, and before the first, the default name.
    a.SetNumStages(3);
    a.SetStageNames({"a", "b", "c"});
    EXPECT_EQ(a.GetStageName(2), "c");
    EXPECT_EQ(a.GetStageName(7), "Stage 8");
    EXPECT_EQ(a.GetStageName(-1), "Stage 0");

    a.SetNumStages(0);
    EXPECT_EQ(a.GetStageCount(), 1);
    a.SetNumStages(301);
    EXPECT_EQ(a.GetStageCount(), 300);
    EXPECT_EQ(a.GetStageNames().size(), 300u);
    EXPECT_EQ(a.GetStageNames()[299], "Stage 300");
}

TEST(AnalysisSettings, SearchAreaCornersComeOrderedAndCountOnlyWhenValid) {
    struct Case {
        const char* name;
        bool ssr, on;
        double x1, y1, x2, y2;
        bool answered, valid;
    };
    const Case cases[] = {
        {"valid", true, true, 10, 8, 2, 1, true, true},
        {"x1 = x2", true, true, 3, 0, 3, 5, true, false},
        {"flat within the tolerance at real-world coordinates", true, true, 500000, 4500000, 500000.001,
         4500010, true, false},
        {"narrow but wider than the tolerance", true, true, 500000, 4500000, 500000.01, 4500010, true, true},
        {"search area off", true, false, 0, 0, 10, 5, false, false},
        {"no strength reduction", false, true, 0, 0, 10, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisSettings a;
        a.SetStrengthReduction(c.ssr);
        a.SetHasSearchArea(c.on);
        a.SetSearchArea(c.x1, c.y1, c.x2, c.y2);
        double xmin = -1, ymin = -1, xmax = -1, ymax = -1;
        EXPECT_EQ(a.GetSearchArea(xmin, ymin, xmax, ymax), c.answered);
        // The corners come out either way.
        EXPECT_EQ(xmin, std::min(c.x1, c.x2));
        EXPECT_EQ(ymin, std::min(c.y1, c.y2));
        EXPECT_EQ(xmax, std::max(c.x1, c.x2));
        EXPECT_EQ(ymax, std::max(c.y1, c.y2));
        EXPECT_EQ(a.HasValidSearchArea(), c.valid);
    }
}

TEST(AnalysisSettings, DefaultsOfANewModel) {
    const CAnalysisSettings a;
    EXPECT_FALSE(a.IsStrengthReduction());
    EXPECT_TRUE(a.IsAutoSRF());
    EXPECT_EQ(a.GetFinalSRF(), 2.0);
    EXPECT_EQ(a.GetInitialSRF(), 1.0);
    EXPECT_EQ(a.GetSRFStep(), 0.2);
    EXPECT_EQ(a.GetMaxIterationsSRF(), 500);
    EXPECT_EQ(a.GetToleranceSRF(), 0.001);
    EXPECT_EQ(a.GetDeltaFS(), 0.01);
    EXPECT_EQ(a.GetAccelerateSRF(), 1);
    EXPECT_EQ(a.GetConvergenceTypeSRF(), CAnalysisSettings::kSRFSquareRootEnergy);
    EXPECT_FALSE(a.HasSearchArea());
    EXPECT_EQ(a.GetAnalysisType(), CAnalysisSettings::kPlaneStrain);
    EXPECT_EQ(a.GetMaxIterations(), 500);
    EXPECT_EQ(a.GetTolerance(), 0.001);
    EXPECT_EQ(a.GetSolverType(), CAnalysisSettings::kSolverGauss);
    EXPECT_TRUE(a.GetBrittleFailure());
    EXPECT_FALSE(a.GetPrecision());
    EXPECT_EQ(a.GetLoadSteps(), 0);
    EXPECT_TRUE(a.GetDisplacementResetStages().empty());
    EXPECT_EQ(a.GetTitle(), "");
}
