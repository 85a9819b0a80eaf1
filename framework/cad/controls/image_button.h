#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/types.h"

// An icon as the buttons draw it: its colours, its mask (white where the
// icon is transparent) and its hot spot, which lies at its centre.
struct CButtonIcon {
    plat::Image colour;
    plat::Image mask;
    plat::Point hot_spot;
};
using CButtonIconPtr = std::shared_ptr<const CButtonIcon>;

// A toolbar resource: the command of each button (0 for a separator) and the
// strip of 16-pixel-wide button images, one per command in order.
struct CToolbarStrip {
    std::vector<int> commands;
    plat::Image bitmap;
};

// The flat owner-drawn push button of the program's dialogs: an icon or
// bitmap pair beside the caption, a thin raised border, a sunken one while
// pressed, hot tracking, an optional check-box mode and a tooltip. One
// object of a dialog also owns the buttons that SubclassDialogButtons made.
class CImageButton : public plat::ControlWnd {
public:
    // Where icons, toolbars and command texts come from (the program's
    // resources); each answers empty or false when it has none.
    struct Resources {
        std::function<CButtonIconPtr(int icon_id)> load_icon;
        std::function<bool(int toolbar_id, CToolbarStrip& strip)> load_toolbar;
        std::function<std::string(int string_id)> load_string;
    };
    static void SetResources(Resources resources);
    // The icon of the program's resources, or null.
    static CButtonIconPtr LoadIcon(int icon_id);

    // A drop-down: shows a pop-up at a screen point and answers the chosen
    // command (0: none); the command is then handed to post.
    using PopupTracker = std::function<int(plat::Point screen)>;
    using CommandPost = std::function<void(int command)>;

    CImageButton();
    ~CImageButton() override;

    CImageButton* FindSubclassedButton(int control_id) const;
    std::vector<CImageButton*> subclassed_buttons() const;

    // second_id 0: no second icon; -2: a grey copy of the first.
    int SetIcons(int first_id, int second_id);
    // 0 on success; 1 when an icon cannot be read (then both are let go).
    int SetIcons(CButtonIconPtr first, CButtonIconPtr second);
    // second null: no second bitmap. 0 on success, 1 when a bitmap is empty,
    // 2 when a mask cannot be made; on failure all images are let go.
    int SetBitmaps(const plat::Image* first, plat::Colour transparent, const plat::Image* second = nullptr,
                   plat::Colour second_transparent = 0);
    void SetBorderOptions(bool always_border, bool focus_frame);
    // A null text is ignored.
    void SetTooltipText(const char* text, bool activate = true);
    void SetTooltipText(const std::string& text, bool activate = true) { SetTooltipText(text.c_str(), activate); }
    // The icon and tooltip of a toolbar button for the command; nothing when
    // the toolbar or the command is not found.
    static void AddToolbarButton(CImageButton& button, int toolbar_id, int command_id, bool first_line_only);
    // Check mode only: 1 and 2 check, anything else unchecks.
    void SetCheck(int state, bool redraw = true);
    int GetCheck() const { return checked_ ? 1 : 0; }
    void SetDefaultColors(bool redraw = true);
    void SetDropDown(PopupTracker tracker, CommandPost post);

    bool is_hot() const { return hot_; }
    bool is_default() const { return is_default_; }
    bool check_mode() const { return check_mode_; }
    const plat::ToolTipCtrl* tooltip() const { return tooltip_.has_window() ? &tooltip_ : nullptr; }
    const CButtonIcon* icon(int which) const { return icons_[which].get(); }

    void PreSubclassWindow() override;
    bool PreTranslateMessage(plat::Message& message) override;
    void DrawItem(plat::DrawItemStruct& item) override;
    unsigned OnSetButtonStyle(unsigned style) override;
    unsigned OnGetDlgCode(unsigned standard) override;
    bool OnSetCheck(int check) override;
    bool OnGetCheck(int& check) const override;
    bool OnChildNotify(int code) override;
    void on_mouse(const plat::MouseInput& input) override;
    void OnMouseLeave() override;
    void OnKillFocus() override;
    void OnCancelMode() override;
    void OnEnable(bool enabled) override;
    void OnParentActivate(bool active) override;
    void OnSysColorChange() override;
    void OnDestroy() override;

protected:
    virtual void OnDrawBackground(plat::Dc& dc, const plat::Rect& rect);
    virtual void OnDrawBorder(plat::Dc& dc, const plat::Rect& rect);

private:
    friend bool SubclassDialogButtons(CImageButton& manager, plat::Dialog* dialog, std::initializer_list<int> excluded);
    struct Bitmap {
        plat::Image colour;
        plat::Image mask;  // white where transparent
        plat::Colour transparent = 0;
    };
    void release_images();
    void leave_hot();
    void draw_image(plat::Image& into, plat::Point at, bool use_first, bool disabled) const;

    bool hot_ = false;
    bool pressed_ = false;
    bool focused_ = false;
    bool disabled_ = false;
    bool is_default_ = false;
    bool check_mode_ = false;
    bool checked_ = false;
    bool always_border_ = true;
    bool focus_frame_ = true;
    bool menu_showing_ = false;
    plat::Colour colours_[3][2]{};  // hot or pressed, normal, focused: background, text
    CButtonIconPtr icons_[2];
    std::unique_ptr<Bitmap> bitmaps_[2];
    plat::ToolTipCtrl tooltip_;
    PopupTracker popup_;
    CommandPost post_;
    std::vector<std::unique_ptr<CImageButton>> buttons_;
    std::vector<int> button_ids_;
};

// Turns every push button of the dialog into a CImageButton owned by the
// manager, except the excluded ids (the list ends at its first 0 or -1).
// False when a button could not be subclassed; the others are still turned.
bool SubclassDialogButtons(CImageButton& manager, plat::Dialog* dialog, std::initializer_list<int> excluded);
template <typename... Ids>
bool SubclassDialogButtons(CImageButton& manager, plat::Dialog* dialog, Ids... excluded) {
    return SubclassDialogButtons(manager, dialog, {static_cast<int>(excluded)...});
}

// What the flat toggle buttons share: hot while the mouse is over them (a
// 10 ms timer notices it leave), pressed while the left button went down on
// them and is held, and checked, toggled by a click completed over them,
// which tells the parent as a button's click does. A press released outside
// does nothing.
class CFlatToggleButton : public plat::ControlWnd {
public:
    static constexpr unsigned kHotTimer = 1;
    static constexpr int kHotTimerMs = 10;

    // Redraws at once; a disabled button takes it too.
    void SetChecked(bool checked);
    bool GetChecked() const { return checked_; }
    bool is_hot() const { return hot_; }
    bool is_pressed() const { return pressed_; }

    void on_mouse(const plat::MouseInput& input) override;
    void OnTimer(unsigned timer_id) override;
    void OnDestroy() override;

protected:
    bool hot_ = false;
    bool pressed_ = false;
    bool checked_ = false;
};

// A flat toggle button of the roll-ups: a colour swatch (or 16 x 16 icon)
// before a one-line caption, hot tracking by a 10 ms timer, and a dithered
// face while checked. A completed click toggles it and tells the parent.
class CHoverButton : public CFlatToggleButton {
public:
    static constexpr int kNoHatch = 0x7FFFFFFF;

    CHoverButton();
    ~CHoverButton() override;

    // Set by the owner after creation.
    plat::Colour swatch_colour = 0;
    bool caption_only = false;
    bool hatched = false;
    int hatch_style = kNoHatch;  // 0: two lines; 1..5: hatch brushes
    CButtonIconPtr icon;
    bool always_framed = false;

    void DrawItem(plat::DrawItemStruct& item) override;
    void OnSysColorChange() override;

private:
    void read_colours();

    enum { kHighlight, kFace, kShadow, kGreyText, kText, kButtonHighlight, kDarkShadow, kDimText, kColours };
    plat::Colour colours_[kColours]{};
};
