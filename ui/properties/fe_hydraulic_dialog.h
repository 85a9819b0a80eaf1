#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/control_groups.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/material_properties.h"
#include "model/objects/settings/user_defined_function.h"

class CProjectSettings;
class GKT_Units;

// The permeability model of each material for the finite-element groundwater
// analysis: one of the five built-in models with its parameters, or one of
// the user-defined functions the dialog also manages. One tab per material;
// it edits the opener's copies of the materials and the functions.
class CFEHydraulicPropertiesDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10060,
        IDC_TABS = 16041,
        IDC_MODEL = 16572,
        IDC_NEW = 16599,
        IDC_PLOT = 16605,
        IDC_PICK = 16603,
        IDC_HYDRAULIC_GROUP = 16566,
        IDC_KS_LABEL = 16573,
        IDC_KS = 16574,
        IDC_KS_UNIT = 16600,
        IDC_RATIO = 16569,
        IDC_ANGLE = 16570,
        IDC_FREDLUND_GROUP = 16575,
        IDC_A = 16584,
        IDC_B = 16585,
        IDC_C = 16586,
        IDC_VAN_GENUCHTEN_GROUP = 16576,
        IDC_ALPHA = 16596,
        IDC_ALPHA_UNIT = 16601,
        IDC_N = 16587,
        IDC_CUSTOM_M = 16590,
        IDC_M = 16588,
        IDC_M_LABEL = 16583,
        IDC_BROOKS_COREY_GROUP = 16578,
        IDC_PORE_SIZE = 16593,
        IDC_BUBBLING = 16594,
        IDC_BUBBLING_UNIT = 16602,
        IDC_GARDNER_GROUP = 16597,
        IDC_GARDNER_A = 16616,
        IDC_GARDNER_N = 16617,
        IDC_USER_GROUP = 16577,
        IDC_EDIT_FUNCTION = 16598,
        IDC_DELETE_FUNCTION = 16291,
        IDC_COPY_FUNCTION = 16613,
        IDC_STAGED = 16329,
        IDC_DEFINE_FACTORS = 16317,
        IDC_COPY_TO = 16515,
        IDC_USED_ONLY = 16430,
        IDC_TOP_LEFT = 16589,
        IDC_BOTTOM_RIGHT = 16352,
    };
    static constexpr int kBuiltInCount = 5;
    static constexpr const char* kUsedMessage = "This model cannot be deleted because it is used by material \"%s\"";
    static constexpr const char* kDeleteQuestion = "This will permanently remove this user defined model\nAre you Sure?";

    CFEHydraulicPropertiesDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetCurrentMaterial(int index) { current_ = index; }
    // The stages and the summary of the stage factors; without them the
    // factors cannot be defined.
    void SetSettings(const CProjectSettings* settings) { settings_ = settings; }
    int GetCurrentMaterial() const { return current_; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void OnModelChange();
    // The "Custom m:" box enables the m edit and its label.
    void OnCustomMClick();
    void LoadMaterial(int index);
    // Reads the edits into the record; false (the edit named and focused)
    // when one holds no number.
    bool StoreMaterial(int index);
    // Copies a sample soil's values into the edits.
    void OnPickSample();
    void OnDefineFactors();
    // The chart of the selected function, or of the shown material's model
    // (a curve per active stage when staged).
    void OnPlot();
    struct PlotSeries {
        std::vector<std::pair<double, double>> points;
        std::string label;
    };
    std::vector<PlotSeries> PlotCurves() const;
    static std::string PlotTitle(int code, const std::string& function_name);
    // The function editor on a new function or on the selected one.
    void OnEditFunction(bool make_new);
    void OnCopyFunction();
    void OnDeleteFunction();
    void OnUsedOnly();
    void OnCopyTo();

    // The opener's copies.
    std::vector<CMaterialProperties> m_materials;
    std::vector<std::uint8_t> m_used;
    std::vector<CUserDefinedFunction> m_functions;
    // Head over which the built-in curves are plotted.
    double m_plot_head_range = 20.0;
    // Where the function files' dialogs start; empty: the system's choice.
    std::filesystem::path m_file_folder;

    // The edits' values.
    double m_ks = 1e-7, m_ratio = 1.0, m_angle = 0.0;
    double m_a = 10.0, m_b = 4.0, m_c = 8.0;
    double m_alpha = 14.5, m_n = 2.68, m_m = 0.6268656;
    int m_custom_m = 0, m_staged = 0;
    double m_pore_size = 1.0, m_bubbling = 2.0;
    double m_gardner_a = 0.1, m_gardner_n = 3.0;

private:
    // The code the combo's selection stands for; -1 with none.
    int selected_code() const;
    bool built_in_selected() const;
    // The function index of the selection; -1 for a built-in model or none.
    int selected_function() const;
    void FillModelCombo();
    void SelectFunction(int index);
    void UpdateStageControls();
    void BuildTabs();
    std::vector<std::string> function_names() const;

    const GKT_Units& units_;
    const CProjectSettings* settings_ = nullptr;
    int current_ = 0;
    bool any_used_ = false;
    // A record's function index the table does not hold: kept until the
    // user picks an item.
    int stray_function_ = -1;
    CControlGroups groups_;
    CTabColorImageList swatches_;
    CImageButton buttons_;
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the records and functions as the user left them and the material shown
// last.
bool RunFEHydraulicPropertiesDialog(CPropertyDialogs::DefineHydraulic& request, plat::Wnd* parent);
