/*
 * Runs the dialog that lays out a reinforced concrete section: its depth and width, rows of bars
 * in one grid and steel shapes in another, with a drawing beside them. The grids are where rows
 * are edited, and their text is the working copy: handlers change cells, then ReadGrids parses
 * both grids into layers_ and sections_ and has UpdatePreview redraw from those. Depth and width
 * take another path, where a change in either edit starts a timer, and its tick reads both edits
 * and redraws. OnInitDialog has to attach the controls and the preview and create the outline and
 * dimensions before the first redraw. Lengths in the cells are in the unit that LengthLabel names.
 */
#include "ui/properties/liner_designer_dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/context.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "framework/entities/mark_pool.h"
#include "model/objects/tools/box_tools.h"
#include "model/objects/tools/dimension_tools.h"
#include "model/objects/tools/ruler.h"
#include "plat/gdi.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/pick_standard_dialogs.h"

namespace {

using D = CLinerDesignerDialog;

constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;
constexpr double kMmPerInch = 25.4;

std::string G(double value) { return plat::format_c("%g", value); }

void Warn(const char* text) { plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING); }

// A cell of a data row as a number, in the C locale: text that is no
// number fails like a value out of range.
bool ReadCell(const CGridCtrl& grid, int row, int col, double& value) {
    // A parsed infinity or NaN is refused too, because the range checks of the callers are all
    // comparisons, and a NaN would pass each "less than" test.
    return ParseDouble(grid.GetItemText(row, col), value) && std::isfinite(value);
}

// The header counts as a fixed row, so a focus on it is no data row. The pick handlers write into
// the focus row and would overwrite header text without this test.
bool HasFocusRow(const CGridCtrl& grid) {
    const plat::CellId focus = grid.GetFocusCell();
    return grid.IsValid(focus) && focus.row >= grid.GetFixedRowCount();
}

// Row numbers are plain cell text and do not follow a deletion: after row 2 of 4 goes, column 0
// reads 1, 3, 4 until this rewrites it as 1, 2, 3. Row 0 is the header and is left out.
void RenumberRows(CGridCtrl& grid) {
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        grid.SetItemText(r, 0, plat::format_c("%d", r));
        for (int c = 0; c < grid.GetColumnCount(); ++c) grid.SetItemFormat(r, c, kCellFormat);
    }
}

// Headers, each column as wide as its header and a space.
void SetHeaders(CGridCtrl& grid, const std::vector<std::string>& headers, int data_rows) {
    grid.SetWindowText(std::string());
    grid.SetColumnCount(int(headers.size()));
    // One row more than the data, for the header: two layers make three rows, and the item at
    // index i sits in row i + 1.
    grid.SetRowCount(data_rows + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int c = 0; c < int(headers.size()); ++c) {
        grid.SetItemText(0, c, headers[std::size_t(c)]);
        grid.SetItemFormat(0, c, kCellFormat);
        grid.SetColumnWidth(c, grid.TextExtent(headers[std::size_t(c)] + " ").cx + 2 * CGridCtrl::kCellMargin);
    }
}

// Does nothing while the grid is not attached to a dialog item.
void Repaint(CGridCtrl& grid) {
    if (grid.item()) grid.item()->Invalidate();
}

}  // namespace

// Draws the key to the section columns. All positions are fractions of the control's size, so the
// figure scales with it: at 300 by 80 the section spans x 30 to 180 and y 10 to 70, with flanges 8
// high.
void CSectionKeyPicture::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect r = item()->rect();
    const int w = r.width(), h = r.height();
    dc.FillSolidRect({0, 0, w, h}, plat::GetSysColor(plat::COLOR_BTNFACE));
    // An I section in the left part, the labels at its parts.
    const int left = w / 10, right = w * 6 / 10, top = h / 8, bottom = h * 7 / 8;
    // The minimums keep flanges and web visible in a very small control. The value web is half the
    // drawn web thickness, since the outline goes to mid - web and mid + web: a width of 300 gives
    // 10, so a web 20 wide.
    const int flange = std::max(3, h / 10), web = std::max(2, w / 30);
    const int mid = (left + right) / 2;
    // Thirteen points for twelve corners: Polyline does not close a figure, so the first point is
    // repeated at the end.
    const std::vector<plat::Point> outline = {
        {left, bottom},           {right, bottom},           {right, bottom - flange},
        {mid + web, bottom - flange}, {mid + web, top + flange}, {right, top + flange},
        {right, top},             {left, top},               {left, top + flange},
        {mid - web, top + flange}, {mid - web, bottom - flange}, {left, bottom - flange},
        {left, bottom}};
    const plat::Pen old = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(128, 0, 0)});
    dc.Polyline(outline);
    dc.SelectObject(old);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(plat::COLOR_BTNTEXT));
    const int line = dc.GetTextExtent("b").cy;
    // The clamp here and the one on the bottom label keep the text inside the control when the
    // margin above or below the section is lower than a line of text.
    dc.TextOut(left, std::max(0, top - line), "b (top)");
    dc.TextOut(right + 4, top, "t (top)");
    dc.TextOut(mid + web + 4, (top + bottom - line) / 2, "w");
    dc.TextOut(right + 4, bottom - flange - line / 2, "t (bottom)");
    dc.TextOut(left, std::min(h - line, bottom + 1), "b (bottom)");
}

CLinerDesignerDialog::CLinerDesignerDialog(GKT_Context* context, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), context_(context) {
    // Without a document, or with one that has no units, the dialog works in metric units of its
    // own. units() relies on this: it dereferences context_ only when own_units_ is empty.
    if (!context_ || !context_->get_units()) own_units_ = std::make_unique<GKT_Units>(kUnitsMetricMPa);
}

CLinerDesignerDialog::~CLinerDesignerDialog() = default;

// The constructor calls this while initialising the base class, before any member of the dialog
// exists, so it must not depend on member state.
plat::DialogTemplate CLinerDesignerDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    constexpr unsigned left_bottom = plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    constexpr unsigned right_bottom = plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Liner Designer";
    // The thick frame makes the dialog resizable, which is what the anchors below are for.
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    t.size = {470, 318};
    t.add(ControlKind::static_text, IDC_CONCRETE, "Concrete:", 7, 7, 60, 8);
    t.add(ControlKind::static_text, IDC_DEPTH_LABEL, " Depth:", 12, 21, 34, 8);
    t.add(ControlKind::edit, IDC_DEPTH, "", 48, 19, 50, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_DEPTH_UNIT, "", 102, 21, 20, 8);
    t.add(ControlKind::static_text, IDC_WIDTH_LABEL, "Width:", 12, 37, 34, 8);
    t.add(ControlKind::edit, IDC_WIDTH, "", 48, 35, 50, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_WIDTH_UNIT, "", 102, 37, 20, 8);
    t.add(ControlKind::static_text, IDC_KEY, "", 130, 4, 117, 56);
    t.add(ControlKind::static_text, IDC_BARS_LABEL, "Reinforcing Bars:", 7, 64, 80, 8);
    t.add(ControlKind::custom, IDC_BARS, "", 7, 75, 240, 86, tab | plat::WS_BORDER).class_name = "MFCGridCtrl";
    t.add(ControlKind::push_button, IDC_ADD_LAYER, "Add Layer", 7, 165, 54, 14, tab);
    t.add(ControlKind::push_button, IDC_DELETE_LAYER, "Delete Layer", 65, 165, 58, 14, tab);
    t.add(ControlKind::push_button, IDC_PICK_REBAR, "Pick Standard Rebar ...", 127, 165, 120, 14, tab);
    t.add(ControlKind::static_text, IDC_SECTIONS_LABEL, "Steel Sections:", 7, 186, 80, 8);
    auto& sections = t.add(ControlKind::custom, IDC_SECTIONS, "", 7, 197, 240, 92, tab | plat::WS_BORDER);
    sections.class_name = "MFCGridCtrl";
    // Anchored at top and bottom, this grid takes up a change in height, while the buttons under
    // it are anchored to the bottom and move with its lower edge. Anchoring only one of the two
    // would let them overlap.
    sections.anchor = plat::ANCHOR_LEFT | plat::ANCHOR_TOP | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, IDC_ADD_SECTION, "Add Section", 7, 297, 54, 14, tab).anchor = left_bottom;
    t.add(ControlKind::push_button, IDC_DELETE_SECTION, "Delete Section", 65, 297, 58, 14, tab).anchor = left_bottom;
    t.add(ControlKind::push_button, IDC_PICK_SECTION, "Pick Standard Section ...", 127, 297, 120, 14, tab).anchor =
        left_bottom;
    t.add(ControlKind::static_text, IDC_PREVIEW_LABEL, "Preview:", 256, 7, 200, 8);
    t.add(ControlKind::static_text, IDC_PREVIEW, "", 256, 19, 207, 270, plat::WS_BORDER).anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::push_button, IDC_COPY_IMAGE, "Copy Image", 256, 297, 56, 14, tab).anchor = left_bottom;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 359, 297, 50, 14, tab).anchor = right_bottom;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 413, 297, 50, 14, tab).anchor = right_bottom;
    return t;
}

const GKT_Units& CLinerDesignerDialog::units() const {
    return own_units_ ? *own_units_ : *context_->get_units();
}

std::string CLinerDesignerDialog::LengthLabel() const { return units().very_small_length_label(kUnitWord); }

bool CLinerDesignerDialog::Metric() const { return units().is_metric(); }

bool CLinerDesignerDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (GetDlgItem(IDC_KEY)) key_.SubclassDlgItem(IDC_KEY, this);
    if (GetDlgItem(IDC_DEPTH)) timer_edit_.SubclassDlgItem(IDC_DEPTH, this);
    // One timer, owned by the depth edit, serves both edits; a change of the width starts it as
    // well.
    timer_edit_.on_timer = [this](unsigned id) { OnTimer(id); };
    if (GetDlgItem(IDC_BARS)) bars_.SubclassDlgItem(IDC_BARS, this);
    if (GetDlgItem(IDC_SECTIONS)) section_grid_.SubclassDlgItem(IDC_SECTIONS, this);
    // The values are quantity, diameter, height and spacing, in that order: two layers of five
    // 25.2 bars, at heights 99 and 301, spaced 230. They must be set before FillBarGrid, which
    // sizes the grid from them.
    layers_ = {{5, 25.2, 99, 230}, {5, 25.2, 301, 230}};
    sections_.clear();
    FillBarGrid();
    FillSectionGrid();
    UpdateButtons();

    // The preview must be attached before its entity manager is asked for and filled.
    preview_.attach(this, context_, IDC_PREVIEW);
    preview_.add_scale_ruler();
    GKT_EntityManager& entities = preview_.get_entity_manager();
    // These three entities live as long as the preview's drawing. UpdatePreview moves or hides
    // them through the kept pointers, and its clean-up deletes only circles and steel shapes;
    // widening that clean-up would leave the pointers dangling.
    outline_ = new CMeasure_Rectangle;
    width_dimension_ = new CMeasure_DimLength(kDimHorizontal);
    depth_dimension_ = new CMeasure_DimLength(kDimVertical);
    entities.add_entity(outline_, false);
    entities.add_entity(width_dimension_, false);
    entities.add_entity(depth_dimension_, false);

    const std::string unit = LengthLabel();
    SetDlgItemText(IDC_WIDTH_UNIT, unit);
    SetDlgItemText(IDC_DEPTH_UNIT, unit);
    SetDlgItemText(IDC_PREVIEW_LABEL, "Preview: (all dimensions in " + unit + ")");
    UpdatePreview();
    m_tips.AddTip(IDC_DELETE_LAYER, "Select a row in the Reinforcing Bars grid");
    m_tips.AddTip(IDC_PICK_REBAR, "Select a row in the Reinforcing Bars grid");
    m_tips.AddTip(IDC_DELETE_SECTION, "Select a row in the Steel Sections grid");
    m_tips.AddTip(IDC_PICK_SECTION, "Select a row in the Steel Sections grid");
    return true;
}

// Works in both directions: to the edits it writes depth_ and width_, and from them it reads only
// while ReadDimensions has read_edits_ set.
void CLinerDesignerDialog::DoDataExchange(plat::DataExchange* pDX) {
    if (!pDX->m_bSaveAndValidate) {
        SetEditDoubleIfChanged(GetDlgItem(IDC_DEPTH), depth_);
        SetEditDoubleIfChanged(GetDlgItem(IDC_WIDTH), width_);
        return;
    }
    // Only the redraw timer reads the edits; OK and Cancel take nothing.
    if (!read_edits_) return;
    // Both reads go to locals, and the members are assigned after the second one, so a read that
    // leaves the function early changes neither dimension.
    double depth = depth_, width = width_;
    ReadDialogDouble(pDX, IDC_DEPTH, depth);
    ReadDialogDouble(pDX, IDC_WIDTH, width);
    depth_ = depth;
    width_ = width;
}

// Rows count from 1 below the header. The column order is shared with ReadBarGrid and with the
// headers in FillBarGrid; a change to one needs the same change in the others.
void CLinerDesignerDialog::SetBarRow(int row, const CLinerRebarLayer& layer) {
    bars_.SetItemText(row, 0, plat::format_c("%d", row));
    bars_.SetItemText(row, 1, plat::format_c("%d", layer.quantity));
    bars_.SetItemText(row, 2, G(layer.diameter));
    bars_.SetItemText(row, 3, G(layer.height));
    bars_.SetItemText(row, 4, G(layer.spacing));
    for (int c = 0; c < 5; ++c) bars_.SetItemFormat(row, c, kCellFormat);
}

void CLinerDesignerDialog::SetSectionRow(int row, const CLinerSteelSection& s) {
    // This order sets columns 1 to 7 and must match the order in which ReadSectionGrid takes them
    // back; a mismatch would silently swap dimensions, since six of the seven pass the same range
    // check.
    const double values[] = {s.offset_x, s.d, s.b_top, s.b_bottom, s.t_top, s.t_bottom, s.w};
    section_grid_.SetItemText(row, 0, plat::format_c("%d", row));
    for (int c = 1; c < 8; ++c) section_grid_.SetItemText(row, c, G(values[c - 1]));
    for (int c = 0; c < 8; ++c) section_grid_.SetItemFormat(row, c, kCellFormat);
}

void CLinerDesignerDialog::FillBarGrid() {
    if (!bars_.item()) return;
    const std::string unit = " [" + LengthLabel() + "]";
    SetHeaders(bars_, {" # ", "Quantity", "Diameter" + unit, "Height" + unit, "Spacing" + unit},
               int(layers_.size()));
    for (std::size_t i = 0; i < layers_.size(); ++i) SetBarRow(int(i) + 1, layers_[i]);
    // The focus goes to the first data row so that the pick button has a row to work on at once.
    // An empty grid has no row 1 to focus.
    if (!layers_.empty()) bars_.SetFocusCell(1, 1);
    StretchGridColumns(bars_);
}

void CLinerDesignerDialog::FillSectionGrid() {
    if (!section_grid_.item()) return;
    SetHeaders(section_grid_, {" # ", "Offset, X", "    d  ", "b (top)", "b (bottom)", "t (top)", "t (bottom)", "    w  "},
               int(sections_.size()));
    for (std::size_t i = 0; i < sections_.size(); ++i) SetSectionRow(int(i) + 1, sections_[i]);
    if (!sections_.empty()) section_grid_.SetFocusCell(1, 1);
    StretchGridColumns(section_grid_);
}

// Redraws everything from depth_, width_, layers_ and sections_, and reads no control. Bars and
// steel shapes are deleted and made anew, since their number may have changed; the outline and the
// dimensions are only moved.
void CLinerDesignerDialog::UpdatePreview() {
    ++redraws_;
    GKT_EntityManager& entities = preview_.get_entity_manager();
    const double d = depth_, w = width_;
    const std::string unit = LengthLabel();
    // A side of no length has nothing to show.
    const bool drawable = d > 0 && w > 0;
    {
        // The bar circles of the last drawing go; the outline and the
        // dimensions follow the section.
        CEntityMark mark;
        // Circles are marked first and deleted after the loop, so the entity list does not change
        // while it is being walked.
        for (CEntity* entity : entities.entities())
            if (dynamic_cast<CMeasure_Circle*>(entity)) entity->set_state_flag(mark.get_id());
        entities.delete_marked(mark.get_id(), false);
    }
    if (outline_) {
        outline_->SetFirstPoint(0, 0);
        outline_->SetSecondPoint(w, d);
        outline_->set_visible(drawable);
    }
    for (CMeasure_DimLength* dimension : {width_dimension_, depth_dimension_}) {
        if (!dimension) continue;
        dimension->SetTextOutline(false);
        dimension->SetNumDecimalPlaces(1);
        dimension->SetDimTextFlag(kDimValueThenText);
        dimension->SetText(unit);
        dimension->set_visible(drawable);
    }
    if (width_dimension_) {
        width_dimension_->SetFirstPoint(0, 0);
        width_dimension_->SetSecondPoint(w, 0);
        // Places the dimension line outside the section, in proportion to its size: a depth of 400
        // puts it at y = -168. The depth's line below works the same way, at x = -100 for a width
        // of 1000.
        width_dimension_->SetDimensionPoint(0, -0.42 * d);
    }
    if (depth_dimension_) {
        depth_dimension_->SetFirstPoint(0, 0);
        depth_dimension_->SetSecondPoint(0, d);
        depth_dimension_->SetDimensionPoint(-0.1 * w, 0);
    }
    for (const CLinerRebarLayer& layer : layers_) {
        const double r = layer.diameter / 2, s = layer.spacing;
        for (int i = 1; i <= layer.quantity; ++i) {
            // Bar i is centred at (i + 0.5) times the spacing: with 230, the five bars lie at x =
            // 345, 575, 805, 1035 and 1265. A spacing of 0 puts them all at x = 0.
            const double x = (i + 0.5) * s;
            auto* circle = new CMeasure_Circle;
            // The two points lie diagonally on either side of (x, height), so height is measured
            // to the bar's centre: a 25.2 bar at height 99 runs from 86.4 to 111.6.
            circle->SetFirstPoint(x - r, layer.height + r);
            circle->SetSecondPoint(x + r, layer.height - r);
            circle->set_visible(true);
            entities.add_entity(circle, false);
        }
    }
    {
        CEntityMark mark;
        entities.mark_all_of_kind(kSteelSectionEntityType, mark.get_id());
        entities.delete_marked(mark.get_id(), false);
    }
    for (const CLinerSteelSection& section : sections_) {
        auto* shape = new CSteelSectionShape;
        // The shape is placed from the middle of the concrete: with a width of 1000, a depth of
        // 400 and an offset of 50 the point is (550, 200). A negative offset moves it to the other
        // side.
        shape->BuildShape(section, {w / 2 + section.offset_x, d / 2});
        shape->set_visible(true);
        entities.add_entity(shape, false);
    }
    if (preview_.item()) preview_.item()->Invalidate();
}

// Setting the timer again under the same id restarts its delay, so a run of keystrokes leads to
// one redraw after the last of them instead of one for each.
void CLinerDesignerDialog::OnDimensionChanged() {
    if (timer_edit_.item()) timer_edit_.SetTimer(kRedrawTimer, kRedrawDelay);
}

void CLinerDesignerDialog::OnTimer(unsigned id) {
    if (id != kRedrawTimer) return;
    // The timer would repeat, so it is stopped before the read; one pause in typing gives one
    // attempt, also when the read fails and the old drawing stays.
    timer_edit_.KillTimer(kRedrawTimer);
    if (ReadDimensions()) UpdatePreview();
}

// The flag is raised just around UpdateData, which calls DoDataExchange. It must be lowered again
// on failure too, or a later exchange, such as the one on OK, would start reading the edits.
bool CLinerDesignerDialog::ReadDimensions() {
    read_edits_ = true;
    const bool read = UpdateData(true);
    read_edits_ = false;
    return read;
}

// Fails on the first bad row and then leaves the earlier rows in layers, so the caller must drop
// the result. A grid with only its header succeeds with no layers.
bool CLinerDesignerDialog::ReadBarGrid(std::vector<CLinerRebarLayer>& layers) const {
    layers.clear();
    for (int r = 1; r < bars_.GetRowCount(); ++r) {
        double quantity = 0, diameter = 0, height = 0, spacing = 0;
        if (!ReadCell(bars_, r, 1, quantity) || quantity < 1) return false;
        if (!ReadCell(bars_, r, 2, diameter) || diameter < 0.001) return false;
        if (!ReadCell(bars_, r, 3, height) || height < 0) return false;
        if (!ReadCell(bars_, r, 4, spacing) || spacing < 0) return false;
        // A count beyond an int's range is no layer anyone draws.
        if (quantity > 1e6) return false;
        // The quantity is cut to a whole number: 5.9 gives 5 bars, while 0.9 was refused above.
        // The upper limit has to be tested before this cast, because converting a double outside
        // int's range is undefined.
        layers.push_back({int(quantity), diameter, height, spacing});
    }
    return true;
}

bool CLinerDesignerDialog::ReadSectionGrid(std::vector<CLinerSteelSection>& sections) const {
    sections.clear();
    for (int r = 1; r < section_grid_.GetRowCount(); ++r) {
        double v[7] = {};
        for (int c = 1; c <= 7; ++c) {
            if (!ReadCell(section_grid_, r, c, v[c - 1])) return false;
            // Column 1 is the offset, which may be zero or negative. The six sizes after it must
            // be at least 0.001, so no shape is built without thickness.
            if (c > 1 && v[c - 1] < 0.001) return false;
        }
        CLinerSteelSection s;
        s.offset_x = v[0];
        s.d = v[1];
        s.b_top = v[2];
        s.b_bottom = v[3];
        s.t_top = v[4];
        s.t_bottom = v[5];
        s.w = v[6];
        sections.push_back(s);
    }
    return true;
}

// Takes both grids or neither: one bad cell in either keeps the former layers_ and sections_ and
// the former drawing, while the typed text stays in the grid. The flag makes a nested call return
// at once, should a grid notification arrive during the work.
void CLinerDesignerDialog::ReadGrids() {
    if (reading_grids_) return;
    reading_grids_ = true;
    std::vector<CLinerRebarLayer> layers;
    std::vector<CLinerSteelSection> sections;
    if (ReadBarGrid(layers) && ReadSectionGrid(sections)) {
        layers_ = std::move(layers);
        sections_ = std::move(sections);
        UpdatePreview();
    }
    reading_grids_ = false;
}

void CLinerDesignerDialog::UpdateButtons() {
    const auto chosen = [](const CGridCtrl& grid) {
        // This accepts any valid focus cell, the header's included, so an enabled button does not
        // prove that a data row is chosen; the handlers test that again.
        return grid.GetRowCount() > 1 && (grid.GetSelectedRange().valid() || grid.IsValid(grid.GetFocusCell()));
    };
    EnableControls(this, {IDC_DELETE_LAYER, IDC_PICK_REBAR}, chosen(bars_));
    EnableControls(this, {IDC_DELETE_SECTION, IDC_PICK_SECTION}, chosen(section_grid_));
}

// The standard bar carries a diameter for each system, so the text is taken from the matching one
// and not converted.
std::string CLinerDesignerDialog::RebarDiameterText(const CStandardRebar& bar) const {
    return G(Metric() ? bar.diameter_mm : bar.diameter_in);
}

// The standard's sizes are in millimetres. For other units they are divided by 25.4, so a depth of
// 254 becomes 10.
CLinerSteelSection CLinerDesignerDialog::SectionInGridUnits(const CStandardSection& standard) const {
    CLinerSteelSection s = SectionOfStandard(standard);
    if (Metric()) return s;
    for (double* v : {&s.d, &s.b_top, &s.b_bottom, &s.t_top, &s.t_bottom, &s.w}) *v /= kMmPerInch;
    return s;
}

// Appends a row that continues the last layer, with the diameter of the picked bar. Cancelling, or
// a pick that is not in the standard table, leaves the grid as it was.
void CLinerDesignerDialog::OnAddLayer() {
    bars_.EndCellEdit();
    CPickRebarDialog pick;
    if (pick.DoModal() != plat::IDOK) return;
    const int index = FindStandardRebar(pick.m_selection);
    if (index < 0 || !bars_.item()) return;
    const int last = bars_.GetRowCount() - 1;
    bars_.InsertRows(last + 1, 1);
    const int row = last + 1;
    // Only the header is there, so there is no layer to copy and the row gets starting values.
    if (last < 1) {
        bars_.SetItemText(row, 1, "5");
        bars_.SetItemText(row, 3, "40");
        bars_.SetItemText(row, 4, "230");
    } else {
        // Column 0 is skipped because the row number is written below; the copied height and
        // diameter are replaced as well.
        for (int c = 1; c < bars_.GetColumnCount(); ++c) bars_.SetItemText(row, c, bars_.GetItemText(last, c));
        double height = 0;
        // The new layer goes halfway between the last one and the section's depth: a height of 300
        // in a depth of 400 gives 350. If the last height is no number, the copied text stays.
        if (ReadCell(bars_, last, 3, height))
            bars_.SetItemText(row, 3, FormatNumber(height + (depth_ - height) / 2, Metric() ? 0 : 1, false));
    }
    bars_.SetItemText(row, 0, plat::format_c("%d", row));
    bars_.SetItemText(row, 2, RebarDiameterText(GetStandardRebar(index)));
    for (int c = 0; c < bars_.GetColumnCount(); ++c) bars_.SetItemFormat(row, c, kCellFormat);
    // The focus moves after the row is complete, because a change of focus can lead to ReadGrids,
    // and a row with empty cells would make it refuse both grids.
    bars_.SetFocusCell(row, 1);
    bars_.EnsureVisible(row, 1);
    StretchGridColumns(bars_);
    ReadGrids();
    UpdateButtons();
}

void CLinerDesignerDialog::OnPickRebar() {
    if (!HasFocusRow(bars_)) return Warn("Select a row in the\nReinforcing Bars grid");
    bars_.EndCellEdit();
    // The row is noted before the pick dialog opens, so the result goes to the row that was chosen
    // when the button was pressed.
    const int row = bars_.GetFocusCell().row;
    CPickRebarDialog pick;
    if (pick.DoModal() != plat::IDOK) return;
    const int index = FindStandardRebar(pick.m_selection);
    if (index < 0) return;
    bars_.SetItemText(row, 2, RebarDiameterText(GetStandardRebar(index)));
    Repaint(bars_);
    ReadGrids();
}

void CLinerDesignerDialog::OnAddSection() {
    section_grid_.EndCellEdit();
    CPickSteelSectionDialog pick(context_);
    if (pick.DoModal() != plat::IDOK) return;
    const int index = FindStandardSection(pick.m_selection);
    if (index < 0 || !section_grid_.item()) return;
    // The old row count is the index of the new last row: a header and two sections make 3, and
    // the new section goes to row 3.
    const int row = section_grid_.GetRowCount();
    section_grid_.InsertRows(row, 1);
    SetSectionRow(row, SectionInGridUnits(GetStandardSection(index)));
    section_grid_.SetFocusCell(row, 1);
    section_grid_.EnsureVisible(row, 1);
    StretchGridColumns(section_grid_);
    ReadGrids();
    UpdateButtons();
}

void CLinerDesignerDialog::OnPickSection() {
    if (!HasFocusRow(section_grid_)) return Warn("Select a row in the\nSteel Sections grid");
    section_grid_.EndCellEdit();
    const int row = section_grid_.GetFocusCell().row;
    CPickSteelSectionDialog pick(context_);
    if (pick.DoModal() != plat::IDOK) return;
    const int index = FindStandardSection(pick.m_selection);
    if (index < 0) return;
    SetSectionRow(row, SectionInGridUnits(GetStandardSection(index)));
    Repaint(section_grid_);
    ReadGrids();
}

// Shared by both delete buttons; message is shown when no row is chosen. The numbers are rewritten
// before a remaining row is chosen, and ReadGrids runs on the finished grid. UpdateButtons
// follows, since the last data row may be gone.
void CLinerDesignerDialog::DeleteSelectedRows(CGridCtrl& grid, const char* message) {
    grid.EndCellEdit();
    int first = 0, last = 0;
    if (!grid.ChosenRows(first, last)) return Warn(message);
    grid.DeleteRows(first, last);
    RenumberRows(grid);
    StretchGridColumns(grid);
    grid.ChooseRowAfterDelete(first);
    Repaint(grid);
    ReadGrids();
    UpdateButtons();
}

void CLinerDesignerDialog::OnDeleteLayer() {
    DeleteSelectedRows(bars_, "Select row(s) in the\nReinforcing Bars grid");
}

void CLinerDesignerDialog::OnDeleteSection() {
    DeleteSelectedRows(section_grid_, "Select row(s) in the\nSteel Sections grid");
}

void CLinerDesignerDialog::OnCopyImage() { preview_.copy_to_clipboard(); }

// Claims the changes of the two dimension edits and the clicks of its own buttons. Everything
// else, OK and Cancel included, goes on to the base class.
bool CLinerDesignerDialog::OnCommand(int id, int code) {
    if (code == plat::EN_CHANGE && (id == IDC_DEPTH || id == IDC_WIDTH)) {
        OnDimensionChanged();
        return true;
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_COPY_IMAGE: OnCopyImage(); return true;
        case IDC_ADD_LAYER: OnAddLayer(); return true;
        case IDC_DELETE_LAYER: OnDeleteLayer(); return true;
        case IDC_PICK_SECTION: OnPickSection(); return true;
        case IDC_ADD_SECTION: OnAddSection(); return true;
        case IDC_DELETE_SECTION: OnDeleteSection(); return true;
        case IDC_PICK_REBAR: OnPickRebar(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

bool CLinerDesignerDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    // The grid's message is handled here and still passed on, so the base class sees it too.
    if (message.id_from == IDC_BARS || message.id_from == IDC_SECTIONS) OnGridNotify(message);
    return CTipsDialog::OnNotify(message, result);
}

void CLinerDesignerDialog::OnGridNotify(const plat::NotifyMessage& message) {
    // Any grid message may have changed the focus or the selection, so the buttons are refreshed
    // on each one, while the costlier parse and redraw wait for a change of selection.
    UpdateButtons();
    // A new focus cell: the row just left may hold new values.
    if (message.code == plat::GVN_SELCHANGED) ReadGrids();
}

void CLinerDesignerDialog::on_size(plat::Size) {
    StretchGridColumns(bars_);
    StretchGridColumns(section_grid_);
}
