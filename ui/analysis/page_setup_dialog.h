#pragma once

#include <functional>
#include <string>

#include "app/dialog_providers.h"
#include "app/quarvel_print_settings.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/numeric_spin.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/cad/controls/transparent_bitmap_static.h"
#include "plat/dialog.h"

// The top margin's edit, which carries the dialog's delayed-apply timer
// (timers are the controls').
class CMarginEdit : public plat::ControlWnd {
public:
    std::function<void(unsigned)> on_timer;
    void OnTimer(unsigned timer_id) override {
        if (on_timer) on_timer(timer_id);
    }
};

// The page layouts of the printouts, one profile each: orientation, unit,
// margins and the header, footer and borders switches, with the header and
// footer lines themselves. Every change goes back into the print settings at
// once, so that an open print preview follows; there is no Cancel.
class CPageSetupDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10041,
        IDC_LAYOUT = 16400,
        IDC_LAYOUT_LABEL = 16399,
        IDC_ORIENTATION_ICON = 16222,
        IDC_PORTRAIT = 16219,
        IDC_LANDSCAPE = 16218,
        IDC_PAPER_HEIGHT = 16148,
        IDC_PAPER_WIDTH = 16156,
        IDC_INCHES = 16396,
        IDC_MILLIMETRES = 16395,
        IDC_TOP = 16145,
        IDC_TOP_SPIN = 16111,
        IDC_LEFT = 16155,
        IDC_LEFT_SPIN = 16159,
        IDC_BOTTOM = 16146,
        IDC_BOTTOM_SPIN = 16158,
        IDC_RIGHT = 16154,
        IDC_RIGHT_SPIN = 16160,
        IDC_RESET = 16398,
        IDC_PRINT_HEADER = 16784,
        IDC_HEADER = 16786,
        IDC_PRINT_FOOTER = 16785,
        IDC_FOOTER = 16169,
        IDC_PRINT_BORDERS = 16220,
        IDC_PRINTER_SETUP = 16391,
        IDC_DEFAULTS = 16392,
        // The icons of the two orientations.
        IDI_PORTRAIT = 8009,
        IDI_LANDSCAPE = 8010,
    };
    // The delayed apply of a typed margin: soon when the caret is at the
    // start with nothing selected (the number was typed over), else later.
    static constexpr unsigned kApplyTimer = 1;
    static constexpr int kShortDelayMs = 500;
    static constexpr int kLongDelayMs = 1500;

    using HeaderFooterEditor = std::function<bool(CAnalysisDialogs::HeaderFooter&)>;

    // editor: the Define Header / Footer dialog (empty: the two buttons are greyed).
    CPageSetupDialog(CQuarvelPrintSettings& settings, HeaderFooterEditor editor, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    const CPageSetupData& data() const { return data_; }
    int orientation_icon() const { return data_.portrait ? IDI_PORTRAIT : IDI_LANDSCAPE; }
    // The paper in the current unit; 0 without a printer.
    double paper_width() const;
    double paper_height() const;

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // The delayed apply's timer went off.
    void OnApplyTimer(unsigned timer_id);
    void OnOK() override;
    // Esc and the close box keep the changes, as OK does.
    void OnCancel() override { OnOK(); }
    void OnDestroy() override;

private:
    void read_controls();
    void fill_controls();
    void write_back(bool apply);
    void reload();
    void query_printer();
    void edit_header_footer(bool header);
    void printer_setup();
    void defaults();
    void margin_changed(int id);

    CQuarvelPrintSettings& settings_;
    HeaderFooterEditor editor_;
    CPageSetupData data_;
    GKT_DeviceMetrics page_;
    int refresh_depth_ = 0;
    int pending_apply_ = 0;
    CNumericSpin spins_[4];
    CMarginEdit timer_;
    CImageButton buttons_;
    CTransparentBitmapStatic orientation_picture_;
};

// The dialog over the parent on the application's print settings.
void RunPageSetupDialog(CQuarvelPrintSettings& settings, CPageSetupDialog::HeaderFooterEditor editor,
                        plat::Wnd* parent);
