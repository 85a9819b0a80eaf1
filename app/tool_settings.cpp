/*
 * A new set of tool choices starts from the header's initialisers; the constructor body then fills
 * the restraint tool's staged arrays.
 */
#include "app/tool_settings.h"

CToolSettings::CToolSettings() { InitArrays(restraint.displacement); }

CToolSettings::~CToolSettings() = default;

void CToolSettings::InitArrays(CStagedRestraint& displacement) {
    displacement.factor1.SetAll(1.0);
    displacement.factor2.SetAll(1.0);
    displacement.free1.SetAll(0);
    displacement.free2.SetAll(0);
    displacement.use_both = 0;
    displacement.staged = 0;
}
