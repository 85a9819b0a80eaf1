#include "ui/analysis/image_wizard_dialog.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/tools/image_tool.h"
#include "plat/gdi.h"
#include "plat/image_picture.h"
#include "plat/message_box.h"

namespace fs = std::filesystem;

static_assert(int(CImageWizardDialog::IDC_SCALE) == CAnalysisDialogs::kImageWizardScaleImage);

namespace {

constexpr int kPage1[] = {
    CImageWizardDialog::IDC_PAGE1,         CImageWizardDialog::IDC_FILE_LABEL, CImageWizardDialog::IDC_FILE,
    CImageWizardDialog::IDC_BROWSE,        CImageWizardDialog::IDC_PREVIEW_GROUP, CImageWizardDialog::IDC_PREVIEW,
    CImageWizardDialog::IDC_WIDTH_LABEL,   CImageWizardDialog::IDC_WIDTH,      CImageWizardDialog::IDC_HEIGHT_LABEL,
    CImageWizardDialog::IDC_HEIGHT,
};
constexpr int kPage2[] = {CImageWizardDialog::IDC_PAGE2, CImageWizardDialog::IDC_SCALE};
constexpr int kPage3[] = {
    CImageWizardDialog::IDC_PAGE3,      CImageWizardDialog::IDC_ABOVE,      CImageWizardDialog::IDC_PSEUDO,
    CImageWizardDialog::IDC_TRANSPARENT, CImageWizardDialog::IDC_COLOUR,    CImageWizardDialog::IDC_NONE,
    CImageWizardDialog::IDC_SEPARATOR1, CImageWizardDialog::IDC_BEHIND,     CImageWizardDialog::IDC_FILL_OFF,
    CImageWizardDialog::IDC_SEPARATOR2,
};
struct Page {
    const int* ids;
    int count;
    int bitmap;
};
constexpr Page kPages[] = {
    {kPage1, int(std::size(kPage1)), CImageWizardDialog::IDB_PAGE1},
    {kPage2, int(std::size(kPage2)), CImageWizardDialog::IDB_PAGE2},
    {kPage3, int(std::size(kPage3)), CImageWizardDialog::IDB_PAGE3},
};

bool file_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

}  // namespace

plat::Image ScalePictureToFit(const plat::Image& picture, plat::Size box, plat::Point& offset) {
    offset = {0, 0};
    const int w = picture.width(), h = picture.height();
    if (picture.empty() || box.cx <= 0 || box.cy <= 0) return {};
    const double scale = std::min(double(box.cx) / w, double(box.cy) / h);
    const int out_w = std::clamp(int(w * scale + 0.5), 1, box.cx);
    const int out_h = std::clamp(int(h * scale + 0.5), 1, box.cy);
    offset = {(box.cx - out_w) / 2, (box.cy - out_h) / 2};
    plat::Image out(out_w, out_h);
    // Each shown pixel takes the source pixels from its left edge up to the
    // next one's (at least one): a plan's thin lines stay as grey, not gaps.
    std::vector<int> columns(std::size_t(out_w) + 1);
    for (int x = 0; x <= out_w; ++x) columns[std::size_t(x)] = int(std::int64_t(x) * w / out_w);
    // The sums of red, green and blue of each shown pixel of a row, taken
    // one source row at a time.
    std::vector<std::uint64_t> sums(std::size_t(out_w) * 3);
    std::vector<plat::Colour> source(static_cast<std::size_t>(w));
    std::vector<plat::Colour> shown(static_cast<std::size_t>(out_w));
    for (int oy = 0; oy < out_h; ++oy) {
        const int y0 = int(std::int64_t(oy) * h / out_h);
        const int y1 = std::max(y0 + 1, int(std::int64_t(oy + 1) * h / out_h));
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            picture.read_row(y, source.data());
            for (int ox = 0; ox < out_w; ++ox) {
                const int x0 = columns[std::size_t(ox)];
                const int x1 = std::max(x0 + 1, columns[std::size_t(ox) + 1]);
                std::uint64_t* sum = &sums[std::size_t(ox) * 3];
                for (int x = x0; x < x1; ++x) {
                    const plat::Colour c = source[std::size_t(x)];
                    sum[0] += c & 0xFF;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += (c >> 16) & 0xFF;
                }
            }
        }
        for (int ox = 0; ox < out_w; ++ox) {
            const int x0 = columns[std::size_t(ox)];
            const int x1 = std::max(x0 + 1, columns[std::size_t(ox) + 1]);
            const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            const std::uint64_t* sum = &sums[std::size_t(ox) * 3];
            shown[std::size_t(ox)] = plat::rgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
        }
        for (int ox = 0; ox < out_w; ++ox) out.set_pixel(ox, oy, shown[std::size_t(ox)]);
    }
    return out;
}

bool CImagePreview::Load(const fs::path& path) {
    Clear();
    plat::CImagePicture picture;
    if (!picture.LoadFromFile(path) || !picture.GetPicture()) {
        error_ = picture.LastError();
        return false;
    }
    const plat::Image& full = picture.GetPicture()->image();
    size_ = {full.width(), full.height()};
    const plat::Size box = item() ? plat::Size{item()->rect().width(), item()->rect().height()} : plat::Size{1, 1};
    shown_ = ScalePictureToFit(full, box, offset_);
    if (shown_.empty()) {
        error_ = "The preview has no room.";
        size_ = {0, 0};
        return false;
    }
    if (item()) item()->Invalidate();
    return true;
}

void CImagePreview::Clear() {
    shown_ = plat::Image();
    offset_ = {0, 0};
    size_ = {0, 0};
    error_.clear();
    if (item()) item()->Invalidate();
}

void CImagePreview::on_paint(plat::Dc& dc) {
    if (!shown_.empty()) dc.BitBlt(offset_.x, offset_.y, shown_.width(), shown_.height(), shown_, 0, 0);
}

void CEtchedLine::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const int w = item()->rect().width();
    dc.FillSolidRect({0, 0, w, 1}, plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({0, 1, w, 2}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
}

CImageWizardDialog::CImageWizardDialog(const plat::ResourceChain* resources, plat::Wnd* parent)
    : plat::Dialog(make_template(), parent), resources_(resources), banner_(resources) {}

plat::DialogTemplate CImageWizardDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Import Image Wizard";
    // The pages lie side by side, 253 units apart; the dialog is cut back to
    // the first one's width at the end marker when it opens.
    t.size = {760, 193};
    t.style |= plat::DS_CONTEXTHELP;
    const auto hidden = [&t](ControlKind kind, int id, const char* text, int x, int y, int cx, int cy) {
        t.add(kind, id, text, x, y, cx, cy).style &= ~unsigned(plat::WS_VISIBLE);
    };
    t.add(ControlKind::static_text, IDC_BANNER, "", 0, 0, 250, 34);
    hidden(ControlKind::static_text, IDC_ANCHOR, "Upper-Left", 7, 42, 40, 8);

    hidden(ControlKind::static_text, IDC_PAGE1, "Page1", 7, 42, 20, 8);
    t.add(ControlKind::static_text, IDC_FILE_LABEL, "&File:", 7, 46, 20, 8);
    t.add(ControlKind::edit, IDC_FILE, "", 30, 44, 148, 12);
    t.add(ControlKind::push_button, IDC_BROWSE, "B&rowse...", 184, 43, 59, 15);
    t.add(ControlKind::group_box, IDC_PREVIEW_GROUP, "Image Preview and Size", 7, 64, 236, 100);
    t.add(ControlKind::static_text, IDC_PREVIEW, "", 14, 76, 150, 80);
    t.add(ControlKind::static_text, IDC_WIDTH_LABEL, "Width:", 172, 80, 40, 8);
    t.add(ControlKind::edit, IDC_WIDTH, "", 172, 90, 64, 12, plat::ES_READONLY);
    t.add(ControlKind::static_text, IDC_HEIGHT_LABEL, "Height:", 172, 108, 40, 8);
    t.add(ControlKind::edit, IDC_HEIGHT, "", 172, 118, 64, 12, plat::ES_READONLY);

    hidden(ControlKind::static_text, IDC_PAGE2, "Page2", 260, 42, 20, 8);
    t.add(ControlKind::push_button, IDC_SCALE, "&Scale Image", 338, 90, 80, 20);

    // Above and Behind are one group of plain radios that the wizard keeps
    // exclusive; the transparency choices are a group of their own.
    hidden(ControlKind::static_text, IDC_PAGE3, "Page3", 513, 42, 20, 8);
    t.add(ControlKind::radio, IDC_ABOVE, "Image &Above Geometry", 513, 44, 160, 10,
          plat::BS_RADIOBUTTON | plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::radio, IDC_BEHIND, "Image Behind &Geometry", 513, 124, 160, 10, plat::BS_RADIOBUTTON);
    t.add(ControlKind::radio, IDC_PSEUDO, "Pseudo Transparency", 525, 58, 120, 10, plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::radio, IDC_TRANSPARENT, "Transparent Color", 525, 72, 80, 10);
    t.add(ControlKind::radio, IDC_NONE, "No Transparency", 525, 86, 120, 10);
    t.add(ControlKind::push_button, IDC_COLOUR, "", 609, 70, 50, 14, plat::WS_GROUP);
    t.add(ControlKind::static_text, IDC_SEPARATOR1, "", 513, 106, 236, 2);
    t.add(ControlKind::check_box, IDC_FILL_OFF, "Turn Off Materials Fill", 525, 138, 150, 10, plat::WS_GROUP);
    t.add(ControlKind::static_text, IDC_SEPARATOR2, "", 513, 156, 236, 2);

    t.add(ControlKind::push_button, IDC_BACK, "<< &Back", 83, 172, 50, 14, plat::WS_GROUP);
    t.add(ControlKind::default_push_button, IDC_NEXT, "&Next >>", 137, 172, 50, 14);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 193, 172, 50, 14);
    hidden(ControlKind::static_text, IDC_END, "", 243, 186, 7, 7);
    return t;
}

bool CImageWizardDialog::OnInitDialog() {
    plat::Dialog::OnInitDialog();
    FitDialogToControl(this, IDC_END, 0, 0);
    banner_.ReplacePlaceholder(this, IDC_BANNER, true);
    SubclassDialogButtons(buttons_, this, IDC_COLOUR, -1);
    if (CImageButton* browse = buttons_.FindSubclassedButton(IDC_BROWSE)) browse->SetIcons(IDI_BROWSE, 0);
    if (CImageButton* scale = buttons_.FindSubclassedButton(IDC_SCALE)) scale->SetIcons(IDI_SCALE, 0);
    colour_.SubclassDlgItem(IDC_COLOUR, this);
    colour_.SetDefaultText("Automatic");
    preview_.SubclassDlgItem(IDC_PREVIEW, this);
    separators_[0].SubclassDlgItem(IDC_SEPARATOR1, this);
    separators_[1].SubclassDlgItem(IDC_SEPARATOR2, this);
    SetDefID(IDC_NEXT);

    ReadImageState();
    FillControls();
    backup_.file_path = m_file_path;
    backup_.above = above_;
    backup_.turn_off_materials_fill = m_turn_off_materials_fill;
    backup_.transparency = transparency_;
    backup_.colour = colour_value_;
    if (m_image) {
        backup_.first = m_image->GetFirstPoint();
        backup_.second = m_image->GetSecondPoint();
        backup_.bitmap = m_image->ShareBitmap();
    }
    if (file_exists(m_file_path) && preview_.Load(m_file_path) && m_image && !m_image->GetBitmap())
        LoadImage(m_file_path);
    ApplyEnablingRule();
    ShowPage(std::clamp(m_start_page, 1, 3));
    return false;
}

void CImageWizardDialog::ReadImageState() {
    if (!m_image) return;
    above_ = m_image->IsAboveGeometry();
    transparency_ = m_image->GetAlpha() ? kPseudoTransparency
                    : m_image->GetTransparent() ? kTransparentColour
                                                : kNoTransparency;
    colour_value_ = m_image->GetTransparentColor();
    colour_.SetDefaultColour(m_image->GetDominantLightColour());
}

void CImageWizardDialog::FillControls() {
    SetDlgItemTextIfChanged(this, IDC_FILE, m_file_path);
    SetPictureSize(m_image ? m_image->GetBitmapSize() : plat::Size{0, 0});
    SetRadioPair(this, IDC_ABOVE, IDC_BEHIND, above_);
    const auto check = [this](int id, bool on) { CheckDlgButton(id, on ? plat::BST_CHECKED : plat::BST_UNCHECKED); };
    check(IDC_PSEUDO, transparency_ == kPseudoTransparency);
    check(IDC_TRANSPARENT, transparency_ == kTransparentColour);
    check(IDC_NONE, transparency_ == kNoTransparency);
    colour_.SetColour(colour_value_);
    check(IDC_FILL_OFF, m_turn_off_materials_fill);
}

void CImageWizardDialog::SetPictureSize(plat::Size size) {
    const bool known = size.cx != 0 && size.cy != 0;
    SetDlgItemTextIfChanged(this, IDC_WIDTH, known ? std::to_string(size.cx) : std::string());
    SetDlgItemTextIfChanged(this, IDC_HEIGHT, known ? std::to_string(size.cy) : std::string());
}

void CImageWizardDialog::ReadControls() {
    const bool above = IsDlgButtonChecked(IDC_ABOVE) != 0;
    if (above || IsDlgButtonChecked(IDC_BEHIND)) above_ = above;
    if (IsDlgButtonChecked(IDC_PSEUDO)) transparency_ = kPseudoTransparency;
    if (IsDlgButtonChecked(IDC_TRANSPARENT)) transparency_ = kTransparentColour;
    if (IsDlgButtonChecked(IDC_NONE)) transparency_ = kNoTransparency;
    colour_value_ = colour_.GetColour();
    m_turn_off_materials_fill = IsDlgButtonChecked(IDC_FILL_OFF) != 0;
}

void CImageWizardDialog::ApplyToImage() {
    if (m_image) {
        m_image->SetAboveGeometry(above_);
        m_image->SetImageBehindGeometry(!above_);
        m_image->SetAlpha(transparency_ == kPseudoTransparency);
        m_image->SetTransparent(transparency_ == kTransparentColour);
        m_image->SetTransparentColor(colour_value_);
    }
    // The materials' fill would hide an image behind them.
    if (m_set_materials_fill) m_set_materials_fill(above_ || !m_turn_off_materials_fill);
}

void CImageWizardDialog::ApplyEnablingRule() {
    const bool above = IsDlgButtonChecked(IDC_ABOVE) != 0;
    EnableControls(this, {IDC_PSEUDO, IDC_TRANSPARENT, IDC_NONE, IDC_COLOUR}, above);
    EnableControls(this, {IDC_FILL_OFF}, !above);
}

void CImageWizardDialog::ShowPage(int page) {
    for (int p = 1; p <= 3; ++p) {
        const Page& shown = kPages[p - 1];
        MoveControlsToAnchor(this, IDC_ANCHOR, shown.ids, shown.count, p == page, true);
    }
    page_ = page;
    banner_.SetContent(unsigned(kPages[page - 1].bitmap), page_texts_[std::size_t(2 * (page - 1))],
                       page_texts_[std::size_t(2 * (page - 1) + 1)]);
    EnableControls(this, {IDC_BACK}, !m_single_page && page > 1);
    SetDlgItemTextIfChanged(this, IDC_NEXT, m_single_page || page == 3 ? "&Finish" : "&Next >>");
    GotoDlgCtrl(GetDlgItem(page == 1 ? IDC_FILE : IDC_NEXT));
}

bool CImageWizardDialog::CheckPage() {
    if (page_ != 1 || preview_.loaded()) return true;
    const std::string path = GetDlgItemText(IDC_FILE);
    std::string message;
    if (path.empty()) {
        message = "Please use \"Browse\" button to pick a file";
    } else if (file_exists(path)) {
        message = "Unable to load picture file";
        if (!preview_.error().empty()) message += "\n" + preview_.error();
    } else {
        message = "File does not exist";
    }
    plat::message_box(message);
    GotoDlgCtrl(GetDlgItem(IDC_FILE));
    return false;
}

void CImageWizardDialog::TakeTypedPath() {
    const std::string typed = GetDlgItemText(IDC_FILE);
    // Exactly: on this system "Plan.JPG" and "plan.jpg" are two files.
    if (typed == m_file_path) return;
    m_file_path = typed;
    preview_.Clear();
    if (file_exists(typed)) LoadPicture(typed);
}

bool CImageWizardDialog::LoadPicture(const std::string& path) {
    if (!preview_.Load(path)) return false;
    if (LoadImage(path)) return true;
    // A picture the image cannot take (it has said why) is no choice either.
    preview_.Clear();
    return false;
}

bool CImageWizardDialog::LoadImage(const std::string& path) {
    if (!m_image) return false;
    // A failed load frees the bitmap: the one before comes back.
    std::shared_ptr<const plat::Picture> before = m_image->ShareBitmap();
    if (!m_image->LoadImageFile(false, path)) {
        m_image->RestoreBitmap(std::move(before));
        return false;
    }
    m_image->SetTransparentColor(m_image->GetDominantLightColour());
    if (m_fit_to_view) m_fit_to_view(*m_image);
    ReadImageState();
    FillControls();
    return true;
}

void CImageWizardDialog::OnForward() {
    if (page_ == 1) TakeTypedPath();
    if (!CheckPage()) return;
    ReadControls();
    ApplyToImage();
    if (!m_single_page && page_ < 3)
        ShowPage(page_ + 1);
    else
        EndDialog(plat::IDOK);
}

void CImageWizardDialog::OnBrowse() {
    fs::path path = GetDlgItemText(IDC_FILE);
    if (!GetOpenFilePath(path, kFilter, "bmp")) return;
    m_file_path = path.string();
    SetDlgItemText(IDC_FILE, m_file_path);
    preview_.Clear();
    LoadPicture(m_file_path);
}

bool CImageWizardDialog::OnCommand(int id, int code) {
    if (id == IDC_FILE && code == plat::EN_KILLFOCUS) {
        TakeTypedPath();
        return true;
    }
    if (id == IDC_COLOUR && code == CPN_SELENDOK) {
        ReadControls();
        ApplyToImage();
        return true;
    }
    if (code != plat::BN_CLICKED) return plat::Dialog::OnCommand(id, code);
    switch (id) {
        case IDC_NEXT: OnForward(); return true;
        case IDC_BACK:
            if (page_ > 1) ShowPage(page_ - 1);
            return true;
        case IDC_BROWSE: OnBrowse(); return true;
        case IDC_SCALE:
            ReadControls();
            ApplyToImage();
            EndDialog(IDC_SCALE);
            return true;
        case IDC_ABOVE:
        case IDC_BEHIND:
            SetRadioPair(this, IDC_ABOVE, IDC_BEHIND, id == IDC_ABOVE);
            ApplyEnablingRule();
            [[fallthrough]];
        case IDC_PSEUDO:
        case IDC_TRANSPARENT:
        case IDC_NONE:
        case IDC_FILL_OFF:
            ReadControls();
            ApplyToImage();
            return true;
        default: return plat::Dialog::OnCommand(id, code);
    }
}

void CImageWizardDialog::OnOK() { OnForward(); }

void CImageWizardDialog::OnCancel() {
    if (m_image) {
        m_image->RestoreBitmap(backup_.bitmap);
        m_image->SetFirstPoint(backup_.first.x, backup_.first.y);
        m_image->SetSecondPoint(backup_.second.x, backup_.second.y);
        m_image->recalc_extents();
    }
    m_file_path = backup_.file_path;
    above_ = backup_.above;
    m_turn_off_materials_fill = backup_.turn_off_materials_fill;
    transparency_ = backup_.transparency;
    colour_value_ = backup_.colour;
    ApplyToImage();
    EndDialog(plat::IDCANCEL);
}

int RunImageWizardDialog(CAnalysisDialogs::ImageWizard& wizard, const plat::ResourceChain* resources,
                         plat::Wnd* parent) {
    CImageWizardDialog dialog(resources, parent);
    dialog.SetPageTexts(wizard.page_texts);
    dialog.m_start_page = wizard.start_page;
    dialog.m_single_page = wizard.from_properties;
    dialog.m_fit_to_view = wizard.fit_to_view;
    dialog.m_set_materials_fill = wizard.set_materials_fill;
    dialog.m_file_path = wizard.image_path;
    dialog.m_image = wizard.image;
    dialog.m_turn_off_materials_fill = wizard.turn_off_materials_fill;
    const int answer = dialog.DoModal();
    if (answer == plat::IDOK || answer == CImageWizardDialog::IDC_SCALE) {
        wizard.image_path = dialog.m_file_path;
        wizard.turn_off_materials_fill = dialog.m_turn_off_materials_fill;
    }
    return answer;
}
