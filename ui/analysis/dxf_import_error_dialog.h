#pragma once

#include <string>

#include "plat/dialog.h"
#include "ui/analysis/help_link_notice.h"

// Explains a DXF import that read no geometry, with a link to the help on
// importing DXF files.
class CDXFImportErrorDialog : public CHelpLinkNotice {
public:
    enum : int { IDD = 16899 };
    static constexpr const char* kLinkText = "See DXF Import in Help for more details";

    explicit CDXFImportErrorDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;

    // The explanation, set before DoModal.
    std::string m_text;
};
