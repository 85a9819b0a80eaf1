// The progress of meshing on the display, as main() composes the program: a
// saved tunnel at real-world coordinates asking for a uniform mesh of about
// 100,000 elements, opened from the command line. Ctrl+M shows the progress
// window once the command has run for half a second, painted, with its phase
// and a count; its Cancel stops the command, which leaves the model as it
// was: no mesh, no discretization, no undo step, the same model file; the
// main window takes input again. The script goes by the program's events,
// whatever the build's speed: the clock the window reads runs half a second
// ahead once the generator has begun, so that the window shows then, and the
// script looks at the window at every pump of the command (the program's
// idle time, which each pump gives), clicking Cancel while it runs.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/mesh_command_progress.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/progress_dialog.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/project_settings.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/message_pump.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr int kAskedElements = 100000;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// A box of 100 by 60 with a round opening of radius 5, a uniform mesh of
// about 100,000 elements asked for.
void MakeModel(CQuarvelDoc& doc) {
    CModelData& setup = doc.GetSettings()->model_data();
    setup.mesh_type = kSettingsMeshUniform;
    setup.approximate_element_count = kAskedElements;
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    std::vector<DPoint> opening;
    for (int i = 0; i < 32; ++i) {
        const double a = 6.283185307179586 * i / 32.0;
        opening.push_back(at(50 + 5 * std::cos(a), 30 + 5 * std::sin(a)));
    }
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), opening);
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
}

// The progress window on the screen; null while there is none or it is hidden.
plat::Dialog* shown_progress_window() {
    for (plat::Dialog* dialog : plat::modeless_dialogs())
        if (dialog->IsWindowVisible() && dialog->GetDlgItem(CProgressDialog::kProgressBarId) != nullptr &&
            dialog->dialog_host() != nullptr)
            return dialog;
    return nullptr;
}

// The system's milliseconds, and as much ahead as the window waits once the
// progress window, shown or not, says the generator has begun.
std::uint32_t clock_ahead_while_generating() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    static const std::string generating =
        CMeshCommandProgress::PhaseText(MeshCommandPhase::generate, kAskedElements);
    for (plat::Dialog* dialog : plat::modeless_dialogs())
        if (dialog->GetDlgItem(CProgressDialog::kProgressBarId) != nullptr &&
            dialog->GetDlgItemText(CProgressDialog::kStatusTextId).rfind(generating, 0) == 0)
            return std::uint32_t(now.count()) + CMeshCommandProgress::kShowDelayMs + 1;
    return std::uint32_t(now.count());
}

plat::Rect on_screen(plat::Dialog& dialog, const plat::Rect& r) {
    const plat::Point tl = dialog.dialog_host()->client_to_screen({r.left, r.top});
    return {tl.x, tl.y, tl.x + r.width(), tl.y + r.height()};
}

class MeshProgressApp : public shell_script::RecordedApp {
public:
    explicit MeshProgressApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

    // Each pump of the command gives the program its idle time: the script
    // looks at the window then, while the command runs.
    bool OnIdle(long count) override {
        const bool more = RecordedApp::OnIdle(count);
        // The script's input is handled as it is made, idle time included:
        // a look is never begun inside another.
        if (watching_ && !clicked_ && !looking_) {
            looking_ = true;
            look_at_window();
            looking_ = false;
        }
        return more;
    }

private:
    void play() override;
    void look_at_window();

    // The model as its file has it.
    std::string model_text() {
        const fs::path path = scratch / "model_now.fea";
        check(doc_->WriteModelFile(path, true), "the model can be written");
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int steps() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return int(names.size());
    }

    CQuarvelDoc* doc_ = nullptr;
    bool watching_ = false;
    bool looking_ = false;
    // What the window showed when it came, and when it was painted: its
    // status text, the highlight of its bar and the dark pixels of its text.
    std::string first_text_, seen_text_;
    int bar_pixels_ = 0;
    int text_pixels_ = 0;
    bool clicked_ = false;
};

// Once the window shows, what it says is read; once it is painted, with a
// count in its text, its Cancel is clicked. The click has reached the
// program when this returns: the pump handles it before the command goes on.
void MeshProgressApp::look_at_window() {
    plat::Dialog* window = shown_progress_window();
    if (!window) return;
    seen_text_ = window->GetDlgItemText(CProgressDialog::kStatusTextId);
    if (first_text_.empty()) first_text_ = seen_text_;
    if (seen_text_.find_first_of("0123456789") == std::string::npos) return;
    // Painted: its bar and its text show on the screen.
    const plat::Image bar =
        read_screen(on_screen(*window, window->GetDlgItem(CProgressDialog::kProgressBarId)->rect()));
    bar_pixels_ = shell_script::count_near(bar, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
    const plat::Image text_shown =
        read_screen(on_screen(*window, window->GetDlgItem(CProgressDialog::kStatusTextId)->rect()));
    text_pixels_ = shell_script::count_dark(text_shown, text_shown.bounds());
    if (bar_pixels_ == 0 || text_pixels_ <= 20) return;
    const plat::Rect whole = on_screen(*window, {0, 0, window->client_size().cx, window->client_size().cy});
    read_screen(whole).write_png(plat::fake::review_image_path("mesh_progress.png"));
    const plat::Rect cancel = on_screen(*window, window->GetDlgItem(plat::IDCANCEL)->rect());
    move_mouse({(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2});
    press_left();
    release_left();
    clicked_ = true;
}

void MeshProgressApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    doc_ = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() == nullptr, "the saved model opens without a mesh");
    if (!doc_) return close_all();
    move_mouse(view->ClientToScreen({5, 5}));
    const std::string before = model_text();
    const int steps_before = steps();

    // The command holds the event loop until it ends: Ctrl+M returns once
    // it has.
    const plat::TickSource real_clock = plat::set_tick_source(clock_ahead_while_generating);
    watching_ = true;
    press_key('M', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return clicked_ && shown_progress_window() == nullptr; }, 5000),
          "Ctrl+M shows the progress window, painted, and its Cancel is clicked while the command runs");
    watching_ = false;
    plat::set_tick_source(real_clock);
    std::fprintf(stderr, "the window showed \"%s\", then \"%s\", bar pixels %d, text pixels %d\n",
                 first_text_.c_str(), seen_text_.c_str(), bar_pixels_, text_pixels_);
    check(first_text_.rfind(CMeshCommandProgress::PhaseText(MeshCommandPhase::generate, kAskedElements), 0) == 0,
          "it shows the generator's phase with the count asked for");
    check(seen_text_.find_first_of("0123456789") != std::string::npos, "its text has a count when it is clicked");
    pump_pending();
    check(doc_->GetStageMesh() == nullptr && !doc_->GetSettings()->IsDiscretized(),
          "the cancelled command leaves no mesh and no discretization");
    check(steps() == steps_before, "and records no step");
    check(model_text() == before, "the model is what it was");
    check(frame_->IsWindowEnabled(), "the main window takes input again");
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "mesh progress", scratch, model_file, "tunnel.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<MeshProgressApp>(&store);
                                          });
}
