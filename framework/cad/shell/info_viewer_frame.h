#pragma once

#include "framework/cad/shell/child_frame.h"
#include "plat/image.h"

// The frame of an Info Viewer: one more window of its document, titled by
// the document, the window's number, the viewer's text and a "*" while the
// document has unsaved changes ("tunnel.fea:2 - InfoViewer*").
class CInfoViewerFrame : public GKT_ChildFrame {
public:
    CInfoViewerFrame();
    ~CInfoViewerFrame() override;

    // After the frame is made, its icon from the resources (bitmap 6010).
    int OnCreate(plat::CreateContext* context) override;
    void OnUpdateFrameTitle(bool add_to_title) override;
    plat::Image tab_icon() const override { return icon_; }

private:
    plat::Image icon_;
};
