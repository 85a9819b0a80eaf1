#pragma once

#include <string>

#include "framework/cad/controls/hyperlink_static.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "ui/analysis/large_coordinates_dialog.h"
#include "ui/analysis/wrapped_text.h"

// A link whose click goes to its dialog as a command, rather than opening
// a target of its own.
class CHyperlinkLabel : public CHyperLinkStatic {
public:
    bool OnChildNotify(int code) override;
};

// A notice under the information sign with a link to the help that
// explains it: the link opens the dialog's own help topic and closes the
// notice as OK does.
class CHelpLinkNotice : public CTipsDialog {
public:
    enum : int { IDC_ICON = 16358, IDC_TEXT = 16716, IDC_LINK = 16765, IDC_LINK_CURSOR = 16006 };

    void SetMessage(const std::string& message) { message_ = message; }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnLink();

protected:
    CHelpLinkNotice(plat::DialogTemplate tmpl, plat::Wnd* parent);
    // The sign, the text over the width and height given, the link below it
    // and OK at the bottom right, in dialog units.
    static plat::DialogTemplate make_notice(int id, const char* caption, const char* link_text, int text_width,
                                            int text_height, int link_width);

private:
    std::string message_;
    CWrappedText text_;
    CInformationIcon icon_;
    CHyperlinkLabel link_;
    CImageButton buttons_;
};
