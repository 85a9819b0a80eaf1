#include "plat/image_save_dialog.h"

#include <climits>
#include <utility>

#include "plat/message_box.h"

namespace plat {
namespace {

ImageSaveDialogHandler*& installed_handler() {
    static ImageSaveDialogHandler* handler = nullptr;
    return handler;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The unsigned exchange of the class library: blanks around the digits
// only; false for anything else or beyond the range of the member.
bool parse_unsigned(const std::string& text, long long& value) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    const std::size_t digits = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) return false;
    }
    if (i == digits) return false;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i != text.size()) return false;
    value = v;
    return true;
}

// The edit's number of at least kMinPixels; otherwise the class library's
// message is shown and false answered.
bool read_size(const std::string& text, int& value) {
    long long v = 0;
    if (!parse_unsigned(text, v)) {
        message_box(data_exchange_prompt(AFX_IDP_PARSE_UINT), std::string(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (v < QXImageSaveDialog::kMinPixels) {
        message_box(format_prompt(AFX_IDP_PARSE_INT_RANGE, std::to_string(QXImageSaveDialog::kMinPixels),
                                  std::to_string(INT_MAX)),
                    std::string(), MB_OK | MB_ICONWARNING);
        return false;
    }
    value = int(v);
    return true;
}

DialogTemplate make_panel_template() {
    using K = ControlKind;
    DialogTemplate t;
    t.id = QXImageSaveDialog::IDD;
    t.size = {292, 56};
    t.style = 0;
    t.add(K::static_text, QXImageSaveDialog::IDC_PLACEHOLDER, "", 0, 0, 292, 2).style &= ~unsigned(WS_VISIBLE);
    t.add(K::group_box, -1, "", 4, 2, 140, 50);
    t.add(K::group_box, -1, "", 148, 2, 140, 50);
    t.add(K::radio, QXImageSaveDialog::IDC_ENLARGEMENT, "Enlargement Factor", 10, 12, 80, 10, WS_GROUP | WS_TABSTOP);
    t.add(K::radio, QXImageSaveDialog::IDC_PIXEL_SIZE, "Pixel Size", 154, 12, 80, 10);
    t.add(K::combo_box, QXImageSaveDialog::IDC_FACTOR, "", 10, 28, 60, 60, unsigned(CBS_DROPDOWNLIST) | unsigned(WS_TABSTOP));
    t.add(K::static_text, QXImageSaveDialog::IDC_WIDTH_LABEL, "Width", 154, 28, 30, 8);
    t.add(K::edit, QXImageSaveDialog::IDC_WIDTH, "", 186, 26, 40, 12, unsigned(ES_NUMBER) | unsigned(WS_TABSTOP));
    t.add(K::static_text, QXImageSaveDialog::IDC_HEIGHT_LABEL, "Height", 154, 40, 30, 8);
    t.add(K::edit, QXImageSaveDialog::IDC_HEIGHT, "", 186, 38, 40, 12, unsigned(ES_NUMBER) | unsigned(WS_TABSTOP));
    return t;
}

}  // namespace

QXImageSaveDialog::QXImageSaveDialog(bool open, std::string default_extension, std::string file_name, unsigned flags,
                                     std::string filter, Wnd* parent)
    : open_(open),
      default_extension_(std::move(default_extension)),
      file_name_(std::move(file_name)),
      flags_(flags),
      filter_(std::move(filter)),
      parent_(parent) {
    UpdateData(false);
}

void QXImageSaveDialog::SetEnlargement(int factor, int base_width, int base_height) {
    mode_ = kModeEnlargement;
    factor_ = factor;
    base_width_ = base_width;
    base_height_ = base_height;
    width_ = factor * base_width;
    height_ = factor * base_height;
    UpdateData(false);
}

void QXImageSaveDialog::SetPixelSize(int base_width, int base_height, int width, int height) {
    mode_ = kModePixelSize;
    factor_ = 1;
    base_width_ = base_width;
    base_height_ = base_height;
    width_ = width;
    height_ = height;
    UpdateData(false);
}

bool QXImageSaveDialog::GetImageSize(int& mode, int& factor, int& width, int& height) const {
    if (mode_ == kModeEnlargement && factor_ == 1) return false;
    if (mode_ == kModePixelSize && width_ == base_width_ && height_ == base_height_) return false;
    mode = mode_;
    factor = factor_;
    width = width_;
    height = height_;
    return true;
}

int QXImageSaveDialog::DoModal() {
    path_.clear();
    ImageSaveDialogHandler* handler = installed_handler();
    if (!handler) return IDCANCEL;
    const int answer = handler->run(*this);
    return answer == IDOK && !path_.empty() ? IDOK : IDCANCEL;
}

std::string QXImageSaveDialog::GetFileExt() const {
    const std::string ext = path_.extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

FileDialogRequest QXImageSaveDialog::file_request() const {
    FileDialogRequest request;
    request.save = !open_;
    request.filter = filter_;
    request.filter_index = filter_index_;
    request.file_name = file_name_;
    request.default_extension = default_extension_;
    request.flags = flags_;
    return request;
}

const DialogTemplate& QXImageSaveDialog::panel_template() {
    static const DialogTemplate panel = make_panel_template();
    return panel;
}

std::vector<std::string> QXImageSaveDialog::factor_texts() {
    std::vector<std::string> texts;
    for (int f = 1; f <= kMaxFactor; ++f) texts.push_back(std::to_string(f));
    return texts;
}

void QXImageSaveDialog::OnInitPanel() { UpdateData(false); }

bool QXImageSaveDialog::UpdateData(bool save) {
    if (!save) {
        controls_.radio = mode_;
        controls_.factor_selection = factor_ >= 1 && factor_ <= kMaxFactor ? factor_ - 1 : 0;
        controls_.width_text = std::to_string(width_);
        controls_.height_text = std::to_string(height_);
        return true;
    }
    int width = width_, height = height_;
    if (!read_size(controls_.width_text, width) || !read_size(controls_.height_text, height)) return false;
    width_ = width;
    height_ = height;
    mode_ = controls_.radio;
    return true;
}

void QXImageSaveDialog::OnFactorChosen(int selection) {
    if (selection < 0 || selection >= kMaxFactor) return;
    controls_.factor_selection = selection;
    UpdateData(true);
    factor_ = selection + 1;
    width_ = base_width_ * factor_;
    height_ = base_height_ * factor_;
    UpdateData(false);
}

void QXImageSaveDialog::OnPixelSizeClicked() {
    controls_.radio = kModePixelSize;
    UpdateData(true);
}

void QXImageSaveDialog::OnEnlargementClicked() {
    controls_.radio = kModeEnlargement;
    UpdateData(true);
}

void QXImageSaveDialog::SetEditText(int id, const std::string& text) {
    if (id == IDC_WIDTH) controls_.width_text = text;
    if (id == IDC_HEIGHT) controls_.height_text = text;
}

bool QXImageSaveDialog::OnControlLeft() { return UpdateData(true); }

void QXImageSaveDialog::set_result(std::filesystem::path path, int filter_index) {
    path_ = std::move(path);
    filter_index_ = filter_index;
}

ImageSaveDialogHandler* set_image_save_dialog_handler(ImageSaveDialogHandler* handler) {
    return std::exchange(installed_handler(), handler);
}

}  // namespace plat
