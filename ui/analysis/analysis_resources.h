#pragma once

#include "plat/resources.h"

// The analysis dialogs' resources (the Getting Started screen's picture,
// text and button icon, the coordinate table's and the image wizard's
// button icons, the wizard's banner pictures), appended to the chain.
void RegisterAnalysisResources(plat::ResourceChain& chain);
