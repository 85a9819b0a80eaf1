#include "app/interface_frame.h"

#include <memory>

#include "app/interface_doc.h"
#include "app/interface_view.h"
#include "app/product_resources.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "plat/dialog.h"
#include "plat/frame_host.h"

namespace {

// The framework's prompts reach the label, which draws them in its style.
class LabelPromptView : public GKT_DialogBarPromptView {
public:
    LabelPromptView(plat::DialogBarView& bar, CColorLabel& label) : GKT_DialogBarPromptView(bar), label_(label) {}
    void set_control_text(int id, const std::string& text) override {
        if (id == QV_IDC_PROMPT_LABEL)
            label_.SetText(text);
        else
            GKT_DialogBarPromptView::set_control_text(id, text);
    }

private:
    CColorLabel& label_;
};

}  // namespace

CInterfaceFrame::CInterfaceFrame() = default;

bool CInterfaceFrame::create_prompt_bar() { return CreatePromptBar(); }

bool CInterfaceFrame::CreatePromptBar() {
    plat::FrameHost* host = frame_host();
    if (!host) return false;
    plat::DialogBarView* bar = host->create_dialog_bar(QV_IDD_PROMPT_BAR, QuarvelPromptBarTemplate());
    if (!bar) return false;
    label_.AttachToBar(bar, QV_IDC_PROMPT_LABEL);
    label_.SetTextColor(plat::GetSysColor(plat::COLOR_WINDOWTEXT));
    install_prompt_bar(std::make_unique<LabelPromptView>(*bar, label_), QV_IDC_COMMAND_EDIT, QV_IDC_PROMPT_LABEL, -1,
                       -1);
    return true;
}

void CInterfaceFrame::layout_prompt_bar() { LayoutPromptBar(); }

void CInterfaceFrame::LayoutPromptBar() {
    GKT_DialogBarPromptView* view = prompt_view();
    if (!view) return;
    for (int id : {QV_IDC_COMMAND_EDIT, QV_IDC_PROMPT_LABEL, QV_IDC_LENGTH_ANGLE})
        if (!view->control_exists(id)) return;
    const plat::Rect bar = view->get_bar_rect();
    plat::Rect edit = view->get_control_rect(QV_IDC_COMMAND_EDIT);
    plat::Rect label = view->get_control_rect(QV_IDC_PROMPT_LABEL);
    const int edit_width = edit.width();
    edit.right = bar.right - kEditMargin;
    edit.left = edit.right - edit_width;
    label.right = edit.left - kLabelGap;
    // The label takes the room left of it, so that the longest prompts show
    // whole on a bar that has it.
    label.left = std::min(bar.left + 4, label.right);
    view->move_control(QV_IDC_COMMAND_EDIT, edit);
    view->move_control(QV_IDC_PROMPT_LABEL, label);
    view->repaint_bar();
}

void CInterfaceFrame::SetPromptText(const std::string& text) {
    GKT_DialogBarPromptView* view = prompt_view();
    if (!view || !view->control_exists(QV_IDC_PROMPT_LABEL)) return;
    label_.SetText(text);
    if (view->control_exists(QV_IDC_COMMAND_EDIT)) view->focus_control(QV_IDC_COMMAND_EDIT);
}

void CInterfaceFrame::SetCommandText(const std::string& text) {
    GKT_DialogBarPromptView* view = prompt_view();
    if (!view || !view->control_exists(QV_IDC_COMMAND_EDIT)) return;
    view->set_control_text(QV_IDC_COMMAND_EDIT, text);
    view->focus_control(QV_IDC_COMMAND_EDIT);
}

std::string CInterfaceFrame::GetCommandText() const {
    const GKT_DialogBarPromptView* view = prompt_view();
    return view && view->control_exists(QV_IDC_COMMAND_EDIT) ? view->get_control_text(QV_IDC_COMMAND_EDIT) : "";
}

void CInterfaceFrame::FocusPromptBar() { get_prompt_bar().focus_input(); }

CInterfaceView* CInterfaceFrame::GetActiveInterfaceView() const {
    const plat::MDIChildWnd* child = MDIGetActive();
    return child ? dynamic_cast<CInterfaceView*>(child->GetActiveView()) : nullptr;
}

void CInterfaceFrame::ResetInteraction() {
    CInterfaceView* view = GetActiveInterfaceView();
    GKT_Doc* doc = view ? view->get_cad_document() : nullptr;
    if (!doc) return;
    FocusPromptBar();
    ShowIdlePrompt();
    GKT_EntityManager& manager = doc->get_entity_manager();
    manager.reset_snap_marker();
    manager.reset_snap_state();
    for (int mark : {24, 25, 26}) manager.clear_mark(mark);
    manager.deselect_all_vertices();
    manager.detach_all_vertex_data();
    manager.clear_all_vertex_marks();
    ClearEntityEditFlags(manager);
    if (auto* interface_doc = dynamic_cast<CInterfaceDoc*>(doc)) interface_doc->set_move_input_kind(1);
    view->get_mapper()->end_tracking(view);
    view->reset_filters();
    view->ReleaseCapture();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CInterfaceFrame::OnUpdateFrameTitle(bool add_to_title) {
    GKT_MainFrame::OnUpdateFrameTitle(add_to_title);
    const plat::MDIChildWnd* child = MDIGetActive();
    const plat::Document* doc = child ? child->GetActiveDocument() : nullptr;
    if (doc && doc->IsModified()) SetWindowText(GetWindowText() + "*");
}
