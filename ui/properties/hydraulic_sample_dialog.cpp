/*
 * Offers tabulated soil parameters for one permeability model and hands back the three values the
 * user settles on. HydraulicSamplesOf picks the model's table and converts its rows to the user's
 * units; OnInitDialog pads the names, fills the list in the same order and shows that model's
 * labels, units and formula pictures. Selecting a row copies its values to m_first, m_second and
 * m_third and from there to the edit fields, and OnOK reads the fields back into those members.
 * The tables, the Look entry and the switches on the model must agree on what the first, second
 * and third value mean.
 */
#include "ui/properties/hydraulic_sample_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "model/objects/settings/hydraulic_property.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/equation_picture.h"

namespace {

using H = CHydraulicProperty;
using P = CPickHydraulicSampleDialog;
// Marks a third value that the source does not give. It is tested by exact equality, so it has to
// travel from the table to m_third unchanged.
constexpr double kNone = HydraulicSample::kNone;

// The sources, described in our own words.
constexpr const char* kFredlundSource =
    "Journal article, 1997:\npermeability functions for unsaturated soils\nfitted to measured data.";
constexpr const char* kS1 = "Journal article, 2001:\nthe shape of soil hydraulic functions\nnear saturation.";
constexpr const char* kS2 =
    "Journal article, 1980:\na closed-form equation for the hydraulic\nconductivity of unsaturated soils.";
constexpr const char* kS3 =
    "Journal article, 1996:\nfield evaluation of models of\nunsaturated hydraulic conductivity.";
constexpr const char* kS4 = "Journal article, 1998:\nmultifluid flow in bedded porous media.";
constexpr const char* kGardnerSource = "Textbook, 1993:\nsoil mechanics for unsaturated soils.";

// One table row in metric units, as convert expects. The meaning of the three numbers depends on
// the table and follows the labels in kLooks: for Brooks and Corey the first is the pore size
// index and the second the bubbling pressure.
struct SampleRow {
    const char* name;
    double first, second, third;
    const char* reference;
};

// The third column here is the fitting parameter C, not a Ks, so it has no unit and is given in
// every row.
constexpr SampleRow kFredlund[] = {
    {"Beit Netofa clay", 674.6, 0.55, 201.1, kFredlundSource},
    {"Rehovot sand", 0.265, 3.86, 8.37, kFredlundSource},
    {"Touchet silt loam", 0.855, 13.07, 1.96, kFredlundSource},
    {"Columbia sandy loam", 0.637, 12.9, 2.24, kFredlundSource},
    {"Superstition sand", 0.307, 6.19, 3.93, kFredlundSource},
    {"Yolo light clay", 0.339, 1.024, 6.06, kFredlundSource},
    {"Mine tailings - wetting", 1.828, 2.51, 7.49, kFredlundSource},
    {"Mine tailings - drying", 1.921, 4.82, 4.9, kFredlundSource},
};

// Columns are Alpha, n and Ks. Names are not unique: "Fine sand" stands here twice with different
// values and sources, so a row has to be identified by its position, not by its name.
constexpr SampleRow kVanGenuchten[] = {
    {"Sand", 14.5, 2.68, 8.25e-5, kS1},
    {"Loamy Sand", 12.4, 2.28, 4e-5, kS1},
    {"Sandy loam", 7.5, 1.89, 1.25e-5, kS1},
    {"Loam", 3.6, 1.56, 2.9e-6, kS1},
    {"Silt", 1.6, 1.37, 6.95e-7, kS1},
    {"Silt loam", 2.0, 1.41, 1.25e-6, kS1},
    {"Sandy clay loam", 5.9, 1.48, 3.65e-6, kS1},
    {"Clay loam", 1.9, 1.31, 7.25e-7, kS1},
    {"Silty clay loam", 1.0, 1.23, 1.95e-7, kS1},
    {"Sandy clay", 2.7, 1.23, 3.35e-7, kS1},
    {"Silty clay", 0.05, 1.09, 5.5e-8, kS1},
    {"Clay", 0.8, 1.09, 5.5e-7, kS1},
    {"Hygiene Sandstone", 0.79, 10.4, 1.25e-5, kS2},
    {"Beit Netofa clay", 0.152, 1.17, 9.5e-9, kS2},
    {"Volcanic sand", 4.93, 4.94, kNone, kS3},
    {"Fine sand", 2.07, 7.74, kNone, kS3},
    {"Touchet silt loam", 1.01, 4.0, kNone, kS3},
    {"Foxhill sandstone", 7.43, 4.21, kNone, kS3},
    {"Coarse sand", 15.1, 7.35, 0.001, kS4},
    {"Fine sand", 6.8, 13.1, 1e-6, kS4},
};

// Columns are pore size index, bubbling pressure and Ks. The order matters because only the second
// is converted as a pressure; swapped columns would still compile but give wrong numbers in
// non-metric units.
constexpr SampleRow kBrooksCorey[] = {
    {"Volcanic sand", 2.29, 0.16, kNone, kS3},   {"Fine sand", 3.7, 0.41, kNone, kS3},
    {"Touchet silt loam", 1.82, 0.75, kNone, kS3}, {"Foxhill sandstone", 1.92, 0.103, kNone, kS3},
    {"Coarse sand", 3.94, 0.054, 0.001, kS4},     {"Fine sand", 5.57, 0.13, 1e-6, kS4},
};

constexpr SampleRow kGardner[] = {
    {"Decomposed granite", 0.1, 4.0, 6e-6, kGardnerSource},
    {"Colluvium", 0.1, 4.0, 3e-5, kGardnerSource},
};

// The formulas of the models and their symbols, drawn.
using namespace math;

Math ks() { return Sub(Var("k"), Var("s")); }
Math se() { return Sub(Var("S"), Var("e")); }
Math suction() { return Brackets(Var("\u03c8"), '|', '|'); }
Math bubbling() { return Sub(Var("\u03c8"), Var("b")); }
Math meaning(Math symbol, const char* words) { return Row({std::move(symbol), Up("   " + std::string(words))}); }

// Draws k = ks / [ln(e + (|ψ|/A)^B)]^C. At zero suction the logarithm is ln(e) = 1, so k equals ks
// whatever C is.
std::vector<Math> fredlund_equation() {
    const Math inside = Row({Var("e"), Up(" + "), Sup(Brackets(Frac(suction(), Var("A"))), Var("B"))});
    return {Row({Var("k"), Up(" = "),
                 Frac(ks(), Sup(Brackets(Row({Up("ln"), Brackets(inside)}), '[', ']'), Var("C")))})};
}

// Draws three lines: Se from the pressure head, k from Se, and m from n. The last line is needed
// because m is no column of the table: for Sand, n = 2.68 gives m = 1 − 1/2.68, about 0.627.
std::vector<Math> van_genuchten_equation() {
    return {
        Row({se(), Up(" = "),
             Sup(Brackets(Row({Up("1 + "), Sup(Brackets(Row({Var("\u03b1"), Var("h")})), Var("n"))}), '[', ']'),
                 Row({Up("\u2212"), Var("m")}))}),
        Row({Var("k"), Up(" = "), ks(), Up(" "), Sup(se(), Up("1/2")),
             Sup(Brackets(Row({Up("1 \u2212 "),
                               Sup(Brackets(Row({Up("1 \u2212 "), Sup(se(), Row({Up("1/"), Var("m")}))})), Var("m"))}),
                          '[', ']'),
                 Up("2"))}),
        Row({Var("m"), Up(" = 1 \u2212 "), Frac(Up("1"), Var("n"))}),
    };
}

// Draws the two branches of k: constant at ks up to the bubbling pressure, then falling as a power
// of the suction ratio. With a pore size index of 0.16 the exponent is −(2 + 3 · 0.16) = −2.48.
// Both branches give ks where they meet, at a ratio of 1.
std::vector<Math> brooks_equation() {
    return {
        Row({Var("k"), Up(" = "), ks(), Up(",   "), suction(), Up(" \u2264 "), bubbling()}),
        Row({Var("k"), Up(" = "), ks(), Up(" "),
             Sup(Brackets(Frac(suction(), bubbling())), Row({Up("\u2212(2 + 3"), Var("\u03bb"), Up(")")})),
             Up(",   "), suction(), Up(" > "), bubbling()}),
    };
}

// Draws k = ks / (1 + a h^n). With a = 0.1 and n = 4, a head of 2 gives a divisor of 1 + 0.1 · 16
// = 2.6.
std::vector<Math> gardner_equation() {
    return {Row({Var("k"), Up(" = "), Frac(ks(), Row({Up("1 + "), Var("a"), Up(" "), Sup(Var("h"), Var("n"))}))})};
}

std::vector<Math> fredlund_symbols() {
    return {meaning(Var("k"), "permeability"), meaning(ks(), "saturated permeability"),
            meaning(Var("\u03c8"), "matric suction"), meaning(Row({Var("A"), Up(", "), Var("B"), Up(", "), Var("C")}),
                                                              "fitting parameters")};
}

std::vector<Math> van_genuchten_symbols() {
    return {meaning(Var("k"), "permeability"), meaning(ks(), "saturated permeability"),
            meaning(se(), "effective degree of saturation"), meaning(Var("h"), "pressure head"),
            meaning(Row({Var("\u03b1"), Up(", "), Var("n"), Up(", "), Var("m")}), "fitting parameters")};
}

std::vector<Math> brooks_symbols() {
    return {meaning(Var("k"), "permeability"), meaning(ks(), "saturated permeability"),
            meaning(Var("\u03c8"), "matric suction"), meaning(bubbling(), "bubbling pressure"),
            meaning(Var("\u03bb"), "pore size index")};
}

std::vector<Math> gardner_symbols() {
    return {meaning(Var("k"), "permeability"), meaning(ks(), "saturated permeability"),
            meaning(Var("h"), "pressure head"), meaning(Row({Var("a"), Up(", "), Var("n")}), "fitting parameters")};
}

// Per model: caption, labels, which unit each value has, the pictures' ids
// and what they show.
enum class Unit { none, pressure, one_over_length, flux };
// Everything that differs between the models on screen. Entry i of labels and units belongs to the
// first, second or third number of a SampleRow, so the same unit drives both the conversion of a
// value and the text beside its field. The picture contents are kept as functions and built only
// for the model that is shown.
struct Look {
    int model;
    const char* caption;
    const char* labels[3];
    Unit units[3];
    int equation, symbols;
    std::vector<Math> (*equation_lines)();
    std::vector<Math> (*symbol_lines)();
};

const Look kLooks[] = {
    {H::kFredlundXing, "Fredlund and Xing Hydraulic Parameters", {"A:", "B:", "C:"},
     {Unit::pressure, Unit::none, Unit::none}, P::IDC_FREDLUND_EQUATION, P::IDC_FREDLUND_SYMBOLS, fredlund_equation,
     fredlund_symbols},
    {H::kVanGenuchten, "van Genuchten Hydraulic Parameters", {"Alpha:", "n:", "Ks:"},
     {Unit::one_over_length, Unit::none, Unit::flux}, P::IDC_VAN_GENUCHTEN_EQUATION, P::IDC_VAN_GENUCHTEN_SYMBOLS,
     van_genuchten_equation, van_genuchten_symbols},
    {H::kBrooksCorey, "Brooks and Corey Hydraulic Parameters", {"Pore Size Index:", "Bubbling Pressure:", "Ks:"},
     {Unit::none, Unit::pressure, Unit::flux}, P::IDC_BROOKS_EQUATION, P::IDC_BROOKS_SYMBOLS, brooks_equation,
     brooks_symbols},
    {H::kGardner, "Gardner Hydraulic Parameters", {"a:", "n:", "Ks:"}, {Unit::none, Unit::none, Unit::flux},
     P::IDC_GARDNER_EQUATION, P::IDC_GARDNER_SYMBOLS, gardner_equation, gardner_symbols},
};

// Null for a model that has no entry; HydraulicSamplesOf then returns an empty list and
// OnInitDialog leaves the labels and pictures as the template made them.
const Look* look_of(int model) {
    for (const Look& look : kLooks)
        if (look.model == model) return &look;
    return nullptr;
}

// Turns a metric table value into the user's units. The kNone test has to come first: scaling the
// marker could change it, and the later equality tests would then take it for a real Ks.
double convert(Unit unit, double value, const GKT_Units& units) {
    if (value == kNone) return value;
    switch (unit) {
        case Unit::pressure: return units.from_metric_pressure(value, -1);
        case Unit::one_over_length: return units.from_metric_one_over_length(value, -1);
        case Unit::flux: return units.from_metric_flux(value, -1);
        case Unit::none: break;
    }
    return value;
}

std::string unit_label(Unit unit, const GKT_Units& units) {
    switch (unit) {
        case Unit::pressure: return units.pressure_label(kUnitWord);
        case Unit::one_over_length: return units.one_over_length_label(kUnitWord);
        case Unit::flux: return units.flux_label(kUnitWord);
        case Unit::none: break;
    }
    return std::string();
}

// Measuring text needs a device context, so a one-pixel image serves as its surface and nothing is
// drawn on it. The dialog font is selected first because the width depends on the font.
int dialog_text_width(const std::string& text) {
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(plat::dialog_font());
    return dc.GetTextExtent(text).cx;
}

// Equation and symbols ids alternate, and make_template relies on that by stepping through them
// two at a time. Its loop bound is written out as 8, so a model added here needs both ids and a
// new bound there.
constexpr int kPictures[] = {P::IDC_BROOKS_EQUATION,  P::IDC_BROOKS_SYMBOLS,         P::IDC_FREDLUND_EQUATION,
                             P::IDC_FREDLUND_SYMBOLS, P::IDC_GARDNER_EQUATION,       P::IDC_GARDNER_SYMBOLS,
                             P::IDC_VAN_GENUCHTEN_EQUATION, P::IDC_VAN_GENUCHTEN_SYMBOLS};

}  // namespace

// The samples keep the order of the table. A new model needs both an entry in kLooks and a case in
// the switch below; with either one lacking the result is empty.
std::vector<HydraulicSample> HydraulicSamplesOf(int model, const GKT_Units& units) {
    std::vector<HydraulicSample> samples;
    const Look* look = look_of(model);
    if (!look) return samples;
    // A generic lambda, because the tables differ in length and so are arrays of different types.
    // It reads look without a test, which the return above allows.
    const auto add = [&](const auto& rows) {
        for (const SampleRow& row : rows)
            samples.push_back({row.name, convert(look->units[0], row.first, units),
                               convert(look->units[1], row.second, units), convert(look->units[2], row.third, units),
                               row.reference});
    };
    switch (model) {
        case H::kFredlundXing: add(kFredlund); break;
        case H::kVanGenuchten: add(kVanGenuchten); break;
        case H::kBrooksCorey: add(kBrooksCorey); break;
        case H::kGardner: add(kGardner); break;
        default: break;
    }
    return samples;
}

// The template is built before the base class exists, so it can depend on no member. It is the
// same for each model, and OnInitDialog fills in what differs.
CPickHydraulicSampleDialog::CPickHydraulicSampleDialog(int model, const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), model_(model), units_(units) {}

plat::DialogTemplate CPickHydraulicSampleDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Hydraulic Parameters";
    t.size = {340, 250};
    t.add(ControlKind::list_box, IDC_LIST, "", 7, 7, 326, 90, tab | plat::LBS_NOTIFY | plat::WS_VSCROLL | plat::WS_BORDER);
    const int labels[3] = {IDC_FIRST_LABEL, IDC_SECOND_LABEL, IDC_THIRD_LABEL};
    const int edits[3] = {IDC_FIRST, IDC_SECOND, IDC_THIRD};
    const int units[3] = {IDC_FIRST_UNIT, IDC_SECOND_UNIT, IDC_THIRD_UNIT};
    for (int i = 0; i < 3; ++i) {
        // Rows are 16 units apart, at 104, 120 and 136. Labels and units sit 2 lower to line up
        // with the text inside the edit fields.
        const int y = 104 + 16 * i;
        t.add(ControlKind::static_text, labels[i], "", 7, y + 2, 68, 8);
        t.add(ControlKind::edit, edits[i], "", 77, y, 64, 12, tab | plat::ES_AUTOHSCROLL);
        t.add(ControlKind::static_text, units[i], "", 145, y + 2, 40, 8);
    }
    t.add(ControlKind::group_box, -1, "Reference", 190, 100, 143, 52);
    t.add(ControlKind::static_text, IDC_REFERENCE, "", 196, 111, 131, 38);
    // Two pictures per model, one pair shown.
    for (int i = 0; i < 8; i += 2) {
        // The four pairs share one place, equations on the left and symbols on the right, so all
        // start hidden and OnInitDialog shows a single pair.
        t.add(ControlKind::static_text, kPictures[i], "", 7, 158, 178, 66).style &= ~plat::WS_VISIBLE;
        t.add(ControlKind::static_text, kPictures[i + 1], "", 190, 158, 143, 66).style &= ~plat::WS_VISIBLE;
    }
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 229, 230, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 283, 230, 50, 14, tab);
    return t;
}

// Pads the names with blanks so that the values after them start at nearly the same place in a
// proportional font. The first pass gives each name three blanks, the gap that stays behind the
// longest one, and finds the greatest width. The second adds blanks until that width is reached:
// with a widest of 100 and blanks 3 wide, a name of 92 grows to 95, 98 and 101, so it overshoots
// by less than one blank.
void CPickHydraulicSampleDialog::AlignSampleNames(std::vector<HydraulicSample>& samples,
                                                  const std::function<int(const std::string&)>& width) {
    int widest = 0;
    for (HydraulicSample& sample : samples) {
        sample.name += "   ";
        widest = std::max(widest, width(sample.name));
    }
    for (HydraulicSample& sample : samples) {
        // A blank of no width would never reach the widest.
        for (int guard = 0; guard < 200 && width(sample.name) < widest; ++guard) sample.name += ' ';
    }
}

// Builds the list text, rounded for reading only; the fields get the full values. Ks is printed
// with three significant digits because it is tiny: 8.25e-5 appears as 8.25e-05, where three
// decimals would give 0.000. A Ks equal to kNone is left out. The Fredlund and Xing case makes no
// such test, as its third value is C.
std::string CPickHydraulicSampleDialog::SampleLine(int model, const HydraulicSample& sample) {
    const char* name = sample.name.c_str();
    const bool ks = sample.third != kNone;
    switch (model) {
        case H::kFredlundXing:
            return plat::format_c("%s A: %.2f   B: %.3f   C: %.2f", name, sample.first, sample.second, sample.third);
        case H::kVanGenuchten:
            return ks ? plat::format_c("%s Alpha: %.3f   n: %.2f   Ks: %.3g", name, sample.first, sample.second,
                                       sample.third)
                      : plat::format_c("%s Alpha: %.3f   n: %.2f", name, sample.first, sample.second);
        case H::kBrooksCorey:
            return ks ? plat::format_c("%s PSI: %.3f   BP: %.3f   Ks: %.3g", name, sample.first, sample.second,
                                       sample.third)
                      : plat::format_c("%s PSI: %.3f   BP: %.3f", name, sample.first, sample.second);
        case H::kGardner:
            return ks ? plat::format_c("%s a: %.3f   n: %.3f   Ks: %.3g", name, sample.first, sample.second,
                                       sample.third)
                      : plat::format_c("%s a: %.3f   n: %.3f", name, sample.first, sample.second);
        default: return sample.name;
    }
}

bool CPickHydraulicSampleDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    for (const int id : kPictures) GetDlgItem(id)->ShowWindow(plat::SW_HIDE);
    samples_ = HydraulicSamplesOf(model_, units_);
    // Has to run before the lines are added, since SampleLine puts the padded name in front of the
    // values.
    AlignSampleNames(samples_, dialog_text_width);
    plat::DlgItem* list = GetDlgItem(IDC_LIST);
    // The list index is later used as the index into samples_, so the list box must stay unsorted
    // and receive one line per sample.
    for (const HydraulicSample& sample : samples_) list->AddString(SampleLine(model_, sample));
    if (const Look* look = look_of(model_)) {
        SetWindowText(look->caption);
        const int labels[3] = {IDC_FIRST_LABEL, IDC_SECOND_LABEL, IDC_THIRD_LABEL};
        const int units[3] = {IDC_FIRST_UNIT, IDC_SECOND_UNIT, IDC_THIRD_UNIT};
        for (int i = 0; i < 3; ++i) {
            SetDlgItemText(labels[i], look->labels[i]);
            SetDlgItemText(units[i], unit_label(look->units[i], units_));
        }
        // Only the chosen model's two controls are taken over for drawing; the other six stay
        // hidden beneath them.
        equation_.SubclassDlgItem(look->equation, this);
        symbols_.SubclassDlgItem(look->symbols, this);
        equation_.SetLines(look->equation_lines());
        symbols_.SetLines(look->symbol_lines(), 90);
        GetDlgItem(look->equation)->ShowWindow(plat::SW_SHOW);
        GetDlgItem(look->symbols)->ShowWindow(plat::SW_SHOW);
    }
    if (!samples_.empty()) {
        list->SetCurSel(0);
        // Called directly so that the fields and the reference are filled for the first row
        // without waiting for the user to select one.
        OnSelChange();
    }
    return true;
}

// Copies the selected row into the members and shows it, replacing anything typed into the fields.
// The index is negative when nothing is selected, and then everything stays as it was.
void CPickHydraulicSampleDialog::OnSelChange() {
    const int index = GetDlgItem(IDC_LIST)->GetCurSel();
    if (index < 0 || index >= int(samples_.size())) return;
    const HydraulicSample& sample = samples_[std::size_t(index)];
    SetDlgItemText(IDC_REFERENCE, sample.reference);
    m_first = sample.first;
    m_second = sample.second;
    m_third = sample.third;
    ShowValues();
}

// Writes the members to the fields. Without a Ks the third row is hidden and its old text left in
// place, which does no harm because OnOK does not read that field while m_third is kNone.
void CPickHydraulicSampleDialog::ShowValues() {
    const bool third = m_third != kNone;
    ShowControls(this, {IDC_THIRD_LABEL, IDC_THIRD, IDC_THIRD_UNIT}, third);
    SetWindowDouble(GetDlgItem(IDC_FIRST), m_first);
    SetWindowDouble(GetDlgItem(IDC_SECOND), m_second);
    if (!third) return;
    // C is shown as a plain number, a Ks in exponent form. OnOK rebuilds the text by the same rule
    // to see whether a field was edited, so the two places must change together.
    if (model_ == H::kFredlundXing) SetWindowDouble(GetDlgItem(IDC_THIRD), m_third);
    else SetDlgItemText(IDC_THIRD, ShortestExponentText(m_third));
}

bool CPickHydraulicSampleDialog::OnCommand(int id, int code) {
    if (id == IDC_LIST && code == plat::LBN_SELCHANGE) {
        OnSelChange();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

// Reads the fields into local copies first and stores them only when all have passed, so a bad
// third value does not leave the first two members changed.
void CPickHydraulicSampleDialog::OnOK() {
    const std::pair<int, double*> edits[] = {{IDC_FIRST, &m_first}, {IDC_SECOND, &m_second}, {IDC_THIRD, &m_third}};
    double read[3] = {m_first, m_second, m_third};
    for (int i = 0; i < 3; ++i) {
        plat::DlgItem* edit = GetDlgItem(edits[i].first);
        // The third field is hidden here. read[2] still holds kNone, so the marker goes back into
        // m_third and the caller can tell that there is no Ks.
        if (i == 2 && m_third == kNone) break;
        // A value left as shown keeps every digit the table holds.
        const std::string shown = i == 2 && model_ != H::kFredlundXing ? ShortestExponentText(read[i])
                                                                         : FormatRoundTrip(read[i], kShownDigits);
        if (edit->GetWindowText() == shown) continue;
        // A text that is no number keeps the dialog open, with the field focused and its whole
        // text selected so that typing replaces it.
        if (!ParseDouble(edit->GetWindowText(), read[i])) {
            plat::message_box("Please enter a number", std::string(), plat::MB_OK | plat::MB_ICONWARNING);
            edit->SetFocus();
            edit->SetSel(0, -1);
            return;
        }
    }
    for (int i = 0; i < 3; ++i) *edits[i].second = read[i];
    EndDialog(plat::IDOK);
}
