/*
 * Checks material, joint and liner records: looking up stage factors, copying between materials,
 * resetting to unit defaults, and values that vary with elevation. Stage data sits in fixed slots
 * with indices 0 to 304, and a lookup that finds nothing returns neutral values. Several settings
 * work only while a separate switch is on, so tests fill the data first and then turn the switch.
 */
#include "model/objects/settings/material_properties.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>

#include "framework/core/units.h"
#include "model/objects/settings/joint_properties.h"
#include "model/objects/settings/liner_properties.h"

namespace {

// Records are large: the tests keep them on the heap.
std::unique_ptr<CMaterialProperties> NewMaterial() { return std::make_unique<CMaterialProperties>(); }

}  // namespace

TEST(MaterialProperties, FindStageFactorsTakesTheLastMarkedRecordAtOrBeforeTheStage) {
    auto m = NewMaterial();
    m->stage_factors[2].marked = 1;
    m->stage_factors[2].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;
    m->stage_factors[5].marked = 1;
    m->stage_factors[5].Factor(CMaterialStageFactors::kYoungsModulus) = 0.25;
    m->stage_factors[8].Factor(CMaterialStageFactors::kYoungsModulus) = 0.125;  // not marked
    // Young's modulus stands for the whole record: each marked slot holds a different factor, so
    // the result tells which slot was found.
    const auto E = [&](int n, bool previous = false, bool first_only = false) {
        return m->FindStageFactors(n, previous, first_only).Factor(CMaterialStageFactors::kYoungsModulus);
    };
    // The stage factors off: always ones, whatever the records hold.
    EXPECT_EQ(E(5), 1.0);
    m->stage_factors_on = 1;
    struct Case {
        int n;
        bool previous, first_only;
        double factor;
    };
    // Stage 4 falls back to slot 2, and stage 9 to slot 5, as slot 8 is not marked. With previous
    // set, stage 9 goes one marked record further back, to slot 2, while stage 3 has none before
    // slot 2 and gets ones. Adding first_only at stage 9 gives ones too. Index 305 is not clamped
    // to the last slot.
    const Case cases[] = {
        {-1, false, false, 1.0}, {0, false, false, 1.0}, {2, false, false, 0.5},  {4, false, false, 0.5},
        {5, false, false, 0.25}, {9, false, false, 0.25}, {9, true, false, 0.5},  {9, true, true, 1.0},
        {3, true, false, 1.0},   {305, false, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(E(c.n, c.previous, c.first_only), c.factor);
    }
    // A new record multiplies nothing.
    const CMaterialStageFactors fresh;
    // Factor takes keys from 1 to kCount inclusive, not from 0.
    for (int k = 1; k <= CMaterialStageFactors::kCount; ++k) EXPECT_EQ(fresh.Factor(k), 1.0);
    EXPECT_EQ(fresh.marked, 0);

    // The hydraulic records have their own switch and use active as their mark. Stage 3 falls back
    // to slot 1; stage 0 lies before it and gets ones.
    m->hydraulic_stage_factors_on = 1;
    m->hydraulic_stage_factors[1].active = 1;
    m->hydraulic_stage_factors[1].factors[CHydraulicStageFactors::kKs] = 10;
    EXPECT_EQ(m->FindHydraulicStageFactors(3).factors[CHydraulicStageFactors::kKs], 10);
    EXPECT_EQ(m->FindHydraulicStageFactors(0).factors[CHydraulicStageFactors::kKs], 1.0);
}

TEST(MaterialProperties, StagePiezoNumbersOnlyInsideTheStageSlots) {
    auto m = NewMaterial();
    m->SetStagePiezoNumber(304, 7);
    m->SetStagePiezoNumber(305, 9);
    m->SetStagePiezoNumber(-1, 9);
    EXPECT_EQ(m->GetStagePiezoNumber(304), 7);
    // 0 is returned both for an index outside the slots and for a slot never set, so a caller
    // cannot tell them apart.
    EXPECT_EQ(m->GetStagePiezoNumber(305), 0);
    EXPECT_EQ(m->GetStagePiezoNumber(-1), 0);
    EXPECT_EQ(m->GetStagePiezoNumber(0), 0);
}

TEST(MaterialProperties, AssigningKeepsTheTargetsOwnData) {
    auto source = NewMaterial();
    source->name = "Sandstone";
    source->youngs_modulus = 5000;
    source->SetCustomFieldStress(true);
    source->load_split_on = 1;
    source->porosity = 0.1;
    source->SetStagePiezoNumber(3, 4);

    auto target = NewMaterial();
    target->name = "Clay";
    target->colour = 0x02123456;
    target->own_gravity.ground_elevation = 42;
    target->load_split[1].factor = 0.5;
    target->GetHydraulic().model = CHydraulicProperty::kGardner;
    // Takes general properties such as the modulus, but leaves the target's identity, own field
    // stress, load split, porosity, piezo numbers and hydraulic record. It has to run before
    // CopyPropertiesFrom below, which overwrites most of these.
    target->AssignProperties(*source);
    EXPECT_EQ(target->youngs_modulus, 5000);
    EXPECT_EQ(target->name, "Clay");
    EXPECT_EQ(target->colour, 0x02123456u);
    EXPECT_FALSE(target->HasCustomFieldStress());
    EXPECT_EQ(target->own_gravity.ground_elevation, 42);
    EXPECT_EQ(target->load_split_on, 0);
    EXPECT_EQ(target->load_split[1].factor, 0.5);
    // 0.5 is the target's own default; the source has 0.1.
    EXPECT_EQ(target->porosity, 0.5);
    EXPECT_EQ(target->GetStagePiezoNumber(3), 0);
    EXPECT_EQ(target->GetHydraulic().model, CHydraulicProperty::kGardner);

    // A plain copy of the properties takes all of them but name and colour.
    target->CopyPropertiesFrom(*source);
    EXPECT_EQ(target->name, "Clay");
    EXPECT_EQ(target->colour, 0x02123456u);
    EXPECT_TRUE(target->HasCustomFieldStress());
    EXPECT_EQ(target->porosity, 0.1);
    EXPECT_EQ(target->GetStagePiezoNumber(3), 4);
}

TEST(MaterialProperties, UnitDefaultsLeaveNamesColoursAndStageRecords) {
    auto m = NewMaterial();
    m->name = "Shale";
    m->colour = 5;
    m->datum_modulus.change = 3;
    m->stage_factors[4].marked = 1;
    m->hydraulic_stage_factors[4].active = 1;
    m->stage_pairs[0] = {1, 2};
    // This switch, the modulus and gamma are moved off their defaults so that the reset can be
    // seen.
    m->stage_factors_on = 1;
    m->youngs_modulus = 1;
    m->SetCamClayGamma(9);
    m->ApplyUnitDefaults(GKT_Units(kUnitsMetricKPa));
    EXPECT_EQ(m->name, "Shale");
    EXPECT_EQ(m->colour, 5u);
    EXPECT_EQ(m->datum_modulus.change, 3);
    EXPECT_EQ(m->stage_factors[4].marked, 1);
    EXPECT_EQ(m->hydraulic_stage_factors[4].active, 1);
    EXPECT_EQ(m->stage_pairs[0][1], 2);
    // A pair that was never set holds DBL_MAX in place of a value.
    EXPECT_EQ(m->stage_pairs[1][0], DBL_MAX);
    // The switch goes off although the marked records stay, so they have no effect until it is
    // turned on again.
    EXPECT_EQ(m->stage_factors_on, 0);
    EXPECT_EQ(m->youngs_modulus, 20000);
    EXPECT_EQ(m->GetCamClayGamma(), 2.5);
    EXPECT_DOUBLE_EQ(m->GetPreconsolidationStress(), 200);
    EXPECT_DOUBLE_EQ(m->dc_atmospheric_pressure, 101.3);
    // The first slot initializes the load with the full factor, the last one adds to it.
    EXPECT_EQ(m->load_split[0].behaviour, CMaterialLoadSplit::kInitialize);
    EXPECT_EQ(m->load_split[0].factor, 1.0);
    EXPECT_EQ(m->load_split[304].behaviour, CMaterialLoadSplit::kAdd);
}

TEST(MaterialProperties, ValuesAtAPointFollowTheDatumAndItsCutoff) {
    auto m = NewMaterial();
    m->youngs_modulus = 100;
    // Datum at elevation 10, 5 more per unit of depth below it, cut off at 130. At y = 8 that is
    // 100 + 2 * 5 = 110; at y = 0 it would be 150, so 130 holds; above the datum the modulus stays
    // 100.
    m->datum_modulus = {10.0, 5.0, 130.0, 0, 0, 1, 1, 0};
    CMaterialStageFactors s;
    // Without the master switch the datum block does nothing.
    EXPECT_EQ(m->GetModulusAt({0, 0}, s), 100);
    m->datum_on = 1;
    struct Case {
        double y, modulus;
    };
    for (const Case& c : {Case{20, 100}, Case{10, 100}, Case{8, 110}, Case{0, 130}, Case{-100, 130}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(m->GetModulusAt({0, c.y}, s), c.modulus);
    }
    s.Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;
    s.Factor(CMaterialStageFactors::kModulusCutoff) = 2;
    // The stage factor scales the base value, not the gain with depth: 100 * 0.5 + 2 * 5 = 60.
    EXPECT_EQ(m->GetModulusAt({0, 8}, s), 60);
    // The cutoff has its own factor, so the limit here is 130 * 2 = 260.
    EXPECT_EQ(m->GetModulusAt({0, -100}, s), 260);

    // Cohesion depends on the datum only for a plastic isotropic Mohr-Coulomb material.
    m->peak_cohesion = 1;
    m->datum_cohesion = {0.0, 0.5, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(m->GetCohesionAt({0, -4}, CMaterialStageFactors()), 1);
    m->material_type = CMaterialProperties::kPlastic;
    // Four units below the datum at 0.5 each: 1 + 4 * 0.5 = 3.
    EXPECT_EQ(m->GetCohesionAt({0, -4}, CMaterialStageFactors()), 3);
    m->elastic_type = CMaterialProperties::kTransverselyIsotropic;
    EXPECT_EQ(m->GetCohesionAt({0, -4}, CMaterialStageFactors()), 1);
    // datum_on and the modulus block are still set; after the type changes above they no longer
    // count.
    EXPECT_FALSE(m->HasDatumModulus());
}

TEST(JointProperties, SlipStartsAtTheFirstStageThatAllowsIt) {
    auto j = std::make_unique<CJointProperties>();
    // Stage 1 is also the answer when no record allows slip.
    EXPECT_EQ(j->GetSlipStartStage(10), 1);
    j->stage_factors[4].slip_allowed = 1;
    // Records count from 0 and the returned stage from 1, so index 4 gives stage 5. Searching only
    // 4 stages covers indices 0 to 3 and misses it.
    EXPECT_EQ(j->GetSlipStartStage(10), 5);
    EXPECT_EQ(j->GetSlipStartStage(4), 1);  // beyond the first n stages
    EXPECT_EQ(j->GetSlipStartStage(1000), 5);
}

TEST(SupportProperties, UnitDefaultsKeepNameColourAndStageRecords) {
    auto liner = std::make_unique<CLinerProperties>();
    auto joint = std::make_unique<CJointProperties>();
    liner->name = "Shotcrete";
    liner->colour = 3;
    liner->stage_factors[2].marked = 1;
    joint->name = "Fault";
    joint->stage_factors[2].slip_allowed = 1;
    const GKT_Units psf(kUnitsImperialPsf);
    liner->ApplyUnitDefaults(psf);
    joint->ApplyUnitDefaults(psf);
    EXPECT_EQ(liner->name, "Shotcrete");
    EXPECT_EQ(liner->colour, 3u);
    EXPECT_EQ(liner->stage_factors[2].marked, 1);
    EXPECT_EQ(joint->name, "Fault");
    EXPECT_EQ(joint->stage_factors[2].slip_allowed, 1);
    // One psf is about 47.88 Pa, so 35,000,000 / 47.88026 rounds to 730990.2.
    EXPECT_DOUBLE_EQ(liner->peak_compressive, 730990.2);  // 35 MPa, 1 decimal
    EXPECT_DOUBLE_EQ(joint->jcs, 1879689);                 // 90 MPa, no decimals
    EXPECT_EQ(liner->reserved, INT_MAX);
    EXPECT_EQ(liner->formulation, CLinerProperties::kTimoshenko);
    EXPECT_EQ(joint->initial_deformation, 1);
}
