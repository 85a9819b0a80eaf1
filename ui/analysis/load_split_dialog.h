#pragma once

#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/combo_cell_grid.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/material_properties.h"
#include "plat/dialog.h"

// How the excavation loads are spread over the stages: a split factor per
// stage and, in the advanced part, a split of each material's own with its
// stress behaviour per stage ("Initialize" or "Add"). Both grids lie on
// their side: a column per stage. OK writes the split factors into the
// loading settings it was given; the materials are its own copies.
class CLoadSplitDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10036,
        IDC_ENABLE = 16281,
        IDC_SPLIT_GRID = 16282,
        IDC_ADVANCED = 16349,
        IDC_TABS = 16336,
        IDC_CUSTOM = 16357,
        IDC_CUSTOM_GRID = 16284,
        IDC_BODY_FORCES = 16406,
        IDC_ELEMENT_STRESSES = 16407,
        IDC_SEPARATOR = 16356,
        IDC_ADVANCED_HEIGHT = 16350,
    };
    // The grids' rows.
    enum : int { kStageRow = 0, kBehaviourRow = 1, kFactorRow = 2 };
    static constexpr const char* kInitialize = "Initialize";
    static constexpr const char* kAdd = "Add";

    explicit CLoadSplitDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The loading settings whose split factors the dialog shows and OK
    // writes, and the number of stages (1 to 300).
    void SetLoadingSettings(CLoadingSettings* loading, int stage_count);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void FillMaterialTabs();
    void LoadCustomSplit(int tab);
    // False, with the cell reported and opened again, when a factor of the
    // custom grid is no number; nothing is stored then.
    bool StoreCustomSplit(int tab);
    void OnAdvanced();
    void ShowAdvanced(bool show);
    bool advanced_shown() const { return advanced_shown_; }
    void UpdateEnabling();
    // Every column as wide as its texts need, at least as the row's model
    // text; together as wide as the grid at least.
    void FitColumns(CGridCtrl& grid);

    CGridCtrl& split_grid() { return split_grid_; }
    CComboCellGrid& custom_grid() { return custom_grid_; }

    bool m_enabled = false;
    std::vector<CMaterialProperties> m_materials;

private:
    void SetUpGrid(CGridCtrl& grid);
    int MaterialOfTab(int tab) const;
    int CurrentTab() const;
    // A factor cell as a number (the stored one while its text is left as
    // shown); a cell that is no number is reported and opened again while
    // its grid takes input, else skipped.
    enum class Cell { number, refused, skipped };
    Cell ReadFactor(CGridCtrl& grid, int col, double stored, double& value);

    CLoadingSettings* loading_ = nullptr;
    int stage_count_ = 1;
    bool advanced_shown_ = true;
    CGridCtrl split_grid_;
    CComboCellGrid custom_grid_;
    CImageButton buttons_;
    CImageButton advanced_;
    CTabColorImageList swatches_;
};

// Asks, while a model of the sibling slope program is imported into a meshed
// finite-element groundwater model, whether its loads may be added at the
// price of a new groundwater mesh. Every way of closing it reads the choice.
class CLoadsExistDialog : public CTipsDialog {
public:
    enum : int { IDD = 10067, IDC_ICON = 16722, IDC_TEXT = 16723, IDC_REMESH = 16720, IDC_KEEP_MESH = 16721 };
    enum : int { IDI_MESH = 8014 };
    enum : int { kRemeshAndAdd = 0, kKeepMesh = 1 };
    static constexpr const char* kText =
        "Loads require additional vertices. As a result the groundwater mesh has to be regenerated.";

    explicit CLoadsExistDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    int m_choice = kRemeshAndAdd;

private:
    // The program's icon of the resource, drawn twice its size.
    class Icon : public plat::ControlWnd {
    public:
        void on_paint(plat::Dc& dc) override;
    };
    Icon icon_;
    CImageButton buttons_;
};

// The Load Split dialog over parent on the request: false on Cancel, the
// switch, the factors and the materials as the user left them after OK.
bool RunLoadSplitDialog(CAnalysisDialogs::LoadSplit& request, plat::Wnd* parent);
// The Loads Exist question over parent: true when the loads are to be added
// (the groundwater mesh made again), however the user closed it.
bool RunLoadsExistDialog(plat::Wnd* parent);
