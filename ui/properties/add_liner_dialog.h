#pragma once

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "ui/properties/staged_add_dialog.h"

class GKT_Units;

// The liner or composite liner property and the staging of the liners the
// user then puts on picked boundary segments.
class CAddLinerDialog : public CStagedAddDialog {
public:
    enum : int { IDD = 10050, IDC_LABEL = 16454, IDC_PROPERTY = 16756, IDC_COMPOSITE = 16453 };

    explicit CAddLinerDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetTables(const std::vector<CLinerProperties>& liners, const std::vector<CCompositeProperty>& composites);
    void SetChoice(bool composite, int liner_index, int composite_index);
    void SetStaging(int install_stage, int remove_stage, bool remove, int stage_count);
    void GetChoice(bool& composite, int& liner_index, int& composite_index) const;
    void GetStaging(int& install_stage, int& remove_stage, bool& remove) const;

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

protected:
    bool TakeChoices() override;

private:
    // The list shows the table the flag names and selects the entry chosen
    // when the dialog opened.
    void FillPropertyCombo();

    std::vector<PropertyEntry> liners_, composites_;
    bool composite_ = false;
    int liner_index_ = 0, composite_index_ = 0;
};

// The staging of the liner hinges the user then puts on picked liner nodes.
class CAddLinerHingeDialog : public CStagedAddDialog {
public:
    enum : int { IDD = 10090 };

    explicit CAddLinerHingeDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();
};

// The moment the user then applies at picked liner nodes, and its factors
// stage by stage when staged.
class CAddLinerMomentDialog : public CTipsDialog {
public:
    enum : int { IDD = 10020, IDC_LABEL = 16713, IDC_MOMENT = 16234, IDC_STAGED = 16173, IDC_FACTORS = 16476 };

    explicit CAddLinerMomentDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetStageCount(int count) { stage_count_ = count; }
    CLinerMoment m_moment;

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void OnStageFactors();

private:
    const GKT_Units& units_;
    int stage_count_ = 1;
    CImageButton buttons_;
};

// The dialogs over parent on the request's copies: false on Cancel; after OK
// the values as the user left them. The removal stage of a liner or hinge
// that is not removed comes back as the stage count.
bool RunAddLinerDialog(CPropertyDialogs::AddLiner& request, plat::Wnd* parent);
bool RunAddLinerHingeDialog(CPropertyDialogs::LinerHinge& request, plat::Wnd* parent);
bool RunAddLinerMomentDialog(CPropertyDialogs::LinerMoment& request, plat::Wnd* parent);
