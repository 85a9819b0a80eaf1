#include "ui/analysis/help_link_notice.h"

#include <utility>

bool CHyperlinkLabel::OnChildNotify(int code) {
    // Not taken: the dialog's OnCommand gets the click.
    if (code == plat::STN_CLICKED) return false;
    return CHyperLinkStatic::OnChildNotify(code);
}

CHelpLinkNotice::CHelpLinkNotice(plat::DialogTemplate tmpl, plat::Wnd* parent) : CTipsDialog(std::move(tmpl), parent) {}

plat::DialogTemplate CHelpLinkNotice::make_notice(int id, const char* caption, const char* link_text, int text_width,
                                                  int text_height, int link_width) {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    const int right = 42 + text_width;
    t.size = {right + 8, text_height + 44};
    // The link opens the dialog's own help topic.
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, IDC_ICON, "", 10, 10, 21, 20);
    CWrappedText::add_to(t, IDC_TEXT, 42, 10, text_width, text_height);
    t.add(ControlKind::static_text, IDC_LINK, link_text, 42, text_height + 16, link_width, 8);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", right - 50, text_height + 24, 50, 14);
    return t;
}

bool CHelpLinkNotice::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    icon_.SubclassDlgItem(IDC_ICON, this);
    text_.SubclassDlgItem(IDC_TEXT, this);
    link_.SubclassDlgItem(IDC_LINK, this);
    link_.SetLinkCursor(IDC_LINK_CURSOR);
    // No target: the tooltip stays empty.
    link_.SetURL(std::string());
    SubclassDialogButtons(buttons_, this, -1);
    SetDlgItemText(IDC_TEXT, message_);
    return true;
}

bool CHelpLinkNotice::OnCommand(int id, int code) {
    if (id == IDC_LINK && code == plat::STN_CLICKED) {
        OnLink();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CHelpLinkNotice::OnLink() {
    BeginWaitCursor();
    plat::HelpInfo request;
    request.context_type = plat::HELPINFO_WINDOW;
    request.ctrl_id = static_cast<int>(help_id());
    request.item = GetSafeHwnd();
    OnHelpInfo(request);
    EndWaitCursor();
    OnOK();
}
