/*
 * The virtual destructor is defined here, outside the class body.
 */
#include "model/objects/settings/mesh_display_options.h"

CMeshDisplayOptions::~CMeshDisplayOptions() = default;
