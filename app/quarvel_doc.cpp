#include "app/quarvel_doc.h"

#include <string_view>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/file_names.h"
#include "framework/core/registry.h"
#include "framework/core/units.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/polyline_input.h"
#include "mesh/model/fe_mesh.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/groundwater/ponded_water.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/bolt_pattern.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/ruler.h"
#include "plat/registry_store.h"

namespace {

constexpr int kMetricMpa = 2;
constexpr int kMarkerExtentsClass = 51;
constexpr int kImageScaleStretched = 12202;
constexpr const char kUnitSystemName[] = "UnitSystem";

// Registered without view notification; the list places it by its draw
// order, and among equal orders by the order of creation.
template <class Entity>
Entity* add_default(GKT_EntityManager& manager, std::unique_ptr<Entity> entity) {
    Entity* added = entity.get();
    manager.add_entity(entity.release(), false);
    return added;
}

}  // namespace

// Hook 1 of the views' mappers: the document's project settings, followed
// through every reset that makes them anew.
class CQuarvelDoc::SettingsHook : public CProjectSettingsHook {
public:
    CProjectSettings* GetProjectSettings() const override { return settings ? *settings : nullptr; }
    CProjectSettings* const* settings = nullptr;
};

// The view's way to the entities of the document it draws.
class CQuarvelDoc::EntityListHook : public GKT_ViewOptionsBase {
public:
    GKT_EntityManager* manager = nullptr;
};

CQuarvelDoc::CQuarvelDoc(const GKT_DocServices& services, CQuarvelApp* app)
    : CInterfaceDoc(services),
      app_(app),
      settings_hook_(std::make_unique<SettingsHook>()),
      entity_list_hook_(std::make_unique<EntityListHook>()) {
    mesh_data_.SetEntityManager(&get_entity_manager());
    validation_rules_.set_entity_manager(&get_entity_manager());
    initialize();
    CFEMesh::SetOverlayDrawOrder(kDrawOrderMeshOverlay);
    custom_divisions_ = std::make_unique<CEnt_Discretization>(&get_entity_manager());
    greyscale_ = 0;
    auto_liner_removal_ = !app_ || app_->automatic_liner_removal() ? 1 : 0;
}

CQuarvelDoc::~CQuarvelDoc() {
    previous_material_mesh_.reset();
    custom_divisions_.reset();
    boundary_snapshot_.clear();
}

CProjectSettingsHook& CQuarvelDoc::GetSettingsHook() {
    settings_hook_->settings = &settings_;
    return *settings_hook_;
}

GKT_ViewOptionsBase& CQuarvelDoc::GetEntityListHook() {
    entity_list_hook_->manager = &get_entity_manager();
    return *entity_list_hook_;
}

void CQuarvelDoc::clear_member_pointers() {
    stage_mesh_ = nullptr;
    discretization_ = nullptr;
    material_mesh_ = nullptr;
    boundary_input_ = nullptr;
    bolt_pattern_ = nullptr;
    mode_entity = nullptr;
    second_mode_entity = nullptr;
}

void CQuarvelDoc::apply_manager_options() {
    GKT_EntityManager& manager = get_entity_manager();
    manager.set_grid_draw_order(kDrawOrderGridBelow);
    manager.set_excluded_data_tip_mode(kExcludedDataTipMode);
    manager.set_data_tip_mode(kDataTipMode, false);
    manager.set_developer_tips_allowed(false);
}

void CQuarvelDoc::apply_drawing_aid_defaults() {
    // The framework's defaults, with the model's own options over them.
    CInterfaceDoc::apply_drawing_aid_defaults();
    apply_manager_options();
}

void CQuarvelDoc::set_default_filter_slot() {
    CInterfaceDoc::set_default_filter_slot();
    SetUpModelFilterSlots(get_entity_manager());
}

void CQuarvelDoc::Initialize() {
    clear_member_pointers();
    apply_manager_options();
    CInterfaceDoc::initialize();

    get_units().set_system(kMetricMpa);
    read_unit_system();

    if (settings_ && app_) {
        std::string author = settings_->analysis().GetAuthor();
        std::string company = settings_->analysis().GetCompany();
        app_->ExchangeDefaultAuthor(author, false);
        app_->ExchangeDefaultCompany(company, false);
        settings_->analysis().SetAuthor(author);
        settings_->analysis().SetCompany(company);
    }
    bool by_factor = tool_settings_.custom_discretization.by_count == 0;
    if (app_) app_->ExchangeCustomDiscretizeByFactor(by_factor, false);
    tool_settings_.custom_discretization.by_count = by_factor ? 0 : 1;

    mode = mode_state = saved_mode = 0;

    auto image = std::make_unique<CMeasure_Image>();
    image->SetAboveGeometry(false);
    image->set_draw_order(kDrawOrderTraceImage);
    image->SetSecondDrawOrder(kDrawOrderTraceImageSecond);
    image->set_type_code(kTypeTraceImage);
    image->SetAlpha(true);
    image->SetAlphaPercent(0);
    image->SetTransparent(false);
    image->SetTransparentColor(plat::rgb(255, 255, 255));
    image->SetImageScaleStyle(kImageScaleStretched);
    image->hide();
    trace_image_ = image.get();
    get_entity_manager().add_entity(image.release(), true);
}

void CQuarvelDoc::read_unit_system() {
    const plat::RegistryStore* store = services().store;
    if (!store || !app_) return;
    GKT_Registry registry(*store);
    if (!registry.open_key(app_->get_registry_key(GKT_KEY_ROOT) + kUnitSystemName, false, plat::KEY_READ)) return;
    std::string name = registry.read_string(kUnitSystemName, std::string_view());
    get_units().exchange_system_name(false, name);
    ApplyUnitSystemDefaults();
    if (settings_) settings_->groundwater().ApplyUnitDefaults(get_units());
    if (ruler_) ruler_->SetDecimalTicks(get_units().is_metric() ? 1 : 0);
}

void CQuarvelDoc::CreateDefaultEntities() {
    CInterfaceDoc::create_polyline_input();
    GKT_EntityManager& manager = get_entity_manager();

    settings_ = add_default(manager, std::make_unique<CProjectSettings>());

    auto marker = std::make_unique<C2DPoint>();
    marker->set_extents_class(kMarkerExtentsClass);
    marker->set_point(0.0, 0.0);
    marker->set_type_code(kTypeReferenceMarker);
    marker->set_draw_order(kDrawOrderMarker);
    marker->set_line_colour(plat::rgb(255, 0, 0));
    marker->deactivate();
    reference_marker_ = add_default(manager, std::move(marker));

    auto elevation = std::make_unique<CEnt_GroundElevation>(manager);
    elevation->hide();
    ground_elevation_ = add_default(manager, std::move(elevation));

    auto stress = std::make_unique<CEnt_StressBlock>();
    stress->show();
    stress->SetFieldStress(&settings_->loading());
    stress->set_draw_order(kDrawOrderMarker);
    stress_block_ = add_default(manager, std::move(stress));

    auto ruler = std::make_unique<CEnt_Ruler>();
    ruler->set_draw_order(kDrawOrderRuler);
    ruler->set_type_code(kTypeAuxiliary);
    ruler->show();
    ruler->SetDecimalTicks(get_units().is_metric() ? 1 : 0);
    ruler_ = add_default(manager, std::move(ruler));

    discretization_ = add_default(manager, std::make_unique<CEnt_Discretization>(&manager));
    add_default(manager, std::make_unique<CEnt_PondedWater>());
    bolt_pattern_ = add_default(manager, std::make_unique<CEnt_QuarvelBoltPattern>());

    // The boundary-drawing mode's input. It is kept out of the drawing
    // tools' slot, which Delete All Tools empties and the tools' file walks.
    auto input = std::make_unique<GKT_PolylineInput>();
    GKT_ArcOptions options = input->get_arc_options();
    options.arc_construction = 1;
    input->set_arc_options(options);
    input->set_type_code(kTypeAuxiliary);
    input->set_draw_order(kDrawOrderInput);
    input->hide();
    boundary_input_ = add_default(manager, std::move(input));
}

bool CQuarvelDoc::read_from_path(const std::filesystem::path& path, bool snapshot) {
    reading_tools_ = true;
    const bool read = CInterfaceDoc::read_from_path(path, snapshot);
    reading_tools_ = false;
    return read;
}

void CQuarvelDoc::reset_entities() {
    if (reading_tools_)
        delete_drawing_tools();
    else
        ResetEntities();
}

void CQuarvelDoc::delete_drawing_tools() {
    GKT_EntityManager& manager = get_entity_manager();
    CEntityMark mark;
    if (!mark.has_slot()) return;
    manager.mark_filter_slot(GKT_DrawingToolList::kToolSlot, mark.get_id());
    manager.delete_marked(mark.get_id(), false);
}

void CQuarvelDoc::ResetEntities() {
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    if (stage_mesh_) mesh_data_.Capture(*stage_mesh_, stages);
    GKT_EntityManager& manager = get_entity_manager();
    if (trace_image_) manager.detach_entity(trace_image_);
    clear_member_pointers();
    settings_ = nullptr;
    CInterfaceDoc::reset_entities();
    if (trace_image_) manager.add_entity(trace_image_, true);
    previous_material_mesh_.reset();
}

bool CQuarvelDoc::OnNewDocument() {
    if (!begin_new_document()) return false;
    std::string title = GetTitle();
    const std::size_t blank = title.find(' ');
    if (blank != std::string::npos) title.erase(blank, 1);
    if (settings_) settings_->analysis().SetTitle(title);
    SetTitle(title);
    record_first_state("Created New Document");
    return true;
}

void CQuarvelDoc::OnCloseDocument() {
    CancelOperation();
    if (CMainFrame* frame = main_frame()) frame->CloseRollups();
    CInterfaceDoc::OnCloseDocument();
}

void CQuarvelDoc::CancelOperation() {
    if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
}

void CQuarvelDoc::SetModifiedFlag(bool modified) {
    CInterfaceDoc::SetModifiedFlag(modified);
    for (plat::View* view : GetViews())
        if (plat::FrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(true);
}

bool CQuarvelDoc::is_zip_path(const std::filesystem::path& path) const {
    return CInterfaceDoc::is_zip_path(path) || HasFileExtension(path.string(), "fez");
}

void CQuarvelDoc::WriteInfoReport(CInfoViewer* viewer) {
    // The model's analysis report comes with the report library; the
    // framework's serves until then, and always for the unit summary.
    CInterfaceDoc::write_info_report(viewer);
    unit_summary_ = 0;
}

void CQuarvelDoc::ApplyUnitSystemDefaults() {
    if (settings_) settings_->ApplyUnitSystemDefaults(get_units());
}

void CQuarvelDoc::InitEntityStages(CEntity& entity, int install_stage) {
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    if (auto* bolt = dynamic_cast<CSupport_Bolts*>(&entity)) {
        bolt->SetInstallStage(install_stage);
        bolt->SetRemoveStage(stages);
    } else if (auto* joint = dynamic_cast<CBound_Joint*>(&entity)) {
        joint->SetInstallStage(install_stage);
    }
}

CEntity* CQuarvelDoc::GetExternalBoundary() { return get_entity_manager().filter_list_first(kSlotExternalBoundaries); }

bool CQuarvelDoc::UsesFEGroundwater() const {
    return settings_ && stage_mesh_ && settings_->groundwater().method == CGroundwaterSettings::kFiniteElement &&
           settings_->analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric;
}

void CQuarvelDoc::ReturnToIdle() {
    RestoreBoundarySnapshot();
    if (stage_mesh_) stage_mesh_->ClearNodeSelection();
    mode = mode_state = 0;
    if (reference_marker_) {
        reference_marker_->deactivate();
        reference_marker_->set_marker_size(0);
    }
    if (GKT_PolylineInput* input = get_context().get_polyline_input()) {
        input->hide();
        input->clear_closed();
        input->set_lines_only(false);
    }
    if (boundary_input_) {
        boundary_input_->hide();
        boundary_input_->clear_closed();
        boundary_input_->set_lines_only(false);
    }
}

CMainFrame* CQuarvelDoc::main_frame() const { return app_ ? dynamic_cast<CMainFrame*>(app_->main_window()) : nullptr; }

CQuarvelViewLink* CQuarvelDoc::active_model_view() const {
    const CMainFrame* frame = main_frame();
    CQuarvelViewLink* active = frame ? frame->GetActiveQuarvelView() : nullptr;
    for (plat::View* view : GetViews())
        if (dynamic_cast<CQuarvelViewLink*>(view) == active && active) return active;
    return nullptr;
}
