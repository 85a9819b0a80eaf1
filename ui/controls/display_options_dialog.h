#pragma once

#include <memory>
#include <string>

#include "app/view/display_options_window.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "ui/controls/colour_picker.h"

class CMainFrame;
class CQuarvelApp;

// The Display Options tool window: what one model view draws of the meshes,
// the boundary conditions, the loads, groundwater and the rest, each click
// shown at once. It edits a working copy of the view's options and writes
// it back on every click of a box or button, on "&Apply" (the default
// button, so Enter) and on "&Done"; the scale factor's typing waits for one
// of those. Closing it otherwise applies nothing typed since.
class CDisplayOptionsDialog : public CModeless_Rollup_Dialog, public CDisplayOptionsWindow {
public:
    enum : int {
        IDD = 10004,
        IDC_NODE_NUMBERS = 16039,
        IDC_ELEMENT_NUMBERS = 16063,
        IDC_MIDSIDE_NODES = 16028,
        IDC_DISCRETIZATIONS = 16717,
        IDC_SHRINK_ELEMENTS = 16161,
        IDC_MATERIALS = 16816,
        IDC_ELEMENTS = 16815,
        IDC_ELEMENTS_COLOUR = 16718,
        IDC_BC_VALUES = 16383,
        IDC_RESTRAINTS = 16072,
        IDC_LINER_MOMENTS = 16802,
        IDC_LINER_ORIENTATION = 16331,
        IDC_JOINT_END_CONDITIONS = 16911,
        IDC_INTERFACE_ORIENTATIONS = 16933,
        IDC_EXPAND_INTERFACE = 16934,
        IDC_LINE_LOADS = 16120,
        IDC_DISTRIBUTED_LOADS = 16009,
        IDC_RELATIVE_SIZES = 16374,
        IDC_SCALE_LABEL = 16942,
        IDC_SCALE_FACTOR = 16526,
        IDC_GROUNDWATER_BCS = 16783,
        IDC_PRESSURE_GRID = 16237,
        IDC_GRID_VALUES = 16306,
        IDC_PONDED_WATER = 16817,
        IDC_PIEZOMETRIC_LINES = 16906,
        IDC_SCALE_ON_ZOOM = 16272,
        IDC_BOUNDARY_VERTICES = 16719,
        IDC_SSR_AREA = 16837,
        IDC_FLOATING_BOUNDARIES = 16264,
        IDC_APPLY = 16231,
    };
    static constexpr const char* kRegistryName = "Display Options";
    // Any number will do; the range only names the field in the message.
    static constexpr const char* kScaleRange = "Scale factor (-inf,inf)";

    // app: where the shared mesh colour is kept (may be null).
    CDisplayOptionsDialog(CMainFrame* frame, CQuarvelApp* app);
    ~CDisplayOptionsDialog() override;
    static plat::DialogTemplate make_template();

    // Made over the main frame, hidden until pointed at a view; false when
    // it could not be.
    bool Create();

    // CDisplayOptionsWindow.
    void SetTarget(CQuarvelViewOptions* options, CQuarvelView* view) override;
    void LoadFromTarget() override;
    void ForgetView(const CQuarvelView* view) override;
    void BringToFront() override;
    void Destroy() override;
    void CancelInput(bool) override {}

    // The target's options afresh (what the menus changed meanwhile shows
    // in the boxes the user left alone), the controls read into them,
    // written back and the view repainted. False when a control could not
    // be read: nothing is applied then.
    bool Apply();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    CQuarvelViewOptions* target() const { return target_; }
    CQuarvelView* target_view() const { return view_; }
    CColourPicker& colour_picker() { return colour_picker_; }

private:
    void enable_load_controls(bool on);
    // The boxes and the scale factor the user left as they were shown take
    // the target's values.
    void follow_target();

    CMainFrame* frame_;
    CQuarvelApp* app_;
    CQuarvelViewOptions* target_ = nullptr;
    CQuarvelView* view_ = nullptr;
    // From LoadFromTarget on: the copy the controls edit, and the options
    // as the controls were last loaded or applied.
    std::unique_ptr<CQuarvelViewOptions> working_;
    std::unique_ptr<CQuarvelViewOptions> shown_;
    std::string shown_scale_text_;
    CColourPicker colour_picker_;
    CImageButton buttons_;
    // Held while the object lives: the posted release of the frame's slot checks it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The roll-up the main frame opens, not yet shown; null when it could not be made.
std::unique_ptr<CRollupWindow> OpenDisplayOptionsDialog(CMainFrame& frame, CQuarvelApp* app);
