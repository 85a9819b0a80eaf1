#pragma once

#include <string>

class CCompositeProperty;
class CJointProperties;
class CLinerProperties;
class CProjectSettings;
class GKT_Units;

// The support and discontinuity records as text, one line per value, with
// the factors of the stage as the material's description has them (stage -1
// the base values; 305 or more, or no record, the empty text).

// A joint in a model of stage_count stages: stiffnesses, flags, the slip
// criterion's values, and for a staged joint that may slip the stage from
// which it may.
std::string DescribeJointProperties(const CProjectSettings& settings, const CJointProperties* joint,
                                    const GKT_Units& units, int stage, std::string* changed, bool compare_with_base,
                                    int stage_count);
// A beam (geometry, elastic and plastic values, unit weight, sliding joint)
// or a geotextile.
std::string DescribeLinerProperties(const CLinerProperties* liner, const GKT_Units& units, int stage,
                                    std::string* changed, bool compare_with_base);
// The joint on the positive side, the liner and the joint on the negative
// side of a structural interface; empty for a record of any other shape.
// Names are the settings' records; an index outside its table names nothing.
std::string DescribeStructuralInterface(const CProjectSettings& settings, const CCompositeProperty* interface);
