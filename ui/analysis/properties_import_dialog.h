#pragma once

#include "app/dialog_providers.h"
#include "framework/cad/controls/click_check_list_box.h"
#include "framework/cad/controls/image_button.h"
#include "plat/dialog.h"

// Which property tables an import takes over from another model or an old
// properties file. It has no Cancel button: Esc and the close box cancel.
class CPropertiesImportDialog : public plat::Dialog {
public:
    enum : int { IDD = 10022, IDC_GROUPS = 16233 };
    // The rows are the groups' names, in their order.
    static constexpr const auto& kRowTexts = CPropertyDialogs::PropertiesImport::kGroupNames;

    explicit CPropertiesImportDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    // Each member from its row; no row need be checked.
    void OnOK() override;

    CClickCheckListBox& list() { return list_; }

    // Set by the opener, read after OK.
    bool m_materials = true;
    bool m_bolts = true;
    bool m_liners = true;  // liners and composite liners
    bool m_joints = true;

private:
    bool* member_of_row(int row);

    CClickCheckListBox list_;
    CImageButton buttons_;
};

// The dialog over parent on the opener's choice: false on Cancel, else the
// groups as the user left them.
bool RunPropertiesImportDialog(CPropertyDialogs::PropertiesImport& choice, plat::Wnd* parent);
