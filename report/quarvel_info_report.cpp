#include "report/quarvel_info_report.h"

#include <cfloat>
#include <set>
#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "framework/entities/entity.h"
#include "model/file/property_marks.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "report/describers/material_description.h"
#include "report/describers/support_descriptions.h"

namespace {

using Kind = GKT_InfoLineKind;

constexpr int kReportedKinds[] = {
    kTypeExcavation,    kTypeExternal, kTypeStage,           kTypeMaterial,    kTypeStructuralInterface,
    kTypeJoint,         kTypeBolt,     kTypePiezometricLine, kTypeBoltPattern, kTypeDischargeSection,
    kTypeSSRSearchArea,
};

}  // namespace

CReportLineKinds GetReportLineKinds(bool for_dialog) {
    if (for_dialog) return {0, Kind::small_text, Kind::small_heading};
    return {1, Kind::text, Kind::sub_heading};
}

CQuarvelInfoReport::CQuarvelInfoReport() = default;

CQuarvelInfoReport::~CQuarvelInfoReport() = default;

bool CQuarvelInfoReport::IsReportedEntityKind(const CEntity& entity) const {
    const int kind = entity.get_type_code();
    for (const int reported : kReportedKinds)
        if (kind == reported) return true;
    return false;
}

const GKT_Units& CQuarvelInfoReport::units() const {
    // A report without a unit system labels as the defaults are given.
    static const GKT_Units kDefault(kUnitsMetricMPa);
    return GetUnits() ? *GetUnits() : kDefault;
}

std::string CQuarvelInfoReport::StageNameOfNumber(int number) const {
    if (settings_ && number >= 1 && number <= settings_->analysis().GetStageCount())
        return settings_->analysis().GetStageName(number - 1);
    return FormatString("Stage %d", number);
}

void CQuarvelInfoReport::WriteSectionHeading(const char* heading, bool blank_after) {
    WriteLine(std::string(), Kind::text);
    WriteLine(heading, Kind::heading);
    if (blank_after) WriteLine(std::string(), Kind::text);
}

void CQuarvelInfoReport::WriteToViewer(CInfoViewer* viewer) {
    if (!settings_ || !viewer) return;
    SetViewer(viewer);
    WriteAll();
}

void CQuarvelInfoReport::WriteAll() {
    if (!settings_) return;
    WriteTitle();
    WriteAnalysisSettings();
    WriteLoading();
    WriteMeshInfo();
    WriteDisplacementReset();
    WriteMaterials();
    WriteLiners();
    WriteJoints();
    WriteCompositeLiners();
    WriteStructuralInterfaces();
    WriteBolts();
    WriteCoordinates();
}

// Property sections.

void CQuarvelInfoReport::WriteMaterials() {
    if (!settings_) return;
    WriteSectionHeading("Material Properties", false);
    const std::vector<CMaterialProperties>& materials = settings_->model_data().materials;
    for (int i = 0; i < int(materials.size()); ++i) {
        // The mesh's table of the materials in use, built in one pass over
        // its elements, answers for every record.
        if (mesh_ && !mesh_->IsMaterialPresent(i + 1, -1)) continue;
        const CMaterialProperties& material = materials[std::size_t(i)];
        WriteLine(std::string(), Kind::text);
        WriteLine(FormatString("Material: %s", material.name.c_str()), Kind::sub_heading);
        WriteMaterialStageChanges(&material, true, false, kDescribeAll, nullptr, DBL_MAX, DBL_MAX);
    }
}

void CQuarvelInfoReport::WriteLiners() {
    if (!settings_) return;
    const CModelData& tables = settings_->model_data();
    CPropertyMarks layers, joint_layers;
    MarkCompositeLayersInUse(mesh_, tables.structural_properties, int(tables.liners.size()), int(tables.joints.size()),
                             layers, joint_layers);
    // Liner property ids are 1-based.
    const std::vector<char> used = mesh_ ? mesh_->UsedLinerProperties(int(tables.liners.size()) + 1, -1)
                                         : std::vector<char>();
    bool headed = false;
    for (int i = 0; i < int(tables.liners.size()); ++i) {
        const bool layer = std::size_t(i) < layers.size() && layers[std::size_t(i)];
        if (mesh_ && !layer && !used[std::size_t(i) + 1]) continue;
        if (!headed) WriteSectionHeading("Liner Properties", false);
        headed = true;
        const CLinerProperties& liner = tables.liners[std::size_t(i)];
        WriteLine(std::string(), Kind::text);
        WriteLine(FormatString("Liner: %s", liner.name.c_str()), Kind::sub_heading);
        WriteLinerStageChanges(&liner, true, false);
    }
}

void CQuarvelInfoReport::WriteJoints() {
    if (!settings_) return;
    const CModelData& tables = settings_->model_data();
    CPropertyMarks liner_layers, layers;
    MarkCompositeLayersInUse(mesh_, tables.structural_properties, int(tables.liners.size()), int(tables.joints.size()),
                             liner_layers, layers);
    const std::vector<char> used =
        mesh_ ? mesh_->UsedJointProperties(int(tables.joints.size()), -1, false) : std::vector<char>();
    bool headed = false;
    for (int i = 0; i < int(tables.joints.size()); ++i) {
        const bool layer = std::size_t(i) < layers.size() && layers[std::size_t(i)];
        if (mesh_ && !layer && !used[std::size_t(i)]) continue;
        if (!headed) WriteSectionHeading("Joint Properties", false);
        headed = true;
        const CJointProperties& joint = tables.joints[std::size_t(i)];
        WriteLine(std::string(), Kind::text);
        WriteLine(FormatString("Joint: %s", joint.name.c_str()), Kind::sub_heading);
        WriteJointStageChanges(&joint, true, false);
    }
}

void CQuarvelInfoReport::WriteCompositeLiners() {
    if (!settings_ || (mesh_ && mesh_->GetLinerElementCount() == 0)) return;
    const std::vector<CCompositeProperty>& composites = settings_->model_data().composite_properties;
    bool headed = false;
    for (int i = 0; i < int(composites.size()); ++i) {
        if (mesh_ && !mesh_->IsCompositeLinerPropertyUsed(i)) continue;
        if (!headed) WriteSectionHeading("Composite Liner Properties", true);
        headed = true;
        const CCompositeProperty& composite = composites[std::size_t(i)];
        WriteLine(std::string(), Kind::text);
        WriteLine(FormatString("Composite name: %s", composite.name.c_str()), Kind::sub_heading);
        WriteCompositeLayers(&composite);
    }
}

void CQuarvelInfoReport::WriteStructuralInterfaces() {
    if (!settings_ || (mesh_ && !mesh_->HasStructuralInterfaces())) return;
    const std::vector<CCompositeProperty>& interfaces = settings_->model_data().structural_properties;
    bool headed = false;
    for (int i = 0; i < int(interfaces.size()); ++i) {
        if (mesh_ && !mesh_->IsStructuralPropertyUsed(i, false)) continue;
        if (!headed) WriteSectionHeading("Structural Interface Properties", false);
        headed = true;
        const CCompositeProperty& interface = interfaces[std::size_t(i)];
        WriteLine(std::string(), Kind::text);
        WriteLine(FormatString("Structural Interface: %s", interface.name.c_str()), Kind::sub_heading);
        AddTextLinesIndented(DescribeStructuralInterface(*settings_, &interface), Kind::text, 2);
    }
}

void CQuarvelInfoReport::WriteBolts() {
    if (!settings_) return;
    const std::vector<CBoltProperties>& bolts = settings_->model_data().bolts;
    // The records the marked bolts use; an index outside the table is no record.
    std::set<int> used;
    if (GKT_EntityManager* entities = GetEntityManager()) {
        std::vector<CEntity*> marked;
        if (CMarkedEntityIterator(*entities, kStateMark25).CollectAll(marked) == 0) return;
        for (const CEntity* entity : marked)
            if (const auto* bolt = dynamic_cast<const CSupport_Bolts*>(entity)) used.insert(bolt->GetPropertyIndex());
    }
    bool headed = false;
    for (int i = 0; i < int(bolts.size()); ++i) {
        if (GetEntityManager() && used.count(i) == 0) continue;
        if (!headed) WriteSectionHeading("Bolt Properties", true);
        headed = true;
        WriteBoltRecord(&bolts[std::size_t(i)]);
    }
}

// Per-stage writers.

void CQuarvelInfoReport::WriteMaterialStageChanges(const CMaterialProperties* material, bool with_stages,
                                                   bool for_dialog, int groups, const DPoint* point,
                                                   double reduction_factor, double reduction_stress) {
    if (!settings_ || !material) return;
    const CReportLineKinds kinds = GetReportLineKinds(for_dialog);
    const GKT_Units& u = units();
    AddTextLines(DescribeMaterialProperties(*settings_, material, u, -1, nullptr, false, groups, point,
                                            reduction_factor, reduction_stress),
                 kinds.text);
    if (with_stages) {
        const bool solid =
            (groups & kDescribeLoadingAndElastic) && (groups & kDescribeStrength) && material->stage_factors_on;
        const bool hydraulic = (groups & kDescribeGroundwater) && material->hydraulic_stage_factors_on;
        for (int s = 0; s < kStageSlotCount && (solid || hydraulic); ++s) {
            const bool taken = (solid && material->stage_factors[std::size_t(s)].marked) ||
                               (hydraulic && material->hydraulic_stage_factors[std::size_t(s)].active);
            if (!taken) continue;
            std::string changed;
            DescribeMaterialProperties(*settings_, material, u, s, &changed, false, groups, point, reduction_factor,
                                       reduction_stress);
            if (changed.empty()) continue;
            WriteIndentedLine("Properties changed in " + settings_->analysis().GetStageName(s), kinds.heading,
                              kinds.base_indent);
            AddTextLinesIndented(changed, kinds.text, kinds.base_indent + 1);
        }
    }
    if (!for_dialog && material->HasCustomFieldStress()) {
        WriteLine("Custom Field Stress:", Kind::sub_heading);
        WriteFieldStress(&material->own_gravity, &material->own_constant);
    }
}

void CQuarvelInfoReport::WriteLinerStageChanges(const CLinerProperties* liner, bool with_stages, bool for_dialog) {
    if (!liner) return;
    const CReportLineKinds kinds = GetReportLineKinds(for_dialog);
    const GKT_Units& u = units();
    AddTextLines(DescribeLinerProperties(liner, u, -1, nullptr, false), kinds.text);
    if (!with_stages || !liner->staged) return;
    for (int s = 0; s < kStageSlotCount; ++s) {
        if (!liner->stage_factors[std::size_t(s)].marked) continue;
        std::string changed;
        DescribeLinerProperties(liner, u, s, &changed, false);
        if (changed.empty()) continue;
        const std::string name = settings_ ? settings_->analysis().GetStageName(s) : FormatString("Stage %d", s + 1);
        WriteIndentedLine("Properties changed in " + name, kinds.heading, kinds.base_indent);
        AddTextLinesIndented(changed, kinds.text, kinds.base_indent + 1);
    }
}

void CQuarvelInfoReport::WriteJointStageChanges(const CJointProperties* joint, bool with_stages, bool for_dialog) {
    if (!settings_ || !joint) return;
    const CReportLineKinds kinds = GetReportLineKinds(for_dialog);
    const GKT_Units& u = units();
    const int stages = settings_->analysis().GetStageCount();
    AddTextLines(DescribeJointProperties(*settings_, joint, u, -1, nullptr, false, stages), kinds.text);
    if (!with_stages || !joint->staged_slip) return;
    for (int s = 0; s < kStageSlotCount; ++s) {
        if (!joint->stage_factors[std::size_t(s)].defined) continue;
        std::string changed;
        DescribeJointProperties(*settings_, joint, u, s, &changed, false, stages);
        if (changed.empty()) continue;
        WriteIndentedLine("Properties changed in " + settings_->analysis().GetStageName(s), kinds.heading,
                          kinds.base_indent);
        AddTextLinesIndented(changed, kinds.text, kinds.base_indent + 1);
    }
}

void CQuarvelInfoReport::WriteCompositeLayers(const CCompositeProperty* composite) {
    if (!settings_) return;
    AddTextLines(DescribeCompositeLayers(*settings_, composite), Kind::text);
}
