#pragma once

#include "app/dialog_providers.h"
#include "ui/properties/layered_properties_dialog.h"

// The model's composite liners: two to four liners, or one to four with a
// slip joint, each liner after the first installed some stages after it.
class CCompositePropertiesDialog : public CLayeredPropertiesDialog {
public:
    enum : int {
        IDD = 10024,
        IDC_TABS = 16250,
        IDC_NAME_LABEL = 16288,
        IDC_TYPE = 16251,
        IDC_JOINT_LABEL = 16260, IDC_JOINT = 16252, IDC_EDIT_JOINT = 16452, IDC_JOINT_DELAY = 16256,
        IDC_LINER1_LABEL = 16261, IDC_LINER1 = 16253, IDC_EDIT_LINER1 = 16307, IDC_LINER1_DELAY = 16257,
        IDC_LINER2_LABEL = 16262, IDC_LINER2 = 16254, IDC_EDIT_LINER2 = 16332,
        IDC_INSTALLED2 = 16308, IDC_DELAY2 = 16258, IDC_AFTER2 = 16311,
        IDC_LINER3_LABEL = 16263, IDC_LINER3 = 16255, IDC_EDIT_LINER3 = 16360,
        IDC_INSTALLED3 = 16309, IDC_DELAY3 = 16259, IDC_AFTER3 = 16312,
        IDC_LINER4_LABEL = 16273, IDC_LINER4 = 16265, IDC_EDIT_LINER4 = 16330,
        IDC_INSTALLED4 = 16310, IDC_DELAY4 = 16266, IDC_AFTER4 = 16313,
    };
    static constexpr int kDelayItems = 300;

    CCompositePropertiesDialog(const GKT_Units* units, const CProjectSettings* settings,
                               const CPropertyDescriber* describer, int initial_index, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The "with slip" types; off in an axisymmetric model.
    void SetAllowSlipTypes(bool allow) { allow_slip_ = allow; }

    void UpdateSummary() override;
    void OnCompositeTypeChange();
    // Keeps the delays of the second to fourth liners in order down the page
    // after the delay of liner (1 to 3) changed.
    void OnDelayChange(int liner);

protected:
    void InitPage() override;
    void LoadRecord(CCompositeProperty& record) override { LoadComposite(record); }
    void StoreRecord(CCompositeProperty& record) override { StoreComposite(record); }
    // The page's fields of the shown record; the name and colour are the base's.
    void LoadComposite(CCompositeProperty& record);
    void StoreComposite(CCompositeProperty& record);
    void OnListChange(int id) override;

private:
    int SelectedType() const;
    bool allow_slip_ = true;
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the tables as the user left them and the composite shown last.
bool RunCompositePropertiesDialog(CPropertyDialogs::DefineComposites& request, plat::Wnd* parent);
