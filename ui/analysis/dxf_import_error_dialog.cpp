#include "ui/analysis/dxf_import_error_dialog.h"

CDXFImportErrorDialog::CDXFImportErrorDialog(plat::Wnd* parent) : CHelpLinkNotice(make_template(), parent) {}

plat::DialogTemplate CDXFImportErrorDialog::make_template() {
    // Room for the longest explanation, its five numbered lines.
    return make_notice(IDD, "DXF Import Error", kLinkText, 290, 96, 150);
}

bool CDXFImportErrorDialog::OnInitDialog() {
    SetMessage(m_text);
    return CHelpLinkNotice::OnInitDialog();
}
