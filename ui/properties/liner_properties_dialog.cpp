/*
 * Edits a table of liner properties, one tab per liner, on copies that go back to the caller only
 * on OK. The current liner goes from its record through LoadLiner into members and controls, and
 * returns through ReadAndStore, which validates with UpdateData before StoreLiner writes the
 * record. Both directions find the record by current_, so edits must be stored before that index
 * moves. The liner type and material decide which controls are shown and enabled, and some checks
 * skip a field the user cannot edit. The document, records and colours must be set before DoModal,
 * because OnInitDialog already uses them.
 */
#include "ui/properties/liner_properties_dialog.h"

#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/liner_designer_dialog.h"
#include "ui/properties/number_exchange.h"
#include "ui/properties/property_dialog_helpers.h"
#include "ui/properties/staged_liner_dialog.h"

namespace {

using D = CLinerPropertiesDialog;
using L = CLinerProperties;

// The strength rows of both groups, enabled only for a plastic liner.
constexpr int kStrengthRows[] = {D::IDC_COMP_PEAK_LABEL, D::IDC_COMP_PEAK, D::IDC_COMP_RES_LABEL, D::IDC_COMP_RES,
                                 D::IDC_TENS_PEAK_LABEL, D::IDC_TENS_PEAK, D::IDC_TENS_RES_LABEL, D::IDC_TENS_RES,
                                 D::IDC_GEO_PEAK_LABEL,  D::IDC_GEO_PEAK,  D::IDC_GEO_RES_LABEL,  D::IDC_GEO_RES};

// What a geosynthetic liner has not: hidden while it is shown.
constexpr int kBeamOnly[] = {D::IDC_GEOMETRY,       D::IDC_BY_THICKNESS,  D::IDC_THICKNESS,     D::IDC_BY_AREA,
                             D::IDC_AREA,           D::IDC_INERTIA_LABEL, D::IDC_INERTIA,       D::IDC_INCLUDE_WEIGHT,
                             D::IDC_WEIGHT_LABEL,   D::IDC_WEIGHT,        D::IDC_SLIDING_GAP,   D::IDC_STRAIN_LABEL,
                             D::IDC_STRAIN,         D::IDC_PERCENT,       D::IDC_WEIGHT_FRAME,  D::IDC_GAP_FRAME};

bool Checked(const plat::Dialog* dialog, int id) { return dialog->IsDlgButtonChecked(id) == plat::BST_CHECKED; }

// A residual above its peak, checked only while the residual can be edited.
bool ResidualWithinPeak(plat::DataExchange* pDX, int residual_id, double peak, double residual, const char* message) {
    // Loading is never refused, so a record whose residual is already above its peak can still be
    // shown and corrected.
    if (!pDX->m_bSaveAndValidate) return true;
    const plat::DlgItem* edit = pDX->m_pDlgWnd->GetDlgItem(residual_id);
    // The hidden group of the other liner type and the disabled rows of an elastic liner pass
    // unchecked, so the user is not stopped by a field out of reach. Equal values pass: with a
    // peak of 35, a residual of 35 is accepted and 40 is refused.
    if (!edit || !edit->IsWindowVisible() || !edit->IsWindowEnabled() || residual <= peak) return true;
    // Preparing the edit first tells the exchange which control the failure belongs to, so Fail
    // can send the user back to it.
    pDX->PrepareEditCtrl(residual_id);
    plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    pDX->Fail();
    return false;
}

}  // namespace

// The template is built before the base class exists, which is possible because make_template is
// static and uses no member.
CLinerPropertiesDialog::CLinerPropertiesDialog(const GKT_Units& units, int initial_index, plat::Wnd* parent)
    : CPropertyTableDialog(make_template(), units, initial_index, parent) {}

// Coordinates are dialog units. The controls up to x = 395 form the visible dialog; those from x =
// 420 are alternative groups parked beside it until OnInitDialog registers them with their
// anchors. A "%u" in a label is a placeholder that OnInitDialog replaces with the unit.
plat::DialogTemplate CLinerPropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    // Clears the visible style on the control just added, so this relies on add returning a
    // reference to the stored template and not a copy.
    const auto hidden = [](plat::ControlTemplate& c) { c.style &= ~unsigned(plat::WS_VISIBLE); };
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Liner Properties";
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 388, 262, tab);
    t.add(ControlKind::static_text, -1, "Name:", 14, 29, 30, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 46, 27, 168, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Colour:", 230, 29, 30, 8);
    t.add(ControlKind::owner_draw_button, IDC_COLOUR, "", 262, 26, 52, 14, tab);

    t.add(ControlKind::group_box, IDC_TYPE_GROUP, "Liner Type", 14, 44, 208, 38);
    // DoDataExchange reads this pair with DDX_Radio, which yields the position of the checked
    // button within its group. The order of the two buttons must therefore match the values of
    // kBeam and kGeosynthetic, and WS_GROUP must stay on the first.
    t.add(ControlKind::radio, IDC_BEAM, "Beam", 20, 55, 60, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_GEOSYNTHETIC, "Geosynthetic (e.g. geotextile, geogrid)", 20, 68, 150, 10, tab);
    t.add(ControlKind::static_text, IDC_FORMULATION_LABEL, "Formulation:", 230, 48, 60, 8);
    // WS_GROUP here ends the liner type's radio group; without it the group would run on into the
    // controls that follow.
    t.add(ControlKind::combo_box, IDC_FORMULATION, "", 230, 58, 84, 60,
          unsigned(plat::CBS_DROPDOWNLIST) | tab | plat::WS_GROUP);

    // The anchors the beam's or the geosynthetic's groups are shown at.
    t.add(ControlKind::group_box, IDC_ELASTIC_ANCHOR, "Elastic Properties", 14, 86, 208, 44);
    t.add(ControlKind::group_box, IDC_STRENGTH_ANCHOR, "Strength Parameters", 14, 134, 208, 96);
    // The material type sits in the anchor itself, not in the alternative groups, so it stays in
    // place whichever strength group is shown.
    t.add(ControlKind::static_text, IDC_MATERIAL_LABEL, "Material Type:", 20, 147, 50, 8);
    t.add(ControlKind::radio, IDC_ELASTIC, "Elastic", 72, 146, 40, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_PLASTIC, "Plastic", 116, 146, 40, 10, tab);

    t.add(ControlKind::group_box, IDC_GEOMETRY, "Geometry", 230, 86, 158, 60);
    t.add(ControlKind::radio, IDC_BY_THICKNESS, "Thickness (%u):", 236, 98, 94, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_BY_AREA, "Area (%u):", 236, 114, 94, 10, tab);
    // WS_GROUP on this edit closes the radio group of thickness and area, keeping later buttons
    // out of it.
    t.add(ControlKind::edit, IDC_THICKNESS, "", 334, 97, 48, 12, tab | plat::ES_AUTOHSCROLL | plat::WS_GROUP);
    t.add(ControlKind::edit, IDC_AREA, "", 334, 113, 48, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_INERTIA_LABEL, "Moment of Inertia (%u):", 246, 131, 86, 8);
    t.add(ControlKind::edit, IDC_INERTIA, "", 334, 129, 48, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::group_box, IDC_WEIGHT_FRAME, "", 230, 148, 158, 40);
    t.add(ControlKind::check_box, IDC_INCLUDE_WEIGHT, "Include Unit Weight in Analysis", 236, 157, 140, 10, tab);
    t.add(ControlKind::static_text, IDC_WEIGHT_LABEL, "Unit Weight: (%u):", 246, 173, 86, 8);
    t.add(ControlKind::edit, IDC_WEIGHT, "", 334, 171, 48, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::group_box, IDC_GAP_FRAME, "", 230, 190, 158, 40);
    t.add(ControlKind::check_box, IDC_SLIDING_GAP, "Sliding Gap", 236, 199, 100, 10, tab);
    t.add(ControlKind::static_text, IDC_STRAIN_LABEL, "Strain at Locking:", 246, 215, 86, 8);
    t.add(ControlKind::edit, IDC_STRAIN, "", 334, 213, 36, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_PERCENT, "%", 374, 215, 8, 8);

    t.add(ControlKind::check_box, IDC_STAGED, "Stage Liner Properties", 14, 238, 90, 10, tab);
    t.add(ControlKind::push_button, IDC_DEFINE_FACTORS, "Define Factors...", 156, 236, 66, 14, tab);
    // Starts hidden; OnInitDialog shows it when developer_ is set.
    hidden(t.add(ControlKind::push_button, IDC_DESIGNER, "Designer...", 230, 236, 60, 14, tab));

    t.add(ControlKind::check_box, IDC_USED_ONLY, "Show only properties used in model", 7, 274, 160, 10, tab);
    t.add(ControlKind::push_button, IDC_COPY_TO, "Copy To...", 7, 288, 60, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 291, 288, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 345, 288, 50, 14, tab);

    // The alternative groups, right of the edge the dialog is fitted to;
    // their frames stay hidden, the anchors show. Their labels are wide
    // enough for the longest unit word (tonnes/m2) on one line: a static
    // text too narrow wraps and loses its second line.
    hidden(t.add(ControlKind::group_box, IDC_BEAM_ELASTIC, "Beam Elastic Properties", 420, 7, 208, 44));
    t.add(ControlKind::static_text, IDC_YOUNGS_LABEL, "Young's Modulus (%u):", 426, 20, 146, 8);
    t.add(ControlKind::edit, IDC_YOUNGS, "", 574, 18, 48, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_POISSON_LABEL, "Poisson's Ratio:", 426, 35, 146, 8);
    t.add(ControlKind::edit, IDC_POISSON, "", 574, 33, 48, 12, tab | plat::ES_AUTOHSCROLL);
    hidden(t.add(ControlKind::group_box, IDC_GEO_ELASTIC, "Geotextile Elastic Properties", 420, 56, 208, 44));
    t.add(ControlKind::static_text, IDC_GEO_MODULUS_LABEL, "Tensile Modulus (%u):", 426, 69, 146, 8);
    t.add(ControlKind::edit, IDC_GEO_MODULUS, "", 574, 67, 48, 12, tab | plat::ES_AUTOHSCROLL);
    // The strength groups leave the anchor's first row to the material type.
    hidden(t.add(ControlKind::group_box, IDC_BEAM_STRENGTH, "Beam Strength Parameters", 420, 106, 208, 96));
    const char* beam_labels[] = {"Compressive Strength (peak) (%u):", "Compressive Strength (residual) (%u):",
                                 "Tensile Strength (peak) (%u):", "Tensile Strength (residual) (%u):"};
    const int beam_ids[][2] = {{IDC_COMP_PEAK_LABEL, IDC_COMP_PEAK}, {IDC_COMP_RES_LABEL, IDC_COMP_RES},
                               {IDC_TENS_PEAK_LABEL, IDC_TENS_PEAK}, {IDC_TENS_RES_LABEL, IDC_TENS_RES}};
    // Rows are 16 units apart and begin 26 below their frame's top (132 against 106). Placed at
    // the strength anchor, whose top is 134, the first label comes to 160, clear of the material
    // type at 147. The geotextile group keeps the same offset, 232 against 206, so both types line
    // up.
    for (int i = 0; i < 4; ++i) {
        t.add(ControlKind::static_text, beam_ids[i][0], beam_labels[i], 426, 132 + 16 * i, 146, 8);
        t.add(ControlKind::edit, beam_ids[i][1], "", 574, 130 + 16 * i, 48, 12, tab | plat::ES_AUTOHSCROLL);
    }
    hidden(t.add(ControlKind::group_box, IDC_GEO_STRENGTH, "Geotextile Strength Parameters", 420, 206, 208, 96));
    t.add(ControlKind::static_text, IDC_GEO_PEAK_LABEL, "Tensile Strength (peak) (%u):", 426, 232, 146, 8);
    t.add(ControlKind::edit, IDC_GEO_PEAK, "", 574, 230, 48, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_GEO_RES_LABEL, "Tensile Strength (residual) (%u):", 426, 248, 146, 8);
    t.add(ControlKind::edit, IDC_GEO_RES, "", 574, 246, 48, 12, tab | plat::ES_AUTOHSCROLL);
    // The width takes in the parked groups, which end at 628. OnInitDialog later fits the dialog
    // to Cancel, which ends at 395, and so leaves them outside.
    t.size = {640, 309};
    return t;
}

// Call this before DoModal: the settings decide whether plastic liners and staged factors are
// offered. Null is accepted and clears both pointers. The const_cast is needed because the
// designer takes a non-const context. The dialog does not own either object, so the document must
// outlive it.
void CLinerPropertiesDialog::SetDocument(const CQuarvelDoc* document) {
    settings_ = document ? document->GetSettings() : nullptr;
    context_ = document ? const_cast<GKT_Context*>(&document->get_context()) : nullptr;
}

// Without settings the model counts as not axisymmetric, so the plastic choice stays available.
bool CLinerPropertiesDialog::Axisymmetric() const {
    return settings_ && settings_->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
}

// The order matters. The combo needs its entries before LoadLiner selects one, the groups must be
// registered before ApplyLinerType shows one of them, and the index must be in range before the
// tabs are built from it.
bool CLinerPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    picker_.SubclassDlgItem(IDC_COLOUR, this);
    plat::DlgItem* formulation = GetDlgItem(IDC_FORMULATION);
    ComboAddItem(formulation, "Bernoulli", L::kBernoulli);
    ComboAddItem(formulation, "Timoshenko", L::kTimoshenko);
    m_tips.AddTip(IDC_COPY_TO, "Copy these liner properties to other liner(s)");

    const std::string pressure = units_.pressure_label(kUnitWord);
    for (const int id : {IDC_YOUNGS_LABEL, IDC_COMP_PEAK_LABEL, IDC_COMP_RES_LABEL, IDC_TENS_PEAK_LABEL,
                         IDC_TENS_RES_LABEL})
        SetDlgItemUnit(*this, id, pressure);
    // The geosynthetic's modulus and strengths take a per-length unit where the beam's take a
    // pressure, so the two sets of labels are filled separately.
    const std::string per_length = units_.stiffness_label(kUnitWord);
    for (const int id : {IDC_GEO_MODULUS_LABEL, IDC_GEO_PEAK_LABEL, IDC_GEO_RES_LABEL})
        SetDlgItemUnit(*this, id, per_length);
    SetDlgItemUnit(*this, IDC_BY_THICKNESS, units_.length_label(kUnitWord));
    SetDlgItemUnit(*this, IDC_BY_AREA, units_.area_label(kUnitWord));
    SetDlgItemUnit(*this, IDC_INERTIA_LABEL, units_.moment_of_inertia_label(kUnitWord));
    SetDlgItemUnit(*this, IDC_WEIGHT_LABEL, units_.unit_weight_label(kUnitWord));

    // Each group is registered under its liner type, which is the key ApplyLinerType later passes
    // to ShowOnlyGroup. Both types need an entry in both sets.
    strength_groups_.Init(this, IDC_STRENGTH_ANCHOR, true);
    strength_groups_.AddGroup(IDC_BEAM_STRENGTH, L::kBeam);
    strength_groups_.AddGroup(IDC_GEO_STRENGTH, L::kGeosynthetic);
    elastic_groups_.Init(this, IDC_ELASTIC_ANCHOR, true);
    elastic_groups_.AddGroup(IDC_BEAM_ELASTIC, L::kBeam);
    elastic_groups_.AddGroup(IDC_GEO_ELASTIC, L::kGeosynthetic);

    // With no liner used, the filter would have nothing to show, so its box is disabled.
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(AnyPropertyUsed(m_used));
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);
    // The starting index comes from the caller and may not fit the list: index 5 with three liners
    // falls back to 0. With an empty list 0 is out of range too, and LoadLiner and StoreLiner then
    // return without touching anything.
    if (current_ < 0 || current_ >= int(m_liners.size())) current_ = 0;
    BuildTabs();
    LoadLiner();
    ShowControls(this, {IDC_DESIGNER}, developer_);
    FitDialogToControlWithMargin(this, plat::IDCANCEL, IDC_TABS);
    return true;
}

// Call again whenever filter_ or current_ changes outside a tab click, as the tabs shown depend on
// both.
void CLinerPropertiesDialog::BuildTabs() {
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_liners), m_used, filter_, current_);
}

// Fills the members first, then pushes them out with UpdateData, and sets by hand the controls
// DoDataExchange does not carry: weight, gap, thickness or area, formulation, material and colour.
// Enabling comes last because it reads the state of the check boxes, including the staged box that
// UpdateData sets.
void CLinerPropertiesDialog::LoadLiner() {
    if (current_ < 0 || current_ >= int(m_liners.size())) return;
    const L& r = m_liners[std::size_t(current_)];
    const bool geo = r.liner_type == L::kGeosynthetic;
    m_staged = r.staged ? 1 : 0;
    // A geosynthetic liner shows weight and sliding gap unchecked whatever its record says.
    // StoreLiner reads these boxes, so storing it while they are still clear writes both flags as
    // 0.
    CheckDlgButton(IDC_INCLUDE_WEIGHT, r.include_unit_weight && !geo ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    SetRadioPair(this, IDC_BY_THICKNESS, IDC_BY_AREA, r.by_thickness != 0);
    CheckDlgButton(IDC_SLIDING_GAP, r.sliding_gap && !geo ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    m_unit_weight = r.unit_weight;
    m_strain = r.sliding_gap_strain;
    m_area = r.area;
    m_inertia = r.moment_of_inertia;
    m_name = r.GetName();
    m_thickness = r.thickness;
    m_youngs = r.youngs_modulus;
    m_geo_modulus = r.geo_modulus;
    m_poisson = r.poisson;
    m_comp_peak = r.peak_compressive;
    m_comp_res = r.residual_compressive;
    m_tens_peak = r.peak_tensile;
    m_tens_res = r.residual_tensile;
    m_geo_peak = r.geo_peak_tensile;
    m_geo_res = r.geo_residual_tensile;
    // A formulation the list does not know shows no choice and is kept.
    plat::DlgItem* formulation = GetDlgItem(IDC_FORMULATION);
    // A geosynthetic liner is shown as Timoshenko regardless of its record. The combo is disabled
    // for it but still read by StoreLiner, so that choice is what gets stored.
    if (ComboSelectByData(formulation, geo ? L::kTimoshenko : r.formulation) < 0) formulation->SetCurSel(-1);
    m_liner_type = geo ? L::kGeosynthetic : L::kBeam;
    m_material_type = r.material_type == L::kElastic ? L::kElastic : L::kPlastic;
    // The list of default colours may be shorter than the list of liners; a liner beyond its end
    // uses its own colour as the default.
    picker_.SetDefaultColour(std::size_t(current_) < m_default_colours.size()
                                 ? m_default_colours[std::size_t(current_)]
                                 : r.colour);
    picker_.SetColour(r.colour);
    // The solver has no plastic liners in an axisymmetric model.
    if (Axisymmetric()) m_material_type = L::kElastic;
    GetDlgItem(IDC_PLASTIC)->EnableWindow(!Axisymmetric());
    UpdateData(false);
    // The material is not part of DoDataExchange, so its buttons are set here and m_material_type
    // is kept up to date by OnElastic and OnPlastic.
    SetRadioPair(this, IDC_ELASTIC, IDC_PLASTIC, m_material_type == L::kElastic);
    ApplyEnabling();
    ApplyLinerType();
}

// Covers the rows of both liner types, hidden ones included, so a later change of type shows rows
// already in the right state.
void CLinerPropertiesDialog::EnableStrengths(bool enable) {
    for (const int id : kStrengthRows) GetDlgItem(id)->EnableWindow(enable);
}

// Derives the enabled state from the buttons as they stand, so it can run after any click and
// after a load. It changes no values: a disabled field keeps its number.
void CLinerPropertiesDialog::ApplyEnabling() {
    EnableStrengths(m_material_type != L::kElastic);
    // Factors are defined per stage of the project, so the button also needs the settings;
    // OnDefineFactors returns at once without them.
    EnableControls(this, {IDC_DEFINE_FACTORS}, Checked(this, IDC_STAGED) && settings_ != nullptr);
    EnableControls(this, {IDC_WEIGHT_LABEL, IDC_WEIGHT}, Checked(this, IDC_INCLUDE_WEIGHT));
    EnableControls(this, {IDC_THICKNESS}, Checked(this, IDC_BY_THICKNESS));
    EnableControls(this, {IDC_AREA, IDC_INERTIA_LABEL, IDC_INERTIA}, Checked(this, IDC_BY_AREA));
    EnableControls(this, {IDC_STRAIN_LABEL, IDC_STRAIN, IDC_PERCENT}, Checked(this, IDC_SLIDING_GAP));
}

// Changes only what is shown and whether the formulation is enabled. The values of the hidden type
// remain in their members and come back if the user switches again.
void CLinerPropertiesDialog::ApplyLinerType() {
    const bool geo = m_liner_type == L::kGeosynthetic;
    EnableControls(this, {IDC_FORMULATION_LABEL, IDC_FORMULATION}, !geo);
    for (const int id : kBeamOnly) GetDlgItem(id)->ShowWindow(geo ? plat::SW_HIDE : plat::SW_SHOW);
    strength_groups_.ShowOnlyGroup(geo ? L::kGeosynthetic : L::kBeam);
    elastic_groups_.ShowOnlyGroup(geo ? L::kGeosynthetic : L::kBeam);
}

// Runs both ways: members to controls on load, controls to members on save. A failed check can
// leave some members already overwritten, which is harmless to the record because StoreLiner runs
// only after the whole exchange has succeeded.
void CLinerPropertiesDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_NAME, m_name);
    plat::DDX_Check(pDX, IDC_STAGED, m_staged);
    ExchangeNumber(pDX, IDC_INERTIA, m_inertia);
    // A strain the user cannot edit is kept as it was.
    plat::DlgItem* strain = pDX->PrepareEditCtrl(IDC_STRAIN);
    if (!pDX->m_bSaveAndValidate || (strain->IsWindowVisible() && strain->IsWindowEnabled())) {
        plat::DDX_Text(pDX, IDC_STRAIN, m_strain);
        plat::DDV_MinMaxInt(pDX, m_strain, 0, 100);
    }
    plat::DDX_Radio(pDX, IDC_BEAM, m_liner_type);
    // The texts name the permitted interval in the usual notation: [0,0.5) includes 0 and excludes
    // 0.5, and (0,inf) excludes 0.
    ExchangeNumberInRange(pDX, IDC_YOUNGS, m_youngs, "Young's Modulus (0,inf)");
    ExchangeNumberInRange(pDX, IDC_GEO_MODULUS, m_geo_modulus, "Tensile Modulus (0,inf)");
    ExchangeNumberInRange(pDX, IDC_POISSON, m_poisson, "Poisson Ratio [0,0.5)");
    ExchangeNumberInRange(pDX, IDC_THICKNESS, m_thickness, "Thickness (0,inf)");
    ExchangeNumberInRange(pDX, IDC_AREA, m_area, "Area (0,inf)");
    ExchangeNumberInRange(pDX, IDC_WEIGHT, m_unit_weight, "Unit Weight (0,inf)");
    ExchangeNumberInRange(pDX, IDC_COMP_PEAK, m_comp_peak, "Compressive strength [0,inf)");
    ExchangeNumberInRange(pDX, IDC_COMP_RES, m_comp_res, "Compressive strength [0,inf)");
    // Peak and residual must both have been exchanged before they are compared, or the check would
    // use the values from before the edit.
    if (!ResidualWithinPeak(pDX, IDC_COMP_RES, m_comp_peak, m_comp_res,
                            "Residual compressive strength cannot be greater than Peak strength"))
        return;
    constexpr const char* kTensile = "Residual tensile strength cannot be greater than Peak strength";
    ExchangeNumberInRange(pDX, IDC_TENS_PEAK, m_tens_peak, "Tensile strength [0,inf)");
    ExchangeNumberInRange(pDX, IDC_TENS_RES, m_tens_res, "Tensile strength [0,inf)");
    if (!ResidualWithinPeak(pDX, IDC_TENS_RES, m_tens_peak, m_tens_res, kTensile)) return;
    ExchangeNumberInRange(pDX, IDC_GEO_PEAK, m_geo_peak, "Tensile strength [0,inf)");
    ExchangeNumberInRange(pDX, IDC_GEO_RES, m_geo_res, "Tensile strength [0,inf)");
    ResidualWithinPeak(pDX, IDC_GEO_RES, m_geo_peak, m_geo_res, kTensile);
}

// Expects members that have just been read by a successful UpdateData, and takes the remaining
// choices straight from the controls. Values that do not apply to the current choices are left in
// the record instead of being overwritten.
void CLinerPropertiesDialog::StoreLiner() {
    if (current_ < 0 || current_ >= int(m_liners.size())) return;
    L& r = m_liners[std::size_t(current_)];
    r.staged = m_staged;
    r.sliding_gap_strain = m_strain;
    r.sliding_gap = Checked(this, IDC_SLIDING_GAP) ? 1 : 0;
    r.by_thickness = Checked(this, IDC_BY_THICKNESS) ? 1 : 0;
    r.area = m_area;
    r.moment_of_inertia = m_inertia;
    r.SetName(m_name);
    r.thickness = m_thickness;
    r.youngs_modulus = m_youngs;
    r.geo_modulus = m_geo_modulus;
    r.poisson = m_poisson;
    r.material_type = m_material_type;
    // A negative result means nothing is selected, as when LoadLiner met an unknown formulation;
    // the record then keeps its own.
    if (const long formulation = ComboGetSelData(GetDlgItem(IDC_FORMULATION)); formulation >= 0)
        r.formulation = int(formulation);
    r.liner_type = m_liner_type;
    // An elastic liner keeps its recorded strengths. For example, a plastic liner with a peak of
    // 35 that is stored in an axisymmetric model becomes elastic, yet the 35 is still there when
    // it is made plastic again.
    if (m_material_type != L::kElastic) {
        r.peak_compressive = m_comp_peak;
        r.residual_compressive = m_comp_res;
        r.peak_tensile = m_tens_peak;
        r.residual_tensile = m_tens_res;
        r.geo_peak_tensile = m_geo_peak;
        r.geo_residual_tensile = m_geo_res;
    }
    // Clearing the box drops only the flag; the last recorded unit weight stays for when it is
    // ticked again.
    if (Checked(this, IDC_INCLUDE_WEIGHT)) {
        r.unit_weight = m_unit_weight;
        r.include_unit_weight = 1;
    } else {
        r.include_unit_weight = 0;
    }
    r.colour = picker_.GetColour();
}

// Returns false when a field is refused, and the caller must then leave the current liner and the
// dialog as they are. An empty list has nothing to check and counts as success, so OK can still
// close the dialog.
bool CLinerPropertiesDialog::ReadAndStore() {
    if (m_liners.empty()) return true;
    if (!UpdateData(true)) return false;
    StoreLiner();
    return true;
}

void CLinerPropertiesDialog::OnElastic() {
    m_material_type = L::kElastic;
    EnableStrengths(false);
}

void CLinerPropertiesDialog::OnPlastic() {
    m_material_type = L::kPlastic;
    EnableStrengths(true);
}

void CLinerPropertiesDialog::OnLinerType() {
    // The fields are read as on OK; the type read is the one shown.
    const int before = m_liner_type;
    // The exchange overwrites m_liner_type with the newly clicked button, and a field may still be
    // refused after that. Both the member and the buttons are then put back, so they agree with
    // the groups on screen, which have not been switched yet.
    if (!UpdateData(true)) {
        m_liner_type = before;
        SetRadioPair(this, IDC_BEAM, IDC_GEOSYNTHETIC, before == L::kBeam);
        return;
    }
    // Switching comes after the read, so the checks apply to the fields the user was editing and
    // not to those of the new type.
    ApplyLinerType();
    UpdateData(false);
}

bool CLinerPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    // Passes storing and loading as callbacks around the change of current_: the old liner has to
    // be read while current_ still points at it, and the new one loaded once it has moved.
    return ChangePropertyTab(message, result, GetDlgItem(IDC_TABS), current_, [this] { return ReadAndStore(); },
                             [this] { LoadLiner(); });
}

// Name and colour changes are shown on the tab at once, while the record receives them only in
// StoreLiner. Both are tested before the BN_CLICKED filter because they arrive with other codes.
bool CLinerPropertiesDialog::OnCommand(int id, int code) {
    if (id == IDC_NAME && code == plat::EN_CHANGE) return ShowNameOnTab(*this, IDC_TABS, IDC_NAME);
    if (id == IDC_COLOUR && code == CPN_SELENDOK)
        return ShowColourOnTab(GetDlgItem(IDC_TABS), swatches_, picker_.GetColour());
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_ELASTIC: OnElastic(); return true;
        case IDC_PLASTIC: OnPlastic(); return true;
        case IDC_BEAM:
        case IDC_GEOSYNTHETIC: OnLinerType(); return true;
        case IDC_BY_THICKNESS:
        case IDC_BY_AREA:
        case IDC_SLIDING_GAP:
        case IDC_INCLUDE_WEIGHT:
        case IDC_STAGED: ApplyEnabling(); return true;
        case IDC_USED_ONLY: OnShowOnlyUsed(); return true;
        case IDC_DEFINE_FACTORS: OnDefineFactors(); return true;
        case IDC_COPY_TO: OnCopyTo(); return true;
        case IDC_DESIGNER: OnDesigner(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

void CLinerPropertiesDialog::OnShowOnlyUsed() {
    // Stores before current_ may move; afterwards the edits would land in another liner's record.
    if (!ReadAndStore()) {
        // The filter stays as it was.
        CheckDlgButton(IDC_USED_ONLY, filter_ ? plat::BST_CHECKED : plat::BST_UNCHECKED);
        return;
    }
    filter_ = Checked(this, IDC_USED_ONLY);
    // The current liner may be one the filter hides, so the index moves to one that is shown
    // before the tabs are rebuilt.
    if (filter_ && AnyPropertyUsed(m_used)) current_ = FirstShownWithFilter(m_used, current_);
    BuildTabs();
    LoadLiner();
}

void CLinerPropertiesDialog::OnDefineFactors() {
    // Storing first brings the record up to date, so the material type passed on below is the one
    // on screen.
    if (!settings_ || m_liners.empty() || !ReadAndStore()) return;
    const CProjectSettings& settings = *settings_;
    CLinerProperties& record = m_liners[std::size_t(current_)];
    CStagedLinerDialog staged(units_, settings, this);
    // The staged dialog receives a pointer into m_liners, so the list must not be resized while it
    // is open.
    staged.SetLiner(&record);
    staged.SetStageCount(settings.analysis().GetStageCount());
    staged.SetElastic(record.material_type == L::kElastic);
    staged.SetDescriber(describer_);
    staged.DoModal();
}

// Nothing is stored beforehand, since the designer is given no liner. The context is null without
// a document, which the designer accepts.
void CLinerPropertiesDialog::OnDesigner() {
    CLinerDesignerDialog designer(context_);
    designer.DoModal();
}

// Stores first so that the copies carry the edits on screen and not the record as it was loaded.
void CLinerPropertiesDialog::OnCopyTo() {
    if (m_liners.empty() || !ReadAndStore()) return;
    CopyToKeepingNameAndColour(this, "Liner", "liner", m_liners, current_);
}

void CLinerPropertiesDialog::OnOK() {
    if (!ReadAndStore()) return;
    plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
    // The tab's item data holds the liner's index, which differs from the tab's position under the
    // filter: with only liners 0 and 3 shown, the second tab is position 1 but liner 3. The caller
    // gets this index back.
    if (tabs->GetCurSel() >= 0) current_ = int(tabs->GetItemData(tabs->GetCurSel()));
    EndDialog(plat::IDOK);
}

// Returns true only when OK was pressed. The dialog works on copies of the records, so after
// Cancel the request's liners and last index are unchanged. Units are required; without them no
// dialog is opened.
bool RunLinerPropertiesDialog(CPropertyDialogs::DefineLiners& request, plat::Wnd* parent, bool developer) {
    if (!request.units) return false;
    CLinerPropertiesDialog dialog(*request.units, request.last_index, parent);
    dialog.SetDocument(request.document);
    dialog.SetDeveloper(developer);
    dialog.SetDescriber(request.describer);
    dialog.m_liners = request.liners.records;
    dialog.m_used = request.liners.used;
    dialog.m_default_colours = request.colours;
    if (dialog.DoModal() != plat::IDOK) return false;
    // The edited list can be moved out because the dialog is finished with it. The used flags and
    // default colours were only input and are not handed back.
    request.liners.records = std::move(dialog.m_liners);
    request.last_index = dialog.GetCurrentIndex();
    return true;
}
