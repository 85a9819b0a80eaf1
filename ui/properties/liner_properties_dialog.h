#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/control_groups.h"
#include "model/objects/settings/liner_properties.h"
#include "ui/properties/property_table_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class CQuarvelDoc;
class GKT_Context;
class GKT_Units;

// The model's liner table, one tab per liner with its colour: a beam (by
// thickness, or by area and moment of inertia) or a geosynthetic, elastic or
// plastic, with its self-weight, sliding gap and stage factors. The page
// shows the beam's or the geosynthetic's groups; storing writes the
// strengths only of a plastic liner and the unit weight only when it is
// included. A value that does not pass keeps the tab and the records.
class CLinerPropertiesDialog : public CPropertyTableDialog {
public:
    enum : int {
        IDD = 10015,
        IDC_TABS = 16091,
        IDC_NAME = 16092,
        IDC_COLOUR = 16207,
        IDC_ELASTIC_ANCHOR = 16799,
        IDC_BEAM_ELASTIC = 16798,
        IDC_YOUNGS_LABEL = 16424, IDC_YOUNGS = 16140,
        IDC_POISSON_LABEL = 16800, IDC_POISSON = 16135,
        IDC_GEO_ELASTIC = 16801,
        IDC_GEO_MODULUS_LABEL = 16421, IDC_GEO_MODULUS = 16423,
        IDC_STRENGTH_ANCHOR = 16795,
        IDC_MATERIAL_LABEL = 16239, IDC_ELASTIC = 16094, IDC_PLASTIC = 16095,
        IDC_BEAM_STRENGTH = 16796,
        IDC_COMP_PEAK_LABEL = 16149, IDC_COMP_PEAK = 16048,
        IDC_COMP_RES_LABEL = 16151, IDC_COMP_RES = 16049,
        IDC_TENS_PEAK_LABEL = 16318, IDC_TENS_PEAK = 16050,
        IDC_TENS_RES_LABEL = 16210, IDC_TENS_RES = 16051,
        IDC_GEO_STRENGTH = 16797,
        IDC_GEO_PEAK_LABEL = 16359, IDC_GEO_PEAK = 16179,
        IDC_GEO_RES_LABEL = 16181, IDC_GEO_RES = 16180,
        IDC_STAGED = 16241,
        IDC_DEFINE_FACTORS = 16242,
        IDC_TYPE_GROUP = 16176, IDC_BEAM = 16177, IDC_GEOSYNTHETIC = 16178,
        IDC_FORMULATION_LABEL = 16792, IDC_FORMULATION = 16238,
        IDC_GEOMETRY = 16422,
        IDC_BY_THICKNESS = 16093, IDC_THICKNESS = 16142,
        IDC_BY_AREA = 16714, IDC_AREA = 16538,
        IDC_INERTIA_LABEL = 16713, IDC_INERTIA = 16541,
        IDC_WEIGHT_FRAME = 16793, IDC_INCLUDE_WEIGHT = 16427, IDC_WEIGHT_LABEL = 16075, IDC_WEIGHT = 16045,
        IDC_GAP_FRAME = 16794, IDC_SLIDING_GAP = 16543, IDC_STRAIN_LABEL = 16536, IDC_STRAIN = 16428,
        IDC_PERCENT = 16715,
        IDC_COPY_TO = 16523,
        IDC_DESIGNER = 16494,
        IDC_USED_ONLY = 16430,
    };

    // The unit system, read only; the record shown first.
    CLinerPropertiesDialog(const GKT_Units& units, int initial_index, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The model's analysis type, stage count and settings; may stay unset,
    // which leaves "Define Factors..." disabled.
    void SetDocument(const CQuarvelDoc* document);
    // Shows "Designer..." (the application's developer setting).
    void SetDeveloper(bool developer) { developer_ = developer; }
    void SetSettings(const CProjectSettings* settings) { settings_ = settings; }
    // Where the staged summary's text comes from; the base describer by default.
    void SetDescriber(const CPropertyDescriber* describer) { describer_ = describer; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void BuildTabs();
    void LoadLiner();
    void ApplyLinerType();
    void StoreLiner();
    void OnElastic();
    void OnPlastic();
    void OnLinerType();
    void OnShowOnlyUsed();
    void OnDefineFactors();
    void OnCopyTo();
    void OnDesigner();

    // The opener's copies.
    std::vector<CLinerProperties> m_liners;

    // The controls' values.
    int m_staged = 0;
    int m_liner_type = CLinerProperties::kBeam;
    int m_material_type = CLinerProperties::kElastic;
    double m_inertia = 0, m_youngs = 0, m_geo_modulus = 0, m_poisson = 0, m_thickness = 0, m_area = 0;
    double m_unit_weight = 0;
    double m_comp_peak = 0, m_comp_res = 0, m_tens_peak = 0, m_tens_res = 0, m_geo_peak = 0, m_geo_res = 0;
    int m_strain = 50;

private:
    bool Axisymmetric() const;
    // Reads and checks the fields and stores the shown liner; false, the
    // dialog telling why, when a field does not pass.
    bool ReadAndStore();
    void ApplyEnabling();
    void EnableStrengths(bool enable);

    const CProjectSettings* settings_ = nullptr;
    // The document's root context, for the designer; the designer and its
    // previews only read it.
    GKT_Context* context_ = nullptr;
    bool developer_ = false;
    const CPropertyDescriber* describer_ = nullptr;
    bool filter_ = false;
    CControlGroups strength_groups_;
    CControlGroups elastic_groups_;
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the records as the user left them and the record shown last. developer
// shows "Designer...".
bool RunLinerPropertiesDialog(CPropertyDialogs::DefineLiners& request, plat::Wnd* parent, bool developer = false);
