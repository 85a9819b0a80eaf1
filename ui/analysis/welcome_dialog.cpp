/*
 * Sets up the welcome dialog in two steps. The constructor reads the picture and widens the
 * template to suit it; OnInitDialog, once the controls exist, attaches the painting classes,
 * creates the text pane beside the picture and loads the text. The resource chain is used in both
 * steps, so it must stay alive until the dialog has opened. Both ways of closing copy the check
 * box into m_dont_show before the dialog ends.
 */
#include "ui/analysis/welcome_dialog.h"

#include <sstream>
#include <utility>

#include "plat/gdi.h"

namespace {

// The template's panes, in dialog units.
constexpr int kPaneTop = 7;
// The text pane has no constants here, because OnInitDialog places it from the picture pane's
// actual pixels.
constexpr int kPictureLeft = 7;
// The smallest width of the picture pane; fit_picture() only ever widens it.
constexpr int kPictureWidth = 120;
constexpr int kPaneHeight = 160;
constexpr int kDialogWidth = 340;
constexpr int kButtonRowTop = 176;
constexpr int kGettingStartedLeft = 196;
constexpr int kDialogHeight = 198;

// Gives null both without a chain and for a missing entry, so callers need one test.
const std::string* resource_data(const plat::ResourceChain* resources, const char* name) {
    return resources ? resources->find_data(kWelcomeResourceType, name) : nullptr;
}

}  // namespace

void CWelcomePicture::on_paint(plat::Dc& dc) {
    // Painting starts at 0,0, so only the window's size is taken. Without an attached control the
    // rectangle is empty.
    const plat::Rect client = item() ? plat::Rect{0, 0, GetWindowRect().width(), GetWindowRect().height()}
                                     : plat::Rect{};
    picture_.Render(dc, client);
}

void CWelcomeTextPane::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect window = GetWindowRect();
    const plat::Rect client{0, 0, window.width(), window.height()};
    // Filled before the early return below, so a pane without text is still white.
    dc.FillSolidRect(client, plat::rgb(255, 255, 255));
    const plat::Rect inside{client.left + kMargin, client.top + kMargin, client.right - kMargin,
                            client.bottom - kMargin};
    // With a margin of 8 on each side, a pane 16 pixels wide or high has no room left for text.
    if (inside.width() <= 0 || inside.height() <= 0 || text_.GetTextLength() == 0) return;
    // Laid out by the device's own measuring, as it prints.
    text_.FormatRange(dc, 0, inside, true);
}

CWelcomeDialog::CWelcomeDialog(std::string title, const plat::ResourceChain* resources, plat::Wnd* parent)
    : plat::Dialog(make_template(), parent), title_(std::move(title)), resources_(resources) {
    // The picture has to be loaded first, since fit_picture() works from its size.
    LoadPictureResource();
    fit_picture();
}

void CWelcomeDialog::LoadPictureResource() {
    if (const std::string* bytes = resource_data(resources_, kWelcomePictureName)) {
        std::istringstream stream(*bytes);
        picture_.picture().LoadFromStream(stream);
    }
}

plat::DialogTemplate CWelcomeDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Welcome";
    t.size = {kDialogWidth, kDialogHeight};
    // Stays in the template with its visible style removed.
    t.add(ControlKind::static_text, IDC_HIDDEN_LABEL, "", kPictureLeft, kButtonRowTop, 10, 8).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::static_text, IDC_PICTURE, "", kPictureLeft, kPaneTop, kPictureWidth, kPaneHeight);
    t.add(ControlKind::check_box, IDC_DONT_SHOW, "In the future, do not show this dialog", kPictureLeft,
          kButtonRowTop + 3, 160, 10, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_GETTING_STARTED, "Getting Started", kGettingStartedLeft, kButtonRowTop, 80, 16,
          plat::WS_TABSTOP);
    // Having the id IDCANCEL, this button closes through OnCancel(), which reads the check box.
    t.add(ControlKind::default_push_button, plat::IDCANCEL, "Close", kDialogWidth - 57, kButtonRowTop + 1, 50, 14,
          plat::WS_TABSTOP);
    return t;
}

void CWelcomeDialog::fit_picture() {
    const plat::Size size = picture_.picture().GetSizeInPixels();
    // Covers a picture that was not loaded and avoids dividing by a zero height.
    if (size.cx <= 0 || size.cy <= 0) return;
    // The pane's height in pixels, its width for the picture's shape, back
    // in dialog units at the dialog font's base units.
    plat::DialogTemplate t = dialog_template();
    const plat::Size units = base_units();
    // A vertical dialog unit is an eighth of the base height and a horizontal one a quarter of the
    // base width: 160 * 13 / 8 gives 260 pixels.
    const double pane_pixels = kPaneHeight * units.cy / 8.0;
    // A 120 by 160 picture needs 195 pixels, which is 195 * 4 / 6 = 130 units; adding 0.5 rounds
    // to the nearest.
    const int wanted = static_cast<int>(pane_pixels * size.cx / size.cy * 4.0 / units.cx + 0.5);
    const int grow = wanted - kPictureWidth;
    if (grow <= 0) return;
    for (plat::ControlTemplate& control : t.controls) {
        if (control.id == IDC_PICTURE) control.rect.right = control.rect.left + wanted;
        // The text pane keeps its width right of the picture, and the
        // button its distance from it.
        if (control.id == IDC_GETTING_STARTED || control.id == plat::IDCANCEL) {
            control.rect.left += grow;
            control.rect.right += grow;
        }
    }
    t.size.cx += grow;
    // The changes were made to a copy and take effect only here, before the window is created.
    set_template(std::move(t));
}

bool CWelcomeDialog::OnInitDialog() {
    plat::Dialog::OnInitDialog();
    SetWindowText("Welcome to " + title_);
    if (button_.SubclassDlgItem(IDC_GETTING_STARTED, this)) button_.SetIcons(IDI_GETTING_STARTED, 0);
    picture_.SubclassDlgItem(IDC_PICTURE, this);
    if (plat::DlgItem* pane = GetDlgItem(IDC_PICTURE)) {
        const plat::Rect picture = pane->rect();
        const plat::Size client = client_size();
        plat::ControlTemplate text;
        text.id = IDC_TEXT_PANE;
        text.kind = plat::ControlKind::static_text;
        // Created at run time because its left edge follows the fitted picture; it is attached
        // only if creation succeeded.
        if (plat::DlgItem* made =
                CreateDlgItem(text, {picture.right + 1, picture.top, client.cx - 1, picture.bottom}))
            text_.SubclassWindow(made);
    }
    StreamWelcomeText();
    // A value the caller put in m_dont_show before opening decides how the box starts.
    CheckDlgButton(IDC_DONT_SHOW, m_dont_show);
    return true;
}

void CWelcomeDialog::StreamWelcomeText() {
    if (const std::string* rtf = resource_data(resources_, kWelcomeTextName)) text_.text().SetContent(*rtf);
}

// Needs the check box to exist, so it is called before the dialog ends.
void CWelcomeDialog::read_box() { m_dont_show = IsDlgButtonChecked(IDC_DONT_SHOW); }

bool CWelcomeDialog::OnCommand(int id, int code) {
    if (id == IDC_GETTING_STARTED && code == plat::BN_CLICKED) {
        m_getting_started = true;
        // EndDialog() is called directly here, without OnCancel(), so the box has to be read on
        // this path as well.
        read_box();
        EndDialog(plat::IDOK);
        return true;
    }
    return plat::Dialog::OnCommand(id, code);
}

void CWelcomeDialog::OnCancel() {
    read_box();
    plat::Dialog::OnCancel();
}
