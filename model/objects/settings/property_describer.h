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

// Describes property records as text, one line per value: for the data tips
// of joints, structural interfaces, liners and the materials of mesh
// elements, and for the model's report. The document hands the report's
// describer in through its settings hook; this base describes nothing (empty
// texts), so the tips end after the property's name.
//
// A stage is an index 0 to 304, or -1 for the record's base values; a stage
// of 305 or more describes nothing. A value that changes by stage shows its
// factor when the factor in force differs from the reference: the one of the
// stage that set factors before, or 1 with compare_with_base. Such lines are
// also appended, after a line feed, to changed when it is given.
class CPropertyDescriber {
public:
    virtual ~CPropertyDescriber() = default;

    // In a model of stage_count stages (its slip start is one of them).
    virtual void DescribeJointProperties(std::string& text, const CProjectSettings& settings,
                                         const CJointProperties& joint, const GKT_Units& units, int stage,
                                         std::string* changed, bool compare_with_base, int stage_count) const;
    virtual void DescribeStructuralInterface(std::string& text, const CProjectSettings& settings,
                                             const CCompositeProperty& properties) const;
    // The groups asked for (1 loading and elasticity, 2 strength, 4
    // groundwater), the strength group at the point's elevation when there is
    // a point. The two values are those a mesh may supply at the point, the
    // largest double when it has none.
    virtual void DescribeMaterialProperties(std::string& text, const CProjectSettings& settings,
                                            const CMaterialProperties& material, const GKT_Units& units, int stage,
                                            std::string* changed, bool compare_with_base, int groups,
                                            const DPoint* point, double value1, double value2) const;
    virtual void DescribeLinerProperties(std::string& text, const CLinerProperties& liner, const GKT_Units& units,
                                         int stage, std::string* changed, bool compare_with_base) const;

    // The joint's description, then for each stage whose factors are
    // defined and change the description, the heading "Properties changed
    // in %s" with the stage's name and those changes (the staged dialogs'
    // summary). The base writes nothing.
    virtual void WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                        const CJointProperties& joint, const GKT_Units& units) const;
    // The same for a liner's and a material's staged properties.
    virtual void WriteLinerStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                        const CLinerProperties& liner, const GKT_Units& units) const;
    virtual void WriteMaterialStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                           const CMaterialProperties& material, const GKT_Units& units) const;

    // The describer of the mapper's document hook (1), else the base one.
    static const CPropertyDescriber& Of(const GKT_ViewMapper* mapper);
};

// The layers of a composite liner, numbered from 1: "Layer %d (joint): %s"
// for each slip joint, then "Layer %d (liner): %s" for each liner with
// " with %d stage delay" from a delay of 1. Names are the settings' records;
// an index outside its table names nothing. Empty without a composite.
std::string DescribeCompositeLayers(const CProjectSettings& settings, const CCompositeProperty* composite);
