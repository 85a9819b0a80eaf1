#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plat/common_dialogs.h"
#include "plat/dialog.h"

namespace plat {

class Wnd;

// The save dialog of an image export: the system's file dialog with a panel
// below it in which the user chooses the image's size, as an enlargement
// factor of the window (1 to 6) or as a width and a height in pixels (at
// least 10 each). The panel's controls are kept here as the user left them,
// so that the toolkit's panel and a test's script drive the same behaviour.
class QXImageSaveDialog {
public:
    // The panel's template and controls.
    enum : int {
        IDD = 10093,
        IDC_PLACEHOLDER = 1119,
        IDC_ENLARGEMENT = 16068,
        IDC_PIXEL_SIZE = 16101,
        IDC_FACTOR = 16182,
        IDC_WIDTH = 16183,
        IDC_HEIGHT = 16167,
        IDC_WIDTH_LABEL = 16434,
        IDC_HEIGHT_LABEL = 16435,
    };
    enum : int { kModeEnlargement = 0, kModePixelSize = 1 };
    static constexpr int kMaxFactor = 6;
    static constexpr int kMinPixels = 10;

    // As the class library's file dialog takes them: open (false: save),
    // the default extension without its dot, the proposed name, OFN_* flags
    // and the "description|patterns|...||" filter. Factor 1, base and size
    // 640 x 480, mode 0.
    QXImageSaveDialog(bool open, std::string default_extension, std::string file_name, unsigned flags,
                      std::string filter, Wnd* parent = nullptr);

    // Mode 0, the factor, the size factor x base.
    void SetEnlargement(int factor, int base_width, int base_height);
    // Mode 1, factor 1.
    void SetPixelSize(int base_width, int base_height, int width, int height);
    // False when the choice is the base size (mode 0 with factor 1, or mode 1
    // with the base's width and height); otherwise true with the four values.
    bool GetImageSize(int& mode, int& factor, int& width, int& height) const;

    // The file dialog with the panel, through the installed handler: IDOK
    // when the user chose a file, else IDCANCEL (also without a handler).
    int DoModal();

    // The file part. The filter index is 1-based, in and out.
    int filter_index() const { return filter_index_; }
    void set_filter_index(int index) { filter_index_ = index; }
    std::filesystem::path GetPathName() const { return path_; }
    // The chosen file's extension without its dot; empty when it has none.
    std::string GetFileExt() const;
    // The request the file dialog is shown with.
    FileDialogRequest file_request() const;
    Wnd* parent() const { return parent_; }

    // The panel. Its template: controls, texts and places.
    static const DialogTemplate& panel_template();
    int mode() const { return mode_; }
    int factor() const { return factor_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int base_width() const { return base_width_; }
    int base_height() const { return base_height_; }

    // The controls as the user leaves them: the radio group (0 or 1), the
    // factor list's selection (0 for "1") and the two edits' texts.
    struct Controls {
        int radio = kModeEnlargement;
        int factor_selection = 0;
        std::string width_text;
        std::string height_text;
        friend bool operator==(const Controls&, const Controls&) = default;
    };
    const Controls& controls() const { return controls_; }
    // The factor list's texts, "1" to "6".
    static std::vector<std::string> factor_texts();
    // The list is enabled in mode 0, the edits and their labels in mode 1.
    bool factor_list_enabled() const { return controls_.radio == kModeEnlargement; }
    bool size_edits_enabled() const { return controls_.radio == kModePixelSize; }

    // The first showing: the controls show the members.
    void OnInitPanel();
    // The data exchange: with save, the controls into the members, the
    // width and height checked to be whole numbers of at least 10 (the class
    // library's message, shown, and false otherwise: the members keep what
    // they held); without, the members into the controls.
    bool UpdateData(bool save);
    // What the user does: a factor chosen in the list (its selection), a
    // radio button clicked, an edit's text typed, a control left (which
    // reads and checks the controls).
    void OnFactorChosen(int selection);
    void OnPixelSizeClicked();
    void OnEnlargementClicked();
    void SetEditText(int id, const std::string& text);
    bool OnControlLeft();

    // The handler's answer: the chosen file and the filter it was chosen in.
    void set_result(std::filesystem::path path, int filter_index);

private:
    bool open_;
    std::string default_extension_;
    std::string file_name_;
    unsigned flags_;
    std::string filter_;
    Wnd* parent_;
    int filter_index_ = 1;
    std::filesystem::path path_;

    int mode_ = kModeEnlargement;
    int factor_ = 1;
    int base_width_ = 640;
    int base_height_ = 480;
    int width_ = 640;
    int height_ = 480;
    Controls controls_;
};

// Shows image save dialogs. Implemented by the GUI adapter and by tests.
class ImageSaveDialogHandler {
public:
    virtual ~ImageSaveDialogHandler() = default;
    // IDOK after the dialog's set_result, else IDCANCEL.
    virtual int run(QXImageSaveDialog& dialog) = 0;
};

// Installs a handler (not owned; null: none, every dialog is cancelled) and
// returns the previous one.
ImageSaveDialogHandler* set_image_save_dialog_handler(ImageSaveDialogHandler* handler);

}  // namespace plat
