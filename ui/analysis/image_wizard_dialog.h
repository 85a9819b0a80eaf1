#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/dialog_providers.h"
#include "framework/cad/controls/banner_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/core/dpoint.h"
#include "plat/dialog.h"
#include "plat/image.h"
#include "plat/picture_loader.h"
#include "ui/controls/colour_picker.h"

class CMeasure_Image;

namespace plat {
class ResourceChain;
}

// The picture scaled to fit the box with its aspect kept, each pixel the
// mean of the picture's pixels it covers; offset centres it in the box. An
// empty image for an empty picture or box.
plat::Image ScalePictureToFit(const plat::Image& picture, plat::Size box, plat::Point& offset);

// The wizard's preview: the picture of a file scaled to fit the static, its
// aspect kept, centred over the dialog's background. Only the scaled copy is
// kept, never the file's full picture.
class CImagePreview : public plat::ControlWnd {
public:
    // False, with nothing shown, when the file holds no picture the loaders
    // read; error() then says why.
    bool Load(const std::filesystem::path& path);
    void Clear();
    bool loaded() const { return !shown_.empty(); }
    const std::string& error() const { return error_; }
    // The picture's own size in pixels, 0 by 0 without one.
    plat::Size picture_size() const { return size_; }
    const plat::Image& shown() const { return shown_; }
    plat::Point offset() const { return offset_; }

    void on_paint(plat::Dc& dc) override;

private:
    plat::Image shown_;
    plat::Point offset_;
    plat::Size size_;
    std::string error_;
};

// A 2-pixel etched line across the control.
class CEtchedLine : public plat::ControlWnd {
public:
    void on_paint(plat::Dc& dc) override;
};

// Brings a BMP, JPEG or GIF picture into the model as its trace image, in
// three pages of one dialog: the file with its preview, the two-point
// scaling, and how the image is drawn. It edits the image directly while it
// is open; Cancel puts the image and the choices back as they were.
class CImageWizardDialog : public plat::Dialog {
public:
    enum : int {
        IDD = 10095,
        IDC_BANNER = 16017,
        IDC_ANCHOR = 16833,
        IDC_END = 16838,
        IDC_PAGE1 = 16841,
        IDC_FILE_LABEL = 16825,
        IDC_FILE = 16824,
        IDC_BROWSE = 16826,
        IDC_PREVIEW_GROUP = 16827,
        IDC_PREVIEW = 16500,
        IDC_WIDTH_LABEL = 16883,
        IDC_WIDTH = 16873,
        IDC_HEIGHT_LABEL = 16875,
        IDC_HEIGHT = 16876,
        IDC_PAGE2 = 16835,
        IDC_SCALE = 16860,
        IDC_PAGE3 = 16839,
        IDC_ABOVE = 16863,
        IDC_PSEUDO = 16865,
        IDC_TRANSPARENT = 16866,
        IDC_COLOUR = 16867,
        IDC_NONE = 16868,
        IDC_BEHIND = 16861,
        IDC_FILL_OFF = 16862,
        IDC_SEPARATOR1 = 16864,
        IDC_SEPARATOR2 = 16869,
        IDC_BACK = 16832,
        IDC_NEXT = 16831,
        // The banner's picture of each page, and the buttons' icons.
        IDB_PAGE1 = 16644,
        IDB_PAGE2 = 16645,
        IDB_PAGE3 = 16643,
        IDI_BROWSE = 8028,
        IDI_SCALE = 16647,
    };
    // How the image is drawn over the geometry.
    enum : int { kTransparentColour = 0, kPseudoTransparency = 1, kNoTransparency = 2 };
    static constexpr const char* kFilter =
        "Image Files (*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif|All Files (*.*)|*.*||";

    // resources: the banner's pictures (not owned; null: none).
    explicit CImageWizardDialog(const plat::ResourceChain* resources = nullptr, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The title and the subtitle of pages 1, 2 and 3, in that order.
    void SetPageTexts(const std::array<std::string, 6>& texts) { page_texts_ = texts; }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // Enter: the forward button.
    void OnOK() override;
    // Esc, the close box and Cancel: everything as it was, IDCANCEL.
    void OnCancel() override;

    // Set by the opener before DoModal.
    int m_start_page = 1;
    bool m_single_page = false;
    // The view's part: places a newly loaded picture in the view (and
    // redraws), and switches the view's material colour fill (and redraws).
    std::function<bool(CMeasure_Image&)> m_fit_to_view;
    std::function<void(bool fill)> m_set_materials_fill;
    std::string m_file_path;
    CMeasure_Image* m_image = nullptr;
    bool m_turn_off_materials_fill = false;

    // The page shown, 1 to 3.
    int page() const { return page_; }
    CBannerCtrl& banner() { return banner_; }
    CImagePreview& preview() { return preview_; }
    CColourPicker& colour_picker() { return colour_; }

private:
    struct Backup {
        std::string file_path;
        bool above = true;
        bool turn_off_materials_fill = false;
        int transparency = kNoTransparency;
        plat::Colour colour = 0;
        DPoint first, second;
        std::shared_ptr<const plat::Picture> bitmap;
    };

    void ShowPage(int page);
    void ApplyEnablingRule();
    // Whether the page may be left forward; says why not.
    bool CheckPage();
    void OnForward();
    void OnBrowse();
    // The file edit left, or a step forward taken, with a path other than
    // the current one: it is taken and its picture loaded.
    void TakeTypedPath();
    // The preview and then the image from the file; false, with the image as
    // it was, when either does not load.
    bool LoadPicture(const std::string& path);
    bool LoadImage(const std::string& path);
    void ReadImageState();
    void FillControls();
    void ReadControls();
    void ApplyToImage();
    void SetPictureSize(plat::Size size);

    const plat::ResourceChain* resources_;
    std::array<std::string, 6> page_texts_;
    int page_ = 1;
    bool above_ = true;
    int transparency_ = kNoTransparency;
    plat::Colour colour_value_ = 0;
    Backup backup_;
    CBannerCtrl banner_;
    CImagePreview preview_;
    CColourPicker colour_;
    CEtchedLine separators_[2];
    CImageButton buttons_;
};

// The wizard as the view opens it. The answer is DoModal's: IDOK (Finish),
// IDC_SCALE or IDCANCEL; after either of the first two the file and the
// fill choice are as the user left them.
int RunImageWizardDialog(CAnalysisDialogs::ImageWizard& wizard, const plat::ResourceChain* resources,
                         plat::Wnd* parent);
