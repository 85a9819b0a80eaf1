#pragma once

#include <string>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/print/rich_text_ctrl.h"
#include "plat/dialog.h"
#include "plat/image_picture.h"
#include "plat/resources.h"

// The resources of the Getting Started screen: a JPEG picture and an RTF text.
inline constexpr const char kWelcomeResourceType[] = "WELCOMESCREEN";
inline constexpr const char kWelcomePictureName[] = "WELCOME_PICTURE";
inline constexpr const char kWelcomeTextName[] = "WELCOME_TEXT";

// The Getting Started screen's picture, stretched over the whole control.
class CWelcomePicture : public plat::ControlWnd {
public:
    plat::CImagePicture& picture() { return picture_; }
    const plat::CImagePicture& picture() const { return picture_; }
    void on_paint(plat::Dc& dc) override;

private:
    plat::CImagePicture picture_;
};

// The screen's text, drawn on white inside a margin.
class CWelcomeTextPane : public plat::ControlWnd {
public:
    static constexpr int kMargin = 8;
    CRichTextCtrl& text() { return text_; }
    const CRichTextCtrl& text() const { return text_; }
    void on_paint(plat::Dc& dc) override;

private:
    CRichTextCtrl text_;
};

// The Getting Started screen shown at start-up: a picture, a welcome text,
// a button to the getting-started pages and a box to stop showing it. A
// missing or unreadable picture or text leaves its pane empty.
class CWelcomeDialog : public plat::Dialog {
public:
    enum : int {
        IDD = 16870,
        IDC_HIDDEN_LABEL = 16900,
        IDC_PICTURE = 16901,
        IDC_DONT_SHOW = 16905,
        IDC_GETTING_STARTED = 16927,
        IDC_TEXT_PANE = 16928,
        IDI_GETTING_STARTED = 8051,
    };

    // resources: where the picture, the text and the button's icon are
    // looked up (not owned; null: nowhere). The picture is read here: a
    // picture wider than the pane's shape widens the dialog. parent: the
    // window it stands over (the main window), kept in front of it.
    CWelcomeDialog(std::string title, const plat::ResourceChain* resources, plat::Wnd* parent = nullptr);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnCancel() override;

    // The box "In the future, do not show this dialog", read back however
    // the dialog closed.
    int m_dont_show = 0;
    // "Getting Started" was pressed.
    bool m_getting_started = false;

    bool has_picture() const { return picture_.picture().GetPicture() != nullptr; }
    bool has_text() const { return text_.text().GetTextLength() > 0; }
    CWelcomePicture& picture_pane() { return picture_; }
    CWelcomeTextPane& text_pane() { return text_; }

private:
    static plat::DialogTemplate make_template();
    // Each resource's pane stays empty when it is missing or unreadable.
    void LoadPictureResource();
    void StreamWelcomeText();
    // The picture's pane keeps its height and takes the picture's shape.
    void fit_picture();
    void read_box();

    std::string title_;
    const plat::ResourceChain* resources_;
    CWelcomePicture picture_;
    CWelcomeTextPane text_;
    CImageButton button_;
};
