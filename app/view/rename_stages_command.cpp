/*
 * Lets the user rename the stage tabs: the current names go into a request, the application's
 * dialog edits it, and on OK the names are stored, the tabs relabelled and one edit committed. The
 * menu item is enabled by the same dialog test that guards the handler.
 */
#include "app/view/rename_stages_command.h"

#include <utility>

#include "app/child_frame.h"
#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

bool HasDialog(const CQuarvelApp* app) { return app && bool(app->dialogs().analysis.rename_stages); }

void OnRenameStageTabs(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    if (!doc || !doc->GetSettings() || !HasDialog(app)) return;
    auto* child = dynamic_cast<plat::MDIChildWnd*>(view.GetParentFrame());
    // Cancelling comes before the names are read, so the request reflects the settings as the
    // cancel leaves them.
    if (auto* frame = child ? dynamic_cast<CMainFrame*>(child->GetMDIFrame()) : nullptr) frame->OnCancelOperation();
    CAnalysisSettings& analysis = doc->GetSettings()->analysis();
    CAnalysisDialogs::RenameStages request;
    request.current_stage = view.GetCurrentStage();
    request.names = analysis.GetStageNames();
    if (!app->dialogs().analysis.rename_stages(request)) return;
    // A dialog that lost or gained rows would leave tabs without names.
    ResizeStageNames(request.names, analysis.GetStageCount());
    analysis.SetStageNames(std::move(request.names));
    for (plat::View* shown : doc->GetViews())
        if (auto* frame = dynamic_cast<CChildFrame*>(shown->GetParentFrame())) frame->RelabelStageTabs();
    // Committed last, once names and tabs agree; a cancelled dialog returns earlier and adds no
    // undo step.
    doc->CommitEdit("Rename Stage Tabs");
}

}  // namespace

void AddRenameStageTabsCommand(CQuarvelView& view, CQuarvelApp* app) {
    view.on_command(QV_CMD_RENAME_STAGES, [&view, app] { OnRenameStageTabs(view, app); });
    view.on_update(QV_CMD_RENAME_STAGES, [app](plat::CmdUI& ui) { ui.Enable(HasDialog(app)); });
}
