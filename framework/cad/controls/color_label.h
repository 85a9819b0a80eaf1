#pragma once

#include <string>

#include "plat/dialog.h"
#include "plat/frame_host.h"
#include "plat/types.h"

// A static text drawn in a colour of its own on the dialog's face, bold and
// underlined as asked once its text has been set, with a tooltip. It
// subclasses a static of a dialog, or stands for the static text of a dialog
// bar (the prompt line's prompt), whose text and style it then sets.
class CColorLabel : public plat::ControlWnd {
public:
    static constexpr plat::Colour kDefaultTextColour = plat::rgb(192, 0, 0);
    // Until the text is first set through SetText.
    static constexpr plat::Colour kIdleColour = plat::rgb(0, 0, 128);
    static constexpr int kMaxTipWidth = 800;

    CColorLabel();
    ~CColorLabel() override;

    // The bar's static id is the label from now on (null: none).
    void AttachToBar(plat::DialogBarView* bar, int id);

    void SetText(const std::string& text);
    void SetTextColor(plat::Colour colour);
    void SetBold(bool bold);
    void SetUnderline(bool underline);
    void SetTooltip(const std::string& text, bool activate);

    bool text_set() const { return text_set_; }
    // The text shown: the bar's static's or the subclassed static's.
    std::string GetText() const;
    // The colour and weight the text is drawn with now.
    plat::BarTextStyle current_style() const;
    const plat::ToolTipCtrl& tooltip() const { return tooltip_; }

    void PreSubclassWindow() override;
    bool PreTranslateMessage(plat::Message& message) override;
    void OnCtlColor(plat::CtlColor& colours) override;
    void OnDestroy() override;

private:
    void repaint();

    plat::Colour text_colour_ = kDefaultTextColour;
    plat::Colour idle_colour_ = kIdleColour;
    bool text_set_ = false;
    bool bold_ = true;
    bool underline_ = false;
    plat::ToolTipCtrl tooltip_;
    plat::DialogBarView* bar_ = nullptr;
    int bar_id_ = 0;
};
