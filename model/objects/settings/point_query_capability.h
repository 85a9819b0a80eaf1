#pragma once

#include <optional>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"

// How a model object answers the point queries: a data tip always, the view
// menu when it has one, the product menu while its grips are on. Nullopt for
// any other capability, which the caller answers itself.
inline std::optional<bool> PointQueryCapability(const CEntity& entity, int capability_id, bool view_menu) {
    switch (capability_id) {
    case kCapabilityDataTip:
        return true;
    case kCapabilityViewMenu:
        return view_menu;
    case kCapabilityProductMenu:
        return entity.grips_enabled();
    default:
        return std::nullopt;
    }
}
