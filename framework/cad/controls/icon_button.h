#pragma once

#include "framework/cad/controls/image_button.h"
#include "plat/dialog.h"
#include "plat/types.h"

// A flat toggle push button: a 16 x 16 icon, optionally followed by the
// button's text, without a frame until the mouse is over it, and drawn
// sunken on a dithered face while checked.
class CIconButton : public CFlatToggleButton {
public:
    static constexpr int kIconSize = 16;

    CIconButton();
    ~CIconButton() override;

    void SetIcon(CButtonIconPtr icon);
    // The icon of the program's resources; false when it has none of that id.
    bool LoadIcon(int icon_id);
    // with_text: the icon at the left and the window text after it (else the
    // icon centred); quiet_text: unchecked and not hot, the text in the
    // shadow colour.
    void SetStyleFlags(bool with_text, bool quiet_text);
    // Drawn raised also while the mouse is elsewhere.
    void SetRaised(bool raised);

    const CButtonIcon* icon() const { return icon_.get(); }

    // The button becomes owner-drawn, its other style bits kept.
    void PreSubclassWindow() override;
    void DrawItem(plat::DrawItemStruct& item) override;
    void OnSysColorChange() override;

private:
    void read_colours();
    void redraw();

    enum { kHighlight, kFace, kShadow, kDarkShadow, kGreyText, kText, kButtonHighlight, kColours };
    plat::Colour colours_[kColours]{};
    CButtonIconPtr icon_;
    bool raised_ = false;
    bool with_text_ = false;
    bool quiet_text_ = false;
};
