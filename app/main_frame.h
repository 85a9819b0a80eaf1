#pragma once

#include <memory>

#include "framework/cad/shell/main_frame.h"

// The program's main window: the framework's main frame with the product's
// toolbars, the seven status-bar panes bound to the drawing aids, the prompt
// line, the window-tab strip and the undo settings.
class CMainFrame : public GKT_MainFrame {
public:
    static constexpr plat::ClassInfo class_info{"CMainFrame", &GKT_MainFrame::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    int OnCreate(plat::CreateContext* context) override;
    bool get_document_extensions(std::vector<std::string>& extensions) override;
    bool register_toolbars() override;
    bool create_status_bar(const std::vector<unsigned>& indicators) override;
};
