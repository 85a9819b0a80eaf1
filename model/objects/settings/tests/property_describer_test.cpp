#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/settings/property_tables.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

class Describer : public CPropertyDescriber {
public:
    void DescribeJointProperties(std::string& text, const CProjectSettings&, const CJointProperties& p,
                                 const GKT_Units&, int stage, std::string*, bool, int) const override {
        text = p.GetName() + " in stage " + std::to_string(stage + 1);
    }
};

class Hook : public CProjectSettingsHook {
public:
    CProjectSettings* GetProjectSettings() const override { return nullptr; }
    const CPropertyDescriber* GetPropertyDescriber() const override { return describer; }
    const CPropertyDescriber* describer = nullptr;
};

}  // namespace

TEST(PropertyDescriber, EmptyUntilTheDocumentHandsOneIn) {
    const CPropertyTables tables;
    tool_test::Canvas canvas;
    const CProjectSettings settings;
    const GKT_Units& units = canvas.units;
    std::string text = "old";
    CPropertyDescriber::Of(nullptr).DescribeJointProperties(text, settings, tables.joints[0], units, 0, nullptr, true, 1);
    EXPECT_EQ(text, "");
    Hook hook;
    canvas.mapper.set_hook(&hook, 1, true);
    text = "old";
    CPropertyDescriber::Of(&canvas.mapper).DescribeStructuralInterface(text, settings, tables.structural_properties[0]);
    EXPECT_EQ(text, "");
    text = "old";
    const DPoint origin{0, 0};
    CPropertyDescriber::Of(&canvas.mapper).DescribeMaterialProperties(text, settings, tables.materials[0], units, 0,
                                                                      nullptr, true, 7, &origin, DBL_MAX, DBL_MAX);
    EXPECT_EQ(text, "");
    text = "old";
    CPropertyDescriber::Of(&canvas.mapper).DescribeLinerProperties(text, tables.liners[0], units, 0, nullptr, true);
    EXPECT_EQ(text, "");
    const Describer describer;
    hook.describer = &describer;
    CPropertyDescriber::Of(&canvas.mapper).DescribeJointProperties(text, settings, tables.joints[1], units, 2, nullptr,
                                                                   true, 5);
    EXPECT_EQ(text, "Joint 2 in stage 3");
}
