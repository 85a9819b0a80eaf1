#pragma once

#include <string>

#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// The base of the modeler's tool windows (Display Options, Mesh Setup and
// the like): modeless dialogs that float over the main window without the
// desktop's title bar, with a caption of their own that rolls them up to
// its band. Any close destroys the window; the window keeps its place and
// rolled state under its registry name from one opening to the next.
class CModeless_Rollup_Dialog : public CTipsDialog {
    PLAT_DECLARE_DYNAMIC(CModeless_Rollup_Dialog, CTipsDialog)
public:
    // registry_name: the name the place is kept under; empty keeps none.
    explicit CModeless_Rollup_Dialog(std::string registry_name = std::string());
    ~CModeless_Rollup_Dialog() override;

    // Creates the window from the template over its parent (the main frame);
    // false when it could not be shown.
    bool CreateRollup(plat::DialogTemplate tmpl, plat::Wnd* parent);

    // The Help button shows exactly when the template has the context-help
    // style, unless the caption's Help choice was made; then the band, the
    // tips and the saved place.
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnNcActivate(bool active) override;
    void OnSysColorChange() override;
    // The hot-tracking timers go and the place is saved.
    void OnDestroy() override;

    // Tip texts of the Close and Help buttons in place of "Close" and "Help".
    void SetCustomTips(std::string close_tip, std::string help_tip);
    CRollupCaption& caption() { return m_caption; }
    const std::string& registry_name() const { return m_registry_name; }

protected:
    CRollupCaption m_caption;
    std::string m_registry_name;
    std::string m_close_tip = "Close";
    std::string m_help_tip = "Help";
};
