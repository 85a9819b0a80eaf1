#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/preview_ctrl.h"
#include "framework/cad/controls/tips_dialog.h"
#include "ui/properties/standard_sections.h"

class CMeasure_DimLength;
class CMeasure_Rectangle;
class GKT_Context;
class GKT_Units;

// One layer of reinforcing bars: how many, their diameter, the height of
// their centres above the section's bottom and their spacing.
struct CLinerRebarLayer {
    int quantity = 0;
    double diameter = 0.0;
    double height = 0.0;
    double spacing = 0.0;
};

// The depth's edit, which carries the redraw timer (timers are the controls').
class CTimerEdit : public plat::ControlWnd {
public:
    std::function<void(unsigned)> on_timer;
    void OnTimer(unsigned id) override {
        if (on_timer) on_timer(id);
    }
};

// The I-section key of the sections grid's columns, drawn in its static.
class CSectionKeyPicture : public plat::ControlWnd {
public:
    void on_paint(plat::Dc& dc) override;
};

// A sketch of a reinforced concrete liner section: depth and width, layers
// of bars and embedded steel sections, drawn to scale with dimensions and
// copied as a picture. It computes nothing and hands nothing back. The
// lists change only when both grids read cleanly; the preview shows them.
class CLinerDesignerDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10048,
        IDC_CONCRETE = 16640,
        IDC_DEPTH_LABEL = 16501, IDC_DEPTH = 16496, IDC_DEPTH_UNIT = 16502,
        IDC_WIDTH_LABEL = 16504, IDC_WIDTH = 16505, IDC_WIDTH_UNIT = 16506,
        IDC_BARS_LABEL = 16481, IDC_BARS = 16497,
        IDC_ADD_LAYER = 16635, IDC_DELETE_LAYER = 16634, IDC_PICK_REBAR = 16641,
        IDC_SECTIONS_LABEL = 16636, IDC_SECTIONS = 16507,
        IDC_ADD_SECTION = 16431, IDC_DELETE_SECTION = 16442, IDC_PICK_SECTION = 16637,
        IDC_PREVIEW_LABEL = 16500, IDC_PREVIEW = 16498,
        IDC_COPY_IMAGE = 16503,
        IDC_KEY = 16642,
    };
    static constexpr unsigned kRedrawTimer = 41;
    static constexpr int kRedrawDelay = 1000;

    // The context gives the unit system and the preview's formats; without
    // one the designer works in millimetres.
    explicit CLinerDesignerDialog(GKT_Context* context, plat::Wnd* parent = nullptr);
    ~CLinerDesignerDialog() override;
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    // Any notification of the bars or sections grid.
    void OnGridNotify(const plat::NotifyMessage& message);
    void OnTimer(unsigned id);
    void on_size(plat::Size client) override;

    void FillBarGrid();
    void FillSectionGrid();
    void UpdatePreview();
    void OnDimensionChanged();
    bool ReadDimensions();
    bool ReadBarGrid(std::vector<CLinerRebarLayer>& layers) const;
    bool ReadSectionGrid(std::vector<CLinerSteelSection>& sections) const;
    void UpdateButtons();
    void OnAddLayer();
    void OnPickRebar();
    void OnAddSection();
    void OnPickSection();
    void OnDeleteLayer();
    void OnDeleteSection();
    void OnCopyImage();

    double depth() const { return depth_; }
    double width() const { return width_; }
    const std::vector<CLinerRebarLayer>& layers() const { return layers_; }
    const std::vector<CLinerSteelSection>& sections() const { return sections_; }
    CGridCtrl& bar_grid() { return bars_; }
    CGridCtrl& section_grid() { return section_grid_; }
    GKT_PreviewCtrl& preview() { return preview_; }
    // How often the preview was rebuilt.
    int redraws() const { return redraws_; }

private:
    const GKT_Units& units() const;
    std::string LengthLabel() const;
    bool Metric() const;
    void SetBarRow(int row, const CLinerRebarLayer& layer);
    void SetSectionRow(int row, const CLinerSteelSection& section);
    // The standard section in the grid's unit, centred.
    CLinerSteelSection SectionInGridUnits(const CStandardSection& standard) const;
    std::string RebarDiameterText(const CStandardRebar& bar) const;
    // Both grids into new lists; they replace the stored ones and the
    // preview is redrawn only when both read.
    void ReadGrids();
    void DeleteSelectedRows(CGridCtrl& grid, const char* message);

    GKT_Context* context_;
    std::unique_ptr<GKT_Units> own_units_;
    double depth_ = 400.0;
    double width_ = 1500.0;
    std::vector<CLinerRebarLayer> layers_;
    std::vector<CLinerSteelSection> sections_;
    CGridCtrl bars_;
    CGridCtrl section_grid_;
    GKT_PreviewCtrl preview_;
    CSectionKeyPicture key_;
    CTimerEdit timer_edit_;
    CImageButton buttons_;
    // Owned by the preview's entity manager.
    CMeasure_Rectangle* outline_ = nullptr;
    CMeasure_DimLength* width_dimension_ = nullptr;
    CMeasure_DimLength* depth_dimension_ = nullptr;
    bool read_edits_ = false;
    bool reading_grids_ = false;
    int redraws_ = 0;
};
