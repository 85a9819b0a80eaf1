#include "app/view/view_image_exporter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "app/view/quarvel_view.h"
#include "plat/busy_cursor.h"
#include "plat/emf_dc.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/image_export.h"
#include "plat/image_save_dialog.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "plat/wmf_dc.h"

namespace {

constexpr std::array<const char*, 4> kExtensions = {"jpg", "bmp", "emf", "wmf"};

// A registry value holding a whole decimal number within [low, high].
std::optional<int> read_number(const plat::RegistryStore& store, std::string_view name, int low, int high) {
    plat::RegistryValue value;
    if (!store.get_value(plat::HKEY_CURRENT_USER, CViewImageExporter::kSettingsKey, name, value)) return std::nullopt;
    if (value.type != plat::REG_SZ && value.type != plat::REG_EXPAND_SZ) return std::nullopt;
    std::string_view text = value.data;
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < low || number > high) return std::nullopt;
    return number;
}

// The file type of an extension, in any case; kNone for any other.
int type_of_extension(const std::string& extension) {
    for (std::size_t i = 0; i < kExtensions.size(); ++i)
        if (plat::equal_ignoring_ascii_case(extension, kExtensions[i])) return int(i) + 1;
    return CViewImageExporter::kNone;
}

bool is_metafile(int type) { return type == CViewImageExporter::kEnhMetafile || type == CViewImageExporter::kWinMetafile; }

bool report(const std::string& text) {
    plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    return false;
}

// A write that failed names the file as well as the writer's reason.
bool report_write(const std::filesystem::path& path, const std::string& text) {
    return report("Could not write the image file:\n\n" + path.string() + "\n\n" + text);
}

// The view draws itself for the export: the flag set for the drawing only.
class ExportDrawing {
public:
    explicit ExportDrawing(CQuarvelView& view) : view_(view) { view_.SetExportDrawing(true); }
    ~ExportDrawing() { view_.SetExportDrawing(false); }
    ExportDrawing(const ExportDrawing&) = delete;
    ExportDrawing& operator=(const ExportDrawing&) = delete;

private:
    CQuarvelView& view_;
};

}  // namespace

void CViewImageExporter::ReadSettings(const plat::RegistryStore& store) {
    if (const auto v = read_number(store, "itype", kSizeByFactor, kSizeInPixels)) size_mode_ = *v;
    if (const auto v = read_number(store, "ifactor", 1, plat::QXImageSaveDialog::kMaxFactor)) factor_ = *v;
    if (const auto v = read_number(store, "iwidth", plat::QXImageSaveDialog::kMinPixels, plat::max_export_side))
        width_ = *v;
    if (const auto v = read_number(store, "iheight", plat::QXImageSaveDialog::kMinPixels, plat::max_export_side))
        height_ = *v;
    if (const auto v = read_number(store, "filetype", kJpeg, kWinMetafile)) file_type_ = *v;
}

bool CViewImageExporter::WriteSettings(const plat::RegistryStore& store) const {
    if (!store.create_key(plat::HKEY_CURRENT_USER, kSettingsKey)) return false;
    const auto put = [&](const char* name, int value) {
        return bool(store.set_value(plat::HKEY_CURRENT_USER, kSettingsKey, name, plat::REG_SZ, std::to_string(value)));
    };
    if (!put("itype", size_mode_)) return false;
    put("ifactor", factor_);
    put("iwidth", width_);
    put("iheight", height_);
    put("filetype", file_type_);
    return true;
}

plat::Size CViewImageExporter::client_size() const {
    const plat::Rect client = view_.GetClientRect();
    return {std::max(1, client.width()), std::max(1, client.height())};
}

plat::Size CViewImageExporter::OutputSize(plat::Size client, double x_factor, double y_factor) {
    const auto scaled = [](int side, double factor) {
        const double v = double(side) * factor;
        return v >= 2147483647.0 ? 2147483647 : v < 0.0 ? 0 : int(v);
    };
    return {scaled(client.cx, x_factor), scaled(client.cy, y_factor)};
}

int CViewImageExporter::AskFile() {
    const plat::Size client = client_size();
    plat::QXImageSaveDialog dialog(false, kExtensions[0], std::string(),
                                   plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY | plat::OFN_PATHMUSTEXIST,
                                   kFilter, &view_);
    dialog.set_filter_index(file_type_ >= kJpeg && file_type_ <= kWinMetafile ? file_type_ : kJpeg);
    if (size_mode_ == kSizeInPixels)
        dialog.SetPixelSize(client.cx, client.cy, width_, height_);
    else
        dialog.SetEnlargement(factor_, client.cx, client.cy);
    if (dialog.DoModal() != plat::IDOK) return kNone;

    // The extension names the type; a name without one of the four takes
    // the chosen filter's type and its extension.
    path_ = dialog.GetPathName();
    int type = type_of_extension(dialog.GetFileExt());
    if (type == kNone) {
        type = std::clamp(dialog.filter_index(), int(kJpeg), int(kWinMetafile));
        path_ += std::string(".") + kExtensions[std::size_t(type - 1)];
    }

    int mode = dialog.mode(), factor = 1, width = client.cx, height = client.cy;
    const bool differs = dialog.GetImageSize(mode, factor, width, height);
    size_mode_ = mode;
    // Metafiles are made at the window's size; bitmaps at the size chosen,
    // the factors a half pixel over so that truncating gives it exactly.
    if (differs && !is_metafile(type)) {
        width_ = width;
        height_ = height;
        factor_ = factor;
        x_factor_ = (width + 0.5) / client.cx;
        y_factor_ = (height + 0.5) / client.cy;
    } else {
        x_factor_ = y_factor_ = 1.0;
        width_ = client.cx;
        height_ = client.cy;
        factor_ = 1;
    }
    file_type_ = type;
    return type;
}

bool CViewImageExporter::Write() {
    plat::BusyCursor busy;
    switch (file_type_) {
    case kJpeg: return write_bitmap(true);
    case kBitmap: return WriteBitmapFile();
    case kEnhMetafile: return WriteEnhMetafile();
    case kWinMetafile: return WriteWinMetafile();
    default: return false;
    }
}

bool CViewImageExporter::WriteBitmapFile() { return write_bitmap(false); }

bool CViewImageExporter::write_bitmap(bool jpeg) {
    const plat::Size size = OutputSize(client_size(), x_factor_, y_factor_);
    std::string error;
    if (!plat::export_size_allowed(size.cx, size.cy, &error)) return report(error);
    std::optional<plat::PackedDib> dib;
    try {
        plat::Image bitmap(size.cx, size.cy, background_);
        if (bitmap.empty()) return report("There is not enough memory for an image of " + std::to_string(size.cx) +
                                          " x " + std::to_string(size.cy) + " pixels.");
        {
            plat::CairoDc dc(bitmap);
            dc.FillSolidRect(bitmap.bounds(), background_);
            view_.OnDraw(dc);
        }
        dib = plat::DdbToDib(bitmap, plat::BI_RGB);
    } catch (const std::bad_alloc&) {
        return report("There is not enough memory for an image of " + std::to_string(size.cx) + " x " +
                      std::to_string(size.cy) + " pixels.");
    }
    if (!dib) return report("The view could not be drawn into an image.");
    const bool written = jpeg ? plat::WriteDibToJpeg(*dib, kJpegQuality, path_, &error)
                              : plat::WriteDibToBmpFile(path_, *dib, &error);
    return written || report_write(path_, error);
}

bool CViewImageExporter::WriteEnhMetafile() {
    const plat::Size client = client_size();
    std::string error;
    std::unique_ptr<plat::EmfDc> metafile = plat::EmfDc::create(plat::EmfDc::frame_of(client), "Orvexa", "Copy", &error);
    if (!metafile) return report(error);
    {
        const ExportDrawing drawing(view_);
        view_.OnDraw(*metafile);
    }
    const std::optional<std::vector<std::uint8_t>> bytes = metafile->close(&error);
    if (!bytes) return report(error);
    return plat::write_file_replacing(path_, *bytes, &error) || report_write(path_, error);
}

bool CViewImageExporter::WriteWinMetafile() {
    plat::WmfDc metafile(client_size());
    {
        const ExportDrawing drawing(view_);
        view_.OnDraw(metafile);
    }
    std::string error;
    return metafile.close_to_file(path_, &error) || report_write(path_, error);
}
