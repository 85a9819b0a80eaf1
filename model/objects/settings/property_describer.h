#pragma once

#include <string>

#include "framework/core/dpoint.h"

class CCompositeProperty;
class CJointProperties;
class CLinerProperties;
class CMaterialProperties;
class CProjectSettings;
class GKT_InfoSection;
class GKT_Units;
class GKT_ViewMapper;

// Describes property records for the data tips of joints, structural
// interfaces, liners and the materials of mesh elements. The document hands
// the report's describer in through its settings hook; this base describes
// nothing (empty texts), so the tips end after the property's name.
class CPropertyDescriber {
public:
    virtual ~CPropertyDescriber() = default;

    // The joint property's values in a stage (0-based) of a model of
    // stage_count stages, one line each.
    virtual void DescribeJointProperties(std::string& text, const CJointProperties& properties, int stage,
                                         int stage_count) const;
    virtual void DescribeStructuralInterface(std::string& text, const CCompositeProperty& properties) const;
    // The material's values in force at the stage (0-based) for the groups
    // asked for (1 loading and elasticity, 2 strength, 4 groundwater), the
    // strength group at the point's elevation. The two values are those a
    // mesh may supply at the point, the largest double when it has none.
    virtual void DescribeMaterialProperties(std::string& text, const CProjectSettings& settings,
                                            const CMaterialProperties& material, int stage, int groups,
                                            const DPoint& point, double value1, double value2) const;
    // The liner's values in force at the stage, each against the base values
    // when compare_with_base is set.
    virtual void DescribeLinerProperties(std::string& text, const CLinerProperties& liner, int stage,
                                         bool compare_with_base) const;

    // The joint's description, then for each stage whose factors are
    // defined and change the description, the heading "Properties changed
    // in %s" with the stage's name and those changes (the staged dialogs'
    // summary). The base writes nothing.
    virtual void WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                        const CJointProperties& joint, const GKT_Units& units) const;
    // The same for a material's staged properties.
    virtual void WriteMaterialStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                           const CMaterialProperties& material, const GKT_Units& units) const;

    // The describer of the mapper's document hook (1), else the base one.
    static const CPropertyDescriber& Of(const GKT_ViewMapper* mapper);
};
