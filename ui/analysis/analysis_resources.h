#pragma once

#include "plat/image.h"
#include "plat/resources.h"

// The analysis dialogs' resources (the Getting Started screen's picture,
// text and button icon, the button icons of the coordinate table, Mesh
// Setup and Show Coordinates, the image wizard's button icons and banner
// pictures, the groundwater condition kinds), appended to the chain.
void RegisterAnalysisResources(plat::ResourceChain& chain);

// The icon of a groundwater condition kind (the Set Boundary Conditions
// window's ids), on the resources' mask colour.
plat::Image GroundwaterConditionIcon(int id);

// Page Setup's picture of a page upright (IDI_PORTRAIT) or on its side, and
// the load dialogs' picture of a load on a boundary: on magenta, the colour
// a transparent bitmap static leaves out.
plat::Image PageOrientationIcon(int id);
plat::Image LoadOrientationIcon();
