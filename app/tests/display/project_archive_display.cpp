// A meshed model kept as a compressed project, as main() composes the
// program: opened from the command line, saved through Save As with the
// dialog answered as a ".fez", closed, opened again through File Open and
// shown again as it was (the same size, scale and pixels once the whole
// model is asked for); the commands whose services are not there yet are
// greyed in the menus. The project reopened is then computed and
// interpreted: the configured solver and results program (a stand-in that
// records its arguments) start with the project's path, a solver that is
// not there is reported, and a results program already running is handed
// the project instead.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/shell_script.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/registry.h"
#include "framework/core/zip_archive.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/stage_mesh.h"
#include "plat/docview.h"
#include "plat/system.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/process_recorder.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

void MakeMeshedModel(CQuarvelDoc& doc) { shell_script::MakeMeshedRegions(doc, at(0, 0)); }

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archive again with a results entry added, as a computation leaves it.
bool AddResultsEntry(const fs::path& archive, const std::string& entry_name) {
    GKT_ZipArchive reader(scratch / "zip-read");
    std::vector<std::string> names;
    if (!reader.open(archive, GKT_ZipArchive::read_mode) || !reader.list_entries(names, false)) return false;
    std::vector<fs::path> files(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!reader.extract_entry(names[i], files[i], true)) return false;
    reader.close();
    const fs::path results = scratch / entry_name;
    std::ofstream(results, std::ios::binary) << "results";
    GKT_ZipArchive writer(scratch / "zip-write");
    if (!writer.open(archive, GKT_ZipArchive::write_mode)) return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!writer.add_file(files[i], names[i])) return false;
    return writer.add_file(results, entry_name) && writer.close();
}

// Another program of this user serving a tag on the execute channel: it
// records what it is sent.
class ChannelPeer {
public:
    explicit ChannelPeer(const std::string& tag) {
        listening = server_.listen(tag, [this](const std::string& command) {
            const std::lock_guard<std::mutex> guard(mutex_);
            commands_.push_back(command);
            return true;
        });
        thread_ = std::thread([this] {
            while (!stop_) server_.serve(20);
        });
    }
    ~ChannelPeer() {
        stop_ = true;
        thread_.join();
    }
    ChannelPeer(const ChannelPeer&) = delete;
    ChannelPeer& operator=(const ChannelPeer&) = delete;

    std::vector<std::string> commands() const {
        const std::lock_guard<std::mutex> guard(mutex_);
        return commands_;
    }
    bool listening = false;

private:
    plat::ExecuteServer server_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ProjectArchiveApp : public shell_script::RecordedApp {
public:
    explicit ProjectArchiveApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void compute_and_interpret(CQuarvelDoc& doc, GKT_ViewCAD& view);
    void configure(const char* program, const fs::path& path) {
        GKT_Registry registry(*registry_store());
        check(registry.open_key(get_registry_key(GKT_KEY_ROOT), true, plat::KEY_ALL_ACCESS) &&
                  registry.write_string(CQuarvelApp::ProgramPathValue(program), path.string()),
              "the program's setting is written");
    }
    // Runs the command with the stand-in's record going to record; what the
    // program it started recorded (each argument ended by a NUL), empty when
    // nothing came in time.
    std::string started_by(const fs::path& record, const std::function<void()>& run) {
        ::setenv("RECORD_ARGS_TO", record.c_str(), 1);
        run();
        pump_until([&] { return fs::exists(record); }, 10000);
        ::unsetenv("RECORD_ARGS_TO");
        return read_whole(record);
    }
    // What the view shows once the whole model is asked for: its size, where
    // the model's corner falls and how long 100 m are, and the pixels of a
    // box inside the lower region, clear of the boundaries.
    struct Picture {
        plat::Rect client;
        plat::Point corner;
        int hundred_metres = 0;
        plat::Image box;
        int mesh = 0;  // the box's pixels unlike the region's fill: the mesh's lines
    };
    Picture whole_model(GKT_ViewCAD& view) {
        move_mouse(view.ClientToScreen({5, 5}));
        shell_script::command(*host_, QV_CMD_ZOOM_ALL);
        pump_pending();
        // Drawn at the new zoom before the screen is read: two reads that
        // agree could otherwise both be of the picture before it.
        view.UpdateWindow();
        Picture shown;
        shown.client = view.GetClientRect();
        const GKT_ViewMapper& mapper = *view.get_mapper();
        shown.corner = mapper.world_to_device(at(0, 0));
        shown.hundred_metres = mapper.world_to_device(at(100, 0)).x - shown.corner.x;
        const auto screen = [&](const DPoint& w) { return view.ClientToScreen(mapper.world_to_device(w)); };
        const plat::Point a = screen(at(38, 24)), b = screen(at(62, 6)), fill_at = screen(at(45, 15));
        const plat::Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        shown.box = shell_script::settled_screen(box);
        // The fill from the same settled picture: a pixel read apart may be
        // read before the view has drawn at all.
        const plat::Colour fill = shown.box.pixel(fill_at.x - box.left, fill_at.y - box.top);
        for (int y = 0; y < shown.box.height(); ++y)
            for (int x = 0; x < shown.box.width(); ++x) shown.mesh += shown.box.pixel(x, y) != fill;
        return shown;
    }
};

void ProjectArchiveApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr && doc->GetStageMesh() != nullptr, "the meshed model opened from the command line shows");
    if (!doc) return close_all();
    const Picture before = whole_model(*view);
    std::fprintf(stderr, "as opened: %d x %d, 100 m in %d px, mesh pixels %d\n", before.client.width(),
                 before.client.height(), before.hundred_metres, before.mesh);
    check(before.mesh > 20, "with its mesh drawn");

    check(open_menu_item(*host_, QV_CMD_IMPORT_PROPERTIES).enabled, "Import Properties is offered");

    const fs::path archive = scratch / "meshed model.fez";
    dialogs_.answer_files({archive});
    shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
    pump_until([&] { return fs::exists(archive); }, 3000);
    check(!dialogs_.file_requests().empty() &&
              dialogs_.file_requests().back().filter ==
                  "Quarvel Files (*.fea)|*.fea|Compressed Quarvel Files (*.fez)|*.fez||",
          "Save As of a model file offers the model file first");
    std::ifstream in(archive, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(in), {});
    check(head.rfind("PK\x03\x04", 0) == 0, "the project is saved as an archive");
    check(doc->GetPathName() == archive && !doc->IsModified(), "under the chosen name, saved");

    shell_script::command(*host_, plat::ID_FILE_CLOSE);
    pump_until([&] { return shell_script::DocumentCount(*this) == 0; }, 2000);
    check(shell_script::DocumentCount(*this) == 0 && boxes_.boxes().empty(), "the saved model closes without a question");

    dialogs_.answer_files({archive});
    shell_script::command(*host_, plat::ID_FILE_OPEN);
    GKT_ViewCAD* again = wait_for_new_view(nullptr);
    auto* reopened = again ? dynamic_cast<CQuarvelDoc*>(again->GetDocument()) : nullptr;
    check(reopened != nullptr && reopened->GetPathName() == archive && !reopened->IsModified(),
          "File Open opens the archive");
    check(reopened != nullptr && reopened->GetStageMesh() != nullptr &&
              reopened->GetStageMesh()->GetElementCount() == 60,
          "with its mesh");
    if (again) {
        // The same picture: as large, at the same scale and place, the same pixels.
        const Picture after = whole_model(*again);
        const int changed = shell_script::count_changed(before.box, after.box);
        std::fprintf(stderr, "reopened: %d x %d, 100 m in %d px, mesh pixels %d, %d of %d pixels differ\n",
                     after.client.width(), after.client.height(), after.hundred_metres, after.mesh, changed,
                     after.box.width() * after.box.height());
        check(after.client.width() == before.client.width() && after.client.height() == before.client.height(),
              "the model's window is as large as before");
        check(std::abs(after.hundred_metres - before.hundred_metres) <= 1 &&
                  std::abs(after.corner.x - before.corner.x) <= 1 && std::abs(after.corner.y - before.corner.y) <= 1,
              "the whole model is shown at the same scale and place");
        check(changed >= 0 && changed <= after.box.width() * after.box.height() / 100 &&
                  std::abs(after.mesh - before.mesh) <= std::max(2, before.mesh / 50),
              "and the mesh looks as it did");
    }
    if (reopened && again) compute_and_interpret(*reopened, *again);
    close_all();
}

void ProjectArchiveApp::compute_and_interpret(CQuarvelDoc& doc, GKT_ViewCAD& view) {
    const fs::path stand_in = RECORD_ARGS_PROGRAM;
    check(fs::exists(stand_in), "the stand-in for the solver and the results program is built");
    const fs::path archive = doc.GetPathName();
    const std::string archive_alone = archive.string() + std::string(1, '\0');
    boxes_.clear();

    configure(CQuarvelApp::kSolverName, stand_in);
    move_mouse(view.ClientToScreen({5, 5}));
    const std::string solver_got =
        started_by(scratch / "solver arguments", [] { press_key('T', plat::AccelEntry::FCONTROL); });
    check(solver_got == archive_alone, "Ctrl+T starts the configured solver with the project's path");
    check(boxes_.boxes().empty(), "without a question on a saved project without results");

    const fs::path gone = scratch / "no solver here";
    configure(CQuarvelApp::kSolverName, gone);
    press_key('T', plat::AccelEntry::FCONTROL);
    pump_until([&] { return !boxes_.boxes().empty(); }, 3000);
    check(boxes_.boxes().size() == 1 &&
              boxes_.boxes()[0].text == "Could not start " + gone.string() + ": No such file or directory",
          "a solver that is not there is reported with the system's reason");
    pump_pending();
    check(shell_script::DocumentCount(*this) == 1 && ActiveCadView() == &view && !doc.IsModified(),
          "and the program goes on with the project");
    boxes_.clear();

    check(AddResultsEntry(archive, archive.stem().string() + ".r01"), "the project holds results");
    configure(CQuarvelApp::kResultsName, stand_in);
    const std::string results_got = started_by(scratch / "results arguments",
                                               [&] { shell_script::command(*host_, QV_CMD_INTERPRET); });
    check(results_got == archive_alone, "Interpret starts the configured results program");
    check(boxes_.boxes().empty(), "without a question on a project with results");

    // A results program already running is handed the project; none starts.
    ChannelPeer peer(CQuarvelApp::kResultsTag);
    check(peer.listening, "a results program serves the execute channel");
    plat::fake::ProcessRecorder starts;
    shell_script::command(*host_, QV_CMD_INTERPRET);
    check(peer.commands() == std::vector<std::string>{"[open(\"" + archive.string() + "\")]"},
          "Interpret sends the running results program the open command");
    check(starts.starts.empty() && boxes_.boxes().empty(), "and starts nothing");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "project archive", scratch, model_file, "meshed model.fea",
                                          MakeMeshedModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<ProjectArchiveApp>(&store);
                                          });
}
