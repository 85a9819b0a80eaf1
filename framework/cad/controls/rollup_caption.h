#pragma once

#include <memory>
#include <string>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/types.h"

namespace plat {
class RegistryStore;
}  // namespace plat

class CTipsManager;

// Where the roll-ups keep their places: one process-wide key root (the main
// frame sets its application's path followed by "Rollup\\") and the store.
void SetRollupRegistryRoot(const std::string& root);
const std::string& GetRollupRegistryRoot();
void SetRollupRegistryStore(const plat::RegistryStore* store);
const plat::RegistryStore* GetRollupRegistryStore();

// A frame of two colours: top and left edges in the first, bottom and right
// in the second (right and bottom exclusive).
void Draw3dRect(plat::Dc& dc, const plat::Rect& rect, plat::Colour top_left, plat::Colour bottom_right);

// The caption of a roll-up. The desktop draws no title bar over a roll-up's
// window (WS_EX_OWNCAPTION): the caption draws its band, frame and three
// buttons (Close, Roll Up / Roll Down and, optionally, Help) at the top of
// the window's client area, follows the mouse over them, rolls the window up
// to the band and down again, drags the window by the band, and keeps the
// window's place relative to its parent and its rolled state in the registry.
class CRollupCaption {
public:
    enum Button : int { none = 0, close = 1, roll = 2, help = 3 };
    // The timer of each button's hot tracking is the button's number.
    static constexpr int kHotTimerMs = 15;
    // The band is a control of its own at the top of the client area.
    static constexpr int kBandId = 0x7FF0;

    // The metrics of the caption, in pixels.
    struct Metrics {
        int frame_width = 3;
        int frame_height = 3;
        int caption_height = 19;
        int button_width = 17;
        int button_height = 17;
    };

    // window: the roll-up; tips: its tooltip manager (may be null).
    CRollupCaption(plat::Dialog* window, CTipsManager* tips);
    virtual ~CRollupCaption();
    CRollupCaption(const CRollupCaption&) = delete;
    CRollupCaption& operator=(const CRollupCaption&) = delete;

    // The key is the registry root followed by the caption's registry name,
    // or by name when it has none. RestoreState answers whether the key
    // existed; SaveState whether every write succeeded.
    virtual bool RestoreState(const std::string& name);
    virtual bool SaveState(const std::string& name, bool with_rolled_state);
    virtual void RollUp();
    virtual void RollDown();
    virtual void SetHelpTip(const std::string& text);
    virtual void SetCloseTip(const std::string& text);
    virtual void SetRollTip(const std::string& text);

    void SetHelpButton(bool shown);
    bool HasHelpButton() const { return help_button_; }
    bool HelpChoiceMade() const { return help_choice_made_; }
    void SetRolledUp(bool rolled_up);
    bool IsRolledUp() const { return rolled_up_; }
    // Roll tip "Roll Up"; close and help tips the given texts, or "Close" and "Help".
    void SetButtonTexts(const std::string& close_text = std::string(), const std::string& help_text = std::string());
    void SetRegistryName(std::string name) { registry_name_ = std::move(name); }
    const std::string& GetRegistryName() const { return registry_name_; }

    // Puts the band at the top of the window's client area and moves the
    // controls below it (from the window's OnInitDialog).
    void Attach();
    // The band's height: frame, caption and the line under it.
    int BandHeight() const;
    const Metrics& metrics() const { return metrics_; }
    // In the window's client coordinates; empty for Help when it is not shown.
    plat::Rect ButtonRect(Button button) const;
    Button ButtonAt(plat::Point client) const;
    bool IsHot(Button button) const;
    bool IsPressed() const { return pressed_; }
    bool IsActive() const { return active_; }
    const std::string& CloseTip() const { return close_tip_; }
    const std::string& RollTip() const { return roll_tip_; }
    const std::string& HelpTip() const { return help_tip_; }

    // The mouse on the band, in the window's client coordinates; each answers
    // whether it handled the message.
    bool OnLButtonDown(plat::Point client);
    bool OnLButtonUp(plat::Point client);
    bool OnMouseMove(plat::Point client);
    bool OnLButtonDblClk(plat::Point client);
    void OnTimer(unsigned id);
    // The window became active or inactive; always handled.
    bool OnNcActivate(bool active);
    // The system's colours or settings changed: colours and fonts again, repainted.
    void OnSettingChange();
    void Paint(plat::Dc& dc);
    // Kills the hot-tracking timers (the window goes).
    void OnDestroy();

private:
    class Band;
    void read_colours();
    void repaint();
    void set_tip(const std::string& text, Button button);
    void kill_timers();
    void clear_hot();
    bool& hot_flag(Button button);
    plat::Rect parent_rect() const;
    plat::Rect window_rect() const;
    std::string key_of(const std::string& name) const;
    void draw_button(plat::Dc& dc, Button button) const;

    plat::Dialog* window_;
    CTipsManager* tips_;
    std::unique_ptr<Band> band_;
    Metrics metrics_;
    bool help_choice_made_ = false;
    bool help_button_ = false;
    std::string registry_name_;
    bool close_hot_ = false, roll_hot_ = false, help_hot_ = false;
    bool rolled_up_ = false;
    bool active_ = true;
    bool grip_ = true;
    bool bold_when_active_ = true;
    plat::Font bold_font_, normal_font_;
    plat::Size saved_client_;
    plat::Colour text_ = 0, arrow_ = 0, face_ = 0, highlight_ = 0, shadow_ = 0, dark_shadow_ = 0;
    bool pressed_ = false;
    // Dragging the window by the band: the cursor and the window's corner at the start.
    bool dragging_ = false;
    plat::Point drag_cursor_, drag_origin_;
    std::string close_tip_, roll_tip_, help_tip_;
};
