// Bolts on the display, as main() composes the program, on a meshed model of
// three stages with an excavation far from the origin, opened from the
// command line: Define Bolts, on the second tab "Plain Strand Cable" chosen,
// "Add Bulges" ticked and a bulge added and typed in Define Bulges, as one
// undo step; Add Bolt by Ctrl+B with the second property installed at stage
// 2, then two clicks draw the bolt; Add Liner with a composite liner on a
// picked segment and Add Liner Moment with its stage factors typed; Add Bolt
// Pattern at 30 degrees along the pit's floor; Add Joint with its first
// point closed, drawn by clicks. Every one of these dialogs, and Add Liner
// Hinge and Add Structural Interface, ended with Cancel after edits leaves
// the model, the remembered settings and the undo list as they were; on the
// way the bolt dialog of each bolt type, Add Bolt Pattern and the bulges'
// grid are compared with their reviewed pictures (QUARVEL_UPDATE_FIXTURES=1
// makes them the reviewed pictures). Last, in a new model of one stage, the
// Add dialogs' staging is disabled and Add Liner Hinge asks nothing.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"
#include "model/objects/boundaries/bound_joint.h"
#include "ui/properties/add_bolt_dialog.h"
#include "ui/properties/add_joint_dialog.h"
#include "ui/properties/add_liner_dialog.h"
#include "ui/properties/stage_factor_dialog.h"
#include "ui/properties/bolt_properties_dialog.h"
#include "ui/properties/define_bulges_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using Mode = InteractiveMode;
using D = CBoltPropertiesDialog;
using SC = CStagingControls;

// Both paths are filled in before the factory in main() runs, because BoltsApp's constructor reads
// them: scratch goes to RecordedApp and model_file onto the command line.
fs::path scratch;
fs::path model_file;

// The model lies this far from the origin on purpose of precision: near y = 4500000 a float steps
// by 0.5, so a coordinate passed through single precision would miss the points clicked below.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
// Turns the small coordinates used throughout into world ones: at(40, 50) is (500040, 4500050).
// Geometry and clicks both go through it, so moving kX0 or kY0 moves them together.
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// A box of 100 by 60 with a pit of 20 at the middle of its top, meshed.
void MakeStagedModel(CQuarvelDoc& doc, int stages) {
    // The stage count is set before the commit and the mesh, so both are made on a model that
    // already has its stages.
    doc.GetSettings()->analysis().SetNumStages(stages);
    GKT_EntityManager& manager = doc.get_entity_manager();
    // The pit's top edge lies on the box's top at y = 60. That leaves a floor from (40, 40) to
    // (60, 40) and walls at x = 40 and x = 60, which the liner and pattern picks below click on;
    // changing these corners means changing those clicks.
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), {at(40, 40), at(60, 40), at(60, 60), at(40, 60)});
    doc.GetSettings()->model_data().approximate_element_count = 300;
    // Cleared first, then marked, so that CommitEdit() sees the geometry mark and not whatever the
    // calls above may have raised.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
    // The calls run left to right and stop at the first failure: no mesh is tried on boundaries
    // that did not discretize.
    check(doc.Discretize() && doc.CreateMesh() && doc.GetStageMesh() != nullptr, "and its mesh");
}

// Three stages leave room for the stages 2 and 3 typed into the dialogs and for three moment
// factors. one_stage_model() calls MakeStagedModel() itself with 1.
void MakeModel(CQuarvelDoc& doc) { MakeStagedModel(doc, 3); }

// The reviewed pictures of the dialogs.
fs::path reviewed(const std::string& name) { return fs::path(BOLTS_PICTURES) / name; }

// Seventeen significant digits tell any two different doubles apart, so a change too small to see
// in a dialog still changes the text. The longest line is 5 ints of 11 characters, 3 doubles of 24
// and 8 separators, 135 in all, which fits the 200.
std::string format_params(const CBoltPatternParams& p) {
    char text[200];
    std::snprintf(text, sizeof text, "%d %.17g %.17g %.17g %d %d %d %d;", p.kind, p.angle, p.length, p.spacing,
                  p.property_index, p.install_stage, p.remove_stage, p.remove);
    return text;
}

// The remembered settings of the Add dialogs, as text to compare.
std::string remembered(const CToolSettings& t) {
    // The single bolt and the pattern keep their settings in the same record type, so one
    // formatter serves both; the fixed order tells them apart in the text.
    std::string text = format_params(t.single_bolt) + format_params(t.bolt_pattern);
    char more[300];
    const CLinerOperation& l = t.liner;
    // At most 17 ints of 11 characters, one double of 24 and 23 separators, 234 in all, fit the
    // 300. A field added to the format needs this sum done again, since snprintf cuts a longer
    // text short and the cut part would drop out of the comparison.
    std::snprintf(more, sizeof more, "%d %d %d %d %d %d; %d %d %d; %d %d %d; %d %d %d; %.17g %d; %d;", l.composite,
                  l.liner_index, l.composite_index, l.install_stage, l.remove_stage, l.remove,
                  t.new_joint.property_index, t.new_joint.end_condition, t.new_joint.install_stage,
                  t.new_structural.property_index, t.new_structural.end_condition, t.new_structural.install_stage,
                  t.hinge.install_stage, t.hinge.remove_stage, t.hinge.is_removed, t.moment.moment, t.moment.staged,
                  t.last_rows.bolt);
    text += more;
    // Six decimals are enough for the whole numbers typed as factors here: a first factor of 1
    // changed to 7 turns 1.000000 into 7.000000.
    for (const double factor : t.moment.factors) text += " " + std::to_string(factor);
    return text;
}

// What a dialog ended with Cancel must leave as it was.
struct Kept {
    // A copy and not a reference, so it stays as it was while a dialog works on the live settings.
    CModelData data;
    // Entities are compared by their number and the mesh by its presence; the properties are
    // compared by value through data.
    std::size_t entities = 0;
    bool meshed = false;
    std::vector<std::string> undo;
    std::string settings;
    // Compares member by member, so a field added to this struct joins the check by itself,
    // provided its type has an operator==.
    bool operator==(const Kept&) const = default;
};

// The whole client area of the dialog shown, once the screen has settled.
plat::Image dialog_shot(plat::WxDialogUser& user, const plat::Rect& in_client = {}) {
    // The pointer is parked in the screen's corner so that no control is drawn as hovered, and the
    // frames let that redraw happen before the picture is taken.
    move_mouse({1, 1});
    wait_for_frames();
    const plat::Size client = user.window_client_size();
    // The default rectangle has no width and stands for the whole client area; a caller passes a
    // control's rectangle to compare that part alone, as the bulges' grid does.
    const plat::Rect area = in_client.width() > 0 ? in_client : plat::Rect{0, 0, client.cx, client.cy};
    return shell_script::settled_screen(shell_script::client_on_screen(user, area));
}

class BoltsApp : public shell_script::RecordedApp {
public:
    // The path goes in as a command line argument, so the application opens the model as it starts
    // and play() has just to wait for the view.
    explicit BoltsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void define_a_cable_with_bulges();
    void add_a_bolt();
    void add_a_composite_liner_and_a_moment();
    void add_a_bolt_pattern();
    void add_a_joint();
    // One dialog to open, edit and cancel. The edit runs while the dialog is shown and must leave
    // it open, because cancel_changes_nothing() clicks Cancel afterwards.
    struct CancelCase {
        const char* name;
        unsigned command;
        std::function<void(plat::WxDialogUser&)> edit;
    };
    // Runs the cases in order, each against a state taken just before it. No mode may be running
    // at the start, since the check after Cancel expects Idle.
    void cancel_changes_nothing(const std::vector<CancelCase>& cases);
    void cancel_the_bolt_dialogs();
    void cancel_the_interface_dialogs();
    void one_stage_model();

    // The values stand in the order of Kept's fields, as the aggregate is filled by position.
    Kept kept() const {
        return {doc_->GetSettings()->model_data(), doc_->get_entity_manager().entities().size(),
                doc_->GetStageMesh() != nullptr, undo_names(), remembered(doc_->GetToolSettings())};
    }

    // A reference into the current document's settings, so it shows edits at once. It must not be
    // kept across one_stage_model(), which changes doc_.
    const std::vector<CBoltProperties>& bolts() const { return doc_->GetSettings()->model_data().bolts; }
    // Collected anew on each call, in the manager's order, with pointers the manager keeps owning.
    // Calling it again is what lets the pump_until() conditions see a bolt appear.
    std::vector<CSupport_Bolts*> bolt_entities() const {
        std::vector<CSupport_Bolts*> found;
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e)) found.push_back(bolt);
        return found;
    }
    std::vector<std::string> undo_names() const { return shell_script::undo_names(*doc_); }
    // Goes from world to the view's device coordinates by the mapper, then to the screen, where
    // the mouse works. The mapper is read at the call, so a point follows the current zoom.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // Frames pass after the move, the press and the release, so the running mode handles one event
    // before the next arrives. Sent together, a press could be handled before the mode has
    // followed the pointer.
    void click_at(const DPoint& world) {
        move_mouse(screen_point(world));
        wait_for_frames();
        press_left();
        wait_for_frames();
        release_left();
        wait_for_frames();
    }
    Mode mode() const { return static_cast<Mode>(doc_->mode); }

    // Null until play() finds the opened model, and pointed at the new model by one_stage_model().
    // The helpers above use them without a test, so they may be called just between those points.
    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

// The order of the parts matters. The cable with bulges must exist before the bolt dialogs are
// cancelled, the mesh must last until the joint is added, and the one-stage model comes last
// because it replaces view_ and doc_.
void BoltsApp::play() {
    // There is no earlier view to tell the new one from, hence the null.
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() != nullptr, "the saved model opens with its mesh");
    if (!doc_ || !doc_->GetStageMesh()) return close_all();
    // Shows x from -10 to 110 and y from 75 down to -15 in the model's small coordinates, a margin
    // of 10 and 15 around the 100 by 60 box, so that every point clicked below is on the screen.
    shell_script::show_world(*view_, kX0 - 10, kY0 + 75, 120, 90);
    define_a_cable_with_bulges();
    add_a_bolt();
    add_a_composite_liner_and_a_moment();
    add_a_bolt_pattern();
    cancel_the_bolt_dialogs();
    add_a_joint();
    cancel_the_interface_dialogs();
    one_stage_model();
    close_all();
}

void BoltsApp::define_a_cable_with_bulges() {
    std::fprintf(stderr, "-- Define Bolts: the second bolt made a cable with bulges\n");
    // Counted before the command, so the check at the end can tell exactly one new step from two,
    // one for each dialog.
    const std::size_t steps = undo_names().size();
    int shown = 0, bulges_shown = 0;
    std::vector<std::string> labels;
    // The script is set before the command that opens the dialog. It writes to this function's
    // locals by reference, which is why the function waits for it below before reading them.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.select(D::IDC_TABS, 1), "a click on the second tab");
        check(user.select(D::IDC_TYPE, kBoltPlainStrandCable), "Plain Strand Cable chosen from the list");
        // Read after the type is chosen, since the labels change with it, and checked later,
        // outside the dialog.
        for (const int id : {D::IDC_LABEL1, D::IDC_LABEL2, D::IDC_LABEL3, D::IDC_LABEL4, D::IDC_LABEL5})
            labels.push_back(user.widget_text(id));
        check(user.click(D::IDC_BULGES), "Add Bulges ticked");
        // Define Bulges opens from within this dialog, so its script is set while the outer one is
        // still running and before the button is clicked.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& bulges) {
            ++bulges_shown;
            check(bulges.click(CDefineBulgesDialog::IDC_ADD), "Add Bulge adds a row");
            // The new row's position has the focus: typed over.
            wait_for_frames();
            type_text("62");
            // Return ends the cell's edit, so 62 is in the row before the second Add works from
            // it.
            press_key(plat::VK_RETURN);
            wait_for_frames();
            check(bulges.click(CDefineBulgesDialog::IDC_ADD), "and another");
            wait_for_frames();
            bulges.click(plat::IDOK);
        });
        check(user.click(D::IDC_DEFINE_BULGES), "Define Bulges ...");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_BOLTS);
    // Waits for the undo step as well as for the dialog, because the script counts itself as shown
    // before its OK has changed the model.
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Define Bolts from the Properties menu shows the dialog");
    check(bulges_shown == 1, "Define Bulges shows the bulges");
    for (const std::string& label : labels) std::fprintf(stderr, "label '%s'\n", label.c_str());
    const std::vector<std::string> expected = {"Borehole Diameter (mm):", "Cable Diameter (mm):",
                                               "Cable Modulus,E (MPa):", "Cable Peak (MN):", "Water Cement Ratio:"};
    check(labels == expected, "the labels follow the cable");
    // Index 1 is the second tab chosen in the script. at() throws instead of reading past the end
    // if the model has a single bolt property.
    const CBoltProperties& cable = bolts().at(1);
    std::string positions;
    for (const double p : cable.GetBulges()) positions += " " + std::to_string(p);
    std::fprintf(stderr, "type %d, bulges on %d,%s\n", cable.bolt_type, cable.bulges_on, positions.c_str());
    check(cable.bolt_type == kBoltPlainStrandCable && cable.bulges_on == 1, "the record is a cable with bulges");
    // 62 was typed over the first added row and 81 is what the second Add proposed; 25 is not
    // typed here. Whole numbers are exact in a double, so comparing with == is sound.
    check(cable.GetBulges() == std::vector<double>({25, 62, 81}), "at 25, 62 and the proposed 81");
    // The newest step comes first in this list, hence front().
    const std::vector<std::string> names = undo_names();
    check(names.size() == steps + 1 && names.front() == "Define bolt properties",
          "exactly one new undo step \"Define bolt properties\"");
}

void BoltsApp::add_a_bolt() {
    std::fprintf(stderr, "-- Ctrl+B: Add Bolt with the second property from stage 2\n");
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.select(CAddBoltDialog::IDC_PROPERTY, 1), "the second property chosen");
        // Stages are typed from 1 and stored from 0: the "2" here is the install stage 1 checked
        // on the bolt below. The property's row, 1, is already counted from 0.
        check(user.type(SC::IDC_INSTALL, "2"), "install at stage 2");
        user.click(plat::IDOK);
    });
    // The shortcut goes to the window with the focus, so the view gets it first and the pending
    // messages are handled before the key is pressed.
    view_->SetFocus();
    pump_pending();
    press_key('B', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return shown == 1 && mode() == Mode::AddBolt; }, 5000),
          "Ctrl+B shows Add Bolt, then the add-bolt mode runs");
    const std::size_t before = bolt_entities().size();
    // Both points lie in the ground left of the pit, whose wall is at x = 40.
    click_at(at(20, 20));
    click_at(at(30, 25));
    check(pump_until([&] { return bolt_entities().size() == before + 1; }, 3000), "two clicks add a bolt");
    // Tested again because check() lets the run go on after a failure, and back() on an empty list
    // is undefined.
    if (bolt_entities().size() == before + 1) {
        const CSupport_Bolts* bolt = bolt_entities().back();
        std::fprintf(stderr, "bolt property %d, install stage %d\n", bolt->GetPropertyIndex(), bolt->GetInstallStage());
        check(bolt->GetPropertyIndex() == 1 && bolt->GetInstallStage() == 1,
              "with the second property, installed at stage index 1");
    }
    // Adding a bolt does not end the mode, so Escape does, and the next part starts from Idle.
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return mode() == Mode::Idle; }, 2000);
}

void BoltsApp::add_a_composite_liner_and_a_moment() {
    std::fprintf(stderr, "-- Add Liner with a composite liner, then Add Liner Moment staged\n");
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.click(CAddLinerDialog::IDC_COMPOSITE), "Composite Liner ticked");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(pump_until([&] { return shown == 1 && mode() == Mode::AddLiner; }, 5000),
          "Add Liner shows its dialog, then the picking runs");
    check(doc_->GetToolSettings().liner.composite == 1, "the composite liner is remembered");
    // Counted after the dialog is done, so the one step expected is the liner's own.
    const std::size_t steps = undo_names().size();
    // The middle of the pit's left wall, which runs from (40, 40) to (40, 60). The click picks the
    // segment and Enter applies the liner to what is picked.
    click_at(at(40, 50));
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return undo_names().size() == steps + 1; }, 3000), "the picked segment gets its liner");
    std::fprintf(stderr, "step '%s'\n", undo_names().empty() ? "" : undo_names().front().c_str());
    pump_until([&] { return mode() == Mode::Idle; }, 2000);

    int moment_shown = 0, factors_shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++moment_shown;
        check(user.type(CAddLinerMomentDialog::IDC_MOMENT, "5"), "a moment of 5");
        check(user.click(CAddLinerMomentDialog::IDC_STAGED), "Stage moment ticked");
        // As with the bulges, the inner dialog's script is set before the button that opens it is
        // clicked.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& factors) {
            ++factors_shown;
            // The first factor's cell has the focus: each typed and ended with Return.
            wait_for_frames();
            // One factor for each of the three stages. Return enters the value and takes the
            // typing on to the next cell, so no cell is clicked in between.
            for (const char* factor : {"1", "2", "3"}) {
                type_text(factor);
                press_key(plat::VK_RETURN);
                wait_for_frames();
            }
            factors.click(plat::IDOK);
        });
        check(user.click(CAddLinerMomentDialog::IDC_FACTORS), "Stage Factors...");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_LINER_MOMENT);
    check(pump_until([&] { return moment_shown == 1 && mode() == Mode::AddLinerMoment; }, 5000),
          "Add Liner Moment shows its dialog, then the picking runs");
    check(factors_shown == 1, "Stage Factors shows the grid");
    const CLinerMoment& moment = doc_->GetToolSettings().moment;
    std::fprintf(stderr, "moment %g staged %d factors %g %g %g %g %g\n", moment.moment, moment.staged,
                 moment.factors[0], moment.factors[1], moment.factors[2], moment.factors[3], moment.factors[304]);
    // The last typed factor is carried on: after 1, 2 and 3 the record reads 1, 2, 3, 3 and so on,
    // up to kStageCount and past the model's own three stages.
    bool later = true;
    for (int i = 2; i < kStageCount; ++i) later = later && moment.factors[std::size_t(i)] == 3.0;
    check(moment.moment == 5.0 && moment.staged == 1 && moment.factors[0] == 1.0 && moment.factors[1] == 2.0 && later,
          "the moment record holds 1, 2 and 3 for every later stage index");
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return mode() == Mode::Idle; }, 2000);
}

void BoltsApp::add_a_bolt_pattern() {
    std::fprintf(stderr, "-- Add Bolt Pattern at 30 degrees along the pit's floor\n");
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // The radio button is clicked before the angle is typed, so that the pattern is of the
        // angle kind and the 30 counts for it; params.kind is checked below.
        shell_script::click_widget(user, CAddBoltPatternDialog::IDC_ANGLE_RADIO);
        check(user.type(CAddBoltPatternDialog::IDC_ANGLE, "30"), "30 degrees");
        check(user.type(CAddBoltPatternDialog::IDC_LENGTH, "3"), "length 3");
        check(user.type(CAddBoltPatternDialog::IDC_SPACING, "1.5"), "spacing 1.5");
        user.click(plat::IDOK);
    });
    const std::size_t before = bolt_entities().size();
    shell_script::command(*host_, QV_CMD_ADD_BOLT_PATTERN);
    check(pump_until([&] { return shown == 1 && mode() == Mode::AddBoltPattern; }, 5000),
          "Add Bolt Pattern shows its dialog, then its mode runs");
    const CBoltPatternParams& params = doc_->GetToolSettings().bolt_pattern;
    check(params.kind == CBoltPatternParams::kAngle && params.angle == 30.0 && params.length == 3.0 &&
              params.spacing == 1.5,
          "the pattern remembers the angle, length and spacing");
    // The first click is on the floor's left corner. The move to the middle gives the mode a
    // pointer position on the way, and the last click ends at the right corner's x. Both later
    // points are at y = 39, one unit into the ground below the floor.
    click_at(at(40, 40));
    move_mouse(screen_point(at(50, 39)));
    wait_for_frames();
    click_at(at(60, 39));
    // How many bolts come depends on the spacing along the floor, so the check asks for more than
    // before and the number is just printed.
    check(pump_until([&] { return bolt_entities().size() > before; }, 5000), "picking the floor adds the bolts");
    std::fprintf(stderr, "bolts added along the floor: %zu\n", bolt_entities().size() - before);
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return mode() == Mode::Idle; }, 2000);
}

void BoltsApp::add_a_joint() {
    std::fprintf(stderr, "-- Add Joint: first point closed, last point open\n");
    int shown = 0;
    // Kept under a name because it is used in two ways: run at once if the joint's dialog comes
    // first, or set as the next script if the mesh's question does. It alone counts shown, so the
    // question is not taken for the dialog.
    const auto joint_script = [&](plat::WxDialogUser& user) {
        ++shown;
        shell_script::click_widget(user, CAddInterfaceDialog::IDC_FIRST_CLOSED);
        user.click(plat::IDOK);
    };
    // The mesh goes with a new joint: its question may come first.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        // The two dialogs are told apart by a control that the joint's dialog has. The next script
        // is set before OK, since the joint's dialog may open as soon as the question closes.
        if (!user.widget_shown(CAddInterfaceDialog::IDC_FIRST_CLOSED)) {
            std::fprintf(stderr, "the mesh's question first: OK\n");
            plat::set_wx_dialog_script(joint_script);
            user.click(plat::IDOK);
            return;
        }
        joint_script(user);
    });
    shell_script::command(*host_, QV_CMD_ADD_JOINT);
    check(pump_until([&] { return shown == 1 && mode() == Mode::AddJoint; }, 5000),
          "Add Joint shows its dialog, then the drawing runs");
    // The model is made without joints, so a list of exactly one is the joint drawn here.
    const auto joints = [this] {
        std::vector<CBound_Joint*> found;
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (auto* joint = dynamic_cast<CBound_Joint*>(e)) found.push_back(joint);
        return found;
    };
    click_at(at(10, 10));
    click_at(at(30, 15));
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return joints().size() == 1; }, 3000), "two clicks and Enter draw the joint");
    if (joints().size() == 1) {
        std::fprintf(stderr, "end condition %d\n", joints()[0]->GetEndCondition());
        // First point closed and last point open is stored as 2.
        check(joints()[0]->GetEndCondition() == 2, "with end condition 2");
    }
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return mode() == Mode::Idle; }, 2000);
}

void BoltsApp::cancel_changes_nothing(const std::vector<CancelCase>& cases) {
    for (const CancelCase& c : cases) {
        std::fprintf(stderr, "-- %s ended with Cancel after edits\n", c.name);
        // Taken anew for each case, so a case is judged by its own effect and not by what an
        // earlier one left.
        const Kept before = kept();
        int shown = 0;
        plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
            ++shown;
            // The edit may set scripts of its own for inner dialogs; those have closed by the time
            // Cancel is clicked here.
            c.edit(user);
            user.click(plat::IDCANCEL);
        });
        shell_script::command(*host_, c.command);
        check(pump_until([&] { return shown == 1; }, 5000), (std::string(c.name) + " shows its dialog").c_str());
        // Lets whatever the closing dialog has posted run first, so that a late change is seen by
        // the two checks below.
        pump_pending();
        check(mode() == Mode::Idle, "no mode starts");
        check(kept() == before, "the model, the remembered settings and the undo list stay as they were");
    }
}

void BoltsApp::cancel_the_bolt_dialogs() {
    using M = CAddLinerMomentDialog;
    using P = CAddBoltPatternDialog;
    // Some of these lambdas capture by reference. That holds because cancel_changes_nothing() runs
    // them to the end before this function returns.
    const CancelCase cases[] = {
        {"Define Bolts", QV_CMD_DEFINE_BOLTS,
         [&](plat::WxDialogUser& user) {
             // The cable of the second tab in each type's clothes, the cable last.
             check(user.select(D::IDC_TABS, 1), "the second tab");
             for (const int type : {kBoltEndAnchored, kBoltFullyBonded, kBoltSwellex, kBoltTieback,
                                    kBoltPlainStrandCable}) {
                 check(user.select(D::IDC_TYPE, type), "a bolt type chosen");
                 // The file's name carries the type's number, so renumbering the bolt types would
                 // look for other pictures.
                 const std::string picture = "bolt_dialog_type" + std::to_string(type) + ".png";
                 const std::string what = "the dialog of bolt type " + std::to_string(type) + " looks as reviewed";
                 check(shell_script::looks_as_reviewed(dialog_shot(user), reviewed(picture)), what.c_str());
             }
             user.type(D::IDC_NAME, "Renamed");
             int bulges_shown = 0;
             plat::set_wx_dialog_script([&](plat::WxDialogUser& bulges) {
                 ++bulges_shown;
                 // Compares the grid's rectangle alone, before a bulge is added, so it shows the
                 // cable as define_a_cable_with_bulges() left it: 25, 62 and 81.
                 const plat::Image grid = dialog_shot(bulges, bulges.widget_rect(CDefineBulgesDialog::IDC_GRID));
                 check(shell_script::looks_as_reviewed(grid, reviewed("bulges_grid.png")),
                       "the bulges' grid looks as reviewed");
                 check(bulges.click(CDefineBulgesDialog::IDC_ADD), "a bulge added");
                 // Cancelled at both levels: this drops the added bulge, and the outer Cancel
                 // drops the new name and the type changes.
                 bulges.click(plat::IDCANCEL);
             });
             check(user.click(D::IDC_DEFINE_BULGES), "Define Bulges ...");
             check(bulges_shown == 1, "shows the cable's bulges");
         }},
        {"Add Bolt", QV_CMD_ADD_BOLT,
         [](plat::WxDialogUser& user) {
             // Add Bolt was last accepted with the second property and stage 2. The first property
             // and stage 3 differ from both, so settings kept in spite of Cancel would show.
             user.select(CAddBoltDialog::IDC_PROPERTY, 0);
             user.type(SC::IDC_INSTALL, "3");
         }},
        {"Add Bolt Pattern", QV_CMD_ADD_BOLT_PATTERN,
         [&](plat::WxDialogUser& user) {
             // Compared before the edits below, so the picture is of the dialog as it opens.
             check(shell_script::looks_as_reviewed(dialog_shot(user), reviewed("add_bolt_pattern.png")),
                   "Add Bolt Pattern looks as reviewed");
             shell_script::click_widget(user, P::IDC_RADIAL);
             user.type(P::IDC_LENGTH, "9");
             user.type(P::IDC_SPACING, "4");
             user.click(SC::IDC_REMOVE);
         }},
        {"Add Liner", QV_CMD_ADD_LINER,
         [](plat::WxDialogUser& user) {
             user.click(CAddLinerDialog::IDC_COMPOSITE);
             user.type(SC::IDC_INSTALL, "2");
         }},
        {"Add Liner Hinge", QV_CMD_ADD_LINER_HINGE,
         [](plat::WxDialogUser& user) {
             // Removal is ticked before its stage is typed, and the removal at 3 comes after the
             // installation at 2.
             user.type(SC::IDC_INSTALL, "2");
             user.click(SC::IDC_REMOVE);
             user.type(SC::IDC_REMOVE_STAGE, "3");
         }},
        {"Add Liner Moment", QV_CMD_ADD_LINER_MOMENT,
         [&](plat::WxDialogUser& user) {
             // The moment accepted earlier was 5 and its first factor 1, so -8 here and 7 in the
             // grid would both show in the remembered settings.
             user.type(M::IDC_MOMENT, "-8");
             int factors_shown = 0;
             plat::set_wx_dialog_script([&](plat::WxDialogUser& factors) {
                 ++factors_shown;
                 wait_for_frames();
                 type_text("7");
                 press_key(plat::VK_RETURN);
                 wait_for_frames();
                 factors.click(plat::IDCANCEL);
             });
             user.click(M::IDC_FACTORS);
             check(factors_shown == 1, "Stage Factors shows its grid");
         }},
    };
    cancel_changes_nothing({std::begin(cases), std::end(cases)});
}

void BoltsApp::cancel_the_interface_dialogs() {
    using I = CAddInterfaceDialog;
    // One edit serves both commands, which share the dialog class. It expects that dialog to come
    // first, so this part runs after add_a_joint(), when the mesh and its question are already
    // gone.
    const auto edit = [](plat::WxDialogUser& user) {
        check(user.widget_shown(I::IDC_BOTH_OPEN), "the end conditions show");
        shell_script::click_widget(user, I::IDC_BOTH_OPEN);
        user.type(SC::IDC_INSTALL, "3");
    };
    cancel_changes_nothing({{"Add Joint", QV_CMD_ADD_JOINT, edit},
                            {"Add Structural Interface", QV_CMD_ADD_STRUCTURAL_INTERFACE, edit}});
}

void BoltsApp::one_stage_model() {
    std::fprintf(stderr, "-- a new model of one stage\n");
    // The view shown before File New, so that the wait below can tell the new model's view from
    // it.
    GKT_ViewCAD* const old = ActiveCadView();
    shell_script::command(*host_, plat::ID_FILE_NEW);
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(old));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr, "File New shows a new model");
    // Returning is enough: play() goes on to close_all().
    if (!doc_) return;
    MakeStagedModel(*doc_, 1);
    shell_script::show_world(*view_, kX0 - 10, kY0 + 75, 120, 90);

    // Tries the removal box by a click, which must be refused, then requires the whole group to
    // exist and be disabled; a control not found counts as a failure. The stage shown is "1"
    // because the stored first stage is 0.
    const auto staging_disabled = [](plat::WxDialogUser& user) {
        bool disabled = !user.click(SC::IDC_REMOVE);
        for (const int id : {SC::IDC_GROUP, SC::IDC_INSTALL_LABEL, SC::IDC_INSTALL, SC::IDC_INSTALL_SPIN,
                             SC::IDC_REMOVE, SC::IDC_REMOVE_STAGE, SC::IDC_REMOVE_SPIN}) {
            const plat::DlgItem* item = user.dialog().GetDlgItem(id);
            disabled = disabled && item && !item->IsWindowEnabled();
        }
        return disabled && user.widget_text(SC::IDC_INSTALL) == "1";
    };
    // Counts on through the three scripts below: 1 after Add Bolt, 2 after Add Liner, and still 2
    // after Add Liner Hinge if no dialog came.
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(staging_disabled(user), "Add Bolt's staging is disabled, installed at stage 1");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_ADD_BOLT);
    check(pump_until([&] { return shown == 1; }, 5000), "Add Bolt shows its dialog");

    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(staging_disabled(user), "Add Liner's staging is disabled, installed at stage 1");
        // OK and not Cancel, because the liner is then really picked on the one-stage model.
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(pump_until([&] { return shown == 2 && mode() == Mode::AddLiner; }, 5000),
          "Add Liner shows its dialog, then the picking runs");
    const std::size_t steps = undo_names().size();
    click_at(at(40, 50));
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return undo_names().size() == steps + 1; }, 3000), "the pit's wall gets its liner");
    pump_until([&] { return mode() == Mode::Idle; }, 2000);

    // Set although no dialog is expected: should one come, it is counted and cancelled, and the
    // check fails instead of the run waiting for a user.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_ADD_LINER_HINGE);
    check(pump_until([&] { return mode() == Mode::AddLinerHinge; }, 5000), "Add Liner Hinge starts picking");
    // Gives a dialog that opens late the time to be counted before shown is checked.
    wait_for_frames();
    check(shown == 2, "without a dialog");
    const CLinerHinge& hinge = doc_->GetToolSettings().hinge;
    check(hinge.install_stage == 0 && hinge.is_removed == 0, "the hinge is installed at the first stage, never removed");
    // The script holds a reference to this function's shown, so it is taken away before the
    // function returns.
    plat::set_wx_dialog_script(nullptr);
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return mode() == Mode::Idle; }, 2000);
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel builds the model and the factory makes the application that opens it from
    // model_file. The application keeps the store's address, so the store must outlive it.
    return shell_script::made_then_opened(argc, argv, "bolts", scratch, model_file, "bolts.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<BoltsApp>(&store);
                                          });
}
