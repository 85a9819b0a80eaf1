#pragma once

#include <cstdint>
#include <map>

#include "framework/entities/entity.h"
#include "framework/entities/hook_table.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/piezo_number_pool.h"
#include "model/objects/settings/property_tables.h"

class GKT_EntityManager;
class GKT_Units;
class CPropertyDescriber;
class GKT_ViewMapper;

// The analysis settings that the model objects read.
class CAnalysisSettings {
public:
    enum : int { kMinStages = 1, kMaxStages = 300 };
    enum : int { kPlaneStrain = 0, kAxisymmetric = 1 };

    int GetStageCount() const { return stage_count_; }
    // Clamped to 1..300.
    void SetStageCount(int count);
    int GetAnalysisType() const { return analysis_type_; }
    void SetAnalysisType(int type) { analysis_type_ = type; }
    bool IsStrengthReduction() const { return strength_reduction_; }
    void SetStrengthReduction(bool on) { strength_reduction_ = on; }
    bool HasSearchArea() const { return search_area_on_; }
    void GetSearchArea(double& x1, double& y1, double& x2, double& y2) const;
    void SetSearchArea(bool on, double x1, double y1, double x2, double y2);

private:
    bool strength_reduction_ = false;
    double search_x1_ = 0.0;
    double search_x2_ = 0.0;
    double search_y1_ = 0.0;
    double search_y2_ = 0.0;
    bool search_area_on_ = false;
    int stage_count_ = 1;
    int analysis_type_ = kPlaneStrain;
};

// The mesh set-up and the property tables of a model. Mesh and element types
// use the settings' codes, which differ from the mesh generator's
// (MeshOptionsFromSettings).
class CModelData : public CPropertyTables {
public:
    int approximate_element_count = 1500;
    double expansion_factor = 3.0;
    int mesh_type = kSettingsMeshGraded;
    int element_type = kSettingsElementT3;
    int excavation_nodes = 75;
    int external_nodes = 60;
    double gradation_factor = 0.1;
    std::uint8_t advanced_discretization = 0;
    // 0 restrained; 1 or more: infinite elements on the external boundary.
    int default_exterior_condition = 0;
};

// The groundwater settings; the pool hands out the piezometric line numbers.
class CGroundwaterSettings : public CPiezoNumberPool {
public:
    enum : int {
        kPiezometricLines = 0,
        kTotalHeadGrid = 2,
        kPressureHeadGrid = 3,
        kPorePressureGrid = 4,
        kFiniteElement = 5,
    };

    CGroundwaterSettings();
    // Every field back to its default in the unit system; the numbers in use
    // stay.
    void ApplyUnitDefaults(const GKT_Units& units);

    int method = kPiezometricLines;
    int stress_with_groundwater = 1;
    int iterations = 500;
    double tolerance = 1e-6;
    double unit_weight_of_water = 0.00981;  // Metric MPa until converted
    int interpolation_method = 1;
};

// The distributed loads by traction group id.
using CDistributedLoadTable = std::map<int, CDistributedLoad>;

// The model's non-geometric settings: an invisible, inactive entity of the
// model's entity manager, found through filter slot 1.
class CProjectSettings : public CEntity {
    PLAT_DECLARE_DYNCREATE(CProjectSettings, CEntity)

public:
    CProjectSettings();
    ~CProjectSettings() override;

    void copy_from(const CEntity* source) override;

    // The settings entity of a model's manager (the first of slot 1, else the
    // first entity of type 1017); null when there is none.
    static CProjectSettings* Find(GKT_EntityManager& manager);
    // Through the document hook (1) of the mapper; null without one.
    static CProjectSettings* Of(const GKT_ViewMapper* mapper);

    bool IsDiscretized() const { return discretized_ != 0; }
    void SetDiscretized(bool on) { discretized_ = on ? 1 : 0; }
    bool HasLoads() const { return has_loads_ != 0; }
    void SetHasLoads(bool on) { has_loads_ = on ? 1 : 0; }

    CAnalysisSettings& analysis() { return analysis_; }
    const CAnalysisSettings& analysis() const { return analysis_; }
    CModelData& model_data() { return model_data_; }
    const CModelData& model_data() const { return model_data_; }
    CGroundwaterSettings& groundwater() { return groundwater_; }
    const CGroundwaterSettings& groundwater() const { return groundwater_; }
    // The field stress, gravity ground surface included, that the stress
    // block and the ground-elevation labels draw.
    CFieldStressSettings& field_stress() { return field_stress_; }
    const CFieldStressSettings& field_stress() const { return field_stress_; }

    // The distributed loads by traction group id. The load code adds and
    // replaces entries and never removes one: a group that is gone writes no
    // entry, so a stale one is never saved.
    const std::map<int, CDistributedLoad>& distributed_loads() const { return distributed_loads_; }
    // Null when the table has no entry for the id.
    const CDistributedLoad* FindDistributedLoad(int group_id) const;
    void SetDistributedLoad(int group_id, const CDistributedLoad& load);
    // The table itself, for the traction groups' keyed block, which reads
    // into a copy and hands back the copy only when the whole block was read.
    CDistributedLoadTable& DistributedLoadTable() { return distributed_loads_; }

private:
    std::uint8_t has_loads_ = 0;
    std::uint8_t discretized_ = 0;
    CAnalysisSettings analysis_;
    CModelData model_data_;
    CGroundwaterSettings groundwater_;
    CFieldStressSettings field_stress_;
    std::map<int, CDistributedLoad> distributed_loads_;
};

// The bolt pattern tool's parameters, kept by the document between uses of
// the tool and edited by its dialog.
struct CBoltPatternParams {
    enum : int { kNormal = 0, kDrillPoint = 1, kAngle = 2 };
    enum : int { kNeverRemoved = 305 };

    int kind = kNormal;
    double angle = 0.0;  // degrees counter-clockwise from +x (kind 2)
    double length = 2.0;
    double spacing = 1.0;  // along the boundary
    int property_index = 0;
    int bolt_type = 0;  // of the property, filled in when the tool starts
    int install_stage = 0;
    int remove_stage = kNeverRemoved;
    std::uint8_t remove = 0;  // clear: the bolts are never removed
    std::uint8_t flip = 0;    // kind 0: the bolts on the other side
};

// What the document puts into hook 1 of its views' mappers: the way to the
// model's project settings.
class CProjectSettingsHook : public GKT_ViewOptionsBase {
public:
    virtual CProjectSettings* GetProjectSettings() const = 0;
    // The report's describer of property records; null: none (empty texts).
    virtual const CPropertyDescriber* GetPropertyDescriber() const { return nullptr; }
};
