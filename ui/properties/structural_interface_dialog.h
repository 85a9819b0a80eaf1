#pragma once

#include <string>

#include "app/dialog_providers.h"
#include "ui/properties/layered_properties_dialog.h"

// The model's structural interfaces: a liner alone ("No Slip") or a liner
// with a joint on each side ("Slip on Both Sides"); the record keeps its type.
class CStructuralInterfacePropertiesDialog : public CLayeredPropertiesDialog {
public:
    enum : int {
        IDD = 10045,
        IDC_TABS = 16041,
        IDC_NAME_LABEL = 16288,
        IDC_POSITIVE_LABEL = 16260, IDC_POSITIVE = 16438, IDC_EDIT_POSITIVE = 16441,
        IDC_LINER_LABEL = 16261, IDC_LINER = 16440, IDC_EDIT_LINER = 16267,
        IDC_NEGATIVE_LABEL = 16262, IDC_NEGATIVE = 16439, IDC_EDIT_NEGATIVE = 16463,
        IDC_TYPE = 16251,
    };
    enum : int { kNoSlip = 7, kSlipOnBothSides = 8 };

    // caption: the window's caption unless empty.
    CStructuralInterfacePropertiesDialog(const GKT_Units* units, const CProjectSettings* settings,
                                         const CPropertyDescriber* describer, std::string caption, int initial_index,
                                         plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void UpdateSummary() override;
    void OnInterfaceTypeChange();

protected:
    void InitPage() override;
    void LoadRecord(CCompositeProperty& record) override { LoadInterface(record); }
    void StoreRecord(CCompositeProperty& record) override { StoreInterface(record); }
    // The page's fields of the shown record; the name and colour are the base's.
    void LoadInterface(CCompositeProperty& record);
    void StoreInterface(CCompositeProperty& record);

private:
    std::string caption_;
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the tables as the user left them and the interface shown last.
bool RunStructuralInterfaceDialog(CPropertyDialogs::DefineStructurals& request, plat::Wnd* parent);
