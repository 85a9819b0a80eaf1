#include "ui/properties/structural_interface_dialog.h"

#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/settings/project_settings.h"
#include "ui/properties/staged_add_dialog.h"

namespace {

using S = CStructuralInterfacePropertiesDialog;

// The record's joint entries: 0 the positive side, 1 the negative side.
constexpr int kPositiveJoint = 0, kNegativeJoint = 1;

}  // namespace

CStructuralInterfacePropertiesDialog::CStructuralInterfacePropertiesDialog(const GKT_Units* units,
                                                                           const CProjectSettings* settings,
                                                                           const CPropertyDescriber* describer,
                                                                           std::string caption, int initial_index,
                                                                           plat::Wnd* parent)
    : CLayeredPropertiesDialog(make_template(), IDC_TABS, units, settings, describer, initial_index, parent),
      caption_(std::move(caption)) {}

plat::DialogTemplate CStructuralInterfacePropertiesDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Structural Interface Properties";
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    AddTabsNameAndColour(t, IDC_TABS, 124, IDC_NAME_LABEL, "Name:", "Colour:");
    AddListRows(t,
                {{IDC_POSITIVE_LABEL, IDC_POSITIVE, IDC_EDIT_POSITIVE, "Joint (positive side)", 50},
                 {IDC_LINER_LABEL, IDC_LINER, IDC_EDIT_LINER, "Liner:", 74},
                 {IDC_NEGATIVE_LABEL, IDC_NEGATIVE, IDC_EDIT_NEGATIVE, "Joint (negative side)", 98}},
                76, 92);
    t.add(ControlKind::combo_box, IDC_TYPE, "", 92, 116, 116, 60, unsigned(plat::CBS_DROPDOWNLIST)).style &=
        ~unsigned(plat::WS_VISIBLE);
    AddSummaryAndButtons(t, 131, "Show only used", 100);
    return t;
}

void CStructuralInterfacePropertiesDialog::InitPage() {
    if (!caption_.empty()) SetWindowText(caption_);
    AddPropertyList(IDC_POSITIVE, IDC_EDIT_POSITIVE, true);
    AddPropertyList(IDC_LINER, IDC_EDIT_LINER, false);
    AddPropertyList(IDC_NEGATIVE, IDC_EDIT_NEGATIVE, true);
    plat::DlgItem* types = GetDlgItem(IDC_TYPE);
    ComboAddItem(types, "No Slip", kNoSlip);
    ComboAddItem(types, "Slip on Both Sides", kSlipOnBothSides);
}

void CStructuralInterfacePropertiesDialog::LoadInterface(CCompositeProperty& record) {
    // A type or index no item has shows no selection and is kept on storing.
    SelectInList(IDC_TYPE, record.GetCompositeType());
    SelectInList(IDC_LINER, record.GetLinerPropertyIndex(0));
    SelectInList(IDC_POSITIVE, record.GetJointPropertyIndex(kPositiveJoint));
    SelectInList(IDC_NEGATIVE, record.GetJointPropertyIndex(kNegativeJoint));
    OnInterfaceTypeChange();
}

void CStructuralInterfacePropertiesDialog::StoreInterface(CCompositeProperty& record) {
    const long type = ComboGetSelData(GetDlgItem(IDC_TYPE));
    if (type >= 0 && type != record.GetCompositeType()) record.SetCompositeType(int(type));
    int liner = record.GetLinerPropertyIndex(0);
    StoreFromList(IDC_LINER, liner);
    record.SetLinerPropertyIndex(0, liner);
    int positive = record.GetJointPropertyIndex(kPositiveJoint);
    StoreFromList(IDC_POSITIVE, positive);
    record.SetJointPropertyIndex(kPositiveJoint, positive);
    int negative = record.GetJointPropertyIndex(kNegativeJoint);
    StoreFromList(IDC_NEGATIVE, negative);
    record.SetJointPropertyIndex(kNegativeJoint, negative);
}

void CStructuralInterfacePropertiesDialog::OnInterfaceTypeChange() {
    const bool slip = ComboGetSelData(GetDlgItem(IDC_TYPE)) == kSlipOnBothSides;
    ShowControls(this, {IDC_POSITIVE_LABEL, IDC_POSITIVE, IDC_EDIT_POSITIVE, IDC_NEGATIVE_LABEL, IDC_NEGATIVE,
                        IDC_EDIT_NEGATIVE},
                 slip);
    UpdateSummary();
}

void CStructuralInterfacePropertiesDialog::UpdateSummary() {
    if (!summary().item()) return;
    const bool slip = ComboGetSelData(GetDlgItem(IDC_TYPE)) == kSlipOnBothSides;
    std::vector<PropertySummarySection> sections;
    PropertySummarySection section;
    if (slip && DescribeJoint(ListIndex(IDC_POSITIVE), section)) sections.push_back(section);
    if (DescribeLiner(ListIndex(IDC_LINER), section)) sections.push_back(section);
    if (slip && DescribeJoint(ListIndex(IDC_NEGATIVE), section)) sections.push_back(section);
    ShowSummary(sections);
}

bool RunStructuralInterfaceDialog(CPropertyDialogs::DefineStructurals& request, plat::Wnd* parent) {
    const CProjectSettings* settings = request.document ? request.document->GetSettings() : nullptr;
    CStructuralInterfacePropertiesDialog dialog(request.units,
                                                settings, request.describer, request.caption, request.last_index,
                                                parent);
    return dialog.RunOn(request.structurals, request.liners, request.joints, &CModelData::structural_colours,
                        request.last_index);
}
