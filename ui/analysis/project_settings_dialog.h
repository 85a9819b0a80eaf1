#pragma once

#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/control_groups.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "ui/analysis/advanced_ssr_dialog.h"

class GKT_Units;

// Everything that belongs to the analysis as a whole, on five tabbed pages:
// stages, analysis and solver type, units, the stress-analysis iterations,
// the groundwater method, the strength-reduction search and the project
// summary. It works on its members only; the one value it writes outside
// them is the chosen unit system, into the units it was given, on OK.
class CProjectSettingsDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10013,
        IDC_STAGES = 16019,
        IDC_STAGES_SPIN = 16086,
        IDC_RENAME_STAGES = 16455,
        IDC_ANALYSIS_TYPE = 16328,
        IDC_SOLVER_TYPE = 16020,
        IDC_UNITS = 16550,
        IDC_UNITS_SUMMARY = 16414,
        IDC_STRESS_ITERATIONS = 16021,
        IDC_STRESS_TOLERANCE = 16022,
        IDC_LOAD_STEPS = 16026,
        IDC_LOAD_STEPS_SPIN = 16027,
        IDC_CONVERGENCE = 16895,
        IDC_TENSILE_FAILURE = 16685,
        IDC_METHOD_LABEL = 16971,
        IDC_METHOD = 16274,
        IDC_PORE_FLUID_LABEL = 16972,
        IDC_PORE_FLUID = 16196,
        IDC_PORE_FLUID_UNIT = 16326,
        IDC_INTERPOLATION_LABEL = 16973,
        IDC_INTERPOLATION = 16189,
        IDC_COMPUTE_LABEL = 16695,
        IDC_GROUNDWATER_ONLY = 16691,
        IDC_GROUNDWATER_AND_STRESS = 16513,
        IDC_GROUNDWATER_ITERATIONS_LABEL = 16694,
        IDC_GROUNDWATER_ITERATIONS = 16024,
        IDC_GROUNDWATER_TOLERANCE_LABEL = 16693,
        IDC_GROUNDWATER_TOLERANCE = 16174,
        IDC_DETERMINE_SRF = 16456,
        IDC_INITIAL_SRF_LABEL = 16528,
        IDC_INITIAL_SRF = 16401,
        IDC_STEP_GROUP = 16712,
        IDC_STEP_AUTOMATIC = 16457,
        IDC_STEP_CUSTOM = 16458,
        IDC_SRF_TOLERANCE_LABEL = 16711,
        IDC_SRF_TOLERANCE = 16143,
        IDC_STEP_SIZE_LABEL = 16530,
        IDC_STEP_SIZE = 16459,
        IDC_FINAL_SRF_LABEL = 16940,
        IDC_FINAL_SRF = 16460,
        IDC_LIMIT_SEARCH_AREA = 16896,
        IDC_DEFINE_SEARCH_AREA = 16818,
        IDC_ADVANCED = 16921,
        IDC_TITLE = 16069,
        IDC_ANALYSIS_TEXT = 16071,
        IDC_COMMENTS = 16073,
        IDC_AUTHOR = 16545,
        IDC_COMPANY = 16548,
        IDC_TABS = 16041,
        IDC_ANCHOR = 16690,
        IDC_GENERAL_PAGE = 16689,
        IDC_STRESS_PAGE = 16686,
        IDC_GROUNDWATER_PAGE = 16688,
        IDC_STRENGTH_REDUCTION_PAGE = 16687,
        IDC_SUMMARY_PAGE = 16692,
    };
    // The pages, in the order of their tabs.
    enum : int { kGeneralPage = 0, kStressPage = 1, kGroundwaterPage = 2, kStrengthReductionPage = 3, kSummaryPage = 4 };
    static constexpr int kMaxLoadSteps = 30;

    // The units are the document's; current_stage (0-based) is the calling
    // view's, for the Rename Stages dialog.
    CProjectSettingsDialog(GKT_Units& units, int current_stage, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Facts about the model, set before the dialog runs; non-zero: present.
    void SetJointsExist(int exist) { joints_exist_ = exist != 0; }
    void SetBoltsExist(int exist) { bolts_exist_ = exist != 0; }
    void SetSlipCompositesExist(int exist) { slip_composites_exist_ = exist != 0; }
    void SetPressureGridExists(int exists) { pressure_grid_exists_ = exists != 0; }
    void SetPiezoLinesExist(int exist) { piezo_lines_exist_ = exist != 0; }
    void SetCamClayExists(int exists) { cam_clay_exists_ = exists != 0; }
    void SetNonIsotropicMaterialsExist(int exist) { non_isotropic_exist_ = exist != 0; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;
    void OnCancel() override;

    // The groundwater page follows the analysis type; within it the method
    // decides which fields count.
    void UpdateGroundwaterControls(int method, int analysis_type);
    void UpdateStrengthReductionControls();
    // The selected system's unit texts; reset puts its unit weight of water
    // into the pore-fluid field.
    void UpdateUnitLabels(bool reset);
    // Fills the delete list; false when the user refused.
    bool ValidateAnalysisChange();
    // The tab and its page.
    void SelectPage(int page);
    int GetCurrentPage() const;

    int m_stage_count = 1;
    std::vector<std::string> m_stage_names;
    int m_analysis_type = 0;  // 0 plane strain, 1 axisymmetric
    int m_solver_type = 0;
    int m_stress_iterations = 500;
    double m_stress_tolerance = 0.001;
    int m_load_steps = 0;  // 0: automatic
    int m_convergence_type = 0;
    int m_tensile_failure = 1;
    int m_groundwater_method = 0;
    double m_pore_fluid_unit_weight = 0.00981;
    int m_interpolation_method = 1;
    int m_compute = 1;  // 0 groundwater only, 1 groundwater and stress
    int m_groundwater_iterations = 500;
    double m_groundwater_tolerance = 1e-6;
    int m_determine_srf = 0;
    double m_initial_srf = 1.0;
    int m_step_custom = 0;  // 0 automatic, 1 custom step size
    double m_srf_tolerance = 0.01;
    double m_step_size = 0.2;
    double m_final_srf = 2.0;
    int m_limit_search_area = 0;
    double m_search_min_x = 0.0;
    double m_search_min_y = 0.0;
    double m_search_max_x = 0.0;
    double m_search_max_y = 0.0;
    std::string m_title;
    std::string m_analysis_text;
    std::string m_comments;
    std::string m_author;
    std::string m_company;
    CAdvancedSSRDialog m_advanced;
    // Entity types the user agreed to remove (structural interfaces, joints,
    // bolts, water pressure grids, piezometric lines); filled by OK.
    std::vector<int> m_delete_types;

private:
    // UpdateData, showing the page of a field it refused.
    bool read_back();
    void OnLoadStepsChange();
    void OnRenameStages();
    void OnDefineSearchArea();
    int selected_method() const;

    GKT_Units& units_;
    int current_stage_;
    bool joints_exist_ = false;
    bool bolts_exist_ = false;
    bool slip_composites_exist_ = false;
    bool pressure_grid_exists_ = false;
    bool piezo_lines_exist_ = false;
    bool cam_clay_exists_ = false;
    bool non_isotropic_exist_ = false;
    // Keeps the load-steps edit from answering its own "Auto".
    bool load_steps_guard_ = false;
    CImageButton buttons_;
    CControlGroups pages_;
    // The tab shown when the dialog last closed, for the life of the process.
    inline static int remembered_page_ = kGeneralPage;
};

// The Project Settings dialog on a copy of the settings: false on Cancel;
// after OK every value, the chosen unit system and the delete list.
bool RunProjectSettingsDialog(CAnalysisDialogs::ProjectSettings& settings, plat::Wnd* parent);
