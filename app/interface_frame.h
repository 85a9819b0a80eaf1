#pragma once

#include <cfloat>
#include <string>

#include "framework/cad/controls/color_label.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/core/dpoint.h"

class CInterfaceView;

// The main frame's first layer: the prompt bar, whose label says what the
// running operation wants next (bold, in its colour) and whose edit takes
// typed commands and coordinates, and the reset of the interaction when an
// operation ends.
class CInterfaceFrame : public GKT_MainFrame {
public:
    static constexpr plat::ClassInfo class_info{"CInterfaceFrame", &GKT_MainFrame::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // The edit's right edge from the bar's, and the label's from the edit's.
    static constexpr int kEditMargin = 22;
    static constexpr int kLabelGap = 20;

    CInterfaceFrame();

    // The bar of the prompt label, the command-line edit and the hidden
    // length-and-angle sample, at the bottom of the frame.
    bool create_prompt_bar() override;  // the framework's slot: forwards to CreatePromptBar
    bool CreatePromptBar();
    void layout_prompt_bar() override;
    void OnUpdateFrameTitle(bool add_to_title) override;

    // The label shows the text in its colour, bold; the edit takes the focus.
    void SetPromptText(const std::string& text);
    // The edit shows the text, all of it selected, and takes the focus.
    void SetCommandText(const std::string& text);
    // What the user has typed in the edit.
    std::string GetCommandText() const;
    void FocusPromptBar();
    void ShowIdlePrompt() { SetPromptText(idle_prompt_); }
    void LayoutPromptBar();
    // The active child's view when it is an interface view.
    CInterfaceView* GetActiveInterfaceView() const;
    // Ends what the user was doing in the active view: prompt, marks,
    // selections, snap marker, trackers, filters and capture.
    void ResetInteraction();

    CColorLabel& prompt_label() { return label_; }
    // The point the status bar shows for the running mode; undefined (the
    // largest double) while the mouse's own point is shown.
    DPoint reported_point{0.0, 0.0};

private:
    CColorLabel label_;
    std::string idle_prompt_;
};
