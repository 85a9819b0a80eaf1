#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/mesh_setup_window.h"
#include "framework/cad/controls/color_label.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "framework/cad/controls/row_edit_grid.h"

class CDiscretizationRegion;
class CEnt_Discretization;
class CMainFrame;
class CModelData;
class CQuarvelDoc;
namespace plat {
class Document;
}

// The discretization regions' table: the row number and the region's type
// fixed, its node count and element length edited in place. Rows come and
// go with the regions only, never through the grid's own row commands.
class CRegionGrid : public CRowEditGrid {
public:
    enum Column : int { kNumber = 0, kType = 1, kNodes = 2, kLength = 3 };

    // A click in the cells, after the grid took it.
    std::function<void()> on_click;
    // The timer of the dialog's node-count edit, which has no window of its own.
    std::function<void(unsigned id)> on_timer;

    // Every column shares the grid's width.
    void FitColumns();
    // The grid's one selected range holds a run of rows; the regions picked
    // in the view may be any rows: those are marked, each row whole.
    void MarkRows(const std::vector<std::uint8_t>& rows);
    // No range and no marks.
    void ClearRows();
    // A row counts as selected when it is marked or any cell of it lies in
    // the range.
    bool IsRowSelected(int row) const;

    void SetupColumns() override;
    void FillRows(bool) override {}
    int value_columns() const override { return 3; }
    void on_mouse(const plat::MouseInput& input) override;
    void on_paint(plat::Dc& dc) override;
    void OnTimer(unsigned id) override;

private:
    std::vector<std::uint8_t> marked_;
};

// The Mesh Setup tool window: mesh and element type, the gradation or
// expansion factor or the number of elements, the default node count and
// the discretization regions, written into the document as soon as they
// are applied; Discretize and Mesh run from it. The window's whole stay is
// one undo step, "Apply New Mesh Settings", when anything was applied.
class CMeshSetupDialog : public CModeless_Rollup_Dialog, public CMeshSetupWindow {
public:
    enum : int {
        IDD = 10030,
        IDC_MESH_TYPE = 16014,
        IDC_ELEMENT_TYPE = 16134,
        IDC_FACTOR_LABEL = 16295,
        IDC_FACTOR = 16296,
        IDC_NODES_LABEL = 16298,
        IDC_NODES = 16197,
        IDC_NOTICE = 16297,
        IDC_ADVANCED = 16321,
        IDC_GRID = 16289,
        IDC_ADD = 16290,
        IDC_DELETE = 16291,
        IDC_RESET = 16229,
        IDC_HATCHED = 16292,
        IDC_DISCRETIZE = 16294,
        IDC_MESH = 16293,
        IDC_PANEL_FRAME = 16320,
        IDC_PANEL_HEIGHT = 16322,
        IDI_ADD = 8011,
        IDI_RESET = 8012,
        IDI_DISCRETIZE = 8013,
        IDI_MESH = 8014,
        IDI_DELETE = 8015,
    };
    enum MeshType : int { kGraded = 0, kUniform = 1, kRadial = 2, kNoInternalNodes = 3 };
    static constexpr unsigned kNodeTimer = 1;
    static constexpr int kNodeTimerMs = 1000;
    static constexpr const char* kUndoName = "Apply New Mesh Settings";
    static constexpr const char* kNewRegionPrompt = "Use mouse to define new rectangular control region [esc=quit]:";

    explicit CMeshSetupDialog(CMainFrame* frame);
    ~CMeshSetupDialog() override;
    // With the regions panel shown or hidden.
    static plat::DialogTemplate make_template(bool panel_shown = true);

    // Before the window is made.
    void SetDocument(CQuarvelDoc* doc) { doc_ = doc; }
    // Made and shown over the main frame; false when it could not be.
    bool Create();

    // CRollupWindow.
    void BringToFront() override;
    void Destroy() override;
    void CancelInput(bool close) override { CancelRegionInput(close); }
    // CMeshSetupWindow.
    void SyncSelectionFromModel() override;
    void ValidateLastRowCell(double& length) override;
    void AddRegionRow() override;

    // Leaves the region drawing; unless only that was asked (close_always
    // false while drawing), the window closes. True when it only left the
    // drawing.
    bool CancelRegionInput(bool close_always);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnDestroy() override;

    void UpdateAllowedMeshTypes();
    void FillFactorFields();
    void UpdateMeshTypeControls(bool follow_advanced);
    void ShowAdvancedPanel(bool show);
    // Discretization changed, mesh changed.
    std::pair<bool, bool> DetectSettingChanges();
    // Reads the set-up values and stores them when they are all accepted.
    bool ValidateMeshSettings();
    // Reads both; stores nothing unless both are accepted, then the mesh
    // set-up before the regions, which take its gradation factor.
    bool ValidateAndStore();
    void RedistributeNodes();
    void RelinkRowValues();
    void SyncSelectionFlags();
    void ResetRegions();
    void MarkChangesApplied();

    void OnDiscretize();
    void OnMesh();
    void OnDelete();
    void OnAdd();
    void OnReset();

    bool IsAllowed(int mesh_type) const;
    bool IsApplied() const { return applied_; }
    bool IsPanelShown() const { return panel_shown_; }
    CRegionGrid& grid() { return grid_; }
    CColorLabel& notice() { return notice_; }
    CImageButton& buttons() { return buttons_; }

private:
    CEnt_Discretization* discretization() const;
    bool discretized() const;
    bool has_excavation() const;
    int selected_mesh_type() const;
    // The set-up values the fields give; false, with the refusal shown,
    // when one is refused.
    bool ReadMeshSettings(CModelData& edited);
    // The regions' lengths the rows give, or that default regions are to
    // be set; false, with the refusal shown, when one is refused.
    bool ReadRegionLengths(std::vector<double>& lengths, bool& reset);
    void StoreRegionLengths(const std::vector<double>& lengths, bool reset);
    // Each region's element length and gradation.
    std::vector<std::pair<double, double>> region_values() const;
    // The rows from the discretization's regions.
    void fill_region_grid();
    void fill_row(int row, const CDiscretizationRegion& region);
    // The node counts and lengths the grid shows now, remembered.
    void commit_grid_values();
    void set_mode(int mode);
    void show_regions(bool shown);
    void repaint_views();
    void refresh_cursors();
    void enable(int id, bool on);
    void show(int id, bool on);
    void renumber_rows();
    void scroll_to(int row);
    bool ask(const std::string& question) const;
    void refuse(const std::string& message, int focus_id);
    // The window goes; the frame's slot is cleared once the stack unwinds.
    void close_window();
    // The frame's cancel command once the stack unwinds: it ends the
    // document's operation and closes this window.
    void post_frame_cancel();

    CMainFrame* frame_;
    CQuarvelDoc* doc_ = nullptr;
    CRegionGrid grid_;
    CImageButton buttons_;
    CColorLabel notice_;
    std::vector<std::uint8_t> selected_;
    // Per row: the node count and element length last committed.
    std::vector<std::pair<double, double>> row_values_;
    int suppress_ = 0;
    // Raised while Discretize or Mesh runs.
    int busy_ = 0;
    struct Busy {
        explicit Busy(int& counter) : counter_(counter) { ++counter_; }
        ~Busy() { --counter_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        int& counter_;
    };
    bool applied_ = false;
    std::array<bool, 4> allowed_{};
    bool node_timer_pending_ = false;
    bool panel_shown_ = true;
    bool destroyed_ = false;
    // Held while the object lives: a posted task checks it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The roll-up the main frame opens for a document: made, pointed at the
// document and shown; null when it could not be made.
std::unique_ptr<CRollupWindow> OpenMeshSetupDialog(CMainFrame& frame, plat::Document& document);
