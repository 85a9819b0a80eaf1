/*
 * Builds the framework's modal dialogs from templates made in code and runs them. A settings
 * dialog has a static make that lays out its controls, and a DoDataExchange that moves values
 * between those controls and the dialog's public members. The CDoModal functions at the end load
 * the members from their arguments, call DoModal, and store results back only after IDOK, so
 * cancelling leaves the caller's values alone. The colour chooser is the one piece of state that
 * outlives a dialog: SetColourChooser stores it and the grid dialog calls it.
 */
#include "framework/cad/controls/do_modal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "plat/message_box.h"
#include "plat/print.h"
#include "plat/text.h"

using plat::ControlKind;
using plat::DataExchange;
using plat::DialogTemplate;

namespace {

// Some ids are bases that code counts up from. The about box numbers its lines from IDC_TEXT1, so
// four fit before IDC_ICON; the papers run from IDC_PAPER_FIRST, so nine fit before
// IDC_ORIENTATION_GROUP. IDC_FIRST_ITEM is the highest id here, so a long list of check boxes
// meets no other.
enum : int {
    IDC_TEXT1 = 1001,
    IDC_TEXT2 = 1002,
    IDC_TEXT3 = 1003,
    IDC_TEXT4 = 1004,
    IDC_ICON = 1005,
    IDC_SHOW = 1010,
    IDC_SPACING_X = 1011,
    IDC_SPACING_Y = 1012,
    IDC_STYLE = 1013,
    IDC_SWATCH = 1014,
    IDC_COLOUR = 1015,
    IDC_SNAP = 1020,
    IDC_TRACKING = 1021,
    IDC_ORTHO = 1022,
    IDC_SCALE = 1030,
    IDC_FIXED = 1031,
    IDC_UNITS = 1032,
    IDC_CURRENT = 1033,
    IDC_DIVISIONS = 1040,
    IDC_DECIMALS = 1041,
    IDC_INTERVAL = 1042,
    IDC_LABELS = 1043,
    IDC_MIN_X = 1050,
    IDC_MIN_Y = 1051,
    IDC_MAX_X = 1052,
    IDC_MAX_Y = 1053,
    IDC_SAVE_CURRENT = 1060,
    IDC_RESTORE = 1061,
    IDC_PROMPT = 1070,
    IDC_GROUP = 1071,
    IDC_SELECT_ALL = 1072,
    IDC_CLEAR_ALL = 1073,
    IDC_FIRST_ITEM = 1100,
    IDC_PAPER_GROUP = 1080,
    IDC_PAPER_FIRST = 1081,  // one radio button a paper size, in kPapers' order
    IDC_ORIENTATION_GROUP = 1090,
    IDC_PORTRAIT = 1091,
    IDC_LANDSCAPE = 1092,
};

// The sheets offered for printing, portrait.
const plat::PaperSize kPapers[] = {
    plat::PaperSize::a4(), {"A3", 297.0, 420.0}, plat::PaperSize::letter(), {"Legal", 215.9, 355.6}};

// The lower bounds lie above zero, so the range checks turn down a zero or negative spacing or
// scale.
constexpr double kSmallestSpacing = 1e-6;
constexpr double kLargestSpacing = 1e9;
constexpr double kSmallestScale = 1e-6;
constexpr double kLargestScale = 1e12;

// A function-local static exists from its first use, whatever the order in which other static
// objects are set up. It starts empty, which the grid dialog tests for, and the reference lets
// SetColourChooser replace it in place.
CDoModal::ColourChooser& colour_chooser() {
    static CDoModal::ColourChooser chooser;
    return chooser;
}

// The usual foot of a dialog: OK and Cancel at its bottom right.
void add_ok_cancel(DialogTemplate& t, bool cancel = true) {
    // The positions come from t.size, so the size must be set before this call. In a dialog 180
    // wide, OK spans 68 to 118 and Cancel 123 to 173, which leaves 5 between them and 7 at the
    // right. Without Cancel, OK takes its place.
    const int y = t.size.cy - 21;
    if (cancel) {
        t.add(ControlKind::default_push_button, plat::IDOK, "OK", t.size.cx - 112, y, 50, 14);
        t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", t.size.cx - 57, y, 50, 14);
    } else {
        t.add(ControlKind::default_push_button, plat::IDOK, "OK", t.size.cx - 57, y, 50, 14);
    }
}

// The framework's dialogs: tips and image buttons like the program's own.
class FrameworkDialog : public CTipsDialog {
public:
    using CTipsDialog::CTipsDialog;

    // Derived dialogs call this before they add tips or subclass controls of their own.
    bool OnInitDialog() override {
        CTipsDialog::OnInitDialog();
        SubclassDialogButtons(buttons_, this, -1);
        return true;
    }

protected:
    // A member, so that it lasts as long as the dialog whose buttons it was attached to.
    CImageButton buttons_;
};

// A solid swatch of a colour.
class ColourSwatch : public plat::ControlWnd {
public:
    // The black fill covers the whole control and the second fill stops one pixel short on every
    // side, which leaves a black frame. A client area of 30 by 18 shows 28 by 16 of the colour.
    void on_paint(plat::Dc& dc) override {
        const plat::Rect r = GetClientRect();
        dc.FillSolidRect(r, plat::rgb(0, 0, 0));
        dc.FillSolidRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colour);
    }
    plat::Colour colour = 0;
};

// The program icon, drawn over the dialog's face.
class IconStatic : public plat::ControlWnd {
public:
    // The picture is composed in memory and copied to the screen in one step. It starts as plain
    // button face, so wherever no icon pixel is written the control blends into the dialog.
    void on_paint(plat::Dc& dc) override {
        const plat::Rect r = GetClientRect();
        plat::Image face(r.width(), r.height(), plat::GetSysColor(plat::COLOR_BTNFACE));
        if (icon) {
            // Centres the icon: a 16-pixel icon in a 32-pixel control starts at 8. White mask
            // pixels are left out as transparent, and an icon with an empty mask is drawn whole.
            const int x0 = (r.width() - icon->colour.width()) / 2, y0 = (r.height() - icon->colour.height()) / 2;
            for (int y = 0; y < icon->colour.height(); ++y)
                for (int x = 0; x < icon->colour.width(); ++x)
                    if (icon->mask.empty() || icon->mask.pixel(x, y) != plat::rgb(255, 255, 255))
                        face.set_pixel(x0 + x, y0 + y, icon->colour.pixel(x, y));
        }
        dc.BitBlt(0, 0, r.width(), r.height(), face, 0, 0);
    }
    // When null, only the button face is painted.
    CButtonIconPtr icon;
};

class AboutDialog : public FrameworkDialog {
public:
    AboutDialog(const std::string& title, const std::vector<std::string>& lines, CButtonIconPtr icon)
        : FrameworkDialog(make(title, lines)) {
        icon_.icon = std::move(icon);
    }

    bool OnInitDialog() override {
        FrameworkDialog::OnInitDialog();
        // The control window does not exist until the dialog is created, so the swap to
        // IconStatic's painting happens here, while the constructor only stores the icon.
        icon_.SubclassDlgItem(IDC_ICON, this);
        return true;
    }

private:
    static DialogTemplate make(const std::string& title, const std::vector<std::string>& lines) {
        DialogTemplate t;
        t.id = CDoModal::IDD_ABOUT;
        t.caption = title;
        // Each line takes 12 units. Three lines give a height of 76: the last line ends at 44 and
        // OK starts at 55.
        t.size = {230, 40 + 12 * static_cast<int>(lines.size())};
        // A plain Static window serves as the placeholder that icon_ takes over in OnInitDialog.
        t.add(ControlKind::custom, IDC_ICON, "", 8, 8, 24, 24).class_name = "Static";
        for (std::size_t i = 0; i < lines.size(); ++i)
            t.add(ControlKind::static_text, IDC_TEXT1 + static_cast<int>(i), lines[i], 42, 10 + 12 * static_cast<int>(i),
                  180, 10);
        add_ok_cancel(t, false);
        return t;
    }
    IconStatic icon_;
};

class GridDialog : public FrameworkDialog {
public:
    GridDialog() : FrameworkDialog(make()) {}

    bool OnInitDialog() override {
        plat::DlgItem* style = GetDlgItem(IDC_STYLE);
        for (const char* name : {"Lines", "Dots", "Crosses"}) style->AddString(name);
        FrameworkDialog::OnInitDialog();
        swatch_.SubclassDlgItem(IDC_SWATCH, this);
        swatch_.colour = colour;
        // With no chooser installed there is nothing for the button to open.
        GetDlgItem(IDC_COLOUR)->EnableWindow(static_cast<bool>(colour_chooser()));
        m_tips.AddTip(IDC_SHOW, "Shows the grid in the views");
        // The 0 ends the variable list of control ids.
        m_tips.AddTips("The distance between grid nodes, in model units", IDC_SPACING_X, IDC_SPACING_Y, 0);
        m_tips.AddTip(IDC_STYLE, "Draws the grid as lines, dots or crosses");
        return true;
    }

    // Runs in both directions: members to controls when the dialog opens, controls to members on
    // OK. Each range check directly follows the exchange of its own field, the order by which
    // MFC-style validation knows which control a failed check belongs to.
    void DoDataExchange(DataExchange* pDX) override {
        DDX_Check(pDX, IDC_SHOW, shown);
        DDX_Number(pDX, IDC_SPACING_X, x);
        DDV_MinMaxDouble(pDX, x, kSmallestSpacing, kLargestSpacing);
        DDX_Number(pDX, IDC_SPACING_Y, y);
        DDV_MinMaxDouble(pDX, y, kSmallestSpacing, kLargestSpacing);
        DDX_CBIndex(pDX, IDC_STYLE, style_index);
    }

    bool OnCommand(int id, int code) override {
        if (id == IDC_COLOUR && code == plat::BN_CLICKED) {
            // The chooser works on a copy, so cancelling it leaves the colour as it was. An
            // accepted colour goes both to the member that grid_dialog reads back and to the
            // swatch, which must be invalidated to repaint. The command counts as handled either
            // way.
            plat::Colour chosen = colour;
            if (colour_chooser() && colour_chooser()(chosen)) {
                colour = chosen;
                swatch_.colour = chosen;
                swatch_.Invalidate();
            }
            return true;
        }
        return FrameworkDialog::OnCommand(id, code);
    }

    int shown = 0;
    double x = 1, y = 1;
    // -1 means that no style is selected in the list.
    int style_index = -1;
    plat::Colour colour = 0;

private:
    static DialogTemplate make() {
        DialogTemplate t;
        t.id = CDoModal::IDD_GRID;
        t.caption = "Grid Settings";
        t.size = {180, 126};
        t.style |= plat::DS_CONTEXTHELP;
        t.add(ControlKind::check_box, IDC_SHOW, "&Show grid", 10, 10, 100, 10);
        t.add(ControlKind::static_text, -1, "Spacing &X:", 10, 30, 55, 8);
        t.add(ControlKind::edit, IDC_SPACING_X, "", 70, 28, 70, 12);
        t.add(ControlKind::static_text, -1, "Spacing &Y:", 10, 48, 55, 8);
        t.add(ControlKind::edit, IDC_SPACING_Y, "", 70, 46, 70, 12);
        t.add(ControlKind::static_text, -1, "St&yle:", 10, 66, 55, 8);
        // As in Win32 templates, the height of a combo box counts its opened list, so 60 may reach
        // over the controls below.
        t.add(ControlKind::combo_box, IDC_STYLE, "", 70, 64, 70, 60);
        t.add(ControlKind::static_text, -1, "Colour:", 10, 85, 55, 8);
        // The swatch is a Static placeholder too, taken over by swatch_ in OnInitDialog.
        t.add(ControlKind::custom, IDC_SWATCH, "", 70, 83, 20, 12).class_name = "Static";
        t.add(ControlKind::push_button, IDC_COLOUR, "C&hoose...", 95, 82, 45, 14);
        add_ok_cancel(t);
        return t;
    }
    ColourSwatch swatch_;
};

class SnapDialog : public FrameworkDialog {
public:
    SnapDialog() : FrameworkDialog(make()) {}

    bool OnInitDialog() override {
        FrameworkDialog::OnInitDialog();
        m_tips.AddTip(IDC_SNAP, "Moves entered points onto nearby entity points and grid nodes");
        m_tips.AddTip(IDC_TRACKING, "Aligns entered points with points the cursor rested on");
        m_tips.AddTip(IDC_ORTHO, "Keeps new segments horizontal or vertical");
        return true;
    }

    void DoDataExchange(DataExchange* pDX) override {
        DDX_Check(pDX, IDC_SNAP, snap);
        DDX_Check(pDX, IDC_TRACKING, tracking);
        DDX_Check(pDX, IDC_ORTHO, ortho);
    }

    // Check box states for DDX_Check, 0 for off and 1 for on; the three are independent of one
    // another.
    int snap = 0, tracking = 0, ortho = 0;

private:
    static DialogTemplate make() {
        DialogTemplate t;
        t.id = CDoModal::IDD_SNAP;
        t.caption = "Snap Settings";
        t.size = {180, 84};
        t.style |= plat::DS_CONTEXTHELP;
        t.add(ControlKind::check_box, IDC_SNAP, "&Snap to entities and grid", 10, 10, 160, 10);
        t.add(ControlKind::check_box, IDC_TRACKING, "Object snap &tracking", 10, 25, 160, 10);
        t.add(ControlKind::check_box, IDC_ORTHO, "&Ortho (horizontal and vertical)", 10, 40, 160, 10);
        add_ok_cancel(t);
        return t;
    }
};

class ScaleDialog : public FrameworkDialog {
public:
    // Both arguments affect only the fixed texts, which are written once while the template is
    // built. The editable values are set on the members afterwards.
    explicit ScaleDialog(bool metric, double current) : FrameworkDialog(make(metric, current)) {}

    bool OnInitDialog() override {
        FrameworkDialog::OnInitDialog();
        m_tips.AddTip(IDC_SCALE, "The model length that one paper unit shows");
        m_tips.AddTip(IDC_FIXED, "Keeps this scale while zooming");
        return true;
    }

    void DoDataExchange(DataExchange* pDX) override {
        DDX_Number(pDX, IDC_SCALE, value);
        DDV_MinMaxDouble(pDX, value, kSmallestScale, kLargestScale);
        DDX_Check(pDX, IDC_FIXED, fixed);
    }

    double value = 1;
    int fixed = 0;

private:
    // metric picks the wording of the explanation and converts nothing: the scale is a ratio, so
    // the same number holds for metres and feet.
    static DialogTemplate make(bool metric, double current) {
        DialogTemplate t;
        t.id = CDoModal::IDD_SCALE;
        t.caption = "Drawing Scale";
        t.size = {200, 96};
        t.add(ControlKind::static_text, -1, "Scale 1 :", 10, 12, 40, 8);
        t.add(ControlKind::edit, IDC_SCALE, "", 55, 10, 80, 12);
        t.add(ControlKind::static_text, IDC_UNITS,
              metric ? "1 m on paper shows this many metres of the model"
                     : "1 ft on paper shows this many feet of the model",
              10, 28, 180, 8);
        t.add(ControlKind::static_text, IDC_CURRENT, "Current scale 1 : " + ShownDouble(current), 10,
              40, 180, 8);
        t.add(ControlKind::check_box, IDC_FIXED, "&Fixed scale", 10, 54, 100, 10);
        add_ok_cancel(t);
        return t;
    }
};

class RulerDialog : public FrameworkDialog {
public:
    explicit RulerDialog(bool metric) : FrameworkDialog(make(metric)) {}

    void DoDataExchange(DataExchange* pDX) override {
        // Three fields are range-checked in turn: 1 to 100 divisions, 0 to 15 decimals, and an
        // interval within the same bounds as the grid spacing. The label check box needs no check.
        DDX_Text(pDX, IDC_DIVISIONS, divisions);
        DDV_MinMaxInt(pDX, divisions, 1, 100);
        DDX_Text(pDX, IDC_DECIMALS, decimals);
        DDV_MinMaxInt(pDX, decimals, 0, 15);
        DDX_Number(pDX, IDC_INTERVAL, spacing);
        DDV_MinMaxDouble(pDX, spacing, kSmallestSpacing, kLargestSpacing);
        DDX_Check(pDX, IDC_LABELS, labels);
    }

    int divisions = 1, decimals = 0, labels = 0;
    double spacing = 1;

private:
    // Only the unit in the interval's label depends on metric; the number itself is shown as
    // given.
    static DialogTemplate make(bool metric) {
        DialogTemplate t;
        t.id = CDoModal::IDD_RULER;
        t.caption = "Ruler";
        t.size = {190, 110};
        t.add(ControlKind::static_text, -1, metric ? "&Interval (m):" : "&Interval (ft):", 10, 12, 70, 8);
        t.add(ControlKind::edit, IDC_INTERVAL, "", 85, 10, 60, 12);
        t.add(ControlKind::static_text, -1, "&Divisions:", 10, 30, 70, 8);
        t.add(ControlKind::edit, IDC_DIVISIONS, "", 85, 28, 60, 12);
        t.add(ControlKind::static_text, -1, "D&ecimals:", 10, 48, 70, 8);
        t.add(ControlKind::edit, IDC_DECIMALS, "", 85, 46, 60, 12);
        t.add(ControlKind::check_box, IDC_LABELS, "Show &labels", 10, 66, 100, 10);
        add_ok_cancel(t);
        return t;
    }
};

class LimitsDialog : public FrameworkDialog {
public:
    LimitsDialog() : FrameworkDialog(make()) {}

    bool OnInitDialog() override {
        FrameworkDialog::OnInitDialog();
        m_tips.AddTips("The part of the model that the view shows, in model units", IDC_MIN_X, IDC_MIN_Y, IDC_MAX_X,
                       IDC_MAX_Y, 0);
        return true;
    }

    void DoDataExchange(DataExchange* pDX) override {
        DDX_Number(pDX, IDC_MIN_X, min_x);
        DDX_Number(pDX, IDC_MIN_Y, min_y);
        DDX_Number(pDX, IDC_MAX_X, max_x);
        DDX_Number(pDX, IDC_MAX_Y, max_y);
        // The order is checked only while reading the controls back. Filling them must succeed
        // even for limits that are not in order, or the user could never open the dialog to
        // correct them.
        if (!pDX->m_bSaveAndValidate) return;
        // An empty window would hide the whole model.
        if (!(min_x < max_x)) refuse(pDX, IDC_MAX_X, "The largest x must be greater than the smallest x.");
        // Written as a negated less-than, so equal limits and NaN are refused as well: 5 and 5
        // fails. Because refuse does not return, the y limits are looked at only once the x limits
        // pass.
        if (!(min_y < max_y)) refuse(pDX, IDC_MAX_Y, "The largest y must be greater than the smallest y.");
    }

    double min_x = 0, min_y = 0, max_x = 1, max_y = 1;

private:
    // The control is named first, so that the failure is tied to it, and the message comes before
    // Fail, which abandons the exchange and never returns. Nothing placed after Fail would run.
    [[noreturn]] static void refuse(DataExchange* pDX, int id, const std::string& message) {
        pDX->PrepareEditCtrl(id);
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        pDX->Fail();
    }

    static DialogTemplate make() {
        DialogTemplate t;
        t.id = CDoModal::IDD_LIMITS;
        t.caption = "Drawing Limits";
        t.size = {200, 96};
        t.style |= plat::DS_CONTEXTHELP;
        t.add(ControlKind::static_text, -1, "Smallest &x:", 10, 12, 45, 8);
        t.add(ControlKind::edit, IDC_MIN_X, "", 55, 10, 40, 12);
        t.add(ControlKind::static_text, -1, "Smallest &y:", 10, 30, 45, 8);
        t.add(ControlKind::edit, IDC_MIN_Y, "", 55, 28, 40, 12);
        t.add(ControlKind::static_text, -1, "Largest x:", 105, 12, 45, 8);
        t.add(ControlKind::edit, IDC_MAX_X, "", 150, 10, 40, 12);
        t.add(ControlKind::static_text, -1, "Largest y:", 105, 30, 45, 8);
        t.add(ControlKind::edit, IDC_MAX_Y, "", 150, 28, 40, 12);
        add_ok_cancel(t);
        return t;
    }
};

class DefaultsDialog : public FrameworkDialog {
public:
    DefaultsDialog(const std::string& title, plat::Wnd* parent) : FrameworkDialog(make(title), parent) {}

    // DDX_Radio gets the id of the group's first button and exchanges the position of the chosen
    // one within the group.
    void DoDataExchange(DataExchange* pDX) override { DDX_Radio(pDX, IDC_SAVE_CURRENT, choice); }

    int choice = 0;  // 0 save the current settings, 1 restore the program's

private:
    static DialogTemplate make(const std::string& title) {
        DialogTemplate t;
        t.id = CDoModal::IDD_DEFAULTS;
        // The overload that takes a parent has no title to give and so ends up with this fallback.
        t.caption = title.empty() ? "Defaults" : title;
        t.size = {220, 70};
        // WS_GROUP starts the radio group here. The restore button carries no such style, so it
        // belongs to the same group and becomes choice 1.
        t.add(ControlKind::radio, IDC_SAVE_CURRENT, "&Save the current settings as the defaults", 10, 10, 200, 10,
              plat::WS_GROUP | plat::WS_TABSTOP);
        t.add(ControlKind::radio, IDC_RESTORE, "&Restore the program's default settings", 10, 25, 200, 10);
        add_ok_cancel(t);
        return t;
    }
};

// Shared by both defaults_dialog overloads. The incoming value of restore preselects the matching
// button, and it is changed only after OK.
int run_defaults_dialog(const std::string& title, plat::Wnd* parent, bool& restore) {
    DefaultsDialog dialog(title, parent);
    dialog.choice = restore ? 1 : 0;
    const int result = dialog.DoModal();
    if (result == plat::IDOK) restore = dialog.choice == 1;
    return result;
}

class PrintSetupDialog : public FrameworkDialog {
public:
    explicit PrintSetupDialog(plat::Wnd* parent) : FrameworkDialog(make(), parent) {}

    void DoDataExchange(DataExchange* pDX) override {
        // The position of the chosen button is the index into kPapers, because make creates the
        // buttons in that order. A value of -1 leaves them all unselected.
        DDX_Radio(pDX, IDC_PAPER_FIRST, paper);
        DDX_Radio(pDX, IDC_PORTRAIT, orientation);
    }

    int paper = 0;        // index into kPapers
    int orientation = 0;  // 0 portrait, 1 landscape

private:
    static DialogTemplate make() {
        DialogTemplate t;
        t.id = CDoModal::IDD_PRINT_SETUP;
        t.caption = "Print Setup";
        const int n = static_cast<int>(std::size(kPapers));
        // The height follows the number of papers. Four give 100: the paper box spans 7 to 71, its
        // last button ends at 65, and OK starts at 79.
        t.size = {230, 52 + 12 * n};
        t.add(ControlKind::group_box, IDC_PAPER_GROUP, "Paper", 7, 7, 120, 16 + 12 * n);
        for (int i = 0; i < n; ++i) {
            const plat::PaperSize& p = kPapers[i];
            // %g drops trailing zeros, so 297.0 reads as 297 while 215.9 keeps its decimal: "A3
            // (297 x 420 mm)".
            const std::string text = p.name + " (" + plat::format_c("%g", p.width_mm) + " x " +
                                     plat::format_c("%g", p.height_mm) + " mm)";
            // Only the first paper opens a group. If the others did too, each would stand alone
            // and choosing one would not clear the rest.
            t.add(ControlKind::radio, IDC_PAPER_FIRST + i, text, 14, 19 + 12 * i, 108, 10,
                  i == 0 ? plat::WS_GROUP | plat::WS_TABSTOP : 0u);
        }
        t.add(ControlKind::group_box, IDC_ORIENTATION_GROUP, "Orientation", 134, 7, 89, 40);
        // WS_GROUP ends the paper group and starts the next one; without it, Portrait would act as
        // one more paper.
        t.add(ControlKind::radio, IDC_PORTRAIT, "&Portrait", 141, 19, 76, 10, plat::WS_GROUP | plat::WS_TABSTOP);
        t.add(ControlKind::radio, IDC_LANDSCAPE, "&Landscape", 141, 31, 76, 10);
        add_ok_cancel(t);
        return t;
    }
};

class SelectionFilterDialog : public FrameworkDialog {
public:
    static constexpr int kRowsPerColumn = 12;

    SelectionFilterDialog(const CGKT_ListDataArray& list, const std::string& title, const std::string& prompt,
                          const std::string& caption)
        : FrameworkDialog(make(list, title, prompt, caption)) {
        // checks gets one entry per item in list order. Item i, its check box IDC_FIRST_ITEM + i
        // and checks[i] must keep matching, since nothing else links them.
        for (const CGKT_ListData& item : list.items) checks.push_back(item.checked ? 1 : 0);
    }

    void DoDataExchange(DataExchange* pDX) override {
        for (std::size_t i = 0; i < checks.size(); ++i) DDX_Check(pDX, IDC_FIRST_ITEM + static_cast<int>(i), checks[i]);
    }

    // Changes only the check boxes on screen. The checks vector follows at the exchange on OK, so
    // Cancel discards a Select All like any other change.
    bool OnCommand(int id, int code) override {
        if ((id == IDC_SELECT_ALL || id == IDC_CLEAR_ALL) && code == plat::BN_CLICKED) {
            for (std::size_t i = 0; i < checks.size(); ++i)
                CheckDlgButton(IDC_FIRST_ITEM + static_cast<int>(i), id == IDC_SELECT_ALL ? 1 : 0);
            return true;
        }
        return FrameworkDialog::OnCommand(id, code);
    }

    std::vector<int> checks;

private:
    static DialogTemplate make(const CGKT_ListDataArray& list, const std::string& title, const std::string& prompt,
                               const std::string& caption) {
        const int n = static_cast<int>(list.items.size());
        // Rounds up to whole columns: 12 items give 1 and 13 give (13 + 11) / 12 = 2. An empty
        // list still gets one column and one row, so the group box keeps a sensible size.
        const int columns = std::max(1, (n + kRowsPerColumn - 1) / kRowsPerColumn);
        const int rows = std::clamp(n, 1, kRowsPerColumn);
        DialogTemplate t;
        t.id = CDoModal::IDD_SELECTION_FILTER;
        t.caption = title;
        // Room for Select All and Clear All beside OK and Cancel.
        t.size = {std::max(240, 20 + 75 * columns), 82 + 12 * rows};
        t.add(ControlKind::static_text, IDC_PROMPT, prompt, 10, 8, t.size.cx - 20, 16);
        t.add(ControlKind::group_box, IDC_GROUP, caption, 7, 28, t.size.cx - 14, 16 + 12 * rows);
        // Fills each column from the top before starting the next: item 12, the thirteenth, lands
        // at x 89, y 40, beside item 0.
        for (int i = 0; i < n; ++i)
            t.add(ControlKind::check_box, IDC_FIRST_ITEM + i, list.items[static_cast<std::size_t>(i)].text,
                  14 + 75 * (i / kRowsPerColumn), 40 + 12 * (i % kRowsPerColumn), 70, 10);
        const int y = t.size.cy - 21;
        t.add(ControlKind::push_button, IDC_SELECT_ALL, "Select &All", 7, y, 50, 14);
        t.add(ControlKind::push_button, IDC_CLEAR_ALL, "C&lear All", 62, y, 50, 14);
        add_ok_cancel(t);
        return t;
    }
};

// For dialogs that only show text. It takes a finished template and adds nothing but the
// framework's common behaviour.
class TextDialog : public FrameworkDialog {
public:
    explicit TextDialog(DialogTemplate t) : FrameworkDialog(std::move(t)) {}
};

}  // namespace

// Hands back the previous chooser, so a caller can put it back later. Installing an empty one
// disables the button the next time the grid dialog opens.
CDoModal::ColourChooser CDoModal::SetColourChooser(ColourChooser chooser) {
    return std::exchange(colour_chooser(), std::move(chooser));
}

int CDoModal::about_dialog(const std::string& title, const std::string& version_label,
                           const std::string& build_date_time, const std::string& copyright, int icon_id) {
    std::vector<std::string> lines{version_label, build_date_time};
    if (!copyright.empty()) lines.push_back(copyright);
    // The icon comes from the same resources as the buttons' icons.
    AboutDialog dialog(title, lines, CImageButton::LoadIcon(icon_id));
    return dialog.DoModal();
}

int CDoModal::tech_support_dialog(const std::string& product_title, const std::string& version_label) {
    DialogTemplate t;
    t.id = IDD_TECH_SUPPORT;
    t.caption = "Technical Support";
    t.size = {240, 100};
    t.add(ControlKind::static_text, IDC_TEXT1, product_title, 10, 10, 220, 10);
    t.add(ControlKind::static_text, IDC_TEXT2, version_label, 10, 22, 220, 10);
    t.add(ControlKind::static_text, IDC_TEXT3,
          "For technical support, please contact Orvexa. Quote the product and version shown above, and describe "
          "what you did and what you saw.",
          10, 38, 220, 30);
    add_ok_cancel(t, false);
    // The template is moved from, so t must not be used after this.
    TextDialog dialog(std::move(t));
    return dialog.DoModal();
}

int CDoModal::grid_dialog(bool& shown, double& spacing_x, double& spacing_y, long& style, unsigned long& colour) {
    GridDialog dialog;
    dialog.shown = shown ? 1 : 0;
    dialog.x = spacing_x;
    dialog.y = spacing_y;
    // Styles 8 to 10 become list positions 0 to 2, so 9 selects Dots and is stored back as 9. Any
    // other style opens with nothing selected.
    dialog.style_index = style >= 8 && style <= 10 ? static_cast<int>(style - 8) : -1;
    dialog.colour = static_cast<plat::Colour>(colour);
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    shown = dialog.shown > 0;
    spacing_x = dialog.x;
    spacing_y = dialog.y;
    // A style the dialog does not list stays as it was unless one was chosen.
    if (dialog.style_index >= 0) style = 8 + dialog.style_index;
    colour = dialog.colour;
    return result;
}

int CDoModal::snap_dialog(int& snap, int& tracking, int& ortho) {
    SnapDialog dialog;
    // Reduces each setting to 0 or 1 for its check box. After OK the caller gets the reduced
    // value, so a 2 that stays checked comes back as 1.
    dialog.snap = snap > 0;
    dialog.tracking = tracking > 0;
    dialog.ortho = ortho > 0;
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    snap = dialog.snap;
    tracking = dialog.tracking;
    ortho = dialog.ortho;
    return result;
}

int CDoModal::scale_dialog(bool metric, double& value, double& current, int& fixed) {
    // current is only read here, for the comparison text, although it arrives by reference.
    ScaleDialog dialog(metric, current);
    dialog.value = value;
    dialog.fixed = fixed > 0;
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    value = dialog.value;
    fixed = dialog.fixed;
    return result;
}

int CDoModal::ruler_dialog(bool metric, int divisions, int decimals, double spacing, bool labels) {
    RulerDialog dialog(metric);
    dialog.divisions = divisions;
    dialog.decimals = decimals;
    dialog.spacing = spacing;
    dialog.labels = labels ? 1 : 0;
    // Nothing is read back, so the edited values end with the dialog and the caller learns only
    // how it was closed.
    return dialog.DoModal();
}

int CDoModal::limits_dialog(double& min_x, double& min_y, double& max_x, double& max_y) {
    LimitsDialog dialog;
    dialog.min_x = min_x;
    dialog.min_y = min_y;
    dialog.max_x = max_x;
    dialog.max_y = max_y;
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    // After OK, the dialog's own check has ensured that each smallest value lies below its
    // largest.
    min_x = dialog.min_x;
    min_y = dialog.min_y;
    max_x = dialog.max_x;
    max_y = dialog.max_y;
    return result;
}

int CDoModal::defaults_dialog(const std::string& title, bool& restore) {
    return run_defaults_dialog(title, nullptr, restore);
}

int CDoModal::defaults_dialog(plat::Wnd* parent, bool& restore) {
    return run_defaults_dialog(std::string(), parent, restore);
}

int CDoModal::print_setup_dialog(plat::PageSetup& setup, plat::Wnd* parent) {
    PrintSetupDialog dialog(parent);
    // A sheet of another size than those offered stays unless one is chosen.
    dialog.paper = -1;
    // Finds the button whose sheet equals the current one; with no match, paper stays -1 and no
    // button is selected.
    for (std::size_t i = 0; i < std::size(kPapers); ++i)
        if (kPapers[i] == setup.paper) dialog.paper = static_cast<int>(i);
    // Any orientation other than landscape is shown as portrait, and OK then stores it as
    // portrait.
    dialog.orientation = setup.orientation == plat::DMORIENT_LANDSCAPE ? 1 : 0;
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    // The test keeps -1 from being cast to a huge index.
    if (dialog.paper >= 0) setup.paper = kPapers[static_cast<std::size_t>(dialog.paper)];
    setup.orientation = dialog.orientation == 1 ? plat::DMORIENT_LANDSCAPE : plat::DMORIENT_PORTRAIT;
    return result;
}

int CDoModal::selection_filter(CGKT_ListDataArray& list, const std::string& title, const std::string& prompt,
                               const std::string& list_caption) {
    SelectionFilterDialog dialog(list, title, prompt, list_caption);
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    // checks was sized from the list when the dialog was built. Testing both sizes keeps the loop
    // within the two even if the list changed length while the dialog was open.
    for (std::size_t i = 0; i < list.items.size() && i < dialog.checks.size(); ++i)
        list.items[i].checked = dialog.checks[i] > 0;
    return result;
}
