#pragma once

#include <string>

#include "framework/cad/validation/validation_index.h"
#include "framework/cad/validation/validation_rules.h"

class CEntity;

// Helpers that the validation's source files share.
namespace validation {

bool is_slot_list(const GKT_KindList& kinds);
// The singular type name that messages start with.
std::string name_of(const CEntity& entity);
GKT_BoxGrid::Box box_of(const CEntity& entity);
double magnitude_of(const GKT_BoxGrid::Box& box);

}  // namespace validation
