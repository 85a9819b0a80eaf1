#pragma once

#include <array>

#include "app/model_importers.h"
#include "framework/cad/controls/click_check_list_box.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

class CQuarvelDoc;

// Which kinds of boundary and object an import takes from a DXF file, or
// an export writes to one. An import offers the kinds the model can take
// now, all unchecked; an export offers the kinds the model holds, checked.
class CDXFOptionsDialog : public CTipsDialog {
public:
    enum : int { IDD = 10021, IDC_KINDS = 16539, kImportHelp = 10087, kExportHelp = 10086 };
    enum Row : int {
        kExcavations = 0,
        kExternal = 1,
        kMaterials = 2,
        kStages = 3,
        kJoints = 4,
        kStructurals = 5,
        kPiezoLines = 6,
        kBolts = 7,
        kRows = 8,
    };
    static constexpr std::array<const char*, kRows> kRowTexts{
        " Excavations", " External Boundary", " Materials", " Stages", " Joints", " Structural Interfaces",
        " Piezo Lines", " Bolts"};
    // The entity type of each row's kind.
    static constexpr std::array<int, kRows> kRowKinds{1002, 1003, 1005, 1004, 1007, 1006, 1014, 1010};

    explicit CDXFOptionsDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The model whose state decides what may be chosen, and the direction.
    void SetDocument(CQuarvelDoc* document, bool export_mode);

    bool OnInitDialog() override;
    // Closes only with a row checked.
    void OnOK() override;

    // The rows checked at OK, and whether exactly one was.
    CDxfKinds GetKinds() const { return kinds_; }
    bool IsSingleKind() const { return single_kind_; }
    bool IsImport() const { return import_; }
    // The rows as they show.
    const CClickCheckListBox& GetList() const { return list_; }

private:
    // Whether the model can take the row's kind from a file.
    bool can_import(int row) const;

    CQuarvelDoc* document_ = nullptr;
    bool import_ = true;
    CDxfKinds kinds_;
    bool single_kind_ = false;
    CClickCheckListBox list_;
};
