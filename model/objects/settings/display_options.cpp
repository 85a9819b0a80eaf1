/*
 * Finds the model's display options through a view mapper; a hook of another type gives null.
 */
#include "model/objects/settings/display_options.h"

#include "framework/entities/view_mapper.h"

CModelDisplayOptions* CModelDisplayOptions::Of(const GKT_ViewMapper* mapper) {
    return mapper ? dynamic_cast<CModelDisplayOptions*>(mapper->get_hook(0)) : nullptr;
}
