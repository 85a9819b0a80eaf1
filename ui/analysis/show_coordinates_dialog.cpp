#include "ui/analysis/show_coordinates_dialog.h"

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/quarvel_doc.h"
#include "app/interface_view.h"
#include "framework/cad/view/app_services.h"
#include "plat/docview.h"
#include "plat/ui_thread.h"
#include "plat/window_placement_target.h"

namespace {

// The model view the user works in: the active window's, when it is one.
CInterfaceView* active_model_view(const CMainFrame* frame) {
    const plat::MDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CInterfaceView*>(child->GetActiveView()) : nullptr;
}

}  // namespace

CShowCoordinatesDialog::CShowCoordinatesDialog(CMainFrame* frame) : CPickListRollup(kRegistryName) {
    SetOwnerSlot(frame);
}

CShowCoordinatesDialog::~CShowCoordinatesDialog() { DestroyWindow(); }

bool CShowCoordinatesDialog::Create() { return CreateRollup(make_template(IDD, "Show Coordinates"), m_owner); }

void CShowCoordinatesDialog::BringToFront() {
    if (!has_window()) return;
    ShowWindow(plat::SW_SHOW);
    BringWindowToTop();
}

void CShowCoordinatesDialog::FillKinds() {
    for (const Kind& kind : kKinds) {
        m_kindNames.emplace_back(kind.name);
        m_kindCodes.push_back(kind.code);
    }
}

CPickListRollup::ViewContext CShowCoordinatesDialog::GetActiveViewContext() const {
    ViewContext context;
    CInterfaceView* view = active_model_view(m_owner);
    if (!view) return context;
    context.view = view;
    context.mapper = view->get_mapper();
    if (auto* doc = dynamic_cast<CQuarvelDoc*>(view->GetDocument())) context.manager = &doc->get_entity_manager();
    return context;
}

void CShowCoordinatesDialog::GetDocumentViewContexts(std::vector<plat::View*>& views,
                                                     std::vector<GKT_ViewMapper*>& mappers) const {
    views.clear();
    mappers.clear();
    const CInterfaceView* active = active_model_view(m_owner);
    plat::Document* doc = active ? active->GetDocument() : nullptr;
    if (!doc) return;
    for (plat::View* view : doc->GetViews())
        if (auto* model_view = dynamic_cast<CInterfaceView*>(view)) {
            views.push_back(model_view);
            mappers.push_back(model_view->get_mapper());
        }
}

std::string CShowCoordinatesDialog::GetSettingsKey() const {
    const GKT_AppServices* services = m_owner ? AppServicesOf(m_owner->app()) : nullptr;
    return services ? services->get_registry_key(GKT_KEY_COORDINATES) : std::string();
}

void CShowCoordinatesDialog::close_window() {
    DestroyWindow();
    CMainFrame* frame = m_owner;
    if (!frame) return;
    std::weak_ptr<int> alive = alive_;
    plat::post_to_ui([frame, alive] {
        if (alive.expired()) return;
        // The frame holds this window: letting go of it deletes it.
        frame->RollupClosed(RollupKind::show_coordinates);
        if (CInterfaceView* view = active_model_view(frame))
            if (auto* doc = dynamic_cast<CQuarvelDoc*>(view->GetDocument());
                doc && doc->mode == static_cast<int>(InteractiveMode::ShowCoordinates)) {
                doc->mode = 0;
                doc->mode_state = 0;
            }
        // As Escape in the main window: the prompt and the cursor go back to idle.
        frame->OnCancelOperation();
    });
}

std::unique_ptr<CRollupWindow> OpenShowCoordinatesDialog(CMainFrame& frame) {
    auto dialog = std::make_unique<CShowCoordinatesDialog>(&frame);
    if (!dialog->Create()) return nullptr;
    return dialog;
}
