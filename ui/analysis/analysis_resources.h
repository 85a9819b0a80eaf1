#pragma once

#include "plat/resources.h"

// The analysis dialogs' resources (the Getting Started screen's picture,
// text and button icon, the coordinate table's button icons), appended to
// the chain.
void RegisterAnalysisResources(plat::ResourceChain& chain);
