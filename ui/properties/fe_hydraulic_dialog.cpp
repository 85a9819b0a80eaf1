#include "ui/properties/fe_hydraulic_dialog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "framework/cad/controls/chart_2d.h"
#include "model/objects/settings/groundwater_settings.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/hydraulic_curves.h"
#include "ui/properties/hydraulic_sample_dialog.h"
#include "ui/properties/staged_hydraulic_dialog.h"
#include "ui/properties/user_function_dialog.h"
#include "ui/properties/property_dialog_helpers.h"

namespace {

using D = CFEHydraulicPropertiesDialog;
using H = CHydraulicProperty;

// The built-in models in the order the combo lists them.
constexpr std::pair<const char*, int> kModels[D::kBuiltInCount] = {
    {"Brooks and Corey", H::kBrooksCorey}, {"Fredlund and Xing", H::kFredlundXing}, {"Gardner", H::kGardner},
    {"Simple", H::kSimple},                {"van Genuchten", H::kVanGenuchten},
};

// The parameter groups by the code they show for.
constexpr std::pair<int, int> kGroups[] = {
    {D::IDC_FREDLUND_GROUP, H::kFredlundXing}, {D::IDC_VAN_GENUCHTEN_GROUP, H::kVanGenuchten},
    {D::IDC_BROOKS_COREY_GROUP, H::kBrooksCorey}, {D::IDC_USER_GROUP, H::kCustom},
    {D::IDC_GARDNER_GROUP, H::kGardner},
};

// Any finite number passes; the label names the field when one does not.
constexpr const char* kAnyNumber = " (-inf,inf)";

std::string range_label(const char* field) { return std::string(field) + kAnyNumber; }

bool usable(const plat::DlgItem* item) { return item->IsWindowVisible() && item->IsWindowEnabled(); }

// Ks in its tidied exponent form; the text left as shown keeps the value.
void exchange_ks(plat::DataExchange* pDX, int id, double& value) {
    plat::DlgItem* edit = pDX->PrepareEditCtrl(id);
    const std::string shown = ShortestExponentText(value);
    if (!pDX->m_bSaveAndValidate) {
        if (edit->GetWindowText() != shown) edit->SetWindowText(shown);
        return;
    }
    const std::string text = edit->GetWindowText();
    if (text == shown) return;
    if (double read = 0; ParseDouble(text, read)) {
        value = read;
        return;
    }
    if (!usable(edit)) return;
    std::string message;
    CheckRangeByLabel(std::numeric_limits<double>::quiet_NaN(), range_label("Ks"), message);
    plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    pDX->Fail();
}

}  // namespace

CFEHydraulicPropertiesDialog::CFEHydraulicPropertiesDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units) {}

plat::DialogTemplate CFEHydraulicPropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    constexpr unsigned edit_style = tab | plat::ES_AUTOHSCROLL;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Hydraulic Properties";
    t.size = {540, 280};
    t.style |= plat::DS_CONTEXTHELP;
    const auto row = [&](int label_id, const char* label, int edit_id, int x, int y, int label_width) {
        t.add(ControlKind::static_text, label_id, label, x, y + 2, label_width, 8);
        t.add(ControlKind::edit, edit_id, "", x + label_width + 2, y, 56, 12, edit_style);
    };
    // The strip first: the page's controls lie over it.
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 266, 222, tab);
    t.add(ControlKind::static_text, -1, "&Model:", 14, 29, 28, 8);
    t.add(ControlKind::combo_box, IDC_MODEL, "", 44, 27, 100, 120, tab | plat::CBS_DROPDOWNLIST | plat::WS_VSCROLL);
    t.add(ControlKind::push_button, IDC_NEW, "&New...", 148, 26, 48, 14, tab);
    t.add(ControlKind::push_button, IDC_PLOT, "&Plot Function...", 200, 26, 66, 14, tab);

    t.add(ControlKind::group_box, IDC_HYDRAULIC_GROUP, "&Hydraulic Parameters", 14, 44, 252, 46);
    row(IDC_KS_LABEL, "Ks:", IDC_KS, 20, 56, 40);
    t.add(ControlKind::static_text, IDC_KS_UNIT, "m/s", 122, 58, 40, 8);
    row(-1, "K2 / K1:", IDC_RATIO, 20, 72, 40);
    row(-1, "K1 Angle:", IDC_ANGLE, 140, 72, 40);

    // Where the model's own group shows.
    t.add(ControlKind::static_text, IDC_TOP_LEFT, "TOP-LEFT", 14, 94, 8, 8).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::push_button, IDC_PICK, "", 240, 100, 24, 20, tab);

    t.add(ControlKind::check_box, IDC_STAGED, "&Stage Hydraulic Properties", 14, 166, 110, 10, tab);
    t.add(ControlKind::push_button, IDC_DEFINE_FACTORS, "&Define Factors...", 130, 164, 70, 14, tab);

    t.add(ControlKind::check_box, IDC_USED_ONLY, "Show only properties used in model", 7, 236, 160, 10, tab);
    t.add(ControlKind::push_button, IDC_COPY_TO, "&Copy To...", 7, 252, 60, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 169, 252, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 223, 252, 50, 14, tab);
    t.add(ControlKind::static_text, IDC_BOTTOM_RIGHT, "BOTTOM RIGHT", 272, 266, 8, 8).style &= ~plat::WS_VISIBLE;

    // The model groups wait beside the dialog's end until they are moved to
    // the anchor.
    constexpr int gx = 290, gw = 220, gh = 62;
    t.add(ControlKind::group_box, IDC_FREDLUND_GROUP, "&Fredlund and Xing Parameters", gx, 7, gw, gh);
    row(-1, "A:", IDC_A, gx + 6, 19, 40);
    row(-1, "B:", IDC_B, gx + 6, 33, 40);
    row(-1, "C:", IDC_C, gx + 6, 47, 40);

    t.add(ControlKind::group_box, IDC_VAN_GENUCHTEN_GROUP, "&van Genuchten Parameters", gx, 74, gw, gh);
    row(-1, "Alpha:", IDC_ALPHA, gx + 6, 86, 40);
    t.add(ControlKind::static_text, IDC_ALPHA_UNIT, "1/m", gx + 106, 88, 40, 8);
    row(-1, "n:", IDC_N, gx + 6, 100, 40);
    t.add(ControlKind::check_box, IDC_CUSTOM_M, "Custom m:", gx + 6, 116, 44, 10, tab);
    t.add(ControlKind::static_text, IDC_M_LABEL, "m", gx + 150, 116, 8, 8).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::edit, IDC_M, "", gx + 48, 114, 56, 12, edit_style);

    t.add(ControlKind::group_box, IDC_BROOKS_COREY_GROUP, "&Brooks and Corey Parameters", gx, 141, gw, gh);
    row(-1, "Pore Size Index:", IDC_PORE_SIZE, gx + 6, 153, 64);
    row(-1, "Bubbling Pressure:", IDC_BUBBLING, gx + 6, 167, 64);
    t.add(ControlKind::static_text, IDC_BUBBLING_UNIT, "kPa", gx + 130, 169, 40, 8);

    t.add(ControlKind::group_box, IDC_GARDNER_GROUP, "&Gardner Parameters", gx, 208, gw, gh);
    row(-1, "a:", IDC_GARDNER_A, gx + 6, 220, 40);
    row(-1, "n:", IDC_GARDNER_N, gx + 6, 234, 40);

    t.add(ControlKind::group_box, IDC_USER_GROUP, "&User-Defined Parameters", gx + 224, 7, gw, gh);
    t.add(ControlKind::push_button, IDC_EDIT_FUNCTION, "Edit...", gx + 230, 20, 50, 14, tab);
    t.add(ControlKind::push_button, IDC_DELETE_FUNCTION, "Delete", gx + 284, 20, 50, 14, tab);
    t.add(ControlKind::push_button, IDC_COPY_FUNCTION, "Copy...", gx + 338, 20, 50, 14, tab);
    t.size.cx = gx + 2 * gw + 20;
    return t;
}

int CFEHydraulicPropertiesDialog::selected_code() const {
    const plat::DlgItem* combo = GetDlgItem(IDC_MODEL);
    return combo->GetCurSel() < 0 ? -1 : int(ComboGetSelData(combo));
}

bool CFEHydraulicPropertiesDialog::built_in_selected() const {
    const int index = GetDlgItem(IDC_MODEL)->GetCurSel();
    return index >= 0 && index < kBuiltInCount;
}

int CFEHydraulicPropertiesDialog::selected_function() const {
    const int index = GetDlgItem(IDC_MODEL)->GetCurSel();
    return index >= kBuiltInCount && index - kBuiltInCount < int(m_functions.size()) ? index - kBuiltInCount : -1;
}

std::vector<std::string> CFEHydraulicPropertiesDialog::function_names() const {
    std::vector<std::string> names;
    for (const CUserDefinedFunction& function : m_functions) names.push_back(function.name);
    return names;
}

bool CFEHydraulicPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    m_tips.AddTip(IDC_PICK, "Pick from a list of values");
    m_tips.AddTip(IDC_PLOT, "Plot this permeability function");
    m_tips.AddTip(IDC_NEW, "Define new permeability function");
    m_tips.AddTip(IDC_EDIT_FUNCTION, "Edit this user defined permeability function");
    m_tips.AddTip(IDC_DELETE_FUNCTION, "Delete this user defined permeability function");
    m_tips.AddTip(IDC_COPY_FUNCTION, "Copy this user defined permeability function");
    m_tips.AddTip(IDC_COPY_TO, "Copy these hydraulic properties to another material");

    groups_.Init(this, IDC_TOP_LEFT, false);
    for (const auto& [frame, code] : kGroups) groups_.AddGroup(frame, code);
    FitDialogToControl(this, IDC_BOTTOM_RIGHT, 0, 0);

    SetDlgItemText(IDC_KS_UNIT, units_.flux_label(kUnitWord));
    SetDlgItemText(IDC_ALPHA_UNIT, units_.one_over_length_label(kUnitWord));
    SetDlgItemText(IDC_BUBBLING_UNIT, units_.pressure_label(kUnitWord));
    FillModelCombo();


    if (current_ < 0 || current_ >= int(m_materials.size())) current_ = 0;
    any_used_ = AnyPropertyUsed(m_used);
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(any_used_);
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);
    BuildTabs();
    LoadMaterial(current_);
    return true;
}

void CFEHydraulicPropertiesDialog::FillModelCombo() {
    plat::DlgItem* combo = GetDlgItem(IDC_MODEL);
    combo->ResetContent();
    for (const auto& [text, code] : kModels) ComboAddItem(combo, text, code);
    for (const CUserDefinedFunction& function : m_functions) ComboAddItem(combo, function.name, H::kCustom);
}

void CFEHydraulicPropertiesDialog::DoDataExchange(plat::DataExchange* pDX) {
    exchange_ks(pDX, IDC_KS, m_ks);
    const std::pair<int, std::pair<const char*, double*>> fields[] = {
        {IDC_RATIO, {"K2 / K1", &m_ratio}},
        {IDC_ANGLE, {"K1 Angle", &m_angle}},
        {IDC_A, {"A", &m_a}},
        {IDC_B, {"B", &m_b}},
        {IDC_C, {"C", &m_c}},
        {IDC_ALPHA, {"Alpha", &m_alpha}},
        {IDC_N, {"n", &m_n}},
        {IDC_M, {"m", &m_m}},
        {IDC_PORE_SIZE, {"Pore Size Index", &m_pore_size}},
        {IDC_BUBBLING, {"Bubbling Pressure", &m_bubbling}},
        {IDC_GARDNER_A, {"a", &m_gardner_a}},
        {IDC_GARDNER_N, {"n", &m_gardner_n}},
    };
    for (const auto& [id, field] : fields) {
        const std::string label = range_label(field.first);
        DDX_DoubleInRange(pDX, id, *field.second, label.c_str());
    }
    plat::DDX_Check(pDX, IDC_CUSTOM_M, m_custom_m);
    plat::DDX_Check(pDX, IDC_STAGED, m_staged);
}

void CFEHydraulicPropertiesDialog::OnModelChange() {
    const int code = selected_code();
    // Simple has no group of its own: none shows.
    groups_.ShowOnlyGroup(built_in_selected() ? code : selected_function() >= 0 || code == H::kCustom ? H::kCustom
                                                                                                        : -1);
    EnableControls(this, {IDC_KS_LABEL, IDC_KS, IDC_KS_UNIT}, built_in_selected());
    const bool pickable = code == H::kFredlundXing || code == H::kVanGenuchten || code == H::kBrooksCorey ||
                          code == H::kGardner;
    ShowControls(this, {IDC_PICK}, built_in_selected() && pickable);
    EnableControls(this, {IDC_M, IDC_M_LABEL}, IsDlgButtonChecked(IDC_CUSTOM_M) == plat::BST_CHECKED);
    // A record pointing past the table shows no function: nothing to act on.
    const bool function = selected_function() >= 0;
    GetDlgItem(IDC_PLOT)->EnableWindow(function || built_in_selected());
    EnableControls(this, {IDC_EDIT_FUNCTION, IDC_DELETE_FUNCTION, IDC_COPY_FUNCTION}, function);
    UpdateStageControls();
}

void CFEHydraulicPropertiesDialog::UpdateStageControls() {
    const bool built_in = built_in_selected();
    GetDlgItem(IDC_STAGED)->EnableWindow(built_in);
    GetDlgItem(IDC_DEFINE_FACTORS)
        ->EnableWindow(settings_ && built_in && IsDlgButtonChecked(IDC_STAGED) == plat::BST_CHECKED);
}

void CFEHydraulicPropertiesDialog::LoadMaterial(int index) {
    if (index < 0 || index >= int(m_materials.size())) return;
    const CMaterialProperties& material = m_materials[std::size_t(index)];
    const H& record = material.GetHydraulic();
    m_staged = material.hydraulic_stage_factors_on ? 1 : 0;
    m_ks = record.ks;
    m_ratio = record.ratio;
    m_angle = record.angle;
    m_a = record.fredlund_a;
    m_b = record.fredlund_b;
    m_c = record.fredlund_c;
    m_alpha = record.van_genuchten_alpha;
    m_n = record.van_genuchten_n;
    m_m = record.van_genuchten_m;
    m_custom_m = record.user_m ? 1 : 0;
    m_pore_size = record.brooks_corey_lambda;
    m_bubbling = record.brooks_corey_hb;
    m_gardner_a = record.gardner_a;
    m_gardner_n = record.gardner_n;
    UpdateData(false);
    plat::DlgItem* combo = GetDlgItem(IDC_MODEL);
    stray_function_ = -1;
    if (record.model == H::kCustom) {
        const bool held = record.function_index >= 0 && record.function_index < int(m_functions.size());
        combo->SetCurSel(held ? kBuiltInCount + record.function_index : -1);
        if (!held) stray_function_ = record.function_index;
    } else if (ComboSelectByData(combo, record.model) < 0) {
        combo->SetCurSel(-1);
    }
    OnModelChange();
}

bool CFEHydraulicPropertiesDialog::StoreMaterial(int index) {
    if (!UpdateData(true)) return false;
    if (index < 0 || index >= int(m_materials.size())) return true;
    CMaterialProperties& material = m_materials[std::size_t(index)];
    H record = material.GetHydraulic();
    material.hydraulic_stage_factors_on = m_staged ? 1 : 0;
    record.ks = m_ks;
    record.ratio = m_ratio;
    record.angle = m_angle;
    record.fredlund_a = m_a;
    record.fredlund_b = m_b;
    record.fredlund_c = m_c;
    record.van_genuchten_alpha = m_alpha;
    record.van_genuchten_n = m_n;
    record.van_genuchten_m = m_m;
    record.user_m = m_custom_m != 0;
    record.brooks_corey_lambda = m_pore_size;
    record.brooks_corey_hb = m_bubbling;
    record.gardner_a = m_gardner_a;
    record.gardner_n = m_gardner_n;
    const int selection = GetDlgItem(IDC_MODEL)->GetCurSel();
    if (selection >= kBuiltInCount) {
        record.model = H::kCustom;
        record.function_index = selection - kBuiltInCount;
    } else if (selection >= 0) {
        record.model = kModels[selection].second;
    }
    // Nothing picked (a reference past the table): code and index stay.
    material.SetHydraulic(record);
    return true;
}

void CFEHydraulicPropertiesDialog::SelectFunction(int index) {
    GetDlgItem(IDC_MODEL)->SetCurSel(kBuiltInCount + index);
    stray_function_ = -1;
    OnModelChange();
}

void CFEHydraulicPropertiesDialog::OnPickSample() {
    const int code = selected_code();
    if (!built_in_selected() || code == H::kSimple) return;
    CPickHydraulicSampleDialog pick(code, units_, this);
    if (pick.DoModal() != plat::IDOK) return;
    // Only the edits change: the record takes them at the next store.
    const auto put = [this](int id, double value) { SetWindowDouble(GetDlgItem(id), value); };
    const bool third = pick.m_third != HydraulicSample::kNone;
    const auto put_ks = [&] {
        if (third) SetDlgItemText(IDC_KS, ShortestExponentText(pick.m_third));
    };
    switch (code) {
        case H::kFredlundXing:
            put(IDC_A, pick.m_first);
            put(IDC_B, pick.m_second);
            if (third) put(IDC_C, pick.m_third);
            break;
        case H::kVanGenuchten:
            put(IDC_ALPHA, pick.m_first);
            put(IDC_N, pick.m_second);
            put_ks();
            CheckDlgButton(IDC_CUSTOM_M, plat::BST_UNCHECKED);
            EnableControls(this, {IDC_M, IDC_M_LABEL}, false);
            if (std::fabs(pick.m_second) > FLT_MIN) put(IDC_M, 1.0 - 1.0 / pick.m_second);
            break;
        case H::kBrooksCorey:
            put(IDC_PORE_SIZE, pick.m_first);
            put(IDC_BUBBLING, pick.m_second);
            put_ks();
            break;
        case H::kGardner:
            put(IDC_GARDNER_A, pick.m_first);
            put(IDC_GARDNER_N, pick.m_second);
            put_ks();
            break;
        default: break;
    }
}

void CFEHydraulicPropertiesDialog::OnDefineFactors() {
    if (!settings_ || m_materials.empty() || !StoreMaterial(current_)) return;
    CStagedHydraulicDialog staged(units_, *settings_, settings_->analysis().GetStageCount(), this);
    staged.SetMaterial(&m_materials[std::size_t(current_)]);
    staged.DoModal();
}

void CFEHydraulicPropertiesDialog::OnEditFunction(bool make_new) {
    const int index = make_new ? -1 : selected_function();
    if (!make_new && index < 0) return;
    CUserFunctionDialog editor(this);
    editor.m_title = "User Defined Permeability Function";
    editor.m_x_label = "Matric Suction ";
    editor.m_y_label = "Permeability ";
    editor.m_x_unit = GetDlgItemText(IDC_BUBBLING_UNIT);
    editor.m_y_unit = GetDlgItemText(IDC_KS_UNIT);
    editor.m_folder = m_file_folder;
    editor.SetLogYAxis(true);
    for (int i = 0; i < int(m_functions.size()); ++i)
        if (i != index) editor.m_taken.push_back(m_functions[std::size_t(i)].name);
    if (make_new) {
        editor.SetXRange(0, 250);
        editor.SetYRange(-9, -4);
    } else {
        editor.m_function = m_functions[std::size_t(index)];
        editor.SetXRangeFromPoints();
        editor.SetYRangeFromPoints();
    }
    if (editor.DoModal() != plat::IDOK) return;
    if (!editor.m_function.points.empty())
        SetDlgItemText(IDC_KS, ShortestExponentText(editor.m_function.points.front().y));
    plat::DlgItem* combo = GetDlgItem(IDC_MODEL);
    if (make_new) {
        m_functions.push_back(editor.m_function);
        ComboAddItem(combo, editor.m_function.name, H::kCustom);
        SelectFunction(int(m_functions.size()) - 1);
        return;
    }
    m_functions[std::size_t(index)] = editor.m_function;
    const int item = kBuiltInCount + index;
    combo->DeleteString(item);
    combo->InsertString(item, editor.m_function.name);
    combo->SetItemData(item, H::kCustom);
    SelectFunction(index);
}

std::string CFEHydraulicPropertiesDialog::PlotTitle(int code, const std::string& function_name) {
    switch (code) {
        case H::kSimple: return "Simple Function";
        case H::kFredlundXing: return "Fredlund and Xing Function";
        case H::kVanGenuchten: return "van Genuchten Function";
        case H::kBrooksCorey: return "Brooks and Corey Function";
        case H::kCustom: return "User Defined Function - " + function_name;
        case H::kGardner: return "Gardner Function";
        default: return std::string();
    }
}

std::vector<CFEHydraulicPropertiesDialog::PlotSeries> CFEHydraulicPropertiesDialog::PlotCurves() const {
    std::vector<PlotSeries> out;
    const auto pairs = [](const std::vector<CUserDefinedFunction::Point>& points) {
        std::vector<std::pair<double, double>> xy;
        for (const auto& p : points) xy.emplace_back(p.x, p.y);
        return xy;
    };
    if (const int function = selected_function(); function >= 0) {
        out.push_back({pairs(m_functions[std::size_t(function)].points), std::string()});
        return out;
    }
    if (current_ < 0 || current_ >= int(m_materials.size())) return out;
    const CMaterialProperties& material = m_materials[std::size_t(current_)];
    const double gamma_w = settings_ ? settings_->groundwater().unit_weight_of_water : 9.81;
    if (material.hydraulic_stage_factors_on)
        for (int k = 0; k < kStageSlotCount; ++k) {
            const CHydraulicStageFactors& factors = material.hydraulic_stage_factors[std::size_t(k)];
            if (!factors.active) continue;
            H staged = material.GetHydraulic();
            staged.ApplyStageFactors(factors);
            std::vector<CUserDefinedFunction::Point> curve;
            SamplePermeabilityCurve(curve, staged, m_plot_head_range, gamma_w);
            out.push_back({pairs(curve), plat::format_c("Stage %d", k + 1)});
        }
    if (out.empty()) {
        std::vector<CUserDefinedFunction::Point> curve;
        SamplePermeabilityCurve(curve, material.GetHydraulic(), m_plot_head_range, gamma_w);
        out.push_back({pairs(curve), std::string()});
    }
    return out;
}

void CFEHydraulicPropertiesDialog::OnPlot() {
    const int function = selected_function();
    if (function < 0 && (!built_in_selected() || !StoreMaterial(current_))) return;
    CFunctionPlotDialog plot(this);
    plot.SetXAxisTitle("Matric Suction " + GetDlgItemText(IDC_BUBBLING_UNIT));
    plot.SetYAxisTitle("Permeability " + GetDlgItemText(IDC_KS_UNIT));
    plot.SetTitle(function >= 0 ? PlotTitle(H::kCustom, m_functions[std::size_t(function)].name)
                                : PlotTitle(selected_code(), std::string()));
    for (const PlotSeries& series : PlotCurves()) plot.AddSeries(series.points, series.label);
    plot.SetLogScale();
    plot.DoModal();
}

void CFEHydraulicPropertiesDialog::OnCopyFunction() {
    const int index = selected_function();
    if (index < 0) return;
    CCopyAsDialog copy(this);
    copy.m_name = m_functions[std::size_t(index)].name + " (Copy)";
    copy.m_taken = function_names();
    if (copy.DoModal() != plat::IDOK) return;
    CUserDefinedFunction function = m_functions[std::size_t(index)];
    function.name = copy.m_name;
    m_functions.push_back(std::move(function));
    ComboAddItem(GetDlgItem(IDC_MODEL), copy.m_name, H::kCustom);
    SelectFunction(int(m_functions.size()) - 1);
}

void CFEHydraulicPropertiesDialog::OnDeleteFunction() {
    const int index = selected_function();
    if (index < 0) return;
    for (int i = 0; i < int(m_materials.size()); ++i) {
        const H& record = m_materials[std::size_t(i)].GetHydraulic();
        if (i != current_ && record.model == H::kCustom && record.function_index == index) {
            plat::message_box(plat::format_c(kUsedMessage, m_materials[std::size_t(i)].name.c_str()), std::string(),
                              plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
    }
    if (plat::message_box(kDeleteQuestion, std::string(),
                          plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) != plat::IDYES)
        return;
    for (int i = 0; i < int(m_materials.size()); ++i) {
        CMaterialProperties& material = m_materials[std::size_t(i)];
        H record = material.GetHydraulic();
        if (record.model != H::kCustom) continue;
        if (record.function_index == index || i == current_) {
            record.model = H::kSimple;
            record.function_index = -1;
        } else if (record.function_index > index) {
            --record.function_index;
        }
        material.SetHydraulic(record);
    }
    m_functions.erase(m_functions.begin() + index);
    plat::DlgItem* combo = GetDlgItem(IDC_MODEL);
    combo->DeleteString(kBuiltInCount + index);
    ComboSelectByData(combo, H::kSimple);
    stray_function_ = -1;
    OnModelChange();
}

void CFEHydraulicPropertiesDialog::BuildTabs() {
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_materials), m_used,
                      IsDlgButtonChecked(IDC_USED_ONLY) == plat::BST_CHECKED, current_);
}

bool CFEHydraulicPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    const auto leave = [this] {
        GetDlgItem(IDC_TABS)->SetFocus();
        return StoreMaterial(current_);
    };
    return ChangePropertyTab(message, result, GetDlgItem(IDC_TABS), current_, leave,
                             [this] { LoadMaterial(current_); });
}

bool CFEHydraulicPropertiesDialog::OnCommand(int id, int code) {
    if (code == plat::CBN_SELCHANGE && id == IDC_MODEL) {
        stray_function_ = -1;
        OnModelChange();
        return true;
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_CUSTOM_M:
            EnableControls(this, {IDC_M, IDC_M_LABEL}, IsDlgButtonChecked(IDC_CUSTOM_M) == plat::BST_CHECKED);
            return true;
        case IDC_STAGED: UpdateStageControls(); return true;
        case IDC_PICK: OnPickSample(); return true;
        case IDC_PLOT: OnPlot(); return true;
        case IDC_NEW: OnEditFunction(true); return true;
        case IDC_EDIT_FUNCTION: OnEditFunction(false); return true;
        case IDC_DEFINE_FACTORS: OnDefineFactors(); return true;
        case IDC_COPY_FUNCTION: OnCopyFunction(); return true;
        case IDC_DELETE_FUNCTION: OnDeleteFunction(); return true;
        case IDC_USED_ONLY: OnUsedOnly(); return true;
        case IDC_COPY_TO: OnCopyTo(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

void CFEHydraulicPropertiesDialog::OnUsedOnly() {
    ToggleUsedOnly(*this, IDC_USED_ONLY, m_used, current_, [this] { return StoreMaterial(current_); }, [this] {
        BuildTabs();
        LoadMaterial(current_);
    });
}

void CFEHydraulicPropertiesDialog::OnCopyTo() {
    if (m_materials.empty() || !StoreMaterial(current_)) return;
    CopyMaterialTo(this, m_materials, current_, true);
}

void CFEHydraulicPropertiesDialog::OnOK() {
    if (!StoreMaterial(current_)) return;
    EndDialog(plat::IDOK);
}

bool RunFEHydraulicPropertiesDialog(CPropertyDialogs::DefineHydraulic& request, plat::Wnd* parent) {
    if (!request.units) return false;
    CFEHydraulicPropertiesDialog dialog(*request.units, parent);
    dialog.m_materials = request.materials.records;
    dialog.m_used = request.materials.used;
    dialog.m_functions = request.functions;
    dialog.m_plot_head_range = request.plot_head_range;
    dialog.SetCurrentMaterial(request.last_index);
    dialog.SetSettings(request.document ? request.document->GetSettings() : nullptr);
    if (dialog.DoModal() != plat::IDOK) return false;
    request.materials.records = std::move(dialog.m_materials);
    request.functions = std::move(dialog.m_functions);
    request.last_index = dialog.GetCurrentMaterial();
    return true;
}
