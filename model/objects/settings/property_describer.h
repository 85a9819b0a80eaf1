#pragma once

#include <string>

class CCompositeProperty;
class CJointProperties;
class GKT_ViewMapper;

// Describes property records for the data tips of joints and structural
// interfaces. The document hands the report's describer in through its
// settings hook; this base describes nothing (empty texts), so the tips end
// after the property's name.
class CPropertyDescriber {
public:
    virtual ~CPropertyDescriber() = default;

    // The joint property's values in a stage (0-based) of a model of
    // stage_count stages, one line each.
    virtual void DescribeJointProperties(std::string& text, const CJointProperties& properties, int stage,
                                         int stage_count) const;
    virtual void DescribeStructuralInterface(std::string& text, const CCompositeProperty& properties) const;

    // The describer of the mapper's document hook (1), else the base one.
    static const CPropertyDescriber& Of(const GKT_ViewMapper* mapper);
};
