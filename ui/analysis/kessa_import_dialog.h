#pragma once

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// How a slope model from Kessa becomes a finite-element model: strength
// reduction, its groundwater mesh, or a generated mesh with boundary
// conditions. The groundwater mesh and a generated mesh exclude each other
// while the model has a groundwater mesh. The opener sets the members and
// reads them back after OK.
class CKessaImportDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10062,
        IDC_STRENGTH_REDUCTION = 16456,
        IDC_GENERATE_MESH = 16704,
        IDC_IMPORT_GROUNDWATER_MESH = 16705,
        IDC_ELEMENT_COUNT = 16706,
        IDC_ELEMENT_COUNT_LABEL = 16707,
        IDC_BOUNDARY_CONDITIONS = 16708,
        IDC_ADD_MIDSIDE_NODES = 16774,
    };
    enum : int { kMaxElements = 10000000 };

    explicit CKessaImportDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;

    int m_groundwater_mesh_available = 1;
    int m_import_groundwater_mesh = 1;
    int m_add_midside_nodes = 1;
    int m_generate_mesh = 0;
    int m_element_count = 0;
    int m_generate_boundary_conditions = 0;
    int m_strength_reduction = 0;

private:
    void UpdateControls();

    CImageButton buttons_;
};

// The dialog on the import's choices: false on Cancel.
bool RunKessaImportDialog(CAnalysisDialogs::KessaImportOptions& options, plat::Wnd* parent);
