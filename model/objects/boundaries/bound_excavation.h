#pragma once

#include <cstdint>
#include <string>

#include "model/objects/boundaries/meshable_poly.h"

// An excavation boundary: a closed line around a region that the mesh leaves
// out (or excavates by stage).
class CBound_Excavation : public CQuarvelMeshablePoly {
    PLAT_DECLARE_DYNCREATE(CBound_Excavation, CQuarvelMeshablePoly)

public:
    CBound_Excavation();
    // For the loaders and importers; the argument is not used.
    explicit CBound_Excavation(void* unused);

    std::string get_type_name(bool plural) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    // A click inside never selects an excavation; its outline is picked.
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    void copy_from(const CEntity* source) override;

    // Its keyword in the model file.
    virtual std::string GetKeyword() const;

    // Including the closing segment; 0 for a single vertex.
    double GetPerimeter() const;
    int GetNumber() const { return number_; }
    void SetNumber(int number) { number_ = number; }

private:
    std::int32_t number_ = -1;
};
