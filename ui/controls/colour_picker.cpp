#include "ui/controls/colour_picker.h"

#include <algorithm>

#include "plat/gdi.h"

namespace {

constexpr plat::Colour kBlack = 0;

constexpr plat::Colour hex(unsigned rgb) { return plat::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The raised edge of a button, sunken while it is pressed.
void draw_edge(plat::Dc& dc, const plat::Rect& r, bool sunken) {
    const plat::Colour light = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    const plat::Colour dark = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    const plat::Colour top_left = sunken ? dark : light, bottom_right = sunken ? light : dark;
    dc.FillSolidRect({r.left, r.top, r.right, r.top + 1}, top_left);
    dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom}, top_left);
    dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

// A swatch: a dark frame around the colour (grey while disabled).
void draw_swatch(plat::Dc& dc, const plat::Rect& r, plat::Colour colour, bool enabled) {
    dc.FillSolidRect(r, enabled ? kBlack : plat::GetSysColor(plat::COLOR_GRAYTEXT));
    dc.FillSolidRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                     enabled ? colour : plat::GetSysColor(plat::COLOR_BTNFACE));
}

void draw_focus(plat::Dc& dc, const plat::Rect& r) {
    dc.SelectObject(plat::Pen(plat::PS_DOT, 1, plat::GetSysColor(plat::COLOR_BTNTEXT)));
    dc.SelectStockObject(plat::NULL_BRUSH);
    dc.Rectangle(r);
}

}  // namespace

const std::array<plat::Colour, CColourCells::kColumns * CColourCells::kRows>& CColourCells::StandardColours() {
    static const std::array<plat::Colour, kColumns * kRows> colours = {
        hex(0x000000), hex(0x993300), hex(0x333300), hex(0x003300), hex(0x003366), hex(0x000080), hex(0x333399),
        hex(0x333333), hex(0x800000), hex(0xFF6600), hex(0x808000), hex(0x008000), hex(0x008080), hex(0x0000FF),
        hex(0x666699), hex(0x808080), hex(0xFF0000), hex(0xFF9900), hex(0x99CC00), hex(0x339966), hex(0x33CCCC),
        hex(0x3366FF), hex(0x800080), hex(0x999999), hex(0xFF00FF), hex(0xFFCC00), hex(0xFFFF00), hex(0x00FF00),
        hex(0x00FFFF), hex(0x00CCFF), hex(0x993366), hex(0xC0C0C0), hex(0xFF99CC), hex(0xFFCC99), hex(0xFFFF99),
        hex(0xCCFFCC), hex(0xCCFFFF), hex(0x99CCFF), hex(0xCC99FF), hex(0xFFFFFF),
    };
    return colours;
}

plat::Rect CColourCells::CellRect(int index) const {
    if (!item() || index < 0 || index >= kColumns * kRows) return {};
    const int width = item()->rect().width(), height = item()->rect().height();
    const int col = index % kColumns, row = index / kColumns;
    return {col * width / kColumns, row * height / kRows, (col + 1) * width / kColumns, (row + 1) * height / kRows};
}

int CColourCells::IndexAt(plat::Point client) const {
    for (int i = 0; i < kColumns * kRows; ++i)
        if (CellRect(i).contains(client)) return i;
    return -1;
}

void CColourCells::on_paint(plat::Dc& dc) {
    if (!item()) return;
    dc.FillSolidRect({0, 0, item()->rect().width(), item()->rect().height()}, plat::GetSysColor(plat::COLOR_BTNFACE));
    for (int i = 0; i < kColumns * kRows; ++i) {
        const plat::Rect cell = CellRect(i);
        const plat::Colour colour = StandardColours()[static_cast<std::size_t>(i)];
        // The hot square shows raised, the current one framed.
        if (i == hot_) draw_edge(dc, cell, false);
        if (colour == current_) {
            dc.FillSolidRect(cell, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
            dc.FillSolidRect({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1},
                             plat::GetSysColor(plat::COLOR_BTNFACE));
        }
        draw_swatch(dc, {cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3}, colour, true);
    }
}

void CColourCells::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    const int at = IndexAt(input.point);
    if (input.kind == Kind::move && at != hot_) {
        hot_ = at;
        TrackMouseLeave();
        if (item()) item()->Invalidate();
    }
    if (input.kind != Kind::left_up || at < 0) return;
    if (auto* palette = dynamic_cast<CColourPaletteDialog*>(GetParent()))
        palette->Choose(StandardColours()[static_cast<std::size_t>(at)]);
}

void CColourCells::OnMouseLeave() {
    hot_ = -1;
    if (item()) item()->Invalidate();
}

void CDefaultColourButton::DrawItem(plat::DrawItemStruct& dis) {
    plat::Dc& dc = *dis.dc;
    const plat::Rect r = dis.item_rect;
    dc.FillSolidRect(r, plat::GetSysColor(plat::COLOR_BTNFACE));
    draw_edge(dc, r, (dis.item_state & plat::ODS_SELECTED) != 0);
    const int size = std::max(4, r.height() - 8);
    draw_swatch(dc, {r.left + 4, r.top + 4, r.left + 4 + 2 * size, r.top + 4 + size}, colour_,
                !(dis.item_state & plat::ODS_DISABLED));
    dc.SelectObject(plat::dialog_font());
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(plat::COLOR_BTNTEXT));
    plat::Rect text{r.left + 8 + 2 * size, r.top, r.right - 4, r.bottom};
    dc.DrawText(GetWindowText(), text, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    if (dis.item_state & plat::ODS_FOCUS) draw_focus(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
}

CColourPaletteDialog::CColourPaletteDialog(plat::Colour current, plat::Colour default_colour,
                                           const std::string& default_text, plat::Wnd* parent)
    : plat::Dialog(make_template(default_text), parent),
      current_(current),
      default_(default_colour),
      chosen_(current) {
    m_red = int(plat::red_of(current));
    m_green = int(plat::green_of(current));
    m_blue = int(plat::blue_of(current));
}

plat::DialogTemplate CColourPaletteDialog::make_template(const std::string& default_text) {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Colour";
    t.size = {134, 110};
    t.add(ControlKind::owner_draw_button, IDC_DEFAULT, default_text, 4, 4, 126, 14, plat::WS_TABSTOP);
    t.add(ControlKind::custom, IDC_CELLS, "", 4, 22, 126, 64).class_name = "ColourCells";
    t.add(ControlKind::static_text, -1, "RGB:", 4, 94, 20, 8);
    t.add(ControlKind::edit, IDC_RED, "", 24, 92, 24, 12, unsigned(plat::WS_TABSTOP) | plat::ES_NUMBER);
    t.add(ControlKind::edit, IDC_GREEN, "", 50, 92, 24, 12, unsigned(plat::WS_TABSTOP) | plat::ES_NUMBER);
    t.add(ControlKind::edit, IDC_BLUE, "", 76, 92, 24, 12, unsigned(plat::WS_TABSTOP) | plat::ES_NUMBER);
    t.add(ControlKind::push_button, IDC_SET, "&Set", 104, 91, 26, 14, plat::WS_TABSTOP);
    return t;
}

bool CColourPaletteDialog::OnInitDialog() {
    cells_.SubclassDlgItem(IDC_CELLS, this);
    cells_.set_current(current_);
    default_button_.SubclassDlgItem(IDC_DEFAULT, this);
    default_button_.set_colour(default_);
    return plat::Dialog::OnInitDialog();
}

void CColourPaletteDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_RED, m_red);
    plat::DDV_MinMaxInt(pDX, m_red, 0, 255);
    plat::DDX_Text(pDX, IDC_GREEN, m_green);
    plat::DDV_MinMaxInt(pDX, m_green, 0, 255);
    plat::DDX_Text(pDX, IDC_BLUE, m_blue);
    plat::DDV_MinMaxInt(pDX, m_blue, 0, 255);
}

bool CColourPaletteDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_DEFAULT) {
        Choose(default_);
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_SET) {
        OnOK();
        return true;
    }
    return plat::Dialog::OnCommand(id, code);
}

void CColourPaletteDialog::OnOK() {
    if (!UpdateData(true)) return;
    Choose(plat::rgb(m_red, m_green, m_blue));
}

void CColourPaletteDialog::Choose(plat::Colour colour) {
    chosen_ = colour;
    EndDialog(plat::IDOK);
}

void CColourPicker::SetColour(plat::Colour colour) {
    colour_ = colour;
    if (item()) item()->Invalidate();
}

void CColourPicker::PreSubclassWindow() {
    if (item() && item()->class_name() == "Button") item()->SetButtonStyle(plat::BS_OWNERDRAW, false);
}

bool CColourPicker::ChooseColour() {
    CColourPaletteDialog palette(colour_, default_, default_text_, GetParent());
    if (palette.DoModal() != plat::IDOK) return false;
    SetColour(palette.chosen());
    if (plat::Dialog* dialog = GetParent(); dialog && item()) dialog->notify_command(*item(), CPN_SELENDOK);
    return true;
}

bool CColourPicker::OnChildNotify(int code) {
    if (code != plat::BN_CLICKED) return false;
    ChooseColour();
    return true;
}

void CColourPicker::DrawItem(plat::DrawItemStruct& dis) {
    plat::Dc& dc = *dis.dc;
    const plat::Rect r = dis.item_rect;
    const bool enabled = !(dis.item_state & plat::ODS_DISABLED);
    const bool pushed = (dis.item_state & plat::ODS_SELECTED) != 0;
    dc.FillSolidRect(r, plat::GetSysColor(plat::COLOR_BTNFACE));
    draw_edge(dc, r, pushed);
    // The drop-down arrow's part at the right, a line before it.
    constexpr int kArrowPart = 12;
    const int shift = pushed ? 1 : 0;
    const int split = r.right - kArrowPart - 2;
    draw_swatch(dc, {r.left + 4 + shift, r.top + 4 + shift, split - 3 + shift, r.bottom - 4 + shift}, colour_, enabled);
    dc.FillSolidRect({split, r.top + 4, split + 1, r.bottom - 4}, plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({split + 1, r.top + 4, split + 2, r.bottom - 4}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    const plat::Colour arrow = enabled ? plat::GetSysColor(plat::COLOR_BTNTEXT) : plat::GetSysColor(plat::COLOR_GRAYTEXT);
    const int cx = split + 2 + kArrowPart / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
    for (int i = 0; i < 4; ++i) dc.FillSolidRect({cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, arrow);
    if (dis.item_state & plat::ODS_FOCUS) draw_focus(dc, {r.left + 2, r.top + 2, split - 1, r.bottom - 2});
}

void DDX_ColourPicker(plat::DataExchange* pDX, int id, CColourPicker& picker, plat::Colour& colour) {
    plat::DDX_Control(pDX, id, picker);
    if (pDX->m_bSaveAndValidate)
        colour = picker.GetColour();
    else
        picker.SetColour(colour);
}
