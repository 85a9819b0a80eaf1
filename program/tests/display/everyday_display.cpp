// A user's everyday work with the running program, where work was lost
// without a word or a control did nothing: a save that fails says so and
// keeps the document as it was; a picture stays through undo, redo and a
// reopening, and one whose file is gone is an outlined box, told once; every
// recent file and folder has its item; the save-changes box of a drawing
// with a very long name fits on the screen; axes of no height are refused
// with a prompt that says why; Zoom In stops at the finest scale with what
// was at the middle still there; help that is not installed says so once; a data tip shows over a drawing tool; a prompt cut by a narrow frame
// shows whole in its tip; after the frame is restored the tab strip is laid
// out again with the active tab shown, its overflow list activates the
// window picked, its context menu's first item closes, and Ctrl+F6 and
// Ctrl+F4 go to the next window and close one.
//
// Every wait is for a condition, with a time-out, never a fixed time.
//
// Usage: app_everyday_display <picture file>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "model/objects/tools/image_tool.h"
#include "plat/command.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "plat/ui_thread.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/message_box_recorder.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using shell_script::command;
using namespace plat::wx;

fs::path picture_fixture;
fs::path scratch;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file or folder the program cannot write while this lives: without write
// permission, and for a user who ignores permissions (root) immutable too.
class Unwritable {
public:
    explicit Unwritable(fs::path path) : path_(std::move(path)) {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
        set_immutable(true);
    }
    ~Unwritable() {
        set_immutable(false);
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    // Whether the program's writes there would fail: a file cannot be made in
    // the folder, or the file cannot be opened for writing.
    bool holds() const {
        if (fs::is_directory(path_)) {
            const fs::path probe = path_ / ".probe";
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) return true;
            ::close(fd);
            ::unlink(probe.c_str());
            return false;
        }
        return ::access(path_.c_str(), W_OK) != 0;
    }

private:
    void set_immutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    fs::path path_;
};

// The picture the user placed; the model's own trace image is not one.
const CMeasure_Image* only_image(GKT_Doc& doc) {
    const auto* model = dynamic_cast<const CQuarvelDoc*>(&doc);
    const CMeasure_Image* trace = model ? model->GetTraceImage() : nullptr;
    const CMeasure_Image* found = nullptr;
    for (CEntity* e : doc.get_entity_manager().entities())
        if (const auto* image = dynamic_cast<const CMeasure_Image*>(e); image && image != trace) found = image;
    return found;
}

// Red pixels of the picture's top-left quarter inside the rectangle.
int red_on_screen(const plat::Rect& r) {
    plat::wx::wait_for_frames();
    const plat::Image shot = read_screen(r);
    return shell_script::count_colour(shot, shot.bounds(), plat::rgb(255, 0, 0));
}

// Pixels that differ between two reads of one rectangle.
// Pixels that differ, leaving out a rectangle given in the images' own
// coordinates.
int changed_pixels(const plat::Image& before, const plat::Image& after, const plat::Rect& left_out = {}) {
    int n = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (!left_out.contains({x, y}) && before.pixel(x, y) != after.pixel(x, y)) ++n;
    return n;
}

class EverydayApp : public shell_script::RecordedApp {
public:
    explicit EverydayApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {}

private:
    void play() override;
    // A line by two clicks in the active view, at the height given as a share of the view.
    void draw_line(double height);
    void save_fails();
    void pictures();
    void recent_files();
    void help_not_installed();
    void data_tip_over_a_tool();
    void prompt_shows_whole();
    void tab_strip();
    void long_name_asks_in_a_box_that_fits();
    void axes_need_a_box();
    void zoom_in_to_the_end();
    void keys_when(std::function<bool()> ready, std::vector<int> keys) {
        shell_script::keys_when(std::move(ready), std::move(keys));
    }
    void keys_for_next_menu(std::vector<int> keys) { shell_script::keys_for_next_menu(std::move(keys)); }
    std::size_t child_count() const { return frame_->children().size(); }
};

void EverydayApp::draw_line(double height) {
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    if (!view || !doc) return;
    const plat::Rect area = shell_script::screen_rect(*view);
    const int y = area.top + int(area.height() * height);
    const int before = doc->get_entity_manager().get_entity_count();
    command(*host_, GKT_CMD_TOOL_LINE);
    shell_script::click({area.left + area.width() / 4, y});
    shell_script::click({area.left + area.width() / 2, y + 30});
    check(pump_until([&] { return doc->get_entity_manager().get_entity_count() == before + 1; }, 2000),
          "two clicks make a line");
    press_key(plat::VK_ESCAPE);
    pump_pending();
}

// Save As into a folder that cannot be written, and Replace onto a file that
// cannot be replaced: the system's message, the document still modified with
// its old path and title, and the file as it was.
void EverydayApp::save_fails() {
    std::fprintf(stderr, "-- a save that fails\n");
    GKT_Doc* doc = ActiveGktDoc();
    check(doc != nullptr, "a drawing is active");
    if (!doc) return;
    draw_line(0.3);
    check(doc->IsModified(), "the drawing is modified");
    const std::string title = doc->GetTitle();
    const fs::path path = doc->GetPathName();

    const fs::path folder = scratch / "locked folder";
    fs::create_directories(folder);
    const fs::path kept = scratch / "kept.fea";
    std::ofstream(kept, std::ios::binary) << "the old contents\n";
    struct Case {
        const char* what;
        fs::path locked, chosen;
    };
    const Case cases[] = {{"Save As into a folder that cannot be written", folder, folder / "plan.fea"},
                          {"Replace onto a file that cannot be replaced", kept, kept}};
    for (const Case& c : cases) {
        std::fprintf(stderr, "%s\n", c.what);
        const Unwritable lock(c.locked);
        if (!lock.holds()) {
            std::fprintf(stderr, "skipped: this system lets the program write %s\n", c.locked.c_str());
            continue;
        }
        const std::string before = fs::exists(c.chosen) ? read_all(c.chosen) : std::string();
        boxes_.clear();
        dialogs_.answer_files({c.chosen});
        command(*host_, plat::ID_FILE_SAVE_AS);
        pump_until([&] { return !boxes_.boxes().empty(); }, 3000);
        check(boxes_.boxes().size() == 1, "one message says the save failed");
        if (!boxes_.boxes().empty()) {
            const std::string& text = boxes_.boxes()[0].text;
            std::fprintf(stderr, "message: %s\n", text.c_str());
            check(text.rfind("The system returned the following error while trying to save file:\n\n", 0) == 0 &&
                      text.find("\n\nSystem Error Code:  ") != std::string::npos,
                  "with the system's reason and error code");
            check(text.find(c.chosen.string()) != std::string::npos && text.find(".gkt") == std::string::npos,
                  "naming the file chosen, not the drawing tools beside it");
        }
        check(doc->IsModified(), "the drawing stays modified");
        check(doc->GetPathName() == path && doc->GetTitle() == title, "and keeps its path and title");
        check(fs::exists(c.chosen) ? read_all(c.chosen) == before : before.empty(), "the file is as it was");
        fs::path tools = c.chosen;
        tools.replace_extension(".gkt");
        check(!fs::exists(tools), "and no drawing tools are left beside it");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A picture placed, then undone and redone around a later line and Delete
// All; saved, reopened; reopened once more after its file has gone.
void EverydayApp::pictures() {
    std::fprintf(stderr, "-- pictures\n");
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    if (!view || !doc) return;
    const fs::path picture = scratch / "site plan.bmp";
    fs::copy_file(picture_fixture, picture, fs::copy_options::overwrite_existing);
    const plat::Rect area = shell_script::screen_rect(*view);
    const plat::Point at{area.left + area.width() / 2 + 60, area.top + 80};
    dialogs_.answer_files({picture});
    command(*host_, GKT_CMD_TOOL_LOAD_IMAGE);
    shell_script::click(at);
    check(pump_until([&] { return only_image(*doc) && only_image(*doc)->IsImageReady(); }, 3000),
          "Draw > Image places the picture");
    const CMeasure_Image* placed = only_image(*doc);
    if (!placed) return;
    const DPoint first = placed->GetFirstPoint(), second = placed->GetSecondPoint();
    // The picture's red quarter lies right and below of the click.
    const plat::Rect quarter{at.x, at.y, at.x + 12, at.y + 6};
    move_mouse({area.left + 10, area.bottom - 10});
    pump_until([&] { return red_on_screen(quarter) > 30; }, 3000);
    check(red_on_screen(quarter) > 30, "the picture is on screen");

    const auto still_there = [&](const char* after) {
        const CMeasure_Image* image = only_image(*doc);
        const bool same = image && image->IsImageReady() && image->GetFirstPoint().is_equal(first) &&
                          image->GetSecondPoint().is_equal(second);
        pump_until([&] { return red_on_screen(quarter) > 30; }, 3000);
        std::fprintf(stderr, "after %s: picture %s, %d red pixels\n", after, same ? "kept" : "LOST",
                     red_on_screen(quarter));
        check(same && red_on_screen(quarter) > 30, "the picture keeps its place and size, on screen");
    };
    draw_line(0.7);
    press_key('Z', plat::AccelEntry::FCONTROL);
    still_there("undoing a later line");
    press_key('Y', plat::AccelEntry::FCONTROL);
    still_there("redoing it");
    command(*host_, GKT_CMD_DELETE_ALL_TOOLS);
    check(pump_until([&] { return only_image(*doc) == nullptr; }, 2000), "Delete All removes the picture");
    press_key('Z', plat::AccelEntry::FCONTROL);
    still_there("undoing Delete All");

    const fs::path saved = scratch / "with picture.fea";
    dialogs_.answer_files({saved});
    command(*host_, plat::ID_FILE_SAVE_AS);
    check(doc->GetPathName() == saved && !doc->IsModified(), "the drawing is saved");
    const fs::path copy = scratch / "with picture again.fea";
    // A model's drawing tools are in the file beside it, copied with it.
    const auto copy_model = [](const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        fs::copy_file(CQuarvelDoc::ToolsFileBeside(from), CQuarvelDoc::ToolsFileBeside(to),
                      fs::copy_options::overwrite_existing);
    };
    copy_model(saved, copy);
    boxes_.clear();
    OpenDocumentFile(copy);
    GKT_ViewCAD* reopened = wait_for_new_view(view);
    GKT_Doc* again = ActiveGktDoc();
    check(reopened && again && again != doc, "the saved drawing opens");
    if (!again) return;
    const CMeasure_Image* image = only_image(*again);
    check(image && image->IsImageReady() && image->GetFirstPoint().is_equal(first) &&
              image->GetSecondPoint().is_equal(second) && boxes_.boxes().empty(),
          "the reopened drawing shows its picture, in its place, without a message");

    // The picture's file gone: one message at the open, none on an undo.
    fs::remove(picture);
    const fs::path lost = scratch / "picture gone.fea";
    copy_model(saved, lost);
    boxes_.clear();
    OpenDocumentFile(lost);
    wait_for_new_view(reopened);
    GKT_Doc* gone = ActiveGktDoc();
    pump_until([&] { return !boxes_.boxes().empty(); }, 3000);
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text.find(picture.string()) != std::string::npos,
          "one message names the missing picture");
    const CMeasure_Image* missing = gone ? only_image(*gone) : nullptr;
    check(missing && missing->IsPictureMissing() && missing->GetFirstPoint().is_equal(first),
          "the image keeps its box without its picture");
    draw_line(0.8);
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_pending();
    check(boxes_.boxes().size() == 1, "an undo tells nothing again");
}

// Four files opened: the File menu lists all four, newest first, and their
// folders.
void EverydayApp::recent_files() {
    std::fprintf(stderr, "-- recent files\n");
    GKT_Doc* doc = ActiveGktDoc();
    if (!doc) return;
    std::vector<fs::path> files;
    for (const char* name : {"a/first.fea", "b/second.fea", "c/third.fea", "d/fourth.fea"}) {
        const fs::path path = scratch / "recent" / name;
        fs::create_directories(path.parent_path());
        check(doc->DoSave(path, false), "a copy is saved");
        files.push_back(path);
    }
    for (const fs::path& f : files) {
        GKT_ViewCAD* before = ActiveCadView();
        OpenDocumentFile(f);
        wait_for_new_view(before);
    }
    for (int i = 0; i < 4; ++i) {
        const fs::path& newest = files[std::size_t(3 - i)];
        const MenuItemState file = open_menu_item(*host_, plat::ID_FILE_MRU_FILE1 + unsigned(i));
        close_menu(*host_);
        const MenuItemState folder = open_menu_item(*host_, GKT_CMD_RECENT_FOLDER_FIRST + unsigned(i));
        close_menu(*host_);
        std::fprintf(stderr, "recent %d: '%s' and '%s'\n", i + 1, file.label.c_str(), folder.label.c_str());
        check(file.found && file.enabled && file.label.find(newest.filename().string()) != std::string::npos,
              "each recent file has its item, newest first");
        check(folder.found && folder.enabled &&
                  folder.label.find(newest.parent_path().filename().string() + "/") != std::string::npos,
              "and each recent folder");
    }
}

// A drawing whose file name is 244 characters long, closed with unsaved
// changes: the toolkit's own save-changes box fits on the screen.
void EverydayApp::long_name_asks_in_a_box_that_fits() {
    std::fprintf(stderr, "-- a long name\n");
    GKT_Doc* doc = ActiveGktDoc();
    if (!doc) return;
    std::string name;
    while (name.size() < 240) name += "Excavation_stage_model_of_the_north_portal_";
    name.resize(240);
    name += ".fea";
    const fs::path path = scratch / name;
    check(doc->DoSave(path, false), "a copy is saved under a long name");
    GKT_ViewCAD* before = ActiveCadView();
    OpenDocumentFile(path);
    wait_for_new_view(before);
    GKT_Doc* named = ActiveGktDoc();
    check(named && named->GetTitle() == name, "the drawing opens under its long name");
    if (!named) return;
    draw_line(0.5);

    auto shown = std::make_shared<plat::Rect>();
    keys_when(
        [shown] {
            *shown = shown_message_box();
            return !shown->is_empty();
        },
        {plat::VK_ESCAPE});
    boxes_.clear();
    boxes_.show_through(true);
    command(*host_, plat::ID_FILE_CLOSE);
    boxes_.show_through(false);
    const std::optional<plat::Image> screen = shell_script::screen();
    const int width = screen ? screen->width() : 0;
    std::fprintf(stderr, "save-changes box %d,%d-%d,%d on a screen %d wide\n", shown->left, shown->top, shown->right,
                 shown->bottom, width);
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text.find(name) != std::string::npos,
          "closing asks whether to save the drawing, by its name");
    check(!shown->is_empty() && shown->left >= 0 && shown->right <= width, "the box fits on the screen");
    check(!named->is_closed(), "Escape cancels the close");
    named->SetModifiedFlag(false);
    command(*host_, plat::ID_FILE_CLOSE);
}

// Axes dragged along one height: the prompt says why nothing is placed, and
// the next corner that makes a box places them.
void EverydayApp::axes_need_a_box() {
    std::fprintf(stderr, "-- axes of no height\n");
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    GKT_PromptBar& bar = frame_->get_prompt_bar();
    GKT_PromptBarView* controls = bar.get_view();
    if (!view || !doc || !controls) return;
    const auto prompt = [&] { return controls->get_control_text(bar.get_prompt_id()); };
    const auto count = [doc] { return doc->get_entity_manager().get_entity_count(); };
    const int before = count();
    const plat::Rect area = shell_script::screen_rect(*view);
    const plat::Point from{area.left + 100, area.top + area.height() / 3}, to{from.x + 200, from.y};
    command(*host_, GKT_CMD_TOOL_AXES);
    move_mouse(from);
    press_left();
    move_mouse({from.x + 100, from.y});
    move_mouse(to);
    release_left();
    shell_script::click(to);
    const std::string refused = "The corners must differ in x and in y";
    pump_until([&] { return prompt().rfind(refused, 0) == 0; }, 2000);
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    check(prompt().rfind(refused, 0) == 0 && count() == before, "a box of no height is refused, and the prompt says why");
    shell_script::click({to.x, to.y + 120});
    check(pump_until([&] { return count() == before + 1; }, 2000), "the next corner places the axes");
    press_key(plat::VK_ESCAPE);
    pump_pending();
}

// Zoom In to its end: the measure's label at the view's middle still shows
// there, and Zoom In is greyed at the finest scale. (Its line, reaching far
// beyond the screen, is not what is looked at: each end is held at the
// device coordinates' limit.)
void EverydayApp::zoom_in_to_the_end() {
    std::fprintf(stderr, "-- zoom in to the end\n");
    GKT_ViewCAD* before = ActiveCadView();
    command(*host_, plat::ID_FILE_NEW);
    GKT_ViewCAD* view = wait_for_new_view(before);
    GKT_Doc* doc = ActiveGktDoc();
    check(view && doc, "File New shows a drawing");
    if (!view || !doc) return;
    const plat::Rect area = shell_script::screen_rect(*view);
    const plat::Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    // The measure is the line the tool adds, not one of the model's own.
    const std::vector<CEntity*> existing = doc->get_entity_manager().entities();
    command(*host_, GKT_CMD_TOOL_MEASURE);
    shell_script::click({middle.x - 300, middle.y - 150});
    shell_script::click({middle.x + 300, middle.y + 150});
    const CPolyLine* measure = nullptr;
    pump_until(
        [&] {
            for (CEntity* e : doc->get_entity_manager().entities())
                if (auto* drawn = dynamic_cast<const CPolyLine*>(e); drawn && drawn->get_vertex_count() == 2 &&
                                                                      std::find(existing.begin(), existing.end(), e) ==
                                                                          existing.end())
                    measure = drawn;
            return measure != nullptr;
        },
        2000);
    press_key(plat::VK_ESCAPE);
    check(measure != nullptr, "a measure is drawn");
    if (!measure) return;
    // Its midpoint, where the label starts, at the view's middle wherever the snap put its ends.
    GKT_ViewMapper& mapper = *view->get_mapper();
    const DPoint a = measure->get_vertex_point(0), b = measure->get_vertex_point(1);
    const plat::Rect client = view->GetClientRect();
    const DPoint at = mapper.device_to_world_d(client.width() * 0.5, client.height() * 0.5);
    const DPoint origin = mapper.get_world_origin();
    mapper.set_world_origin(origin.x + (a.x + b.x) / 2 - at.x, origin.y + (a.y + b.y) / 2 - at.y);
    view->Invalidate();
    // The label stands upright on the middle of the mostly level line.
    const plat::Rect label{middle.x - 30, middle.y - 120, middle.x + 10, middle.y + 2};
    const int dark_before = shell_script::wait_for_dark(label, [](int n) { return n >= 40; });

    for (int i = 0; i < 400; ++i) command(*host_, GKT_CMD_ZOOM_IN);
    move_mouse({area.right - 5, area.bottom - 5});
    const int dark = shell_script::wait_for_dark(label, [](int n) { return n >= 40; });
    std::fprintf(stderr, "%g world units a pixel; dark pixels of the label %d before, %d after\n",
                 std::fabs(mapper.device_to_world_d(1, 0).x - mapper.device_to_world_d(0, 0).x), dark_before, dark);
    check(dark_before >= 40 && dark >= 40, "after 400 zooms the label still shows at the view's middle");
    // The View menu's items, which the view serves through its own zooms.
    const plat::wx::MenuItemState zoom_in = open_menu_item(*host_, QV_CMD_ZOOM_IN);
    check(zoom_in.found && !zoom_in.enabled, "Zoom In is greyed at the finest scale");
    close_menu(*host_);
    check(open_menu_item(*host_, QV_CMD_ZOOM_OUT).enabled, "and Zoom Out goes back");
    close_menu(*host_);
    doc->SetModifiedFlag(false);
    command(*host_, plat::ID_FILE_CLOSE);
}

// F1 in a dialog: one message that help is not installed, and where.
void EverydayApp::help_not_installed() {
    std::fprintf(stderr, "-- help\n");
    boxes_.clear();
    bool ran = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ran = true;
        press_key(plat::VK_F1);
        pump_until([&] { return !boxes_.boxes().empty(); }, 3000);
        pump_pending();
        user.click(plat::IDCANCEL);
    });
    command(*host_, GKT_CMD_GRID_SETTINGS);
    pump_until([&] { return ran; }, 3000);
    pump_pending();
    check(ran, "the grid dialog opens");
    for (const auto& box : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", box.text.c_str());
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text.find("Help is not installed") != std::string::npos,
          "one message says that help is not installed");
}

// Data tips at their most: the tip shows beside the mouse over a polyline.
void EverydayApp::data_tip_over_a_tool() {
    std::fprintf(stderr, "-- data tip\n");
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    if (!view || !doc) return;
    const plat::Rect area = shell_script::screen_rect(*view);
    const int y = area.top + area.height() / 2;
    const plat::Point a{area.left + 100, y}, b{area.left + 400, y};
    const int before = doc->get_entity_manager().get_entity_count();
    command(*host_, GKT_CMD_TOOL_POLYLINE);
    shell_script::click(a);
    shell_script::click(b);
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return doc->get_entity_manager().get_entity_count() == before + 1; }, 2000),
          "a polyline is drawn");
    press_key(plat::VK_ESCAPE);
    command(*host_, GKT_CMD_DATA_TIPS_MAX);
    const plat::Point on{area.left + 250, y};
    const plat::Rect beside{on.x, on.y + 14, on.x + 260, on.y + 90};
    move_mouse({area.left + 250, area.bottom - 40});
    const plat::Image quiet = shell_script::settled_screen(beside);
    move_mouse({on.x - 2, on.y - 1});
    move_mouse(on);
    int changed = 0;
    pump_until([&] { return (changed = changed_pixels(quiet, read_screen(beside))) > 150; }, 3000);
    std::fprintf(stderr, "pixels changed beside the mouse: %d\n", changed);
    check(changed > 150, "a data tip shows beside the mouse over the polyline");
    command(*host_, GKT_CMD_DATA_TIPS_OFF);
    move_mouse({area.left + 250, area.bottom - 40});
    pump_pending();
}

// In a frame too narrow for the pan's prompt, resting the mouse on the
// prompt shows its whole text in a tip.
void EverydayApp::prompt_shows_whole() {
    std::fprintf(stderr, "-- prompt\n");
    plat::WindowPlacementTarget* placement = host_->placement();
    if (!placement) return;
    plat::WindowPlacement narrow;
    narrow.normal = {40, 40, 40 + 660, 40 + 600};
    host_->show(plat::SW_RESTORE);
    placement->set_placement(narrow);
    pump_until([&] { return host_->window_rect().width() <= 700; }, 3000);
    pump_pending();
    GKT_PromptBar& bar = frame_->get_prompt_bar();
    GKT_PromptBarView* controls = bar.get_view();
    GKT_ViewCAD* view = ActiveCadView();
    if (!controls || !view) return;
    command(*host_, GKT_CMD_PAN);
    pump_until([&] { return controls->get_control_text(bar.get_prompt_id()).rfind("Move the mouse", 0) == 0; }, 2000);
    const plat::Rect prompt = controls->get_control_rect(bar.get_prompt_id());
    std::fprintf(stderr, "prompt %d wide: %s\n", prompt.width(), controls->get_control_text(bar.get_prompt_id()).c_str());
    const plat::Point on{prompt.left + 20, (prompt.top + prompt.bottom) / 2};
    const plat::Rect around{std::max(0, on.x - 40), std::max(0, on.y - 120), on.x + 600, on.y + 120};
    move_mouse({on.x, on.y - 200});
    const plat::Image quiet = shell_script::settled_screen(around);
    move_mouse({on.x - 2, on.y});
    move_mouse(on);
    int changed = 0;
    // The tip is a window of its own beside the bar: what changes on the bar
    // itself does not count.
    const plat::Rect bar_rect = controls->get_bar_rect();
    const plat::Rect on_bar{bar_rect.left - around.left, bar_rect.top - around.top, bar_rect.right - around.left,
                            bar_rect.bottom - around.top};
    pump_until([&] { return (changed = changed_pixels(quiet, read_screen(around), on_bar)) > 3000; }, 4000);
    std::fprintf(stderr, "pixels changed around the prompt, off its bar: %d\n", changed);
    check(changed > 3000, "the prompt's whole text shows in its tip");
    view->send_simple_event(ESCAPE_KEY);
    pump_pending();
}

// Many windows in a restored frame: the strip is laid out for its width
// with the active tab shown and the overflow button; the overflow list
// activates the window picked; the tab menu's first item closes; Ctrl+F6
// goes to the next window and Ctrl+F4 closes the active one.
void EverydayApp::tab_strip() {
    std::fprintf(stderr, "-- tab strip\n");
    host_->show(plat::SW_SHOWMAXIMIZED);
    pump_until([&] { return host_->window_rect().width() > 1000; }, 3000);
    GKT_ViewCAD* last = ActiveCadView();
    while (child_count() < 30) {
        command(*host_, plat::ID_FILE_NEW);
        last = wait_for_new_view(last);
        if (!last) break;
    }
    CMDITabBar* strip = frame_->get_tabs_manager().bar();
    check(strip != nullptr, "the tab strip shows");
    if (!strip) return;
    CMDITabCtrl& tabs = strip->tab_ctrl();
    const auto active_tab_shown = [&] {
        for (const auto& tab : tabs.tabs())
            if (tab.child == frame_->MDIGetActive()) return tab.rect.right <= strip->width();
        return false;
    };
    // Restored to the width it had before.
    host_->show(plat::SW_RESTORE);
    pump_until([&] { return host_->window_rect().width() <= 950; }, 3000);
    pump_until([&] { return strip->width() <= 950 && active_tab_shown() && tabs.more_button_visible(); }, 3000);
    std::fprintf(stderr, "restored: strip %d wide, %zu tabs of %zu windows, more button %s\n", strip->width(),
                 tabs.tabs().size(), tabs.windows().size(), tabs.more_button_visible() ? "shown" : "hidden");
    check(strip->width() <= 950, "the strip is laid out for the restored width");
    check(active_tab_shown(), "the active tab is shown");
    check(tabs.more_button_visible(), "the overflow button shows");

    // The first window without a tab, picked from the overflow list.
    if (tabs.more_button_visible() && tabs.tabs().size() < tabs.windows().size()) {
        plat::MDIChildWnd* wanted = tabs.windows()[tabs.tabs().size()].child;
        const plat::Rect button = tabs.more_button_rect();
        const plat::Point corner = strip->ClientToScreen({0, 0});
        keys_for_next_menu({plat::VK_DOWN, plat::VK_RETURN});
        shell_script::click({corner.x + (button.left + button.right) / 2, corner.y + (button.top + button.bottom) / 2});
        pump_until([&] { return frame_->MDIGetActive() == wanted; }, 3000);
        check(frame_->MDIGetActive() == wanted, "the overflow list activates the window picked");
    }

    // The tab menu's first item closes the tab's window.
    if (!tabs.tabs().empty()) {
        const std::size_t before = child_count();
        const plat::Rect tab = tabs.tabs()[0].rect;
        const plat::Point corner = strip->ClientToScreen({0, 0});
        move_mouse({corner.x + tab.left + 10, corner.y + (tab.top + tab.bottom) / 2});
        keys_for_next_menu({plat::VK_DOWN, plat::VK_RETURN});
        click_right();
        pump_until([&] { return child_count() == before - 1; }, 3000);
        check(child_count() == before - 1, "the tab menu's first item, Close, closes the window");
    }

    GKT_ViewCAD* view = ActiveCadView();
    if (view) view->SetFocus();
    pump_pending();
    plat::MDIChildWnd* active = frame_->MDIGetActive();
    press_key(plat::VK_F1 + 5, plat::AccelEntry::FCONTROL);
    pump_until([&] { return frame_->MDIGetActive() != active; }, 2000);
    check(frame_->MDIGetActive() != active, "Ctrl+F6 goes to the next window");
    const std::size_t before = child_count();
    press_key(plat::VK_F1 + 3, plat::AccelEntry::FCONTROL);
    pump_until([&] { return child_count() == before - 1; }, 2000);
    check(child_count() == before - 1, "Ctrl+F4 closes the active window");
}

void EverydayApp::play() {
    check(wait_for_new_view(nullptr) != nullptr, "the start shows a drawing");
    save_fails();
    pictures();
    recent_files();
    long_name_asks_in_a_box_that_fits();
    axes_need_a_box();
    zoom_in_to_the_end();
    help_not_installed();
    data_tip_over_a_tool();
    prompt_shows_whole();
    tab_strip();
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture file>\n", argv[0]);
        return 2;
    }
    picture_fixture = fs::absolute(argv[1]);
    return shell_script::run_scripted(argv[0], "everyday", scratch, 200, [](const plat::RegistryStore& store) {
        return std::make_unique<EverydayApp>(&store);
    });
}
