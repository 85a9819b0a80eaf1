#pragma once

#include <string>

#include "framework/cad/controls/hyperlink_static.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "ui/analysis/wrapped_text.h"
#include "ui/analysis/large_coordinates_dialog.h"

// A link whose click goes to its dialog as a command, rather than opening
// a target of its own.
class CHyperlinkLabel : public CHyperLinkStatic {
public:
    bool OnChildNotify(int code) override;
};

// Reports that mapped meshing was not applied to every region, with a link
// to the help that explains which regions can be map meshed.
class CAutoMapMeshDialog : public CTipsDialog {
public:
    enum : int { IDD = 10074, IDC_ICON = 16358, IDC_TEXT = 16716, IDC_LINK = 16765, IDC_LINK_CURSOR = 16006 };

    explicit CAutoMapMeshDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetMessage(const std::string& message) { message_ = message; }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // The dialog's help topic, then closed as with OK.
    void OnLink();

private:
    std::string message_;
    CWrappedText text_;
    CInformationIcon icon_;
    CHyperlinkLabel link_;
    CImageButton buttons_;
};
