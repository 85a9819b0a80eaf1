#include "ui/analysis/dxf_options_dialog.h"

#include <string>

#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/check_list_box.h"
#include "plat/message_box.h"

namespace {

// The rows' flags in the order of the check list.
constexpr bool CDxfKinds::*kRowFlags[CDXFOptionsDialog::kRows] = {
    &CDxfKinds::excavations, &CDxfKinds::external,          &CDxfKinds::materials,         &CDxfKinds::stages,
    &CDxfKinds::joints,      &CDxfKinds::structural_interfaces, &CDxfKinds::piezometric_lines, &CDxfKinds::bolts,
};

}  // namespace

CDXFOptionsDialog::CDXFOptionsDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CDXFOptionsDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "DXF Options";
    t.size = {196, 104};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::custom, IDC_KINDS, "", 7, 7, 124, 90, plat::WS_TABSTOP).class_name = "CheckListBox";
    t.add(ControlKind::default_push_button, plat::IDOK, "Import", 139, 7, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 139, 25, 50, 14, plat::WS_TABSTOP);
    return t;
}

void CDXFOptionsDialog::SetDocument(CQuarvelDoc* document, bool export_mode) {
    document_ = document;
    import_ = !export_mode;
}

bool CDXFOptionsDialog::can_import(int row) const {
    const CProjectSettings* settings = document_->GetSettings();
    GKT_EntityManager& manager = document_->get_entity_manager();
    const bool discretized = settings && settings->IsDiscretized();
    const bool radial = settings && settings->model_data().mesh_type == kSettingsMeshRadial;
    const bool axisymmetric = settings && settings->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
    const bool piezometric = !settings || settings->groundwater().method == CGroundwaterSettings::kPiezometricLines;
    switch (row) {
        case kExcavations: return !discretized;
        case kExternal: return manager.filter_list_count(kSlotExternalBoundaries) != 1 && !radial;
        case kMaterials:
        case kStages: return !discretized && !radial;
        case kJoints:
        case kStructurals: return !discretized && !radial && !axisymmetric;
        case kPiezoLines: return !axisymmetric && piezometric;
        case kBolts: return manager.has_entity(kDrawOrderBoundary, kAnyType, kAnyGroup) && !axisymmetric;
        default: return false;
    }
}

bool CDXFOptionsDialog::OnInitDialog() {
    set_help_id(import_ ? kImportHelp : kExportHelp);
    CTipsDialog::OnInitDialog();
    list_.SubclassDlgItem(IDC_KINDS, this);
    for (const char* text : kRowTexts) list_.AddString(text);
    if (!document_) return true;
    SetDlgItemText(plat::IDOK, import_ ? "Import" : "Export");
    GKT_EntityManager& manager = document_->get_entity_manager();
    for (int row = 0; row < kRows; ++row) {
        if (import_) {
            list_.SetCheck(row, plat::BST_UNCHECKED);
            list_.Enable(row, can_import(row));
        } else {
            const bool present = manager.has_entity_of_kind(kRowKinds[std::size_t(row)]);
            list_.SetCheck(row, present ? plat::BST_CHECKED : plat::BST_UNCHECKED);
            list_.Enable(row, present);
        }
    }
    return true;
}

void CDXFOptionsDialog::OnOK() {
    CDxfKinds kinds;
    int checked = 0;
    for (int row = 0; row < kRows; ++row) {
        const bool on = list_.GetCheck(row) == plat::BST_CHECKED;
        kinds.*kRowFlags[row] = on;
        checked += on ? 1 : 0;
    }
    if (checked == 0) {
        plat::message_box(std::string("Please select at least one boundary to ") + (import_ ? "import" : "export"),
                          std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    kinds_ = kinds;
    single_kind_ = checked == 1;
    CTipsDialog::OnOK();
}
