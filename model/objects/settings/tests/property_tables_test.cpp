#include <gtest/gtest.h>

#include <string>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_tables.h"

TEST(PropertyTables, NewModelHasEveryEntryWithItsNameAndPaletteColour) {
    const CPropertyTables tables;
    ASSERT_EQ(tables.materials.size(), 40u);
    EXPECT_EQ(tables.joints.size(), 20u);
    EXPECT_EQ(tables.bolts.size(), 20u);
    EXPECT_EQ(tables.composite_properties.size(), 20u);
    EXPECT_EQ(tables.structural_properties.size(), 20u);
    struct Case {
        const char* name;
        std::string actual_name;
        plat::Colour actual, expected;
    };
    const Case cases[] = {
        {"material 1", tables.materials[0].name, tables.materials[0].colour, plat::rgb(230, 230, 250) | 0x02000000},
        {"material 40", tables.materials[39].name, tables.materials[39].colour, plat::rgb(128, 64, 0) | 0x02000000},
        {"material 21 repeats 1", tables.materials[20].name, tables.materials[20].colour, tables.materials[0].colour},
        {"bolt 7 repeats 1", tables.bolts[6].name, tables.bolts[6].colour, plat::rgb(0, 0, 255) | 0x02000000},
        {"liner 6 repeats 1", tables.liners[5].name, tables.liners[5].colour, tables.liners[0].colour},
        {"joint 2", tables.joints[1].GetName(), tables.joints[1].colour, plat::rgb(128, 128, 0) | 0x02000000},
        {"composite 3 as bolt 3", tables.composite_properties[2].GetName(), tables.composite_properties[2].colour,
         tables.bolts[2].colour},
        {"structural 1 plain", tables.structural_properties[0].name, tables.structural_properties[0].colour,
         plat::rgb(0, 128, 128)},
        {"structural 2 palette", tables.structural_properties[1].name, tables.structural_properties[1].colour,
         plat::rgb(255, 157, 0) | 0x02000000},
    };
    const char* names[] = {"Material 1",  "Material 40", "Material 21",  "Bolt 7",      "Liner 6",
                           "Joint 2",     "Composite 3", "Structural 1", "Structural 2"};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual_name, names[i++]);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(PlainColour(tables.bolts[0].colour), plat::rgb(0, 0, 255));
    EXPECT_EQ(tables.structural_properties[19].GetCompositeType(), CCompositeProperty::kTypeStructuralInterface);
    EXPECT_EQ(tables.composite_properties[19].GetCompositeType(), 0);
}

TEST(PropertyTables, ResetKeepsValuesButRenamesAndLooksUpOnlyInside) {
    CPropertyTables tables;
    tables.bolts[3].bolt_type = kBoltTieback;
    tables.bolts[3].name = "Anchor";
    tables.bolts.resize(5);
    tables.ResetBoltTable();
    ASSERT_EQ(tables.bolts.size(), 20u);
    EXPECT_EQ(tables.bolts[3].bolt_type, kBoltTieback);
    EXPECT_EQ(tables.bolts[3].name, "Bolt 4");
    EXPECT_EQ(tables.bolts[19].name, "Bolt 20");
    for (int index : {-1, 20, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(tables.GetBolt(index), nullptr);
        EXPECT_EQ(tables.GetJoint(index), nullptr);
        EXPECT_EQ(tables.GetComposite(index), nullptr);
    }
    EXPECT_EQ(tables.GetMaterial(39), &tables.materials[39]);
    EXPECT_EQ(tables.GetMaterial(40), nullptr);
}

TEST(BoltProperties, DefaultsFollowTheUnitSystem) {
    CBoltProperties metric;
    EXPECT_EQ(metric.bolt_type, kBoltEndAnchored);
    EXPECT_DOUBLE_EQ(metric.diameter, 19.0);
    EXPECT_DOUBLE_EQ(metric.modulus, 200000.0);
    EXPECT_DOUBLE_EQ(metric.tensile_capacity, 0.1);
    EXPECT_EQ(metric.bond_length_percentage, 20);
    EXPECT_EQ(metric.GetBulges(), (std::vector<double>{25.0}));
    CBoltProperties kpa;
    kpa.ApplyUnitDefaults(GKT_Units(kUnitsMetricKPa));
    EXPECT_DOUBLE_EQ(kpa.modulus, 200000000.0);
    EXPECT_DOUBLE_EQ(kpa.tensile_capacity, 100.0);
    metric.SetBulges({});
    EXPECT_EQ(metric.GetBulges().size(), 1u);  // an empty list changes nothing
    metric.SetBulges({10, 60});
    EXPECT_EQ(metric.GetBulges(), (std::vector<double>{10, 60}));
}

TEST(GroundwaterSettings, DefaultsAndUnitWeightOfWaterConverted) {
    CProjectSettings settings;
    CGroundwaterSettings& gw = settings.groundwater();
    EXPECT_EQ(gw.method, CGroundwaterSettings::kPiezometricLines);
    EXPECT_DOUBLE_EQ(gw.unit_weight_of_water, 0.00981);
    EXPECT_EQ(gw.CountFree(), 20);
    gw.Reserve(2);
    gw.method = CGroundwaterSettings::kFiniteElement;
    gw.ApplyUnitDefaults(GKT_Units(kUnitsMetricKPa));
    EXPECT_EQ(gw.method, CGroundwaterSettings::kPiezometricLines);
    EXPECT_DOUBLE_EQ(gw.unit_weight_of_water, 9.81);
    EXPECT_TRUE(gw.IsUsed(2));  // the numbers in use stay

    // A copy of the settings carries the pool, the tables and the field stress.
    settings.model_data().materials[4].SetCustomFieldStress(true);
    settings.loading().gravity.ground_elevation = 33;
    CProjectSettings copy;
    copy.copy_from(&settings);
    EXPECT_TRUE(copy.groundwater().IsUsed(2));
    EXPECT_TRUE(copy.model_data().materials[4].HasCustomFieldStress());
    EXPECT_EQ(copy.loading().gravity.ground_elevation, 33);
}

TEST(GroundwaterSettings, InterpolationMethodNamesAndFunctionsByIndex) {
    CGroundwaterSettings gw;
    const char* names[] = {"thin plate spline", "modified chugh",  "local thin plate spline", "tin triangulation",
                           "inverse distance",  "linear by depth", "chugh"};
    std::string text;
    for (int code = 0; code < 7; ++code) {
        gw.interpolation_method = code;
        gw.GetInterpolationMethodName(text);
        EXPECT_EQ(text, names[code]);
    }
    for (int code : {7, -1, 99}) {
        gw.interpolation_method = code;
        gw.GetInterpolationMethodName(text);
        EXPECT_EQ(text, "modified chugh");
    }
    gw.user_functions.resize(2);
    gw.user_functions[1].name = "Silt";
    EXPECT_EQ(gw.GetUserFunction(1)->name, "Silt");
    EXPECT_EQ(gw.GetUserFunction(2), nullptr);
    EXPECT_EQ(gw.GetUserFunction(-1), nullptr);
}
