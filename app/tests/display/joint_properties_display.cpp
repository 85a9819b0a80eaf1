// The joint property dialog on the display, as main() composes the program,
// on a model of two joints and three stages far from the origin, opened from
// the command line: Define Joints from the Properties menu; on the second
// tab Barton-Bandis chosen, JRC typed by keys, staging with slip from stage
// 2, Define Factors with a row added and a factor typed, OK in both; the
// document holds it all as one undo step, which Ctrl+Z takes back. A second
// run ended with Cancel changes nothing; a joint's right-click "Joint
// Properties..." opens on that joint's property.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/property_display_app.h"
#include "app/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/ui_thread.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/joint_properties_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using namespace property_display;
using D = CJointPropertiesDialog;

fs::path scratch;
fs::path model_file;

// The record as the project file keeps it, and so an undo step: every
// value, and the stage entries of a staged joint in the model's stages.
bool same_as_kept(const CJointProperties& a, const CJointProperties& b, int stages) {
    CJointProperties x = a, y = b;
    for (int k = 0; k < kStageSlotCount; ++k)
        if (k >= stages || !b.staged_slip) x.stage_factors[std::size_t(k)] = y.stage_factors[std::size_t(k)];
    return x == y;
}

bool same_tables_as_kept(const std::vector<CJointProperties>& a, const std::vector<CJointProperties>& b, int stages) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_as_kept(a[i], b[i], stages)) return false;
    return true;
}

// What differs between two records, for the log.
std::string differences(const CJointProperties& a, const CJointProperties& b) {
    std::string text;
    const auto field = [&](const char* name, bool same) {
        if (!same) text += std::string(" ") + name;
    };
    field("name", a.name == b.name);
    field("colour", a.colour == b.colour);
    field("criterion", a.slip_criterion == b.slip_criterion);
    field("staged", a.staged_slip == b.staged_slip);
    field("jrc", a.jrc == b.jrc);
    field("stiffness", a.normal_stiffness == b.normal_stiffness && a.shear_stiffness == b.shear_stiffness);
    for (int k = 0; k < kStageSlotCount; ++k)
        if (!(a.stage_factors[std::size_t(k)] == b.stage_factors[std::size_t(k)]))
            text += " stage index " + std::to_string(k) + " (slip " +
                    std::to_string(a.stage_factors[std::size_t(k)].slip_allowed) + "/" +
                    std::to_string(b.stage_factors[std::size_t(k)].slip_allowed) + ")";
    return text.empty() && !(a == b) ? " another field" : text;
}

// Two regions, three stages, and two joints in the lower region: the first
// of joint property 1, the second of property 2.
void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->analysis().SetNumStages(3);
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
    GKT_EntityManager& manager = doc.get_entity_manager();
    for (int property = 0; property < 2; ++property) {
        auto& joint = dynamic_cast<CBound_Joint&>(EnterBoundary(
            manager, std::make_unique<CBound_Joint>(), {at(20, 8 + 12 * property), at(80, 8 + 12 * property)}));
        joint.SetSegmentProperty(1, property);
    }
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add joints"), "the joints are in the model");
}

class JointPropertiesApp : public PropertyDialogApp {
public:
    explicit JointPropertiesApp(const plat::RegistryStore* store) : PropertyDialogApp(store, scratch, model_file) {}

private:
    void play() override;
    void define_the_second_joint();
    void cancel_changes_nothing();
    void right_click_opens_its_property();

    const std::vector<CJointProperties>& joints() const { return doc_->GetSettings()->model_data().joints; }
};

void JointPropertiesApp::play() {
    if (!open_model()) return;
    show_model();
    define_the_second_joint();
    cancel_changes_nothing();
    right_click_opens_its_property();
    close_all();
}

void JointPropertiesApp::define_the_second_joint() {
    std::fprintf(stderr, "-- Define Joints: the second joint by the user's input\n");
    const std::vector<CJointProperties> before = joints();
    const std::size_t steps = undo_names().size();
    int shown = 0, staged_shown = 0;
    bool jrc_shown = false, jrc_hidden_before = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.select(D::IDC_TABS, 1), "a click on the second tab");
        check(user.widget_text(D::IDC_NAME) == "Joint 2", "shows the second joint");
        jrc_hidden_before = !user.widget_shown(D::IDC_JRC);
        check(user.select(D::IDC_CRITERION, 2), "Barton-Bandis chosen from the list");
        jrc_shown = user.widget_shown(D::IDC_JRC);
        // JRC typed by the keys into its edit.
        retype_by_keys(user, D::IDC_JRC, 4, "12");
        check(user.widget_text(D::IDC_JRC) == "12", "JRC reads 12");
        check(user.click(D::IDC_STAGED), "Stage Joint Properties ticked");
        check(user.widget_shown(D::IDC_SLIP_START), "the slip start shows");
        user.type(D::IDC_SLIP_START, "2");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& staged) {
            ++staged_shown;
            add_stage_with_factor(staged, "Add Stage adds a row", 1, "0.5");
        });
        check(user.click(D::IDC_DEFINE_FACTORS), "Define Factors...");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_JOINTS);
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Define Joints from the Properties menu shows the dialog");
    check(staged_shown == 1, "Define Factors shows the staged factors");
    check(jrc_hidden_before && jrc_shown, "the JRC field shows with Barton-Bandis");
    const CJointProperties& joint = joints().at(1);
    std::fprintf(stderr, "criterion %d, JRC %g, staged %d, slip %d %d %d, stage 2 defined %d factor %g\n",
                 joint.slip_criterion, joint.jrc, joint.staged_slip, joint.stage_factors[0].slip_allowed,
                 joint.stage_factors[1].slip_allowed, joint.stage_factors[2].slip_allowed,
                 joint.stage_factors[1].defined, joint.stage_factors[1].factors[0]);
    check(joint.slip_criterion == CJointProperties::kBartonBandis && joint.jrc == 12.0, "Barton-Bandis with JRC 12");
    check(joint.staged_slip == 1 && joint.stage_factors[0].slip_allowed == 0 &&
              joint.stage_factors[1].slip_allowed == 1 && joint.stage_factors[2].slip_allowed == 1,
          "staged, slip allowed from stage 2: flags 0, 1, 1");
    check(joint.stage_factors[1].defined == 1 && joint.stage_factors[1].factors[0] == 0.5,
          "stage 2's normal stiffness factor 0.5");
    std::fprintf(stderr, "the first joint:%s\n", differences(joints().at(0), before.at(0)).c_str());
    check(same_as_kept(joints().at(0), before.at(0), 3), "the first joint as it was");
    const std::vector<std::string> names = undo_names();
    check(names.size() == steps + 1 && names.front() == "Define joint properties",
          "exactly one new undo step \"Define joint properties\"");
    undo_by_keys();
    const bool undone = pump_until([&] { return same_tables_as_kept(joints(), before, 3); }, 3000);
    const std::vector<std::string> after = undo_names();
    std::fprintf(stderr, "undo steps after Ctrl+Z: %zu, the last '%s'\n", after.size(),
                 after.empty() ? "" : after.front().c_str());
    for (std::size_t i = 0; i < 2 && !undone; ++i)
        std::fprintf(stderr, "after Ctrl+Z joint %zu:%s\n", i + 1, differences(joints().at(i), before.at(i)).c_str());
    check(undone && undo_names().size() == steps, "Ctrl+Z gives the old table back");
}

void JointPropertiesApp::cancel_changes_nothing() {
    std::fprintf(stderr, "-- changes ended with Cancel\n");
    const std::vector<CJointProperties> before = joints();
    const std::vector<std::string> steps = undo_names();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.type(D::IDC_NAME, "Fault");
        user.select(D::IDC_CRITERION, 1);
        user.type(D::IDC_NORMAL_STIFFNESS, "1234");
        user.select(D::IDC_TABS, 1);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_JOINTS);
    check(pump_until([&] { return shown == 1; }, 5000), "Define Joints shows the dialog again");
    pump_pending();
    check(joints() == before, "Cancel leaves the table as it was");
    check(undo_names() == steps, "and the undo list");
}

void JointPropertiesApp::right_click_opens_its_property() {
    std::fprintf(stderr, "-- a joint's right-click menu\n");
    const std::optional<std::string> name =
        shell_script::name_from_context_menu(screen_point(at(50, 20)), 'J', D::IDC_NAME);
    check(name.has_value(), "\"Joint Properties...\" of the second joint's menu");
    check(name == "Joint 2", "the dialog opens on the joint's own property");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "joint properties", scratch, model_file,
                                          "joint properties.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<JointPropertiesApp>(&store);
                                          });
}
