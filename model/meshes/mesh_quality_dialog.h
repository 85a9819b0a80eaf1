#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/markup_label.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/meshes/mesh_quality_defaults.h"

class QXMesh;
namespace plat {
class Document;
}

// "Define Mesh Quality": the limits by which the analysis mesh's elements
// count as poorly shaped (those of the mesh's kind), the highlight of the
// worst elements and the divisions of the report's statistics. Apply, a
// spin click and the highlight box put the values into the mesh at once and
// redraw the document's views; typing alone does not.
class CMeshQualityDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10025,
        IDC_SIDE_RATIO = 16184,
        IDC_MIN_ANGLE = 16206,
        IDC_MIN_ANGLE_SPIN = 16277,
        IDC_MAX_ANGLE = 16204,
        IDC_MAX_ANGLE_SPIN = 16221,
        IDC_DIVISIONS = 16194,
        IDC_HILIGHT = 16278,
        IDC_RED_LABEL = 16931,
        IDC_YELLOW_LABEL = 16449,
        IDC_GREEN_LABEL = 16450,
        IDC_ORANGE_LABEL = 16451,
        IDC_DEFAULTS = 16392,
        IDC_APPLY = 16231,
    };

    explicit CMeshQualityDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;

    void OnApply();
    void OnDefaults();
    void OnDeltaposSpin();
    void OnChangeAngle();
    void OnHilight();

    double m_side_ratio = 0.0;
    double m_min_angle = 0.0;
    double m_max_angle = 0.0;
    int m_hilight = 1;
    int m_divisions = 0;
    // Set by the opener; not owned.
    plat::Document* m_document = nullptr;
    QXMesh* m_mesh = nullptr;
    // Where Defaults keeps the user's defaults.
    CUserSettingsKey m_user_settings;

private:
    // Puts the dialog's values into the mesh; false when they do not pass.
    bool ApplyToMesh();

    bool spin_moved_ = false;
    CMarkupLabel labels_[4];
    CImageButton buttons_;
};

// The "Define Mesh Quality..." command on the analysis mesh: opens the
// dialog on the limits of the mesh's kind, its highlight and divisions. OK
// puts the dialog's values into the mesh with the quality display on; Cancel
// puts back what the mesh had when the dialog opened, undoing any Apply.
// Either way the document's views are redrawn. The dialog's result.
int DefineMeshQuality(QXMesh& mesh, plat::Document* document, const CUserSettingsKey& user_settings,
                      plat::Wnd* parent = nullptr);
