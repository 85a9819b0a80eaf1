#include "app/quarvel_doc.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/shell/status_bar.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "framework/entities/view_mapper.h"
#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "framework/core/progress.h"
#include "framework/core/replacing_file.h"
#include "framework/core/sectioned_file.h"
#include "framework/core/registry.h"
#include "framework/core/units.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/polyline_input.h"
#include "model/meshes/fe_mesh.h"
#include "model/file/model_file_service.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/mesh_files.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/groundwater/ponded_water.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/bolt_pattern.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/ssr_search_area.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/ruler.h"
#include "plat/busy_cursor.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMetricMpa = 2;
// The status bar's progress while a model file is read: the file itself,
// then the meshes, then the rest.
constexpr double kReadPercent = 72.0;
// The program version from which files carry the keyed model sections.
constexpr double kFirstKeyedVersion = 5.9;
constexpr int kMeshTakenPercent = 84;
constexpr int kDonePercent = 100;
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
    const CPropertyDescriber* GetPropertyDescriber() const override {
        return app ? app->dialogs().reports.describer.get() : nullptr;
    }
    CProjectSettings* const* settings = nullptr;
    const CQuarvelApp* app = nullptr;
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
      entity_list_hook_(std::make_unique<EntityListHook>()),
      file_service_(std::make_unique<CModelFileService>(*this)) {
    mesh_data_.SetEntityManager(&get_entity_manager());
    validation_rules_.set_entity_manager(&get_entity_manager());
    initialize();
    CFEMesh::SetOverlayDrawOrder(kDrawOrderMeshOverlay);
    custom_divisions_ = std::make_unique<CEnt_Discretization>(&get_entity_manager());
    greyscale_ = 0;
    auto_liner_removal_ = !app_ || app_->automatic_liner_removal() ? 1 : 0;
    RegisterDocumentCommands();
}

CQuarvelDoc::~CQuarvelDoc() {
    previous_material_mesh_.reset();
    custom_divisions_.reset();
    boundary_snapshot_.clear();
    boundary_snapshot_taken_ = false;
}

CProjectSettingsHook& CQuarvelDoc::GetSettingsHook() {
    settings_hook_->settings = &settings_;
    settings_hook_->app = app_;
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

fs::path CQuarvelDoc::ToolsFileBeside(const fs::path& model_file) {
    fs::path path = MeshFilesBase(model_file);
    path += ".gkt";
    return path;
}

bool CQuarvelDoc::write_to_path(const fs::path& path, bool snapshot) { return WriteModelFile(path, snapshot); }

bool CQuarvelDoc::read_from_path(const fs::path& path, bool snapshot) {
    // Snapshots are never compressed; a recovered one keeps its own road.
    if (!snapshot && is_zip_path(path)) return OpenCompressed(path);
    return ReadModelFile(path, snapshot);
}

bool CQuarvelDoc::WriteModelFile(const fs::path& path, bool snapshot) {
    return write_with_tools(path, snapshot, [&] { return file_service_->WriteModelFile(path, snapshot); });
}

bool CQuarvelDoc::SaveCompressed(const fs::path& path) {
    {
        const plat::BusyCursor busy;
        if (!file_service_->SaveCompressed(path, [&](const fs::path& tools) { return write_tools_file(tools, path, false); }))
            return false;
    }
    // Old entries that could not be carried over were left out: said once.
    std::string notes;
    for (const std::string& note : file_service_->GetNotes()) notes += (notes.empty() ? "" : "\n") + note;
    if (!notes.empty()) plat::message_box(notes, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    return true;
}

bool CQuarvelDoc::write_tools_file(const fs::path& tools, const fs::path& chosen, bool snapshot) {
    if (CInterfaceDoc::write_to_path(tools, snapshot)) return true;
    const GKT_SectionedFile* file = get_sectioned_file();
    std::string text = file ? file->get_error_text() : std::string();
    if (text.empty()) text = "The drawing tools could not be saved.";
    plat::message_box(text + "\n" + chosen.string(), std::string(), plat::MB_OK | plat::MB_ICONERROR);
    return false;
}

bool CQuarvelDoc::write_with_tools(const fs::path& path, bool snapshot, const std::function<bool()>& write_model) {
    const plat::BusyCursor busy;
    const fs::path tools = ToolsFileBeside(path);
    // The old tools stay reachable until the model file has taken its place,
    // so that a failed save puts them back.
    // Messages name the file the user chose: the tools beside it are the
    // save's own business.
    fs::path kept;
    if (!snapshot && PathExists(tools)) {
        kept = KeepBeside(tools);
        if (kept.empty()) {
            plat::message_box(SaveErrorText(errno) + "\n" + path.string(), std::string(),
                              plat::MB_OK | plat::MB_ICONERROR);
            return false;
        }
    }
    if (!write_tools_file(tools, path, snapshot)) {
        if (!kept.empty()) ::unlink(kept.c_str());
        return false;
    }
    if (!write_model()) {
        // The service has said why; the tools go back to the old pair.
        if (!kept.empty()) {
            ::rename(kept.c_str(), tools.c_str());
        } else if (!snapshot) {
            ::unlink(tools.c_str());
        }
        return false;
    }
    if (!kept.empty()) ::unlink(kept.c_str());
    return true;
}

bool CQuarvelDoc::OnSaveDocument(const fs::path& path) {
    CancelOperation();
    // A save that failed has said so; the document stays modified.
    const bool saved = is_zip_path(path) ? SaveCompressed(path) : WriteModelFile(path, false);
    if (!saved) return false;
    mark_document_saved();
    return true;
}

bool CQuarvelDoc::ReadModelFile(const fs::path& path, bool snapshot) {
    return read_with_tools(path, snapshot, false, [&](GKT_ReadProgress* progress, const TakeTools&) {
        return file_service_->ReadModelFile(path, snapshot, progress);
    });
}

bool CQuarvelDoc::OpenCompressed(const fs::path& path) {
    return read_with_tools(path, false, true, [&](GKT_ReadProgress* progress, const TakeTools& take_tools) {
        return file_service_->OpenCompressed(path, progress, take_tools);
    });
}

bool CQuarvelDoc::read_with_tools(const fs::path& path, bool snapshot, bool from_archive,
                                  const std::function<bool(GKT_ReadProgress*, const TakeTools&)>& read_model) {
    const plat::BusyCursor busy;
    read_error_.clear();
    if (!is_initialized()) Initialize();
    change_flags_.Clear();
    // The tools are read aside: a model whose tools file is damaged still
    // opens, but an undo step is restored whole or not at all.
    const fs::path tools_path = ToolsFileBeside(path);
    std::string tools_name = tools_path.string();
    GKT_EntityManager tools;
    std::string tools_error;
    bool tools_taken = false;
    const auto read_tools = [&](const fs::path& file) {
        if (read_drawing_tools_aside(file, tools)) return;
        const GKT_SectionedFile* sectioned = get_sectioned_file();
        tools_error = sectioned ? sectioned->get_error_text() : std::string();
        if (tools_error.empty()) tools_error = "The file could not be read.";
    };
    const TakeTools take_tools = [&](const fs::path& file, const std::string& name, const std::string& error) {
        tools_taken = true;
        tools_name = name;
        tools_error = error;
        if (error.empty()) read_tools(file);
    };
    if (!from_archive) {
        if (PathExists(tools_path)) {
            read_tools(tools_path);
        } else if (snapshot) {
            tools_error = "The file does not exist.";
        }
    }
    if (snapshot && !tools_error.empty()) {
        read_error_ = tools_path.string() + ":\n" + tools_error;
        return false;
    }
    CMainFrame* frame = main_frame();
    GKT_StatusBar* bar = frame ? &frame->get_status_bar() : nullptr;
    GKT_ReadProgress progress(bar, 0.0, kReadPercent);
    // A snapshot that does not read fails an undo, whose one message gives
    // the reason: what the reading would have shown is kept for it.
    std::vector<std::string> held;
    plat::MessageBoxHandler shown;
    if (snapshot)
        shown = plat::set_message_box_handler([&held](const std::string& text, const std::string&, unsigned flags) {
            held.push_back(text);
            return plat::default_message_box_answer(flags);
        });
    const bool read = read_model(&progress, take_tools);
    if (snapshot) plat::set_message_box_handler(std::move(shown));
    // An archive made before the tools went into it keeps them beside it.
    if (read && from_archive && !tools_taken && PathExists(tools_path)) read_tools(tools_path);
    if (!read) {
        read_error_ = file_service_->GetErrorText();
        for (const std::string& text : held)
            if (text != read_error_) read_error_ += (read_error_.empty() ? "" : "\n") + text;
        if (bar) bar->hide_progress();
        return false;
    }
    for (const std::string& text : held) plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
    // What the read could not take as it stood, in one warning.
    std::string notes;
    for (const std::string& note : file_service_->GetNotes()) notes += (notes.empty() ? "" : "\n\n") + note;
    if (!notes.empty()) plat::message_box(notes, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    // No stage beyond the last carries a setting: the file holds none, and
    // the records a read starts from may still hold some from before it.
    if (settings_) ClearStageMarksFrom(settings_->analysis().GetStageCount());
    place_drawing_tools(tools, tools_taken ? fs::path(tools_name) : tools_path, snapshot);
    if (!tools_error.empty())
        plat::message_box("The drawing tools of the model could not be read from \"" + tools_name + "\":\n" +
                          tools_error);
    finish_reading(bar);
    return true;
}

void CQuarvelDoc::BeginTakingModel() {
    DiscardBoundarySnapshot();
    ResetEntities();
    ApplyUnitSystemDefaults();
    change_flags_.Clear();
}

void CQuarvelDoc::SelectUnitSystem(int code) {
    get_units().set_system(code);
    ApplyUnitSystemDefaults();
    if (settings_) settings_->groundwater().ApplyUnitDefaults(get_units());
    if (ruler_) ruler_->SetDecimalTicks(get_units().is_metric() ? 1 : 0);
}

void CQuarvelDoc::TakeMeshes(CStageMesh* analysis, std::unique_ptr<CMaterialMesh> current,
                             std::unique_ptr<CMaterialMesh> before_edit) {
    stage_mesh_ = analysis;
    material_mesh_ = current.get();
    if (current) get_entity_manager().add_entity(current.release(), false);
    previous_material_mesh_ = std::move(before_edit);
}

std::string CQuarvelDoc::RepairOlderBoundaries() {
    if (discretization_ && !(settings_ && settings_->IsDiscretized())) discretization_->ResetBoundaryDiscretizations();
    // Without the optional rules. Boundaries a rule refuses stay as read: the
    // model still opens, and the next edit's validation reports them again.
    std::string message;
    if (ValidateBoundaries(get_entity_manager(), settings_, false, message)) return {};
    return "The boundaries of this older file could not be brought up to date and were kept as read" +
           (message.empty() ? std::string(".") : ":\n" + message);
}

void CQuarvelDoc::finish_reading(GKT_StatusBar* bar) {
    const auto progress = [bar](int percent) {
        if (bar && bar->is_visible()) bar->set_position(percent);
    };
    program_version_ = file_service_->GetProgramVersion();
    progress(kMeshTakenPercent);
    // The service hands over an analysis mesh only when it received nodes
    // and elements: a model without them is not meshed.
    if (settings_) {
        settings_->SetHasNodalForces(stage_mesh_ && stage_mesh_->HasNodalForces());
        settings_->SetHasNodalSprings(stage_mesh_ && stage_mesh_->HasSprings());
    }
    // Every model window shows one tab per stage read (undo follows a
    // changed stage count).
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    for (plat::View* view : GetViews())
        if (auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame())) frame->SetNumStageTabs(stages);
    if (stress_block_ && settings_) stress_block_->SetFieldStress(&settings_->loading());
    RebuildPiezoPool();
    ClearStalePiezoNumbers();
    progress(kDonePercent);
    GKT_EntityManager& manager = get_entity_manager();
    if (stage_mesh_) {
        ApplyJointInstallStagesToMesh(manager, settings_, stage_mesh_);
        // Files before the version 6 sections kept their distributed loads
        // only on the mesh edges.
        if (program_version_ < kFirstKeyedVersion && settings_)
            RecreateTractionGroupsFromMesh(manager, *settings_, stage_mesh_);
    }
    UpdateJointStagePresence(manager, material_mesh_, true);
    if (stage_mesh_) RegisterJointStagesInMesh(manager, stage_mesh_);
    change_flags_.loads = 1;
    if (ruler_) ruler_->SetDecimalTicks(get_units().is_metric() ? 1 : 0);
    RebuildSSRSearchArea(manager, settings_);
    manager.sort_by_draw_order();
    change_flags_.materialColours = 1;
    change_flags_.pondedWater = 1;
    CommitChanges(false, nullptr);
    if (bar) bar->hide_progress();
}

void CQuarvelDoc::reset_entities() { ResetEntities(); }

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
    LoadDefaultProperties();
    record_first_state("Created New Document");
    return true;
}

void CQuarvelDoc::LoadDefaultProperties() {
    const fs::path folder = app_ ? app_->properties_folder() : fs::path(CQuarvelApp::GetProgramFolder());
    // No file: the built-in tables. A damaged one leaves them too, but the
    // user who put it there is told.
    if (!file_service_->LoadDefaultProperties(folder))
        plat::message_box("The default properties could not be read from \"" +
                              (folder / CModelFileService::kDefaultPropertiesFile).string() + "\":\n" +
                              file_service_->GetErrorText(),
                          std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

void CQuarvelDoc::OnCloseDocument() {
    closing_ = true;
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
    if (!viewer) return;
    if (unit_summary_) {
        CInterfaceDoc::write_info_report(viewer);
        unit_summary_ = 0;
        return;
    }
    viewer->SelectAllText();
    viewer->BeginRtf(false);
    GKT_EntityManager& entities = get_entity_manager();
    // The report lists the properties of the bolts it finds marked.
    entities.mark_all_of_kind(kTypeBolt, kStateMark25);
    if (app_ && app_->dialogs().reports.model_report) {
        CReportServices::ModelReport request;
        request.document = this;
        request.viewer = viewer;
        for (plat::View* view : GetViews()) {
            auto* cad = dynamic_cast<GKT_ViewCAD*>(view);
            if (!cad || !cad->get_mapper()) continue;
            int decimals = -1, transparent = 0;
            plat::Colour text = 0, background = 0;
            cad->get_mapper()->get_label_style(decimals, text, background, transparent);
            if (decimals < 0) continue;
            request.number_format = FixedFormatSpec(decimals);
            break;
        }
        if (CMainFrame* frame = main_frame()) request.coordinates_mode = frame->infoviewer_coordinates();
        app_->dialogs().reports.model_report(request);
    }
    viewer->EndRtf();
    entities.clear_mark(kStateMark25);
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
