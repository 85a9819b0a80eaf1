#include "wx_clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/wx.h>

#include <memory>

#include "plat/image.h"
#include "wx_panel_host.h"

namespace plat::wx {
namespace {

bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

// Registered on first use: GTK carries clipboard bitmaps as PNG, which wx
// reads and writes only through this handler.
void add_png_handler() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

// The clipboard takes the data object; it holds nothing else afterwards.
bool place(std::unique_ptr<wxDataObject> data, std::string* error) {
    if (!wxTheClipboard) return fail(error, "there is no clipboard");
    wxClipboardLocker locker(wxTheClipboard);
    if (!locker) return fail(error, "the clipboard could not be opened");
    wxTheClipboard->Clear();
    if (!wxTheClipboard->SetData(data.release())) return fail(error, "the clipboard refused the data");
    return true;
}

class WxClipboard : public Clipboard {
public:
    bool put_image(const Image& image, std::string* error) override {
        if (image.empty()) return fail(error, "the image is empty");
        wxBitmap bitmap = wx_bitmap_of(image, false);
        if (!bitmap.IsOk()) return fail(error, "out of memory for the image");
        // GTK offers a bitmap as image/png (and its other image types) to the
        // pasting program, through wx's PNG handler.
        add_png_handler();
        return place(std::make_unique<wxBitmapDataObject>(bitmap), error);
    }

    bool put_emf(const std::vector<std::uint8_t>& bytes, std::string* error) override {
        if (bytes.empty()) return fail(error, "the metafile is empty");
        auto data = std::make_unique<wxCustomDataObject>(wxDataFormat(wxString(kClipboardEmf.data(), kClipboardEmf.size())));
        if (!data->SetData(bytes.size(), bytes.data())) return fail(error, "out of memory for the metafile");
        return place(std::move(data), error);
    }

    bool put_text(std::string_view text, std::string* error) override {
        return place(std::make_unique<wxTextDataObject>(wxString::FromUTF8(text.data(), text.size())), error);
    }

    // What any program of the desktop put there as text.
    bool get_text(std::string& text) const override { return wx_clipboard_text(text); }
};

}  // namespace

Clipboard* wx_clipboard() {
    static WxClipboard clipboard;
    return &clipboard;
}

bool wx_clipboard_offers(const std::string& mime_type) {
    if (!wxTheClipboard) return false;
    wxClipboardLocker locker(wxTheClipboard);
    if (!locker) return false;
    return wxTheClipboard->IsSupported(wxDataFormat(wxString::FromUTF8(mime_type)));
}

bool wx_clipboard_bytes(const std::string& mime_type, std::vector<std::uint8_t>& bytes) {
    if (!wxTheClipboard) return false;
    wxClipboardLocker locker(wxTheClipboard);
    if (!locker) return false;
    wxCustomDataObject data(wxDataFormat(wxString::FromUTF8(mime_type)));
    if (!wxTheClipboard->GetData(data)) return false;
    const auto* begin = static_cast<const std::uint8_t*>(data.GetData());
    bytes.assign(begin, begin + data.GetSize());
    return true;
}

bool wx_clipboard_image(plat::Image& image) {
    if (!wxTheClipboard) return false;
    wxClipboardLocker locker(wxTheClipboard);
    if (!locker) return false;
    add_png_handler();
    wxBitmapDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    const wxImage picture = data.GetBitmap().ConvertToImage();
    if (!picture.IsOk()) return false;
    image = plat::Image(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            image.set_pixel(x, y, rgb(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)));
    return true;
}

bool wx_clipboard_text(std::string& text) {
    if (!wxTheClipboard) return false;
    wxClipboardLocker locker(wxTheClipboard);
    if (!locker) return false;
    // Asked first: GTK warns when text is fetched from a clipboard holding none.
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    text = data.GetText().utf8_string();
    return true;
}

}  // namespace plat::wx
