#pragma once

#include <cstdint>
#include <map>

#include "framework/entities/entity.h"
#include "framework/entities/hook_table.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/settings/analysis_settings.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/property_tables.h"

class GKT_EntityManager;
class GKT_Units;
class CPropertyDescriber;
class GKT_ViewMapper;

// The mesh set-up and the property tables of a model. Mesh and element types
// use the settings' codes, which differ from the mesh generator's
// (MeshOptionsFromSettings).
class CModelData : public CPropertyTables {
public:
    bool operator==(const CModelData&) const = default;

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

// The distributed loads by traction group id.
class CDistributedLoadTable : public std::map<int, CDistributedLoad> {
public:
    using std::map<int, CDistributedLoad>::map;
    // Emptied, then every pair of the other copied.
    void CopyFrom(const CDistributedLoadTable& other) { *this = other; }
};

// The model's non-geometric settings: an invisible, inactive entity of the
// model's entity manager, found through filter slot 1.
class CProjectSettings : public CEntity {
    PLAT_DECLARE_DYNCREATE(CProjectSettings, CEntity)

public:
    CProjectSettings();
    ~CProjectSettings() override;

    // Every setting of the source (its entity state with it).
    void copy_from(const CEntity* source) override;
    // The same settings, entity state aside.
    bool SameSettings(const CProjectSettings& other) const { return values_ == other.values_; }

    // Every material, liner, joint and bolt record and the model's gravity
    // and constant field stress to their defaults in the unit system; names
    // and colours stay.
    void ApplyUnitSystemDefaults(const GKT_Units& units);

    // The settings entity of a model's manager (the first of slot 1, else the
    // first entity of type 1017); null when there is none.
    static CProjectSettings* Find(GKT_EntityManager& manager);
    // Through the document hook (1) of the mapper; null without one.
    static CProjectSettings* Of(const GKT_ViewMapper* mapper);

    // The analysis mesh carries nodal forces (line loads).
    bool HasNodalForces() const { return values_.has_nodal_forces != 0; }
    void SetHasNodalForces(bool on) { values_.has_nodal_forces = on ? 1 : 0; }
    bool HasLoads() const { return values_.has_loads != 0; }
    void SetHasLoads(bool on) { values_.has_loads = on ? 1 : 0; }
    bool IsDiscretized() const { return values_.discretized != 0; }
    void SetDiscretized(bool on) { values_.discretized = on ? 1 : 0; }
    bool HasNodalSprings() const { return values_.has_nodal_springs != 0; }
    void SetHasNodalSprings(bool on) { values_.has_nodal_springs = on ? 1 : 0; }
    const std::string& GetCaption() const { return values_.caption; }

    CAnalysisSettings& analysis() { return values_.analysis; }
    const CAnalysisSettings& analysis() const { return values_.analysis; }
    // The field stress, the seismic load and the load split.
    CLoadingSettings& loading() { return values_.loading; }
    const CLoadingSettings& loading() const { return values_.loading; }
    CModelData& model_data() { return values_.model_data; }
    const CModelData& model_data() const { return values_.model_data; }
    CGroundwaterSettings& groundwater() { return values_.groundwater; }
    const CGroundwaterSettings& groundwater() const { return values_.groundwater; }

    // The distributed loads by traction group id. The load code adds and
    // replaces entries and never removes one: a group that is gone writes no
    // entry, so a stale one is never saved.
    const CDistributedLoadTable& distributed_loads() const { return values_.distributed_loads; }
    // Null when the table has no entry for the id.
    const CDistributedLoad* FindDistributedLoad(int group_id) const;
    void SetDistributedLoad(int group_id, const CDistributedLoad& load);
    // The table itself, for the traction groups' keyed block, which reads
    // into a copy and hands back the copy only when the whole block was read.
    CDistributedLoadTable& DistributedLoadTable() { return values_.distributed_loads; }

private:
    // Every setting in one value, so that a copy takes them all.
    struct Values {
        bool operator==(const Values&) const = default;

        std::uint8_t has_nodal_forces = 0;
        std::uint8_t has_loads = 0;
        std::uint8_t discretized = 0;
        std::uint8_t has_nodal_springs = 0;
        std::string caption = "QUARVEL - A FINITE ELEMENT ANALYSIS PACKAGE";
        CAnalysisSettings analysis;
        CLoadingSettings loading;
        CModelData model_data;
        CGroundwaterSettings groundwater;
        CDistributedLoadTable distributed_loads;
    };

    Values values_;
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
