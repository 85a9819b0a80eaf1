#pragma once

#include "plat/resources.h"

// The analysis dialogs' resources (the Getting Started screen's picture,
// text and button icon, the button icons of the coordinate table, Mesh
// Setup and Show Coordinates, the image wizard's button icons and banner
// pictures), appended to the chain.
void RegisterAnalysisResources(plat::ResourceChain& chain);
