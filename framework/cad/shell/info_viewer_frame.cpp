#include "framework/cad/shell/info_viewer_frame.h"

#include <string>

#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_viewer.h"
#include "plat/docview.h"
#include "plat/resources.h"

CInfoViewerFrame::CInfoViewerFrame() = default;

CInfoViewerFrame::~CInfoViewerFrame() = default;

int CInfoViewerFrame::OnCreate(plat::CreateContext* context) {
    const int created = GKT_ChildFrame::OnCreate(context);
    if (created == 0 && app())
        if (plat::Loaded<plat::Image> icon = app()->resources().load_bitmap(GKT_IDR_INFO_VIEWER)) icon_ = *icon.value;
    return created;
}

void CInfoViewerFrame::OnUpdateFrameTitle(bool add_to_title) {
    // While the frame is being made its view is not active yet.
    const plat::View* view = GetActiveView();
    if (!view && !views().empty()) view = views().front();
    const plat::Document* document = view ? view->GetDocument() : nullptr;
    if (add_to_title && document) {
        std::string title = document->GetTitle();
        if (window_number() > 0) title += ":" + std::to_string(window_number());
        if (const auto* viewer = dynamic_cast<const CInfoViewer*>(view); viewer && !viewer->GetWindowText().empty())
            title += " - " + viewer->GetWindowText();
        if (document->IsModified()) title += "*";
        if (title != GetWindowText()) SetWindowText(title);
    }
    if (plat::MDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(add_to_title);
}
