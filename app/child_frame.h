#pragma once

#include <string>

#include "framework/cad/shell/child_frame.h"
#include "plat/image.h"
#include "plat/types.h"

class CChildFrame;
class CProjectSettings;

// The stage tabs of a model window: what the user does to them goes to the
// frame's current stage.
class CStageTabWnd : public GKT_TabListener {
public:
    explicit CStageTabWnd(CChildFrame& frame) : frame_(frame) {}

    void on_tab_activated(int index) override { OnTabActivated(index); }
    void on_tab_double_clicked(int) override { OnTabCommand(); }
    void on_tab_right_clicked(int index, plat::Point screen) override { StageTabsContextMenu(index, screen); }

    // The chosen tab's stage becomes the frame's.
    void OnTabActivated(int index);
    // A double click asks the main window to rename the stages.
    int OnTabCommand();
    // The next and the previous stage; at the last (first) tab nothing
    // changes. The frame's stage afterwards.
    int NextStage();
    int PreviousStage();
    // The tab under the pointer is chosen first; the chosen item of the
    // "StageTabs" pop-up goes to the main window (nothing when dismissed).
    void StageTabsContextMenu(int index, plat::Point screen);

private:
    // Activates the tab without the strip's notice and makes its stage the frame's.
    void choose(int index);

    CChildFrame& frame_;
};

// A model window: a strip of one tab per construction stage over the one
// model view, which shows the model at the window's current stage.
class CChildFrame : public GKT_ChildFrame {
public:
    CChildFrame();
    ~CChildFrame() override;

    // The strip with the first tab over the context's view, then a tab per
    // stage of the document, the current stage's active.
    bool OnCreateClient(plat::CreateContext* context) override;
    // The document's title, its window number, "*" while modified.
    void OnUpdateFrameTitle(bool add_to_title) override;
    // Leaving for a window of another document, or for a window that is no
    // model window, ends the running operation; coming back shows the
    // current stage's tab.
    void OnMDIActivate(bool activate, plat::MDIChildWnd* activated, plat::MDIChildWnd* deactivated) override;
    plat::Image tab_icon() const override;

    // 0-based.
    int GetStage() const { return stage_; }
    // The stage is shown: labels, the view's stage, a repaint.
    void SetStage(int stage);
    // Tabs added at the end, or taken from the end, until there are as many
    // as wanted (at least one); a current stage that loses its tab moves to
    // the last one.
    void SetNumStageTabs(int wanted);
    // "Stage n", or "n. name" for a stage with a name of its own (one that
    // differs from its default label); is_default may be null.
    std::string GetStageTabLabel(int stage, bool* is_default) const;
    // Beyond 10 tabs an unnamed tab that is not active shows only its number.
    void RelabelStageTabs();

    CStageTabWnd& stage_tabs() { return stage_tabs_; }
    // The view every tab shows; null before the client is made.
    plat::View* model_view() const { return view_; }
    int tab_count() const;

private:
    CProjectSettings* settings() const;

    CStageTabWnd stage_tabs_;
    plat::View* view_ = nullptr;
    int stage_ = 0;
};
