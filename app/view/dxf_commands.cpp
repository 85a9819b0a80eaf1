#include "app/view/dxf_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr char kDxfFilter[] = "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||";
constexpr char kDxfExtension[] = "dxf";

// What an export writes: boundaries, piezometric lines and bolts.
bool HasExportable(CQuarvelDoc* doc) {
    if (!doc) return false;
    const GKT_EntityManager& manager = doc->get_entity_manager();
    return manager.has_entity(kDrawOrderBoundary, kAnyType, kAnyGroup) || manager.has_entity_of_kind(kTypeBolt);
}

bool IsProvided(const CQuarvelApp* app) {
    return app && app->dialogs().analysis.dxf_options && app->dialogs().importers.dxf;
}

CMainFrame* MainFrameOf(CQuarvelView& view) {
    auto* child = dynamic_cast<plat::MDIChildWnd*>(view.GetParentFrame());
    return child ? dynamic_cast<CMainFrame*>(child->GetMDIFrame()) : nullptr;
}

bool AskKinds(CQuarvelApp& app, CQuarvelDoc& doc, bool export_mode, CAnalysisDialogs::DxfOptions& options) {
    options.document = &doc;
    options.export_mode = export_mode;
    return app.dialogs().analysis.dxf_options(options);
}

void OnImportDxf(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    if (!doc || !doc->GetSettings() || !IsProvided(app)) return;
    CAnalysisDialogs::DxfOptions chosen;
    if (!AskKinds(*app, *doc, false, chosen)) return;
    std::filesystem::path path;
    if (!GetOpenFilePath(path, kDxfFilter, kDxfExtension)) return;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        const int error = errno;
        plat::message_box(OpenErrorText(error), std::string(),
                          plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    CMainFrame* frame = MainFrameOf(view);
    if (frame) frame->OnCancelOperation();
    const plat::BusyCursor busy;
    doc->TakeBoundarySnapshot();
    int& mesh_type = doc->GetSettings()->model_data().mesh_type;
    const int mesh_type_before = mesh_type;
    doc->GetChangeFlags().MarkGeometryEdited();

    CDxfExchangeLink::Options options;
    options.kinds = chosen.kinds;
    options.single_kind = chosen.single_kind;
    options.install_stage = view.GetCurrentStage();
    if (frame) {
        options.arc_segments = frame->dxf_arc_discretization();
        options.epsilon = frame->dxf_epsilon();
    }
    const bool imported = app->dialogs().importers.dxf->Import(file, *doc, options);
    std::fclose(file);
    if (imported) {
        if (frame) plat::route_command(*frame, QV_CMD_ZOOM_ALL);
        doc->CommitEdit("Imported DXF file");
        return;
    }
    doc->RestoreBoundarySnapshot();
    mesh_type = mesh_type_before;
    doc->get_entity_manager().sort_by_draw_order();
    if (frame) frame->OnCancelOperation();
    doc->ClearChangeFlags();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void OnExportDxf(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    if (!doc || !IsProvided(app)) return;
    CAnalysisDialogs::DxfOptions chosen;
    if (!AskKinds(*app, *doc, true, chosen)) return;
    const std::filesystem::path& own = doc->GetPathName();
    std::filesystem::path path = RemoveFileExtension(own.empty() ? doc->GetTitle() : own.string());
    if (!GetSaveFilePath(path, kDxfFilter, kDxfExtension)) return;
    if (CMainFrame* frame = MainFrameOf(view)) frame->OnCancelOperation();
    CDxfExchangeLink::Options options;
    options.kinds = chosen.kinds;
    int error = 0;
    const plat::BusyCursor busy;
    if (!app->dialogs().importers.dxf->Export(path, *doc, *view.get_mapper(), options, error))
        plat::message_box(SaveErrorText(error), std::string(), plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

void AddDxfCommands(CQuarvelView& view, CQuarvelApp* app) {
    view.on_command(QV_CMD_IMPORT_DXF, [&view, app] { OnImportDxf(view, app); });
    view.on_command(QV_CMD_EXPORT_DXF, [&view, app] { OnExportDxf(view, app); });
    view.on_update(QV_CMD_IMPORT_DXF,
                   [&view, app](plat::CmdUI& ui) { ui.Enable(IsProvided(app) && view.document() != nullptr); });
    view.on_update(QV_CMD_EXPORT_DXF, [&view, app](plat::CmdUI& ui) {
        ui.Enable(IsProvided(app) && HasExportable(view.document()));
    });
}
