/*
 * Climbs the parent chain to the context whose fields answer the getters.
 */
#include "framework/cad/drawing/context.h"

GKT_Context::~GKT_Context() = default;

const GKT_Context& GKT_Context::root() const {
    const GKT_Context* context = this;
    while (context->parent_) context = context->parent_;
    return *context;
}
