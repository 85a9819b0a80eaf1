/*
 * Implements the excavation outline as a meshable polygon that cannot be picked by its inside.
 * Data tips and capability queries put the shared boundary handling on top of the base class, and
 * the perimeter builds on the base class length.
 */
#include "model/objects/boundaries/bound_excavation.h"

#include "framework/core/geometry.h"
#include "model/objects/boundaries/boundary_common.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"

CBound_Excavation::CBound_Excavation() { SetBoundaryAppearance(*this, kTypeExcavation, 0x4B4B4B, true); }

CBound_Excavation::CBound_Excavation(void*) : CBound_Excavation() {}

std::string CBound_Excavation::get_type_name(bool plural) const {
    return plural ? "Excavation boundaries" : "Excavation boundary";
}

std::string CBound_Excavation::GetKeyword() const { return "excavation"; }

void CBound_Excavation::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                          std::string& text) const {
    std::string base;
    CQuarvelMeshablePoly::get_data_tip_text(point, option, mapper, base);
    BoundaryDataTip(base, *this, text);
}

bool CBound_Excavation::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                         int capability_id) const {
    // An answer of false also ends the query here; the base class is reached only when there is no
    // answer.
    if (const auto answer = PointQueryCapability(*this, capability_id, true)) return *answer;
    return CQuarvelMeshablePoly::query_capability(request, mapper, capability_id);
}

bool CBound_Excavation::contains_point(GKT_Context*, double, double, bool) const { return false; }

void CBound_Excavation::copy_from(const CEntity* source) {
    CQuarvelMeshablePoly::copy_from(source);
    if (const auto* s = dynamic_cast<const CBound_Excavation*>(source); s && s != this) number_ = s->number_;
}

double CBound_Excavation::GetPerimeter() const {
    // A single vertex spans no line, so no length is asked for. A triangle with sides 3, 4 and 5
    // gives 12, as the closing side counts.
    if (get_vertex_count() < 2) return 0.0;
    return get_length(true);
}
