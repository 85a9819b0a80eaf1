#pragma once

#include <cstdint>
#include <string>

#include "framework/core/point_list.h"
#include "model/objects/boundaries/meshable_poly.h"

class GKT_EntityManager;

// The outline of the whole model; it can be generated around the excavations.
class CBound_External : public CQuarvelMeshablePoly {
    PLAT_DECLARE_DYNCREATE(CBound_External, CQuarvelMeshablePoly)

public:
    enum : std::int32_t { kCreateBox = 0, kCreateCircle = 1, kCreateHull = 2, kCreateUserDefined = 3 };

    CBound_External();
    // For the loaders and importers; the argument is not used.
    explicit CBound_External(void* unused);

    std::string get_type_name(bool plural) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    // Everything but the creation type, which stays as it was.
    void copy_from(const CEntity* source) override;

    int GetCreationType() const { return creation_type_; }
    void SetCreationType(int type) { creation_type_ = type; }
    double GetExpansionFactor() const { return expansion_factor_; }
    void SetExpansionFactor(double factor) { expansion_factor_ = factor; }
    int GetNumber() const { return number_; }
    void SetNumber(int number) { number_ = number; }
    const CPointList& GetTemplatePoints() const { return template_; }

    // Generate the boundary around the manager's excavation boundaries: the
    // template (their box, the circle about it, their convex hull) moved out
    // by the expansion factor times the template box's smaller side, appended
    // as vertices. False with error set, and the boundary unchanged, when
    // there is no excavation, the template is degenerate (a side of zero
    // length, two coinciding consecutive points) or the factor is not finite.
    bool CreateBox(GKT_EntityManager& manager, std::string& error);
    bool CreateCircle(GKT_EntityManager& manager, std::string& error);
    bool CreateHull(GKT_EntityManager& manager, std::string& error);

private:
    bool BoxTemplate(GKT_EntityManager& manager, CPointList& points, std::string& error) const;
    bool OffsetAndAppend(const CPointList& points, std::string& error);

    std::int32_t creation_type_ = kCreateBox;
    double expansion_factor_ = 0.0;
    CPointList template_;
    std::int32_t number_ = -1;
};

// Every template point moved along the bisector of its corner so that each
// edge of a counter-clockwise polygon moves out by d. False when two
// consecutive points coincide (no bisector).
bool OffsetPolygonByBisectors(const CPointList& points, double d, CPointList& out);
