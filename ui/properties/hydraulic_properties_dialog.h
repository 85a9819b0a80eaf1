#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/combo_cell_grid.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/material_properties.h"

class CGroundwaterSettings;

// How each material's pore pressures are found with piezometric lines or a
// water pressure grid: the governing line (per stage when staged) with its
// Hu factor, or the coefficient Ru, or the grid's values. One tab per
// material; it edits the opener's copies, and a value that does not pass
// keeps the tab and the records as they were.
class CHydraulicPropertiesDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10008,
        IDC_TABS = 16041,
        IDC_PIEZO_LABEL = 16355,
        IDC_PIEZO = 16354,
        IDC_USE_GRID = 16269,
        IDC_HU_LABEL = 16268,
        IDC_HU_MODE = 16810,
        IDC_HU = 16186,
        IDC_RU_LABEL = 16270,
        IDC_RU = 16236,
        IDC_POROSITY_LABEL = 16276,
        IDC_POROSITY = 16202,
        IDC_STAGED = 16271,
        IDC_GRID = 16351,
        IDC_ADD_STAGE = 16315,
        IDC_DELETE_STAGE = 16291,
        IDC_USED_ONLY = 16430,
        IDC_COPY_TO = 16523,
    };
    // The grid's columns.
    enum : int { kStageCol = 0, kPiezoCol = 1 };
    static constexpr int kHuCustom = 0;
    static constexpr const char* kNone = "None";
    static constexpr const char* kHuMessage = "Hu value must be in the range [0,1]";
    static constexpr const char* kPorosityMessage = "Porosity value must be in the range [0,1]";
    static constexpr const char* kStageMessage =
        "Incorrect stage number in row %d. Make sure that \nstage numbers are in the range [1,%d] and do not repeat.";
    static constexpr const char* kPiezoMessage = "Incorrect Piezoline number. Please select one from the dropdown list";

    // The model's groundwater settings (method and used line numbers) and
    // stage count, read when it opens; the material shown first.
    CHydraulicPropertiesDialog(const CGroundwaterSettings& groundwater, int stage_count, int initial_index,
                               plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    int GetCurrentIndex() const { return current_; }

    // The per-stage line numbers the grid's rows give: stage index 0 from
    // the first row, then each index the row naming its stage, else the
    // line that held before. The rows passed validation.
    static void ReadPiezoGrid(const CComboCellGrid& grid, CMaterialProperties& record);

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void ApplyMethodEnabling();
    void LoadMaterial(int index);
    // Writes the controls into the record; they passed validation.
    void StoreMaterial(int index);
    // False, the offending field reported and focused, when a value does not pass.
    bool Validate();
    void UpdateStageButtons();
    void OnAddStage();
    void OnDeleteStage();
    void OnUsedOnly();
    void OnCopyTo();

    CComboCellGrid& grid() { return grid_; }
    // "None" and the used line numbers, as the lists offer them.
    const std::vector<std::string>& line_items() const { return line_items_; }

    // The opener's copies.
    std::vector<CMaterialProperties> m_materials;
    std::vector<std::uint8_t> m_used;

    // The controls' values.
    double m_hu = 1.0, m_ru = 0.0, m_porosity = 0.5;
    int m_use_grid = 0, m_staged = 0;

private:
    // Validates and stores the shown material: false when a value does not pass.
    bool StoreShown();
    bool piezo_method() const;
    bool staging_on() const;
    bool grid_enabled() const;
    void FillPiezoGrid(const CMaterialProperties& record);
    void FormatRow(int row);
    void FitColumns();
    // Ru against the Hu controls by whether a line governs the material.
    void EnableHuOrRu(bool line_chosen);
    void OnStagedClicked();
    void BuildTabs();
    void SelectTabOf(int index);
    // The line number of a list or cell text: 0 for "None", -1 for text that
    // names no line in use.
    int LineOfText(const std::string& text) const;

    const CGroundwaterSettings& groundwater_;
    int stage_count_;
    int method_;
    int current_;
    bool any_used_ = false;
    std::vector<std::string> line_items_;
    CComboCellGrid grid_;
    CTabColorImageList swatches_;
    CImageButton buttons_;
};

// The dialog over parent on the request's copies, for the methods but the
// finite-element one: false on Cancel; after OK the records as the user left
// them and the material shown last.
bool RunHydraulicPropertiesDialog(CPropertyDialogs::DefineHydraulic& request, plat::Wnd* parent);
