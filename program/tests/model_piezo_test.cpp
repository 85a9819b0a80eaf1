// The numbers materials give their piezometric lines: the pool holds the
// lines' numbers, and a reference to a number no line has goes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/material_properties.h"

namespace {

class PiezoNumberTest : public ModelDocFixture {
protected:
    PiezoNumberTest() : ModelDocFixture("piezo") {}

    CPiezometricLineEntity& add_line(int number) {
        auto line = std::make_unique<CPiezometricLineEntity>();
        line->SetNumber(number);
        CPiezometricLineEntity* added = line.get();
        manager().add_entity(line.release(), false);
        return *added;
    }
    CMaterialProperties& material(int i) { return doc().GetSettings()->model_data().materials.at(std::size_t(i)); }
    bool commit_numbers() {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().piezoNumbers = 1;
        return doc().CommitEdit("Project Settings");
    }
};

TEST_F(PiezoNumberTest, ThePoolHoldsTheLinesNumbersAndStaleReferencesGo) {
    start();
    // Two lines share 3; 25 lies outside the pool and reserves nothing.
    CPiezometricLineEntity& three = add_line(3);
    add_line(3);
    add_line(5);
    add_line(25);
    material(0).SetStagePiezoNumber(0, 3);
    material(0).SetStagePiezoNumber(304, 3);
    material(1).SetStagePiezoNumber(0, 5);
    material(1).SetStagePiezoNumber(7, 7);
    material(2).SetStagePiezoNumber(0, 25);
    material(2).SetStagePiezoNumber(1, -2);
    ASSERT_TRUE(commit_numbers());

    const CPiezoNumberPool& pool = doc().GetSettings()->groundwater();
    for (int n = CPiezoNumberPool::kFirst; n <= CPiezoNumberPool::kLast; ++n)
        EXPECT_EQ(pool.IsUsed(n), n == 3 || n == 5) << n;
    EXPECT_EQ(material(0).GetStagePiezoNumber(0), 3);
    EXPECT_EQ(material(0).GetStagePiezoNumber(304), 3);
    EXPECT_EQ(material(1).GetStagePiezoNumber(0), 5);
    EXPECT_EQ(material(1).GetStagePiezoNumber(7), 0);
    EXPECT_EQ(material(2).GetStagePiezoNumber(0), 0);
    EXPECT_EQ(material(2).GetStagePiezoNumber(1), 0);

    // Deleting both lines numbered 3 clears every stage's reference to it.
    manager().remove_entity(&three, false);
    ASSERT_TRUE(commit_numbers());
    EXPECT_TRUE(pool.IsUsed(3));
    for (CEntity* e : manager().entities())
        if (auto* line = dynamic_cast<CPiezometricLineEntity*>(e); line && line->GetNumber() == 3)
            manager().remove_entity(line, false);
    ASSERT_TRUE(commit_numbers());
    EXPECT_FALSE(pool.IsUsed(3));
    EXPECT_EQ(material(0).GetStagePiezoNumber(0), 0);
    EXPECT_EQ(material(0).GetStagePiezoNumber(304), 0);
    EXPECT_EQ(material(1).GetStagePiezoNumber(0), 5);
}

// A line counts as used in a stage by the materials' staged numbers, or by
// their first stage's number when they are not staged.
TEST_F(PiezoNumberTest, ALineIsUsedByTheStagesOfItsMaterials) {
    start();
    CPiezometricLineEntity& four = add_line(4);
    CPiezometricLineEntity& outside = add_line(21);
    material(3).SetStagePiezoNumber(0, 4);
    material(3).SetStagePiezoNumber(2, 6);
    struct Case {
        const char* name;
        int staged;
        int stage;
        bool used;
    };
    const Case cases[] = {
        {"unstaged: stage 0's number in any stage", 0, 2, true},
        {"staged: the stage's own number", 1, 2, false},
        {"staged: stage 0", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        material(3).staged_piezo = c.staged;
        EXPECT_EQ(doc().IsPiezoNumberUsed(four, c.stage), c.used);
    }
    material(4).SetStagePiezoNumber(0, 21);
    EXPECT_FALSE(doc().IsPiezoNumberUsed(outside, 0));
}

// Without an analysis mesh, or with the solver's own groundwater analysis,
// there is nothing to calculate and nothing fails.
TEST_F(PiezoNumberTest, PorePressuresNeedAMeshAndAnInterpolatedMethod) {
    start();
    std::string error = "old";
    EXPECT_TRUE(doc().ComputePorePressures(true, error));
    EXPECT_TRUE(error.empty());
    doc().GetSettings()->groundwater().method = CGroundwaterSettings::kFiniteElement;
    EXPECT_TRUE(doc().ComputePorePressures(false, error));
    EXPECT_TRUE(error.empty());
}

}  // namespace
