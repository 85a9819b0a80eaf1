#pragma once

#include "app/dialog_providers.h"
#include "ui/properties/staged_add_dialog.h"

// The property, end condition and install stage of a joint or structural
// interface line the user then draws, or that a boundary is converted into.
// The two dialogs differ in their table, labels and notes only.
class CAddInterfaceDialog : public CStagedAddDialog {
public:
    enum : int {
        IDC_PROPERTY = 16755,
        IDC_BOTH_OPEN = 16700,
        IDC_FIRST_CLOSED = 16701,
        IDC_FIRST_OPEN = 16702,
        IDC_BOTH_CLOSED = 16703,
        IDC_NOTE = 16897,
    };

    bool OnInitDialog() override;

    // A CBound_Joint end condition: 0 both ends open, 1 both closed, 2 the
    // first point closed and the last open, 3 the first open and the last closed.
    int m_end_condition = 1;

protected:
    struct Texts {
        int id;
        const char* caption;
        const char* property_label;
        const char* end_group;
        const char* end_note;  // null: none
        const char* staging_note;
    };
    CAddInterfaceDialog(const Texts& texts, plat::Wnd* parent);
    static plat::DialogTemplate make_template(const Texts& texts);
    bool TakeChoices() override;
};

class CAddJointDialog : public CAddInterfaceDialog {
public:
    enum : int { IDD = 10073 };
    explicit CAddJointDialog(plat::Wnd* parent = nullptr);
    static const Texts kTexts;
};

class CAddStructuralInterfaceDialog : public CAddInterfaceDialog {
public:
    enum : int { IDD = 10078 };
    explicit CAddStructuralInterfaceDialog(plat::Wnd* parent = nullptr);
    static const Texts kTexts;
};

// The dialogs over parent on the request's copies: false on Cancel; after OK
// the property, end condition and install stage as the user left them.
bool RunAddJointDialog(CPropertyDialogs::AddInterface<CJointProperties>& request, plat::Wnd* parent);
bool RunAddStructuralInterfaceDialog(CPropertyDialogs::AddInterface<CCompositeProperty>& request, plat::Wnd* parent);
