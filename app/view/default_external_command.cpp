/*
 * Switches the model's default exterior condition through a dialog supplied by the application.
 * The registered handler stops the running operation and turns off the groundwater display, then
 * lets the dialog edit a local choice. The document changes only when that choice is valid and
 * differs from the stored one; then the infinite elements are added or removed and the edit is
 * committed.
 */
#include "app/view/default_external_command.h"

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "model/objects/settings/project_settings.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"

namespace {

// The dialog's radio index: a stored condition above 0 is infinite elements.
constexpr int kFixedPinned = 0;
constexpr int kInfiniteElements = 1;

bool HasDialog(const CQuarvelApp* app) { return app && bool(app->dialogs().analysis.default_external); }

void OnDefaultExternal(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    if (!doc || !doc->GetSettings() || !HasDialog(app)) return;
    auto* child = dynamic_cast<plat::MDIChildWnd*>(view.GetParentFrame());
    if (auto* frame = child ? dynamic_cast<CMainFrame*>(child->GetMDIFrame()) : nullptr) frame->OnCancelOperation();
    if (view.options().groundwater_conditions) {
        view.options().groundwater_conditions = false;
        view.Invalidate(true);
    }
    int& stored = doc->GetSettings()->model_data().default_exterior_condition;
    // Folds the stored number to a radio index: a stored 3 becomes 1, so picking infinite elements
    // again counts as no change and leaves the 3 in place.
    const int before = stored > 0 ? kInfiniteElements : kFixedPinned;
    int choice = before;
    if (!app->dialogs().analysis.default_external(choice)) return;
    if (choice != kFixedPinned && choice != kInfiniteElements) return;
    if (choice == before) return;
    stored = choice;
    {
        const plat::BusyCursor busy;
        if (choice == kInfiniteElements)
            doc->AddInfiniteElements();
        else
            doc->RemoveInfiniteElements();
    }
    doc->CommitEdit("Set default external");
}

}  // namespace

void AddDefaultExternalCommand(CQuarvelView& view, CQuarvelApp* app) {
    view.on_command(QV_CMD_DEFAULT_EXTERNAL, [&view, app] { OnDefaultExternal(view, app); });
    view.on_update(QV_CMD_DEFAULT_EXTERNAL, [app](plat::CmdUI& ui) { ui.Enable(HasDialog(app)); });
}

