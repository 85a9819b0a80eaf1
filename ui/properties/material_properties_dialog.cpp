/*
 * Lets the user edit a copy of the model's material table, one tab per material, and holds the
 * small dialog that chooses between the Cam-Clay parameter forms. LoadMaterial takes a record into
 * the members and controls; StoreShown reads the fields back, and StoreMaterial writes them to the
 * record of the selected tab. The E and P rows and the eight strength rows S1 to S8 stand for
 * different record fields depending on elastic type and failure criterion, so labels, enabling and
 * values must change together. The change handlers therefore call one another, and their order
 * matters. The caller's records are replaced once OK has closed the dialog.
 */
#include "ui/properties/material_properties_dialog.h"

#include <algorithm>
#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/datum_dependent_dialog.h"
#include "ui/properties/number_exchange.h"
#include "ui/properties/staged_material_dialog.h"
#include "ui/properties/property_dialog_helpers.h"

namespace {

using D = CMaterialPropertiesDialog;
using M = CMaterialProperties;

// A label and the edit beside it, kept as a pair so that both can be placed, relabelled or enabled
// from one table entry.
struct Row {
    int label;
    int edit;
};
// The position in this table is the shared index of the strength rows: entry i belongs to m_s[i],
// to column i of kStrengthLabels and to element i of strength_fields. S1 is index 0 and S7 is
// index 6, so reordering one of them means reordering the others.
constexpr Row kStrengthRows[8] = {
    {D::IDC_S1_LABEL, D::IDC_S1}, {D::IDC_S2_LABEL, D::IDC_S2}, {D::IDC_S3_LABEL, D::IDC_S3},
    {D::IDC_S4_LABEL, D::IDC_S4}, {D::IDC_S5_LABEL, D::IDC_S5}, {D::IDC_S6_LABEL, D::IDC_S6},
    {D::IDC_S7_LABEL, D::IDC_S7}, {D::IDC_S8_LABEL, D::IDC_S8},
};

// The labels of S1 to S8 by criterion (Mohr Coulomb to generalized
// Hoek-Brown); null leaves the label as it is.
constexpr const char* kStrengthLabels[4][8] = {
    {"Tensile Strength (%u):", "Fric. Angle (peak) (deg):", "Cohesion (peak) (%u):", "Dilation Angle (deg):",
     "Fric. Angle (resid) (deg):", "Cohesion (resid) (%u):", nullptr, nullptr},
    {"Intact Comp. Strength (%u):", "mb Parameter (peak):", "s Parameter (peak):", "Dilation Parameter:",
     "mb Parameter (resid):", "s Parameter (resid):", nullptr, nullptr},
    {"Tensile Strength (%u):", "q Param. (peak):", "k Param. (peak) (%u):", "Dilation Parameter:",
     "q Param. (resid):", "k Param. (resid) (%u):", nullptr, nullptr},
    {"Intact Comp. Strength (%u):", "mb Parameter (peak):", "s Parameter (peak):", "Dilation Parameter:",
     "mb Parameter (resid):", "s Parameter (resid):", "a Parameter (peak):", "a Parameter (resid):"},
};

// The record's fields behind S1 to S8 for a criterion other than Cam-Clay.
std::array<double*, 8> strength_fields(M& r, int criterion) {
    // The pointers lead into r itself, so one function serves both directions: LoadMaterial reads
    // through them and StoreMaterial writes through them. They hold only as long as the record
    // stays where it is. A null marks a row without a field, as S7 and S8 have for Mohr Coulomb,
    // and callers must test for it.
    switch (criterion) {
        case M::kMohrCoulomb:
            return {&r.tensile_strength, &r.peak_friction, &r.peak_cohesion,   &r.dilation,
                    &r.residual_friction, &r.residual_cohesion, nullptr, nullptr};
        case M::kHoekBrown:
            return {&r.hb_ucs, &r.hb_m, &r.hb_s, &r.hb_dilation, &r.hb_residual_m, &r.hb_residual_s, nullptr, nullptr};
        case M::kDruckerPrager:
            return {&r.dp_tensile_strength, &r.dp_q,          &r.dp_k,          &r.dp_dilation,
                    &r.dp_residual_q,       &r.dp_residual_k, nullptr, nullptr};
        case M::kGeneralizedHoekBrown:
            return {&r.ghb_ucs,         &r.ghb_mb,         &r.ghb_s, &r.ghb_dilation,
                    &r.ghb_residual_mb, &r.ghb_residual_s, &r.ghb_a, &r.ghb_residual_a};
        // Eight null pointers, so that the loops over the rows touch nothing for a criterion
        // without an entry here.
        default: return {};
    }
}

void enable_row(D& d, int label, int edit, bool on) { EnableControls(&d, {label, edit}, on); }

}  // namespace

CCamClayOptionsDialog::CCamClayOptionsDialog(plat::Wnd* parent) : plat::Dialog(make_template(), parent) {}

plat::DialogTemplate CCamClayOptionsDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    // WS_GROUP on the first radio button of a pair starts a new group; the second button goes
    // without it and so joins the first. Without the flag on IDC_OCR, for instance, the first four
    // buttons would exclude one another and share one position count.
    constexpr unsigned group = plat::WS_GROUP | plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Cam-Clay Parameter Options";
    t.size = {200, 170};
    t.add(ControlKind::group_box, -1, "Specific Volume at Unit Pressure", 7, 7, 186, 40);
    t.add(ControlKind::radio, IDC_N, "Normal Compression Line (N)", 14, 19, 170, 10, group);
    t.add(ControlKind::radio, IDC_GAMMA, "Critical State Line (Gamma)", 14, 32, 170, 10);
    t.add(ControlKind::group_box, -1, "Initial State of Consolidation", 7, 52, 186, 40);
    t.add(ControlKind::radio, IDC_OCR, "Overconsolidation Ratio (OCR)", 14, 64, 170, 10, group);
    t.add(ControlKind::radio, IDC_PO, "Preconsolidation Pressure (Po)", 14, 77, 170, 10);
    t.add(ControlKind::group_box, -1, "Elastic Parameters", 7, 97, 186, 40);
    t.add(ControlKind::radio, IDC_SHEAR, "Constant Shear Modulus", 14, 109, 170, 10, group);
    t.add(ControlKind::radio, IDC_POISSON, "Constant Poisson Ratio", 14, 122, 170, 10);
    // The group flag here closes the last radio group, which would otherwise run on into the push
    // buttons.
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 89, 148, 50, 14, group);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 143, 148, 50, 14, tab);
    return t;
}

// Each member holds the zero-based position of the chosen button in its group, counted from the
// button named here. 0 stands for N, OCR and constant shear modulus, 1 for Gamma, Po and constant
// Poisson ratio, so the template's button order is part of the meaning.
void CCamClayOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Radio(pDX, IDC_N, m_specific_volume);
    plat::DDX_Radio(pDX, IDC_OCR, m_consolidation);
    plat::DDX_Radio(pDX, IDC_SHEAR, m_elastic);
}

// Turns the record's flags into button positions. The elastic choice runs the other way from the
// first two because the shear modulus button comes first: a record with cam_clay_poisson_given set
// yields 1, while one with cam_clay_n_given set yields 0.
void CCamClayOptionsDialog::LoadFrom(const CMaterialProperties& record) {
    m_specific_volume = record.cam_clay_n_given ? 0 : 1;
    m_consolidation = record.cam_clay_ocr_given ? 0 : 1;
    m_elastic = record.cam_clay_poisson_given ? 1 : 0;
}

// The Cam-Clay options dialog is a member rather than a local because its three choices outlive
// its window: they tell the page what S4, S7, E and P mean for as long as a Cam-Clay criterion is
// shown.
CMaterialPropertiesDialog::CMaterialPropertiesDialog(const CProjectSettings& settings, const GKT_Units& units,
                                                     int initial_index, plat::Wnd* parent)
    : CPropertyTableDialog(make_template(), units, initial_index, parent),
      settings_(settings),
      cam_clay_(this) {}

plat::DialogTemplate CMaterialPropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Material Properties";
    // The width of 700 makes room for the two elastic groups parked from x 470 on. The page proper
    // ends at x 443, where both the tab strip (7 + 436) and the Cancel button (393 + 50) end.
    t.size = {700, 320};
    t.style |= plat::DS_CONTEXTHELP;
    // Puts a label and its edit on one line, the edit starting 2 units after the label's width.
    // The unit weight row, with x 14 and label width 134, gets its edit at x 150, ending at 200.
    const auto row = [&](int label_id, const char* label, int edit_id, int x, int y, int label_width) {
        t.add(ControlKind::static_text, label_id, label, x, y + 2, label_width, 8);
        t.add(ControlKind::edit, edit_id, "", x + label_width + 2, y, 50, 12, tab | plat::ES_AUTOHSCROLL);
    };
    // The strip first: the page's controls lie over it.
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 436, 266, tab);
    t.add(ControlKind::static_text, -1, "Name:", 14, 29, 24, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 40, 27, 120, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Material Colour:", 226, 29, 56, 8);
    t.add(ControlKind::owner_draw_button, IDC_COLOUR, "", 284, 26, 60, 14, tab);

    t.add(ControlKind::static_text, -1, "Initial Element Loading:", 14, 47, 84, 8);
    t.add(ControlKind::combo_box, IDC_LOADING, "", 100, 45, 110, 70, tab | plat::CBS_DROPDOWNLIST);
    row(IDC_UNIT_WEIGHT_LABEL, "Unit Weight: (%u):", IDC_UNIT_WEIGHT, 14, 62, 134);
    t.add(ControlKind::static_text, IDC_ELASTIC_LABEL, "Elastic Type:", 14, 80, 50, 8);
    t.add(ControlKind::combo_box, IDC_ELASTIC_TYPE, "", 70, 78, 140, 70, tab | plat::CBS_DROPDOWNLIST);
    // The visible frame of the elastic area, and the hidden anchor where the
    // two groups below show one at a time.
    t.add(ControlKind::group_box, -1, "Elastic Properties", 14, 94, 196, 136);
    t.add(ControlKind::group_box, IDC_ELASTIC_ANCHOR, "Elastic Properties", 14, 94, 196, 136);

    t.add(ControlKind::static_text, -1, "Failure Criterion:", 222, 47, 70, 8);
    t.add(ControlKind::combo_box, IDC_CRITERION, "", 300, 45, 136, 70, tab | plat::CBS_DROPDOWNLIST);
    t.add(ControlKind::static_text, IDC_MATERIAL_LABEL, "Material Type:", 222, 64, 70, 8);
    t.add(ControlKind::combo_box, IDC_MATERIAL_TYPE, "", 300, 62, 136, 70, tab | plat::CBS_DROPDOWNLIST);
    t.add(ControlKind::group_box, -1, "Strength Parameters", 218, 80, 220, 134);
    // Starting texts only: LabelStrengthRows or ShowCamClayParameters replaces them to suit the
    // criterion. The last two matter longest, since most criteria leave the labels of S7 and S8
    // alone.
    const char* const strength_labels[8] = {
        "Tensile Strength (%u):", "Fric. Angle (peak) (deg.):",  "Cohesion (peak) (%u):",  "Dilation Angle (deg):",
        "Fric. Angle (resid.) (deg):", "Cohesion (resid) (%u):", "a Parameter (peak):", "a Parameter (resid):"};
    for (int i = 0; i < 8; ++i)
        row(kStrengthRows[i].label, strength_labels[i], kStrengthRows[i].edit, 224, 92 + 14 * i, 150);
    // This button lies over the label of S8, whose row starts at y 92 + 14 * 7 = 190. With a
    // material loaded the overlap does not show: Options appears for Cam-Clay, where
    // UpdateStrengthRows hides S8.
    t.add(ControlKind::push_button, IDC_OPTIONS, "Options...", 224, 204 - 8, 60, 14, tab);
    t.add(ControlKind::group_box, IDC_UNSATURATED_GROUP, "Unsaturated Shear Strength", 218, 216, 220, 44);
    row(IDC_PHI_B_LABEL, "Phi b:", IDC_PHI_B, 224, 228, 150);
    row(IDC_AIR_ENTRY_LABEL, "Air Entry (%u):", IDC_AIR_ENTRY, 224, 243, 150);

    t.add(ControlKind::check_box, IDC_STAGED, "Stage Properties", 14, 236, 80, 10, tab);
    t.add(ControlKind::push_button, IDC_DEFINE_FACTORS, "Define Factors...", 100, 234, 70, 14, tab);
    t.add(ControlKind::check_box, IDC_DATUM, "Datum Dependent", 14, 254, 80, 10, tab);
    t.add(ControlKind::push_button, IDC_DEFINE_DATUM, "Define Properties...", 100, 252, 70, 14, tab);

    t.add(ControlKind::check_box, IDC_USED_ONLY, "Show only properties used in model", 7, 280, 160, 10, tab);
    t.add(ControlKind::push_button, IDC_COPY_TO, "Copy To...", 7, 296, 60, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 339, 296, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 393, 296, 50, 14, tab);

    // The two elastic groups wait beside the dialog's end until they are
    // moved to the anchor.
    t.add(ControlKind::group_box, IDC_OTHER_GROUP, "All Other Elastic Properties", 470, 7, 196, 136);
    // These rows serve the isotropic, transversely isotropic and orthotropic types together; which
    // of them are enabled and what they are called is settled when a material is loaded or its
    // elastic type changes.
    const Row others[8] = {{IDC_E_LABEL, IDC_E},     {IDC_P_LABEL, IDC_P},     {IDC_E1_LABEL, IDC_E1},
                           {IDC_E2_LABEL, IDC_E2},   {IDC_EZ_LABEL, IDC_EZ},   {IDC_V12_LABEL, IDC_V12},
                           {IDC_V1Z_LABEL, IDC_V1Z}, {IDC_V2Z_LABEL, IDC_V2Z}};
    const char* const other_labels[8] = {"Young's Modulus (%u):", "Poisson's Ratio:", "E1 (%u):", "E2 (%u):",
                                         "Ez (%u):", "v12:", "v1z: ", "v2z: "};
    for (int i = 0; i < 8; ++i) row(others[i].label, other_labels[i], others[i].edit, 476, 20 + 14 * i, 132);
    // Same size as the anchor and the other group, 196 by 136, so that either group fills the
    // visible frame.
    t.add(ControlKind::group_box, IDC_DUNCAN_GROUP, "Duncan-Chang Elastic Properties", 470, 150, 196, 136);
    row(IDC_DC_MODULUS_LABEL, "Modulus Number:", IDC_DC_MODULUS, 476, 162, 132);
    row(IDC_DC_EXP_N_LABEL, "Modulus exp (n):", IDC_DC_EXP_N, 476, 175, 132);
    row(IDC_DC_UNLOADING_LABEL, "Unloading Modulus Number:", IDC_DC_UNLOADING, 476, 188, 132);
    row(IDC_DC_RF_LABEL, "Failure Ratio (Rf):", IDC_DC_RF, 476, 201, 132);
    row(IDC_DC_ATMOSPHERIC_LABEL, "Atmospheric Pressure (%u):", IDC_DC_ATMOSPHERIC, 476, 214, 132);
    t.add(ControlKind::static_text, IDC_POISSON_CHOICE_LABEL, "Poisson's Ratio:", 476, 229, 70, 8);
    t.add(ControlKind::combo_box, IDC_POISSON_CHOICE, "", 560, 227, 100, 50, tab | plat::CBS_DROPDOWNLIST);
    row(IDC_DC_POISSON_LABEL, "Poisson's Ratio:", IDC_DC_POISSON, 476, 243, 132);
    row(IDC_DC_BULK_M_LABEL, "Bulk Modulus exp. (m):", IDC_DC_BULK_M, 476, 256, 132);
    row(IDC_DC_BULK_LABEL, "Bulk Modulus Number:", IDC_DC_BULK, 476, 269, 132);
    return t;
}

bool CMaterialPropertiesDialog::axisymmetric() const {
    return settings_.analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
}

// Fills the lists, sets up the two elastic groups and loads the first material. The members the
// caller sets, such as m_materials, m_used and m_fe_groundwater, must be in place before the
// dialog opens, as they are read here.
bool CMaterialPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    const std::string pressure = units_.pressure_label(kUnitWord);
    SetDlgItemUnit(*this, IDC_DC_ATMOSPHERIC_LABEL, pressure);

    // The numbers 0 and 1 given to the groups are the ones ShowElasticGroup asks for: 0 for the
    // general elastic rows, 1 for Duncan-Chang.
    groups_.Init(this, IDC_ELASTIC_ANCHOR, true);
    groups_.AddGroup(IDC_OTHER_GROUP, 0);
    groups_.AddGroup(IDC_DUNCAN_GROUP, 1);
    // The groups' own frames and the anchor stay hidden because the unnamed "Elastic Properties"
    // box is already drawn in that place.
    for (const int frame : {IDC_OTHER_GROUP, IDC_DUNCAN_GROUP, IDC_ELASTIC_ANCHOR})
        GetDlgItem(frame)->ShowWindow(plat::SW_HIDE);
    groups_.ShowOnlyGroup(0);

    ComboAddItem(GetDlgItem(IDC_POISSON_CHOICE), "Constant", 0);
    ComboAddItem(GetDlgItem(IDC_POISSON_CHOICE), "Stress Dependent", 1);
    // The loading code doubles as the list position: LoadMaterial hands the record's code to
    // SetCurSel and StoreMaterial reads GetCurSel back. The texts must therefore stay in the order
    // of the codes, from 0 up.
    long code = 0;
    for (const char* text : {"Field Stress Only", "Field Stress & Body Force", "Body Force Only", "None"})
        ComboAddItem(GetDlgItem(IDC_LOADING), text, code++);
    // The same holds for the criteria: Criterion() returns the list position and compares it with
    // the record's constants, so a new text can't go in the middle without shifting the stored
    // codes.
    code = 0;
    for (const char* text :
         {"Mohr Coulomb", "Hoek-Brown", "Drucker-Prager", "Generalized Hoek-Brown", "Cam-Clay", "Modified Cam-Clay"})
        ComboAddItem(GetDlgItem(IDC_CRITERION), text, code++);
    // Although these two carry item data, MaterialType() reads the position, so Elastic and
    // Plastic must stand at the positions their constants name.
    ComboAddItem(GetDlgItem(IDC_MATERIAL_TYPE), "Elastic", M::kElastic);
    ComboAddItem(GetDlgItem(IDC_MATERIAL_TYPE), "Plastic", M::kPlastic);

    FitDialogToControl(this, plat::IDCANCEL, 10, 10);

    plat::DlgItem* types = GetDlgItem(IDC_ELASTIC_TYPE);
    ComboAddItem(types, "Isotropic", M::kIsotropic);
    // An axisymmetric model offers neither anisotropic type, so positions in this list do not
    // match the type constants: Duncan-Chang stands at position 1 there and at 3 otherwise. That
    // is why the elastic type is selected and read by item data.
    if (axisymmetric()) {
        // Clearing the flag keeps the unsaturated strength group disabled for an axisymmetric
        // model, and the staged factors dialog receives the cleared value too.
        m_fe_groundwater = false;
    } else {
        ComboAddItem(types, "Transversely Isotropic", M::kTransverselyIsotropic);
        ComboAddItem(types, "Orthotropic", M::kOrthotropic);
    }
    ComboAddItem(types, "Duncan-Chang Hyperbolic", M::kDuncanChang);

    const char* datum_tip =
        "Young's Modulus only available for:\nIsotropic elastic types\n\nC and Phi only available for:\nIsotropic "
        "elastic type, and\nPlastic material type, and\nMohr Coulomb failure criterion";
    m_tips.AddTip(IDC_DATUM, datum_tip);
    m_tips.AddTip(IDC_DEFINE_DATUM, datum_tip);
    m_tips.AddTip(IDC_COPY_TO, "Copy these material properties to other material(s)");

    // An index outside the table falls back to the first material: 5 with three materials becomes
    // 0. An empty table also gives 0, for which Shown() returns null.
    if (current_ < 0 || current_ >= int(m_materials.size())) current_ = 0;
    // With no material in use the filter would have nothing to show, so its check box is disabled.
    any_used_ = std::any_of(m_used.begin(), m_used.end(), [](std::uint8_t used) { return used != 0; });
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(any_used_);
    // Cleared before BuildTabs, which reads this check box to decide whether to filter the tabs.
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);

    // These labels get their unit here because LoadMaterial does not rewrite them for each type:
    // an isotropic material, for example, sets only the E and P labels and leaves E1, E2 and Ez
    // disabled with the text they have.
    for (const int id : {IDC_AIR_ENTRY_LABEL, IDC_E1_LABEL, IDC_E2_LABEL, IDC_EZ_LABEL})
        SetDlgItemUnit(*this, id, pressure);
    SetDlgItemUnit(*this, IDC_UNIT_WEIGHT_LABEL, units_.unit_weight_label(kUnitWord));

    BuildTabs();
    // The picker draws the colour button and opens the palette on its click.
    picker_.SubclassDlgItem(IDC_COLOUR, this);
    picker_.SetDefaultText("Default");
    // Comes last because it selects in the filled lists, shows one of the elastic groups and sets
    // the colour of the attached picker.
    LoadMaterial();
    return true;
}

// Carries values both ways between controls and members. The calls are made for hidden and
// disabled rows as well; StoreMaterial afterwards picks the members that apply to the chosen type
// and criterion.
void CMaterialPropertiesDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_NAME, m_name);
    ExchangeNumberInRange(pDX, IDC_UNIT_WEIGHT, m_unit_weight, "Unit Weight (0,inf)");
    // The E row keeps this one check whatever it stands for at the moment: Young's modulus, the
    // shear modulus G12 or the Cam-Clay shear modulus.
    ExchangeNumberInRange(pDX, IDC_E, m_e, "(0,inf)");
    // These are exchanged without a range because the meaning of a row can change. P, for one, is
    // a ratio for an isotropic material and an angle for an anisotropic one; its limits are tested
    // in OnPoissonKillFocus.
    for (const auto& [id, value] : std::initializer_list<std::pair<int, double*>>{
             {IDC_P, &m_p},
             {IDC_E1, &m_e1},
             {IDC_E2, &m_e2},
             {IDC_EZ, &m_ez},
             {IDC_V12, &m_v12},
             {IDC_V1Z, &m_v1z},
             {IDC_V2Z, &m_v2z},
             {IDC_DC_MODULUS, &m_dc_modulus},
             {IDC_DC_EXP_N, &m_dc_exp_n},
             {IDC_DC_UNLOADING, &m_dc_unloading},
             {IDC_DC_RF, &m_dc_rf},
             {IDC_DC_ATMOSPHERIC, &m_dc_atmospheric},
             {IDC_DC_POISSON, &m_dc_poisson},
             {IDC_DC_BULK, &m_dc_bulk},
             {IDC_DC_BULK_M, &m_dc_bulk_m},
             {IDC_AIR_ENTRY, &m_air_entry},
         })
        ExchangeNumber(pDX, id, *value);
    for (int i = 0; i < 8; ++i) ExchangeNumber(pDX, kStrengthRows[i].edit, m_s[std::size_t(i)]);
    ExchangeNumber(pDX, IDC_PHI_B, m_phi_b, 0.0, 90.0);
    plat::DDX_Check(pDX, IDC_STAGED, m_staged);
    plat::DDX_Check(pDX, IDC_DATUM, m_datum);
}

// Falls back to the loaded record's type when the list has no selection. An orthotropic material
// opened in an axisymmetric model is such a case: it is still treated and stored as orthotropic
// although the list can't show it.
int CMaterialPropertiesDialog::ElasticType() const {
    const long type = ComboGetSelData(GetDlgItem(IDC_ELASTIC_TYPE));
    return type >= 0 ? int(type) : kept_elastic_;
}
// The list position is the criterion code. No selection, -1, is read as 0, which is Mohr Coulomb.
int CMaterialPropertiesDialog::Criterion() const {
    return std::max(0, GetDlgItem(IDC_CRITERION)->GetCurSel());
}
// As for the criterion, the position is the code, and no selection counts as the first entry,
// Elastic.
int CMaterialPropertiesDialog::MaterialType() const {
    return std::max(0, GetDlgItem(IDC_MATERIAL_TYPE)->GetCurSel());
}

// A tab's item data holds the material's index, which is not the tab's position once unused
// materials are filtered out. If only materials 1 and 2 have tabs, the first tab is at position 0
// but stands for material 1. Without a selected tab the result is 0.
int CMaterialPropertiesDialog::SelectedMaterial() const {
    plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
    const int tab = tabs->GetCurSel();
    return tab < 0 ? 0 : int(tabs->GetItemData(tab));
}

// Null when the table is empty or current_ is out of range, which callers must test. The pointer
// leads into m_materials and is lost if that vector grows or shrinks.
CMaterialProperties* CMaterialPropertiesDialog::Shown() {
    return current_ >= 0 && current_ < int(m_materials.size()) ? &m_materials[std::size_t(current_)] : nullptr;
}

// Writes the control and leaves the member behind it as it was. A later UpdateData(false)
// therefore puts the member's old value back over this text, so calls to SetEdit must come after
// such a refresh.
void CMaterialPropertiesDialog::SetEdit(int id, double value) { SetDlgItemText(id, ShownNumber(value)); }

// A "%u" in the text is replaced by the pressure unit, so this suits stresses and moduli but not
// the unit weight, whose label OnInitDialog sets with its own unit.
void CMaterialPropertiesDialog::SetLabel(int id, const std::string& text) {
    if (text.find("%u") == std::string::npos) SetDlgItemText(id, text);
    else SetDlgItemTextWithUnit(*this, id, units_.pressure_label(kUnitWord), text);
}

// The tabs are made from the records, not from the fields, so a changed name or colour must be
// stored before the strip is rebuilt.
void CMaterialPropertiesDialog::BuildTabs() {
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_materials), m_used,
                      IsDlgButtonChecked(IDC_USED_ONLY) == plat::BST_CHECKED, current_);
}

void CMaterialPropertiesDialog::SelectTabOfMaterial(int index) { SelectPropertyTab(GetDlgItem(IDC_TABS), index, current_); }

// Both Cam-Clay criteria lie beyond the table's four rows and return here; ShowCamClayParameters
// labels their rows instead.
void CMaterialPropertiesDialog::LabelStrengthRows(int criterion) {
    if (criterion < 0 || criterion > M::kGeneralizedHoekBrown) return;
    for (int i = 0; i < 8; ++i)
        if (const char* label = kStrengthLabels[criterion][i]) SetLabel(kStrengthRows[i].label, label);
}

// The Poisson choice is applied after the Duncan-Chang group is shown, since it decides which of
// that group's rows remain visible.
void CMaterialPropertiesDialog::ShowElasticGroup(bool duncan) {
    groups_.ShowOnlyGroup(duncan ? 1 : 0);
    if (duncan) ApplyDuncanPoissonChoice();
}

// Shows either the constant Poisson's ratio or the two bulk modulus rows, according to the
// selected item's data, where 1 means stress dependent.
void CMaterialPropertiesDialog::ApplyDuncanPoissonChoice() {
    // In the template the ratio is at y 243, the bulk exponent at 256 and the bulk number at 269.
    // Moving the number into the ratio's row puts it directly above its exponent, and the two rows
    // sharing that place are then shown one at a time. The flag limits the move to the first call.
    if (!bulk_row_moved_) {
        // The bulk modulus number takes the constant Poisson's ratio's place.
        GetDlgItem(IDC_DC_BULK_LABEL)->MoveWindow(GetDlgItem(IDC_DC_POISSON_LABEL)->rect());
        GetDlgItem(IDC_DC_BULK)->MoveWindow(GetDlgItem(IDC_DC_POISSON)->rect());
        bulk_row_moved_ = true;
    }
    const bool stress_dependent = ComboGetSelData(GetDlgItem(IDC_POISSON_CHOICE)) == 1;
    ShowControls(this, {IDC_DC_BULK_LABEL, IDC_DC_BULK, IDC_DC_BULK_M_LABEL, IDC_DC_BULK_M}, stress_dependent);
    ShowControls(this, {IDC_DC_POISSON_LABEL, IDC_DC_POISSON}, !stress_dependent);
}

// Shows the record of current_. The order is deliberate: the lists are selected first, because the
// handlers read type and criterion from them; then the members are filled and written out by
// UpdateData; the handlers that depend on the finished controls run last. Without a record the
// page is left as it is.
void CMaterialPropertiesDialog::LoadMaterial() {
    M* shown = Shown();
    if (!shown) return;
    const M& r = *shown;
    m_unit_weight = r.unit_weight;
    GetDlgItem(IDC_LOADING)->SetCurSel(r.initial_loading);
    // A type the list does not offer is kept, the list choosing nothing.
    kept_elastic_ = r.elastic_type;
    plat::DlgItem* types = GetDlgItem(IDC_ELASTIC_TYPE);
    if (ComboSelectByData(types, r.elastic_type) < 0) types->SetCurSel(-1);
    GetDlgItem(IDC_MATERIAL_TYPE)->SetCurSel(r.material_type);
    GetDlgItem(IDC_CRITERION)->SetCurSel(r.failure_criterion);
    const int type = r.elastic_type;
    const int criterion = r.failure_criterion;

    // The first two elastic rows have a double meaning: Young's modulus and Poisson's ratio for an
    // isotropic material, otherwise the shear modulus and the anisotropy angle.
    if (type != M::kIsotropic) {
        m_e = r.shear_modulus;
        m_p = r.anisotropy_angle;
    } else {
        m_e = r.youngs_modulus;
        m_p = r.poisson;
    }
    m_dc_modulus = r.dc_modulus_number;
    m_dc_bulk = r.dc_bulk_modulus_number;
    m_dc_poisson = r.dc_poisson;
    m_dc_exp_n = r.dc_modulus_exponent;
    m_dc_bulk_m = r.dc_bulk_modulus_exponent;
    m_dc_atmospheric = r.dc_atmospheric_pressure;
    m_dc_rf = r.dc_failure_ratio;
    m_dc_unloading = r.dc_unloading_modulus_number;
    ComboSelectByData(GetDlgItem(IDC_POISSON_CHOICE), r.dc_variable_poisson ? 1 : 0);
    m_e1 = r.e1;
    m_e2 = r.e2;
    m_ez = r.ez;
    m_v12 = r.nu12;
    m_v1z = r.nu1z;
    m_v2z = r.nu2z;

    if (IsCamClay(criterion)) {
        // The options must be taken from the record first, because the lines below ask them which
        // form S4, S7 and the elastic rows show. With cam_clay_ocr_given set, S4 shows ocr,
        // otherwise the preconsolidation stress.
        cam_clay_.LoadFrom(r);
        m_s[0] = r.GetCriticalStateSlope();
        m_s[1] = r.GetCamClayLambda();
        m_s[2] = r.GetCamClayKappa();
        m_s[3] = cam_clay_.ocr_given() ? r.ocr : r.GetPreconsolidationStress();
        m_s[6] = cam_clay_.n_given() ? r.cam_clay_n : r.GetCamClayGamma();
        // Replaces just the elastic value that the chosen option makes an input;
        // ShowCamClayParameters disables the row of the other one.
        if (cam_clay_.poisson_given()) m_p = r.poisson;
        else m_e = r.shear_modulus;
    } else {
        // Passes *shown rather than r because strength_fields needs a record it may hand out
        // writable pointers to. A row without a field keeps its earlier m_s value, which
        // StoreMaterial skips by the same null test.
        const auto fields = strength_fields(*shown, criterion);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i]) m_s[i] = *fields[i];
    }

    picker_.SetColour(r.colour);
    // If the table of default colours is shorter than the material table, the material's own
    // colour serves as its default.
    picker_.SetDefaultColour(std::size_t(current_) < m_default_colours.size()
                                 ? m_default_colours[std::size_t(current_)]
                                 : r.colour);
    m_name = r.name;

    OnInitialLoadingChange();
    enable_row(*this, IDC_E_LABEL, IDC_E, true);
    enable_row(*this, IDC_P_LABEL, IDC_P, true);
    const bool anisotropic = type != M::kIsotropic;
    EnableControls(this,
                   {IDC_E1_LABEL, IDC_E1, IDC_E2_LABEL, IDC_E2, IDC_EZ_LABEL, IDC_EZ, IDC_V12_LABEL, IDC_V12,
                    IDC_V1Z_LABEL, IDC_V1Z, IDC_V2Z_LABEL, IDC_V2Z},
                   anisotropic);
    // This type takes Ez equal to E1, as its label "E1=Ez" says, so Ez and v2z are not entered.
    if (type == M::kTransverselyIsotropic)
        EnableControls(this, {IDC_EZ_LABEL, IDC_EZ, IDC_V2Z_LABEL, IDC_V2Z}, false);
    switch (type) {
        case M::kIsotropic:
            SetLabel(IDC_E_LABEL, "Young's Modulus (%u):");
            SetLabel(IDC_P_LABEL, "Poisson's Ratio:");
            break;
        case M::kTransverselyIsotropic:
            SetLabel(IDC_E_LABEL, "Shear Mod. G12 (%u):");
            SetLabel(IDC_P_LABEL, "Angle (deg. x to E1):");
            SetLabel(IDC_E1_LABEL, "E1=Ez(%u):");
            SetLabel(IDC_E2_LABEL, "E2 (%u):");
            SetLabel(IDC_V12_LABEL, "v12:");
            SetLabel(IDC_V1Z_LABEL, "v=v1z:");
            break;
        case M::kOrthotropic:
            SetLabel(IDC_E_LABEL, "Shear Mod. G12 (%u):");
            SetLabel(IDC_P_LABEL, "Angle (deg. x to E1):");
            SetLabel(IDC_E1_LABEL, "E1 (%u):");
            SetLabel(IDC_E2_LABEL, "E2 (%u):");
            SetLabel(IDC_EZ_LABEL, "Ez (%u):");
            SetLabel(IDC_V12_LABEL, "v12:");
            SetLabel(IDC_V1Z_LABEL, "v1z:");
            SetLabel(IDC_V2Z_LABEL, "v2z:");
            break;
        default: break;
    }
    const bool plastic = r.material_type == M::kPlastic;
    EnableControls(this,
                   {IDC_S5_LABEL, IDC_S5, IDC_S6_LABEL, IDC_S6, IDC_S4_LABEL, IDC_S4, IDC_S8_LABEL, IDC_S8},
                   plastic);
    EnableControls(this, {IDC_ELASTIC_LABEL, IDC_ELASTIC_TYPE}, !IsCamClay(criterion));
    LabelStrengthRows(criterion);
    const bool generalized = criterion == M::kGeneralizedHoekBrown;
    // A first setting only: UpdateStrengthRows, called further down, also shows S7 for Cam-Clay,
    // where it holds N or Gamma.
    ShowControls(this, {IDC_S7_LABEL, IDC_S7, IDC_S8_LABEL, IDC_S8}, generalized);

    m_datum = r.datum_on ? 1 : 0;
    m_staged = r.stage_factors_on ? 1 : 0;
    GetDlgItem(IDC_DEFINE_FACTORS)->EnableWindow(m_staged != 0);
    ShowElasticGroup(type == M::kDuncanChang);
    m_phi_b = r.unsaturated_friction;
    m_air_entry = r.air_entry_value;

    // Must come before the handlers below: UpdateDatumAndUnsaturated, reached through
    // OnMaterialTypeChange, reads the datum check box itself and would otherwise see the previous
    // material's state.
    UpdateData(false);
    OnMaterialTypeChange();
    UpdateStrengthRows();
    // False here and in the next call because opening a tab is not a user's change: an anisotropic
    // material keeps its recorded material type, and a Duncan-Chang one keeps its recorded
    // criterion and strengths.
    UpdateMaterialTypeChoice(false);
    UpdateCriterionChoice(false);
}

// Writes the members to the record, so UpdateData(true) must have filled them first; StoreShown
// keeps that order. Fields that the chosen type and criterion do not use retain what the record
// held before.
void CMaterialPropertiesDialog::StoreMaterial() {
    // The index comes from the strip, so this must run while the tab whose values are on the page
    // is still the selected one.
    current_ = SelectedMaterial();
    M* shown = Shown();
    if (!shown) return;
    M& r = *shown;
    r.name = m_name;
    r.colour = picker_.GetColour();
    r.initial_loading = std::max(0, GetDlgItem(IDC_LOADING)->GetCurSel());
    r.unit_weight = m_unit_weight;
    // Tells a real choice from the kept type. ElasticType() returns a valid type in both cases and
    // could not show the difference.
    const bool type_listed = ComboGetSelData(GetDlgItem(IDC_ELASTIC_TYPE)) >= 0;
    const int type = ElasticType();
    r.elastic_type = type;
    r.unsaturated_friction = m_phi_b;
    r.air_entry_value = m_air_entry;
    const int criterion = Criterion();
    const bool cam_clay = IsCamClay(criterion);
    // A type the list does not offer keeps the values the rows cannot show.
    if (type_listed) switch (type) {
            case M::kIsotropic:
                // A Cam-Clay shear modulus in the E row is not Young's modulus.
                if (!cam_clay || cam_clay_.poisson_given()) r.youngs_modulus = m_e;
                r.poisson = m_p;
                break;
            case M::kTransverselyIsotropic:
            case M::kOrthotropic:
                r.shear_modulus = m_e;
                r.anisotropy_angle = m_p;
                r.e1 = m_e1;
                r.e2 = m_e2;
                r.nu12 = m_v12;
                r.nu1z = m_v1z;
                // For a transversely isotropic material these two rows are disabled, so the
                // record's earlier ez and nu2z are left alone.
                if (type == M::kOrthotropic) {
                    r.ez = m_ez;
                    r.nu2z = m_v2z;
                }
                break;
            case M::kDuncanChang:
                r.dc_variable_poisson = ComboGetSelData(GetDlgItem(IDC_POISSON_CHOICE)) == 1 ? 1 : 0;
                r.dc_modulus_number = m_dc_modulus;
                r.dc_bulk_modulus_number = m_dc_bulk;
                r.dc_poisson = m_dc_poisson;
                r.dc_modulus_exponent = m_dc_exp_n;
                r.dc_bulk_modulus_exponent = m_dc_bulk_m;
                r.dc_atmospheric_pressure = m_dc_atmospheric;
                r.dc_failure_ratio = m_dc_rf;
                r.dc_unloading_modulus_number = m_dc_unloading;
                break;
            default: break;
        }
    r.material_type = MaterialType();
    r.failure_criterion = criterion;
    // Each option decides which of two forms a row is stored in. S7 goes to cam_clay_n or through
    // SetCamClayGamma, S4 to ocr or through SetPreconsolidationStress, and the elastic input to
    // poisson or shear_modulus. The flags are stored along with the values so that the next load
    // reads the rows the same way.
    if (cam_clay) {
        r.SetCriticalStateSlope(m_s[0]);
        r.cam_clay_n_given = cam_clay_.n_given() ? 1 : 0;
        if (cam_clay_.n_given()) r.cam_clay_n = m_s[6];
        else r.SetCamClayGamma(m_s[6]);
        r.SetCamClayKappa(m_s[2]);
        r.cam_clay_ocr_given = cam_clay_.ocr_given() ? 1 : 0;
        if (cam_clay_.ocr_given()) r.ocr = m_s[3];
        else r.SetPreconsolidationStress(m_s[3]);
        r.SetCamClayLambda(m_s[1]);
        r.cam_clay_poisson_given = cam_clay_.poisson_given() ? 1 : 0;
        if (cam_clay_.poisson_given()) r.poisson = m_p;
        else r.shear_modulus = m_e;
    } else {
        // The residual rows count only for a plastic material.
        const bool plastic = r.material_type == M::kPlastic;
        const auto fields = strength_fields(r, criterion);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Indices 0 to 2 and 6 are S1 to S3 and S7, which count for an elastic material too.
            // The others are dilation (3) and the residual values (4, 5 and 7). An elastic Mohr
            // Coulomb material thus stores tensile strength, peak friction and peak cohesion and
            // keeps its earlier dilation and residuals.
            const bool always = i < 3 || i == 6;
            if (fields[i] && (always || plastic)) *fields[i] = m_s[i];
        }
    }
    // The datum box is disabled for Cam-Clay but may still be checked, so the criterion is tested
    // here as well.
    r.datum_on = m_datum && !cam_clay ? 1 : 0;
    r.stage_factors_on = m_staged ? 1 : 0;
}

// Unit weight is an input only when the loading includes body force. Disabling the row does not
// clear it, and its value is still stored.
void CMaterialPropertiesDialog::OnInitialLoadingChange() {
    const int loading = GetDlgItem(IDC_LOADING)->GetCurSel();
    enable_row(*this, IDC_UNIT_WEIGHT_LABEL, IDC_UNIT_WEIGHT,
               loading == M::kLoadingFieldStressAndBodyForce || loading == M::kLoadingBodyForce);
}

// Refits the page to the newly chosen elastic type. The elastic values come from the record, so
// changing to another type and back shows the last stored numbers. The record itself is not
// changed until the page is stored.
void CMaterialPropertiesDialog::OnElasticTypeChange() {
    const int type = ElasticType();
    enable_row(*this, IDC_E_LABEL, IDC_E, true);
    enable_row(*this, IDC_P_LABEL, IDC_P, true);
    EnableControls(this,
                   {IDC_E1_LABEL, IDC_E1, IDC_E2_LABEL, IDC_E2, IDC_EZ_LABEL, IDC_EZ, IDC_V12_LABEL, IDC_V12,
                    IDC_V1Z_LABEL, IDC_V1Z, IDC_V2Z_LABEL, IDC_V2Z},
                   type != M::kIsotropic);
    // True lets the material type fall back to Elastic if the new elastic type allows no choice.
    UpdateMaterialTypeChoice(true);
    const M* r = Shown();
    if (r && (type == M::kTransverselyIsotropic || type == M::kOrthotropic)) {
        if (type == M::kTransverselyIsotropic) {
            SetLabel(IDC_E1_LABEL, "E1=Ez(%u):");
            EnableControls(this, {IDC_EZ_LABEL, IDC_EZ, IDC_V2Z_LABEL, IDC_V2Z}, false);
            SetLabel(IDC_V1Z_LABEL, "v=v1z:");
        } else {
            SetLabel(IDC_E1_LABEL, "E1 (%u):");
            SetLabel(IDC_V1Z_LABEL, "v1z:");
        }
        SetLabel(IDC_E_LABEL, "Shear Mod. G12 (%u):");
        SetLabel(IDC_P_LABEL, "Angle (deg. x to E1):");
        m_e = r->shear_modulus;
        m_p = r->anisotropy_angle;
        m_e1 = r->e1;
        m_e2 = r->e2;
        m_ez = r->ez;
        m_v12 = r->nu12;
        m_v1z = r->nu1z;
        m_v2z = r->nu2z;
    } else if (r && type == M::kIsotropic) {
        SetLabel(IDC_E_LABEL, "Young's Modulus (%u):");
        SetLabel(IDC_P_LABEL, "Poisson's Ratio:");
        m_e = r->youngs_modulus;
        m_p = r->poisson;
    }
    UpdateCriterionChoice(true);
    if (type == M::kDuncanChang) {
        ShowElasticGroup(true);
    } else {
        SetLabel(IDC_V12_LABEL, "v12:");
        SetLabel(IDC_V2Z_LABEL, "v2z:");
        SetLabel(IDC_E2_LABEL, "E2 (%u):");
        SetLabel(IDC_EZ_LABEL, "Ez (%u):");
        ShowElasticGroup(false);
    }
    if (r) {
        m_phi_b = r->unsaturated_friction;
        m_air_entry = r->air_entry_value;
    }
    UpdateData(false);
    OnMaterialTypeChange();
    // Repeated on purpose. For Duncan-Chang the earlier call put the Mohr Coulomb starting values
    // straight into the edits, and UpdateData(false) has since overwritten them with the old m_s;
    // this call sets them again.
    UpdateCriterionChoice(true);
    UpdateDatumAndUnsaturated();
}

// Puts starting values for the new criterion into the strength rows, replacing what was typed
// there. Most come from a fresh record made with the dialog's units. They go to the edits alone
// and reach the shown record when the page is stored.
void CMaterialPropertiesDialog::OnFailureCriterionChange() {
    const M fresh(&units_);
    const int criterion = Criterion();
    const bool cam_clay = IsCamClay(criterion);
    if (!cam_clay && !GetDlgItem(IDC_ELASTIC_TYPE)->IsWindowEnabled())
        EnableControls(this, {IDC_ELASTIC_LABEL, IDC_ELASTIC_TYPE}, true);
    // A disabled E or P row is the sign that a Cam-Clay criterion was showing, since
    // ShowCamClayParameters and OnOptions are what disable one of them. The test also holds when
    // changing between the two Cam-Clay criteria; the default case below then sets the rows up for
    // Cam-Clay again.
    if (ElasticType() == M::kIsotropic &&
        (!GetDlgItem(IDC_E_LABEL)->IsWindowEnabled() || !GetDlgItem(IDC_P_LABEL)->IsWindowEnabled())) {
        // Leaving Cam-Clay: Young's modulus and Poisson's ratio again.
        enable_row(*this, IDC_E_LABEL, IDC_E, true);
        enable_row(*this, IDC_P_LABEL, IDC_P, true);
        SetLabel(IDC_E_LABEL, "Young's Modulus (%u):");
        SetLabel(IDC_P_LABEL, "Poisson's Ratio:");
        SetEdit(IDC_E, fresh.youngs_modulus);
        SetEdit(IDC_P, fresh.poisson);
    }
    switch (criterion) {
        case M::kMohrCoulomb:
            LabelStrengthRows(criterion);
            SetEdit(IDC_S4, fresh.dilation);
            SetEdit(IDC_S1, fresh.tensile_strength);
            SetEdit(IDC_S2, fresh.peak_friction);
            SetEdit(IDC_S3, fresh.peak_cohesion);
            SetEdit(IDC_S5, fresh.residual_friction);
            SetEdit(IDC_S6, fresh.residual_cohesion);
            break;
        case M::kHoekBrown:
        case M::kGeneralizedHoekBrown:
            LabelStrengthRows(criterion);
            // The Hoek-Brown entry of the label table leaves S7 alone, so the text is set here; it
            // may still read "N:" or "Gamma:" from Cam-Clay.
            SetLabel(IDC_S7_LABEL, "a Parameter (peak):");
            // Apart from the intact strength, these starting values are fixed here and not taken
            // from the fresh record: m 1, s 0.001, a 0.5 and no dilation, with the residual values
            // equal to the peak ones. S7 and S8 are filled for plain Hoek-Brown too, where they
            // are hidden and not stored.
            SetEdit(IDC_S4, 0);
            SetEdit(IDC_S1, criterion == M::kHoekBrown ? fresh.hb_ucs : fresh.ghb_ucs);
            SetEdit(IDC_S2, 1);
            SetEdit(IDC_S3, 0.001);
            SetEdit(IDC_S5, 1);
            SetEdit(IDC_S6, 0.001);
            SetEdit(IDC_S7, 0.5);
            SetEdit(IDC_S8, 0.5);
            break;
        case M::kDruckerPrager:
            LabelStrengthRows(criterion);
            SetEdit(IDC_S4, 0);
            SetEdit(IDC_S1, fresh.dp_tensile_strength);
            SetEdit(IDC_S2, fresh.dp_q);
            SetEdit(IDC_S3, fresh.dp_k);
            SetEdit(IDC_S5, fresh.dp_residual_q);
            SetEdit(IDC_S6, fresh.dp_residual_k);
            break;
        default:
            // The elastic type goes to Isotropic first: its change refreshes
            // every edit, which would hide the Cam-Clay starting values.
            if (ElasticType() != M::kIsotropic) {
                ComboSelectByData(GetDlgItem(IDC_ELASTIC_TYPE), M::kIsotropic);
                // This can't call back endlessly: the list already says Isotropic, and for that
                // type OnElasticTypeChange does not start another criterion change.
                OnElasticTypeChange();
            }
            ShowCamClayParameters(true);
            EnableControls(this, {IDC_ELASTIC_LABEL, IDC_ELASTIC_TYPE}, false);
            break;
    }
    // The common steps follow the starting values and change no strengths: enabling by material
    // type, visible rows by criterion, the locked material type of Cam-Clay, and last the datum
    // and unsaturated controls.
    OnMaterialTypeChange();
    UpdateStrengthRows();
    UpdateMaterialTypeChoice(true);
    UpdateDatumAndUnsaturated();
}

// Enables the dilation and residual rows to suit the material type, or sets up the Cam-Clay rows
// without touching their values. Other handlers call it too, so it must not overwrite anything the
// user typed.
void CMaterialPropertiesDialog::OnMaterialTypeChange() {
    if (IsCamClay(Criterion())) {
        ShowCamClayParameters(false);
    } else {
        // Duncan-Chang leaves these rows disabled even when the material type is Plastic.
        const bool residual = MaterialType() == M::kPlastic && ElasticType() != M::kDuncanChang;
        EnableControls(this,
                       {IDC_S5_LABEL, IDC_S5, IDC_S6_LABEL, IDC_S6, IDC_S4_LABEL, IDC_S4, IDC_S8_LABEL, IDC_S8},
                       residual);
        GetDlgItem(IDC_OPTIONS)->ShowWindow(plat::SW_HIDE);
    }
    UpdateDatumAndUnsaturated();
}

void CMaterialPropertiesDialog::OnPoissonTypeChange() { ApplyDuncanPoissonChoice(); }

// Limits the material type to what criterion and elastic type permit. Cam-Clay is set to Plastic
// and locked whatever force says. An anisotropic type locks the list too, but a Plastic selection
// turns to Elastic only with force, so that loading a record does not alter its choice.
void CMaterialPropertiesDialog::UpdateMaterialTypeChoice(bool force) {
    plat::DlgItem* combo = GetDlgItem(IDC_MATERIAL_TYPE);
    if (IsCamClay(Criterion())) {
        combo->SetCurSel(M::kPlastic);
        // Selecting from code sends no change notification in Win32, so the handler is called
        // directly.
        OnMaterialTypeChange();
        EnableControls(this, {IDC_MATERIAL_LABEL, IDC_MATERIAL_TYPE}, false);
        return;
    }
    EnableControls(this, {IDC_MATERIAL_LABEL, IDC_MATERIAL_TYPE}, true);
    const int type = ElasticType();
    const bool choosable = type == M::kIsotropic || type == M::kDuncanChang;
    combo->EnableWindow(choosable);
    if (!choosable && force && combo->GetCurSel() == M::kPlastic) {
        combo->SetCurSel(M::kElastic);
        OnMaterialTypeChange();
    }
}

// Duncan-Chang is tied to Mohr Coulomb, so the list is locked for it. With force the criterion is
// selected and its starting values are filled in, as after a user's change; without force a loaded
// record keeps its selection and strengths.
void CMaterialPropertiesDialog::UpdateCriterionChoice(bool force) {
    plat::DlgItem* combo = GetDlgItem(IDC_CRITERION);
    if (ElasticType() != M::kDuncanChang) {
        combo->EnableWindow(true);
        return;
    }
    if (force) {
        combo->SetCurSel(M::kMohrCoulomb);
        OnFailureCriterionChange();
    }
    combo->EnableWindow(false);
}

// S7 has two uses, the peak a parameter of generalized Hoek-Brown and N or Gamma of Cam-Clay, so
// it is shown for both. S8 belongs to the former alone. Cam-Clay has no residual rows, so S5 and
// S6 are hidden for it.
void CMaterialPropertiesDialog::UpdateStrengthRows() {
    const int criterion = Criterion();
    const bool generalized = criterion == M::kGeneralizedHoekBrown;
    const bool cam_clay = IsCamClay(criterion);
    ShowControls(this, {IDC_S7_LABEL, IDC_S7}, generalized || cam_clay);
    ShowControls(this, {IDC_S8_LABEL, IDC_S8}, generalized);
    ShowControls(this, {IDC_S5_LABEL, IDC_S5, IDC_S6_LABEL, IDC_S6}, !cam_clay);
}

void CMaterialPropertiesDialog::UpdateDatumAndUnsaturated() {
    const int criterion = Criterion();
    const int type = ElasticType();
    const bool datum = type == M::kIsotropic && !IsCamClay(criterion);
    GetDlgItem(IDC_DATUM)->EnableWindow(datum);
    // Reads the check box rather than m_datum, which is not updated by a click until the fields
    // are next read.
    GetDlgItem(IDC_DEFINE_DATUM)->EnableWindow(datum && IsDlgButtonChecked(IDC_DATUM) == plat::BST_CHECKED);
    EnableUnsaturatedStrength(criterion == M::kMohrCoulomb || type == M::kDuncanChang);
}

// Without finite element groundwater the group stays disabled whatever the caller asks for.
void CMaterialPropertiesDialog::EnableUnsaturatedStrength(bool enable) {
    EnableControls(this, {IDC_UNSATURATED_GROUP, IDC_PHI_B_LABEL, IDC_PHI_B, IDC_AIR_ENTRY_LABEL, IDC_AIR_ENTRY},
                   m_fe_groundwater && enable);
}

// Labels and enables the rows for the current Cam-Clay options. With fill_defaults, options and
// values both start from a fresh record; without it the edits keep their text, so it can be called
// again whenever the page is refreshed.
void CMaterialPropertiesDialog::ShowCamClayParameters(bool fill_defaults) {
    const M fresh(&units_);
    // Has to precede the rest, since the options decide which default goes into S4 and S7 and
    // whether E or P is the input.
    if (fill_defaults) cam_clay_.LoadFrom(fresh);
    SetLabel(IDC_S1_LABEL, "Critical State Line Slope (M):");
    if (fill_defaults) SetEdit(IDC_S1, fresh.GetCriticalStateSlope());
    if (cam_clay_.ocr_given()) {
        SetLabel(IDC_S4_LABEL, "Overconsolidation Ratio (OCR):");
        if (fill_defaults) SetEdit(IDC_S4, fresh.ocr);
    } else {
        SetLabel(IDC_S4_LABEL, "Preconsolidation Stress (%u):");
        if (fill_defaults) SetEdit(IDC_S4, fresh.GetPreconsolidationStress());
    }
    SetLabel(IDC_S2_LABEL, "Lambda:");
    SetLabel(IDC_S3_LABEL, "Kappa:");
    if (fill_defaults) {
        SetEdit(IDC_S2, fresh.GetCamClayLambda());
        SetEdit(IDC_S3, fresh.GetCamClayKappa());
    }
    SetLabel(IDC_S7_LABEL, cam_clay_.n_given() ? "N:" : "Gamma:");
    if (fill_defaults) SetEdit(IDC_S7, cam_clay_.n_given() ? fresh.cam_clay_n : fresh.GetCamClayGamma());
    if (cam_clay_.poisson_given()) {
        enable_row(*this, IDC_P_LABEL, IDC_P, true);
        SetLabel(IDC_P_LABEL, "Poisson's Ratio:");
        if (fill_defaults) SetEdit(IDC_P, fresh.poisson);
        SetLabel(IDC_E_LABEL, "Shear Modulus (%u):");
        // One elastic row is always the input and the other is disabled: with a constant Poisson
        // ratio the shear modulus row, and with a constant shear modulus the ratio's row.
        enable_row(*this, IDC_E_LABEL, IDC_E, false);
    } else {
        enable_row(*this, IDC_E_LABEL, IDC_E, true);
        SetLabel(IDC_E_LABEL, "Shear Modulus (%u):");
        if (fill_defaults) SetEdit(IDC_E, fresh.shear_modulus);
        enable_row(*this, IDC_P_LABEL, IDC_P, false);
    }
    EnableControls(this, {IDC_S6_LABEL, IDC_S6, IDC_S5_LABEL, IDC_S5, IDC_S8_LABEL}, false);
    // S4 holds dilation for the other criteria and is disabled there for an elastic material; for
    // Cam-Clay it is a needed input, so it is enabled again.
    enable_row(*this, IDC_S4_LABEL, IDC_S4, true);
    GetDlgItem(IDC_OPTIONS)->ShowWindow(plat::SW_SHOW);
}

// Lets the user change the three parameter forms. Because the choices live in cam_clay_, the old
// ones are kept aside, both to put them back on Cancel and to tell which have changed after OK.
void CMaterialPropertiesDialog::OnOptions() {
    struct Options {
        int specific_volume, consolidation, elastic;
    };
    const Options before{cam_clay_.m_specific_volume, cam_clay_.m_consolidation, cam_clay_.m_elastic};
    if (cam_clay_.DoModal() != plat::IDOK) {
        cam_clay_.m_specific_volume = before.specific_volume;
        cam_clay_.m_consolidation = before.consolidation;
        cam_clay_.m_elastic = before.elastic;
        return;
    }
    ShowCamClayParameters(false);
    const M* r = Shown();
    if (!r) return;
    // Only a row whose form changed gets a new value, taken from the record in the new form; typed
    // text in the other rows stays. Going from OCR to Po, for instance, S4 shows
    // GetPreconsolidationStress() and S7 is left alone.
    if (cam_clay_.m_consolidation != before.consolidation)
        SetEdit(IDC_S4, cam_clay_.ocr_given() ? r->ocr : r->GetPreconsolidationStress());
    if (cam_clay_.m_specific_volume != before.specific_volume)
        SetEdit(IDC_S7, cam_clay_.n_given() ? r->cam_clay_n : r->GetCamClayGamma());
    if (cam_clay_.m_elastic != before.elastic) {
        if (cam_clay_.poisson_given()) {
            enable_row(*this, IDC_P_LABEL, IDC_P, true);
            SetLabel(IDC_P_LABEL, "Poisson's Ratio:");
            SetEdit(IDC_P, r->poisson);
            enable_row(*this, IDC_E_LABEL, IDC_E, false);
        } else {
            enable_row(*this, IDC_E_LABEL, IDC_E, true);
            SetLabel(IDC_E_LABEL, "Shear Modulus (%u):");
            SetEdit(IDC_E, r->shear_modulus);
            enable_row(*this, IDC_P_LABEL, IDC_P, false);
        }
    }
}

// Looks only for a leading minus sign, so even "-0" is refused. It warns, clears the field and
// returns false, which lets a caller skip further tests and avoid a second message. Empty text
// passes.
bool CMaterialPropertiesDialog::CheckNotNegative(int edit_id) {
    const std::string text = GetDlgItemText(edit_id);
    if (text.empty() || text[0] != '-') return true;
    plat::message_box("Negative values are not accepted for this property.", std::string(),
                      plat::MB_OK | plat::MB_ICONWARNING);
    SetDlgItemText(edit_id, "");
    return false;
}

// Checks the P row when it loses focus, by what it stands for. A ratio must lie from 0 up to but
// not including 0.5, so 0.49 passes and 0.5 does not; an angle may be -90 to 90, both ends
// included. Under Duncan-Chang the row is out of view and is not tested.
void CMaterialPropertiesDialog::OnPoissonKillFocus() {
    const int type = ElasticType();
    if (type == M::kDuncanChang) return;
    if (type == M::kIsotropic && !CheckNotNegative(IDC_P)) return;
    const std::string text = GetDlgItemText(IDC_P);
    if (text.empty()) return;
    // Text that is no finite number never passes.
    double value = 0;
    const bool number = ParseDouble(text, value);
    const char* message = nullptr;
    if (type == M::kIsotropic) {
        // No lower limit is needed here, since CheckNotNegative has already turned away an entry
        // with a minus sign.
        if (!number || value >= 0.5)
            message = "The entry for this property must be equal or greater than 0\nand less than 0.5 ";
    } else if (!number || value < -90.0 || value > 90.0) {
        message = "Angle entry for this property must be equal or greater than -90\nand less than or equal to 90 "
                  "degrees.";
    }
    if (!message) return;
    plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    SetDlgItemText(IDC_P, "");
}

// Hands the tab change to the shared helper with two callbacks: StoreShown for the material being
// left, which returns false if a field does not pass, and LoadMaterial for the one being entered.
bool CMaterialPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    return ChangePropertyTab(message, result, GetDlgItem(IDC_TABS), current_, [this] { return StoreShown(); },
                             [this] { LoadMaterial(); });
}

// Sorts messages by notification code before id, because one control can send several. Whatever is
// not handled here goes on to the base class, including the clicks on OK and Cancel.
bool CMaterialPropertiesDialog::OnCommand(int id, int code) {
    if (code == plat::EN_KILLFOCUS) {
        switch (id) {
            case IDC_P: OnPoissonKillFocus(); return true;
            case IDC_S1:
            case IDC_S2:
            case IDC_S3:
            case IDC_S4:
            case IDC_S5:
            case IDC_S6:
            case IDC_E1: CheckNotNegative(id); return true;
            case IDC_E2:
            case IDC_EZ:
            case IDC_V12:
            case IDC_V1Z:
            case IDC_V2Z:
                // Under Duncan-Chang these rows belong to the hidden group, so nothing is checked.
                if (ElasticType() != M::kDuncanChang) CheckNotNegative(id);
                return true;
            default: break;
        }
    }
    if (id == IDC_NAME && code == plat::EN_CHANGE) return ShowNameOnTab(*this, IDC_TABS, IDC_NAME);
    if (id == IDC_COLOUR && code == CPN_SELENDOK) {
        plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
        const int tab = tabs->GetCurSel();
        if (tab >= 0) {
            // The strip's item data gives the material, while the swatch is set by tab position;
            // the two differ when the filter is on. The colour goes into the record at once
            // instead of waiting for the page to be stored.
            const std::size_t index = std::size_t(tabs->GetItemData(tab));
            if (index < m_materials.size()) m_materials[index].colour = picker_.GetColour();
            swatches_.SetTabColor(tab, picker_.GetColour(), true);
        }
        return true;
    }
    if (code == plat::CBN_SELCHANGE) {
        switch (id) {
            case IDC_LOADING: OnInitialLoadingChange(); return true;
            case IDC_ELASTIC_TYPE: OnElasticTypeChange(); return true;
            case IDC_CRITERION: OnFailureCriterionChange(); return true;
            case IDC_MATERIAL_TYPE: OnMaterialTypeChange(); return true;
            case IDC_POISSON_CHOICE: OnPoissonTypeChange(); return true;
            default: return CTipsDialog::OnCommand(id, code);
        }
    }
    // What remains below are button clicks; other codes must not set off a button's action.
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_STAGED:
            GetDlgItem(IDC_DEFINE_FACTORS)->EnableWindow(IsDlgButtonChecked(IDC_STAGED) == plat::BST_CHECKED);
            return true;
        case IDC_DATUM: UpdateDatumAndUnsaturated(); return true;
        case IDC_USED_ONLY: OnUsedOnly(); return true;
        case IDC_COPY_TO: OnCopyTo(); return true;
        case IDC_DEFINE_FACTORS: OnDefineFactors(); return true;
        case IDC_DEFINE_DATUM: OnDefineDatum(); return true;
        case IDC_OPTIONS: OnOptions(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

// The one way from page to record for the tabs, the sub-dialogs and OK. On false no record has
// been changed, and the caller must stop so that the user can correct the field.
bool CMaterialPropertiesDialog::StoreShown() {
    if (!UpdateData(true)) return false;
    StoreMaterial();
    return true;
}

// The page is stored before the strip is rebuilt, because BuildTabs takes names and colours from
// the records and LoadMaterial then overwrites the fields.
void CMaterialPropertiesDialog::OnUsedOnly() {
    ToggleUsedOnly(*this, IDC_USED_ONLY, m_used, current_, [this] { return StoreShown(); }, [this] {
        BuildTabs();
        LoadMaterial();
    });
}

void CMaterialPropertiesDialog::OnCopyTo() {
    // The table is tested first because current_ is no valid index when it is empty. Storing first
    // lets the copies carry what is on the page now.
    if (m_materials.empty() || !StoreShown()) return;
    CopyMaterialTo(this, m_materials, current_, false);
}

void CMaterialPropertiesDialog::OnDefineFactors() {
    if (m_materials.empty() || !StoreShown()) return;
    CStagedMaterialDialog staged(units_, settings_, this);
    staged.SetStageCount(settings_.analysis().GetStageCount());
    staged.SetFEGroundwater(m_fe_groundwater);
    staged.SetDescriber(describer_);
    // The staged dialog gets a pointer to the record inside m_materials, so that vector must not
    // change size while the dialog is open.
    staged.SetMaterial(&m_materials[std::size_t(current_)]);
    staged.DoModal();
}

void CMaterialPropertiesDialog::OnDefineDatum() {
    if (m_materials.empty() || !StoreShown()) return;
    CDatumDependentDialog datum(units_, this);
    // Works on a copy, unlike the staged factors above: the record is replaced only after OK, and
    // Cancel drops the changes.
    datum.m_material = m_materials[std::size_t(current_)];
    if (datum.DoModal() == plat::IDOK) m_materials[std::size_t(current_)] = datum.m_material;
}

// Stores the shown page first, so that a Cam-Clay criterion just chosen is counted in the search
// over the whole table. Declining the warning leaves the dialog open with the page already stored.
void CMaterialPropertiesDialog::OnOK() {
    if (!StoreShown()) return;
    const bool cam_clay = std::any_of(m_materials.begin(), m_materials.end(),
                                      [](const M& m) { return IsCamClay(m.failure_criterion); });
    if (m_strength_reduction && cam_clay &&
        plat::message_box("\"Determine Strength Reduction Factor\" is not available when\nCam Clay or Modified Cam "
                          "Clay materials exist in your model.\n\n\"Determine Strength Reduction Factor\" will be "
                          "turned OFF",
                          std::string(), plat::MB_OKCANCEL | plat::MB_ICONWARNING) != plat::IDOK)
        return;
    EndDialog(plat::IDOK);
}

// Returns false without opening anything when the document, its settings or the units are absent,
// the same answer as for Cancel. In either case the request is left unchanged.
bool RunMaterialPropertiesDialog(CPropertyDialogs::DefineMaterials& request, plat::Wnd* parent) {
    if (!request.document || !request.units || !request.document->GetSettings()) return false;
    CMaterialPropertiesDialog dialog(*request.document->GetSettings(), *request.units, request.last_index, parent);
    // The dialog gets copies, which is what lets Cancel discard edits already stored from tab to
    // tab. After OK only the records and the last index go back to the request; the used flags and
    // default colours are input alone.
    dialog.m_materials = request.materials.records;
    dialog.m_used = request.materials.used;
    dialog.m_default_colours = request.colours;
    dialog.m_strength_reduction = request.strength_reduction;
    dialog.m_fe_groundwater = request.fe_groundwater;
    dialog.SetDescriber(request.describer);
    if (dialog.DoModal() != plat::IDOK) return false;
    request.materials.records = std::move(dialog.m_materials);
    request.last_index = dialog.GetCurrentIndex();
    return true;
}
