#include "app/main_frame.h"

#include "app/product_resources.h"
#include "framework/cad/shell/status_bar.h"
#include "framework/cad/shell/toolbar_manager.h"
#include "framework/cad/view/framework_ids.h"

int CMainFrame::OnCreate(plat::CreateContext* context) {
    if (GKT_MainFrame::OnCreate(context) == -1) return -1;
    if (!create_status_bar({0, GKT_IND_DATA_TIPS, GKT_IND_SNAP, GKT_IND_GRID, GKT_IND_ORTHO, GKT_IND_OBJECT_SNAP,
                            GKT_IND_COORDINATES}))
        return -1;
    create_prompt_bar();
    create_tab_bar();
    init_undo_settings();
    return 0;
}

bool CMainFrame::get_document_extensions(std::vector<std::string>& extensions) {
    extensions = {"fea", "msh", "bin", "mmm", "bmm"};
    return true;
}

bool CMainFrame::register_toolbars() {
    GKT_ToolBarManager& bars = get_toolbar_manager();
    bars.add_toolbar(QV_IDR_MAINFRAME);
    bars.add_toolbar(GKT_IDR_UNDO_TOOLBAR);
    bars.add_toolbar(GKT_IDR_DRAWING_TOOLBAR);
    return true;
}

bool CMainFrame::create_status_bar(const std::vector<unsigned>& indicators) {
    if (!GKT_MainFrame::create_status_bar(indicators)) return false;
    get_status_bar().bind_framework_panes();
    return true;
}
