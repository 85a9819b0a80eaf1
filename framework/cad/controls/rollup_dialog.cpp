/*
 * Ties a modeless dialog's life to its caption: creation takes the desktop's title bar away,
 * OnInitDialog sets up the band, tips and saved place in that order, and OnDestroy stops the
 * caption and saves the place before the base class's turn.
 */
#include "framework/cad/controls/rollup_dialog.h"

#include <utility>


CModeless_Rollup_Dialog::CModeless_Rollup_Dialog(std::string registry_name)
    : m_caption(this, &m_tips), m_registry_name(std::move(registry_name)) {}

// The window goes here, while the caption and tips still exist and OnDestroy still reaches this
// class; from a base destructor it would not.
CModeless_Rollup_Dialog::~CModeless_Rollup_Dialog() { DestroyWindow(); }

bool CModeless_Rollup_Dialog::CreateRollup(plat::DialogTemplate tmpl, plat::Wnd* parent) {
    tmpl.ex_style |= plat::WS_EX_OWNCAPTION;
    return CreateIndirect(std::move(tmpl), parent);
}

bool CModeless_Rollup_Dialog::OnInitDialog() {
    const bool focus = CTipsDialog::OnInitDialog();
    if (!m_caption.HelpChoiceMade()) m_caption.SetHelpButton((GetExStyle() & plat::WS_EX_CONTEXTHELP) != 0);
    m_caption.Attach();
    m_caption.SetButtonTexts(m_close_tip, m_help_tip);
    if (!m_registry_name.empty()) m_caption.RestoreState(m_registry_name);
    return focus;
}

void CModeless_Rollup_Dialog::OnOK() { DestroyWindow(); }

void CModeless_Rollup_Dialog::OnCancel() { DestroyWindow(); }

bool CModeless_Rollup_Dialog::OnNcActivate(bool active) { return m_caption.OnNcActivate(active); }

void CModeless_Rollup_Dialog::OnSysColorChange() {
    m_caption.OnSettingChange();
    CTipsDialog::OnSysColorChange();
}

void CModeless_Rollup_Dialog::OnDestroy() {
    m_caption.OnDestroy();
    if (!m_registry_name.empty()) m_caption.SaveState(m_registry_name, true);
    CTipsDialog::OnDestroy();
}

// Only stores the texts. OnInitDialog hands them to the caption, so a later call leaves an open
// window's tips unchanged.
void CModeless_Rollup_Dialog::SetCustomTips(std::string close_tip, std::string help_tip) {
    m_close_tip = close_tip.empty() ? std::string("Close") : std::move(close_tip);
    m_help_tip = help_tip.empty() ? std::string("Help") : std::move(help_tip);
}
