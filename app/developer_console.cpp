/*
 * Runs the commands typed into the main window's prompt bar that serve testing and inspection.
 * RunDeveloperCommand trims the text and tries the commands in a fixed order; true means the text
 * was used up, false leaves it to the caller. Some commands mark or list entities, others change
 * the mesh display or hand the model file to a text editor. CopyFolder is reached through
 * OnCopyFolder instead: it reads each model file of one folder and writes it into another, with
 * both folders remembered in the registry between runs.
 */
#include "app/developer_console.h"

#include <cfloat>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/main_frame.h"
#include "app/model_interfaces.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "framework/cad/controls/folder_dialog.h"
#include "framework/cad/controls/program_launcher.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/file_names.h"
#include "framework/core/product.h"
#include "framework/core/registry.h"
#include "framework/core/temp_names.h"
#include "framework/core/zip_archive.h"
#include "framework/entities/entity.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/project_settings.h"
#include "plat/busy_cursor.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/types.h"

namespace fs = std::filesystem;

namespace {

// Stands for "no length given" and is compared exactly, so typing -100 brings up the usage text as
// well.
constexpr double kNoLimit = -100.0;
constexpr const char kShorterThan[] = "ShorterThan";
// Lengths this short print in full: "%.3f" would show them as 0.000.
constexpr double kTinyLength = 0.02;

// Display text only: the words are matched elsewhere, so a command added or renamed there has to
// be changed here by hand.
constexpr const char kCommandList[] =
    "Undocumented Command-line Options\n"
    "\nCoordinatesOn"
    "\nCoordinatesOff"
    "\nSelectionCoordinatesOn"
    "\nSelectionCoordinatesOff"
    "\n"
    "\nIndexOn"
    "\nIndexOff"
    "\nSelectionIndexOn"
    "\nSelectionIndexOff"
    "\n"
    "\nNotepad [/W][/L]\t\t /W - .kgw  /L - current state of file"
    "\nWordpad [/W][/L]"
    "\nShorterThan [LENGTH]"
    "\nFindElement [NUMBER], -1 to clear"
    "\nFindNode [NUMBER], -1 to clear"
    "\n"
    "\neyes";

constexpr const char kCopyFolderWarning[] =
    "THIS FEATURE IS FOR INTERNAL ORVEXA TESTING ONLY\nNO DOCUMENTATION OR TECHNICAL SUPPORT IS AVAILABLE\n\n"
    "This will enumerate all of the files\nin the \"From\" folder (and any sub-folders)\nand write them all into the "
    "\"To\" folder\n(the \"To\" folder is typically empty)\nto verify file reading and writing results\nin identical "
    "files\n\nContinue ?\n";

// The label switches: the word, whether it shows numbers (else
// coordinates), whether it turns them on, whether only the selection.
struct LabelSwitch {
    const char* word;
    bool index;
    bool on;
    bool selection;
};
// Matched as whole words, so "CoordinatesOn" is not mistaken for "SelectionCoordinatesOn" and the
// order of rows does not matter.
constexpr LabelSwitch kLabelSwitches[] = {
    {"CoordinatesOn", false, true, false},          {"CoordinatesOff", false, false, false},
    {"IndexOn", true, true, false},                 {"IndexOff", true, false, false},
    {"SelectionCoordinatesOn", false, true, true},  {"SelectionCoordinatesOff", false, false, true},
    {"SelectionIndexOn", true, true, true},         {"SelectionIndexOff", true, false, true},
};

bool starts_with_ignoring_case(const std::string& text, const std::string& word) {
    // The size is tested first so that equal lengths are compared. Only the beginning counts:
    // whatever follows the word is left to the caller.
    return text.size() >= word.size() && plat::equal_ignoring_ascii_case(std::string_view(text).substr(0, word.size()), word);
}

std::string trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// A number at the start of the text, as "%lg" reads it; false when none or not finite.
bool read_number(const std::string& text, double& value) {
    const char* begin = text.c_str();
    const char* end = begin;
    const double read = plat::parse_double(begin, &end);
    // An end that has not moved means no digits were read. Text after the number is ignored, so
    // "2.5 m" gives 2.5; on failure value is left untouched.
    if (end == begin || !std::isfinite(read)) return false;
    value = read;
    return true;
}

void show(const std::string& text) { plat::message_box(text, ProductTitle, plat::MB_OK | plat::MB_ICONINFORMATION); }

std::string errno_reason(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : std::string(); }

}  // namespace

double ParseKeywordNumber(const std::string& text, const std::string& keyword) {
    constexpr double kNone = DBL_MAX;
    // "FindNode 12" has 11 characters against the 10 required, and reading starts at index 9,
    // which gives 12. The character at index 8 is skipped whatever it is; "FindNode5" is too short
    // and gives no number.
    if (!starts_with_ignoring_case(text, keyword) || text.size() < keyword.size() + 2) return kNone;
    double value = 0.0;
    return read_number(text.substr(keyword.size() + 1), value) ? value : kNone;
}

bool RunShorterThanCommand(GKT_EntityManager& manager, const std::string& text) {
    const std::string word = kShorterThan;
    if (!starts_with_ignoring_case(text, word)) return false;
    // Stays in place when the word stands alone, so a bare "ShorterThan" counts as a command and
    // shows the usage text.
    double limit = kNoLimit;
    if (text.size() >= word.size() + 2) {
        const std::string rest = text.substr(word.size() + 1);
        // A rest of blanks is treated like no length, while "ShorterThan abc" is refused and goes
        // on to the later commands.
        if (!trimmed(rest).empty() && !read_number(rest, limit)) return false;
    }
    ListSegmentsShorterThan(manager, limit);
    return true;
}

void ListSegmentsShorterThan(GKT_EntityManager& manager, double limit) {
    if (limit == kNoLimit || manager.count_marked(kStateSelected) == 0) {
        show("Usage:   \"ShorterThan 2.0\"\nwill show all segments shorter than 2.0 (metres or feet depending on "
             "current units)\non selected entities (TIP: use move entity to select the entities)");
        return;
    }
    std::string lines;
    const auto add = [&](const DPoint& a, const DPoint& b) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // A length equal to the limit is not listed, and neither is one that is not a number,
        // since every comparison with it is false.
        if (!(length < limit)) return;
        // The heading is written with the first hit, so an empty string at the end means that
        // nothing was found.
        if (lines.empty()) lines = plat::format_c("List of segment(s) that are shorter than %g:", limit);
        // A length of 0.0004 prints as 0.0004 here, where the other format would give 0.000.
        lines += plat::format_c(length <= kTinyLength ? "\n%g from (%.3f %.3f) to (%.3f %.3f)"
                                                      : "\n%.3f from (%.3f %.3f) to (%.3f %.3f)",
                                length, a.x, a.y, b.x, b.y);
    };
    for (CEntity* entity : manager.entities()) {
        const auto* polyline = dynamic_cast<const CPolyLine*>(entity);
        if (!polyline || !entity->test_state_flag(kStateSelected)) continue;
        const int count = polyline->get_vertex_count();
        // Four vertices give three segments here; a polyline with none or one gives none.
        for (int k = 0; k + 1 < count; ++k) add(polyline->get_vertex_point(k), polyline->get_vertex_point(k + 1));
        // The closing segment runs from the last vertex back to the first. A single vertex is left
        // out, since it would be listed as a segment of length 0.
        if (polyline->is_closed() && count > 1)
            add(polyline->get_vertex_point(count - 1), polyline->get_vertex_point(0));
    }
    show(lines.empty() ? plat::format_c("All segments are longer than %g", limit) : lines);
}

bool CMainFrame::RunDeveloperCommand() {
    auto* doc = dynamic_cast<CQuarvelDoc*>(GetActiveQuarvelDoc());
    if (!doc) return false;
    const std::string text = trimmed(get_prompt_bar().get_input_text());
    const auto is = [&text](const char* word) { return plat::equal_ignoring_ascii_case(text, word); };

    if (is("commands") || is("help") || is("?")) {
        show(kCommandList);
        return true;
    }
    GKT_EntityManager& manager = doc->get_entity_manager();
    // A length that cannot be read returns false here, and the text is then tried against the
    // remaining commands.
    if (RunShorterThanCommand(manager, text)) return true;
    if (is("developer")) {
        if (CQuarvelApp* app = quarvel_app()) app->toggle_developer_menu();
        return true;
    }

    // FindElement and FindNode: n appended to the mesh's list, -1 empties it.
    CStageMesh* mesh = doc->GetStageMesh();
    for (const bool elements : {true, false}) {
        const double number = ParseKeywordNumber(text, elements ? "FindElement" : "FindNode");
        // Beyond an int the number names no element: it is not a find.
        if (!mesh || number == DBL_MAX || std::fabs(number) >= double(std::numeric_limits<int>::max())) continue;
        // The fraction is cut off: 12.9 finds 12, and -1.5 becomes -1 and clears the list.
        const int n = static_cast<int>(number);
        if (elements)
            mesh->AddFoundElement(n);
        else
            mesh->AddFoundNode(n);
        // Clearing the list leaves the quality display as it was; only a real find turns it on.
        if (n != -1) mesh->SetShowQuality(true);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    }

    for (const LabelSwitch& label : kLabelSwitches) {
        if (!is(label.word)) continue;
        GKT_ViewCAD* view = active_cad_view();
        if (!GetActiveQuarvelView() || !view) {
            show("Switch to main view first");
            return false;
        }
        // Raised for the "Off" words too; on and off differ only in what is set on the entities
        // below.
        view->get_mapper()->set_vertex_label_flag(true);
        int mark = kStateSelected;
        if (!label.selection) {
            // Without a selection word all entities get a temporary mark, so the loop below serves
            // both cases with one test. The selection itself is not touched.
            manager.clear_mark(kStateMark26);
            manager.mark_all_of_kind(kAnyType, kStateMark26);
            mark = kStateMark26;
        }
        for (CEntity* entity : manager.entities()) {
            if (!entity->test_state_flag(mark)) continue;
            if (label.index)
                entity->set_show_vertex_numbers(label.on);
            else
                entity->set_show_vertex_coords(label.on);
        }
        // The mark is only borrowed for this command and must not stay on the entities for its
        // next user.
        manager.clear_mark(kStateMark26);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    }

    if (text.size() >= 7 && (starts_with_ignoring_case(text, "Notepad") || starts_with_ignoring_case(text, "Wordpad"))) {
        // Both words lead to the same call, which looks only at the switches in the text, not at
        // which editor was named.
        OpenModelInTextEditor(*doc, text);
        return true;
    }

    // Found anywhere in the text, so this test stands after the commands that are matched by their
    // beginning or as a whole.
    if (plat::lower_ascii(text).find("eyes") != std::string::npos) {
        CMaterialMesh* material_mesh = doc->GetMaterialMesh();
        if (!material_mesh) {
            show("I need something to look at! Call me later.");
            return true;
        }
        // The state is read before and after because the toggle may leave the marker off. Off both
        // times brings the message; a real change redraws the views.
        const bool was_on = material_mesh->IsMarkerOn();
        material_mesh->ToggleMarker();
        const bool now_on = material_mesh->IsMarkerOn();
        if (now_on != was_on) doc->UpdateAllViews(nullptr, 0, nullptr);
        if (!now_on && !was_on) show("I like excavations! Call me later when you have one.");
        return true;
    }

    // Anything else belongs to the running mode or drawing tool (typed
    // points); outside one the list helps.
    if (text.empty() || doc->mode != 0 || doc->mode_state != 0 || !doc->is_idle()) return false;
    show(kCommandList);
    return true;
}

void CMainFrame::OpenModelInTextEditor(CQuarvelDoc& doc, const std::string& text) {
    // /W counts only when the groundwater method is finite element; otherwise the .fea file is
    // opened.
    const bool groundwater = (text.find("/W") != std::string::npos || text.find("/w") != std::string::npos) &&
                             doc.GetSettings() &&
                             doc.GetSettings()->groundwater().method == CGroundwaterSettings::kFiniteElement;
    const std::string extension = groundwater ? "kgw" : "fea";
    const bool current = text.find("/L") != std::string::npos || text.find("/l") != std::string::npos;
    std::string file = doc.GetPathName().string();
    // A document with no path has no file to open, so it is written out even without /L.
    if (file.empty() || current) {
        // The model as it is now, written where only this user can read it.
        std::string error;
        const fs::path folder = GetUndoTempFolder(DefaultTempFolder(), &error);
        // The base name is asked for with both extensions because the model is written as .fea,
        // while /W later opens the .kgw of the same name.
        const fs::path name = folder.empty() ? fs::path() : MakeUniqueTempFileName(folder, {"fea", "kgw"});
        if (name.empty()) {
            plat::message_box("Cannot write the model for the text editor" + (error.empty() ? "" : ": " + error),
                              ProductTitle, plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
        file = name.string() + ".fea";
        if (!doc.WriteModelFile(file, false)) return;
    } else if (HasFileExtension(file, "fez")) {
        // The extracted entry lives as long as the archive: until the next one.
        editor_archive_ = std::make_unique<GKT_ZipArchive>();
        fs::path extracted;
        // If opening or extracting fails, file still names the archive, and the extension change
        // below points to a file beside it.
        if (editor_archive_->open(file, GKT_ZipArchive::read_mode) &&
            editor_archive_->extract_by_extension(extension, extracted, true))
            file = extracted.string();
        editor_archive_->close();
    }
    // Turns "slope.fea" into "slope.kgw" for /W; a name that already has the wanted extension is
    // not altered.
    file = ChangeFileExtension(file, extension);
    // Cleared first, so that an error left by an earlier call is not given as the reason.
    errno = 0;
    if (CProgramLauncher::OpenFileInTextEditor(file)) return;
    // Saved at once, because building the message may itself change errno.
    const int error = errno;
    plat::message_box("Could not start the text editor for " + file + errno_reason(error), ProductTitle,
                      plat::MB_OK | plat::MB_ICONWARNING);
}

void CMainFrame::OnCopyFolder() {
    if (const CQuarvelApp* app = quarvel_app()) CopyFolder(app->get_registry_key(GKT_KEY_DEVELOPERS));
}

void CMainFrame::ExchangeCopyFolders(const std::string& key, bool storing) {
    const CQuarvelApp* app = quarvel_app();
    if (!app || !app->registry_store()) return;
    GKT_Registry registry(*app->registry_store());
    // Loading asks only for read access. When the key cannot be opened, the folders held in memory
    // stay as they are.
    if (!registry.open_key(key, storing, storing ? plat::KEY_ALL_ACCESS : plat::KEY_READ)) return;
    if (storing) {
        registry.write_string("Folder One", folder_one_.string());
        registry.write_string("Folder Two", folder_two_.string());
        return;
    }
    // The present folder is passed as the default, so a missing value keeps it.
    folder_one_ = registry.read_string("Folder One", folder_one_.string());
    folder_two_ = registry.read_string("Folder Two", folder_two_.string());
}

namespace {

bool choose_folder(const char* title, fs::path& folder) {
    // Kept in a named string because the dialog is given a bare pointer into it.
    const std::string initial = folder.string();
    CFolderDialog dialog(title, initial.c_str());
    if (dialog.DoModal() != plat::IDOK) return false;
    folder = dialog.GetPathName();
    return true;
}

bool lies_in(const fs::path& path, const fs::path& folder) {
    // Works on the text of the paths alone, so both should be in canonical form. "/a/b/c" against
    // "/a/b" gives "c" and lies inside; "/a/x" gives "../x" and does not. Paths with no relation
    // in text give an empty result and count as outside.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

// True means that every file was visited, even if some failed; the failures appear in the closing
// message. Declining, cancelling, equal folders or no files give false. A caller may pass its own
// progress window in place of the local one.
bool CMainFrame::CopyFolder(const std::string& key, CProgressDialog* progress) {
    if (plat::message_box(kCopyFolderWarning, ProductTitle, plat::MB_OKCANCEL | plat::MB_ICONWARNING) != plat::IDOK)
        return false;
    ExchangeCopyFolders(key, false);
    if (!choose_folder("Pick the From folder\n(e.g. files from previous version of app)", folder_one_)) return false;
    if (!choose_folder("Pick the To folder\n(typically EMPTY)", folder_two_)) return false;
    // Saved before the folders are checked, so a pair refused below is still offered next time.
    ExchangeCopyFolders(key, true);

    std::error_code ec;
    // Resolves links and dots so that two spellings of one folder compare equal; the last parts of
    // the path need not exist yet.
    const fs::path from = fs::weakly_canonical(folder_one_, ec);
    const fs::path to = fs::weakly_canonical(folder_two_, ec);
    if (from == to) {
        show("The \"To\" folder must not be the \"From\" folder.");
        return false;
    }
    std::vector<fs::path> found;
    FindFilesByExtension(from, "fea", found);
    // Files of an earlier copy into a folder inside "From" are not copied again.
    std::vector<fs::path> files;
    for (const fs::path& file : found)
        if (!lies_in(file, to)) files.push_back(file);
    if (files.empty()) {
        show("No Files Found");
        return false;
    }

    CQuarvelApp* app = quarvel_app();
    if (!app) return false;
    const plat::BusyCursor busy;
    // Declared before the window, which keeps its address, so that it outlives the window.
    int cancel = 0;
    CProgressDialog window("Reading and Writing Files...", &cancel, true, false, true);
    CProgressDialog& shown = progress ? *progress : window;
    const int n = static_cast<int>(files.size());
    int failed = 0;
    int visited = 0;
    bool visited_all = true;
    std::vector<std::string> failures;
    for (int i = 1; i <= n; ++i) {
        const fs::path& file = files[std::size_t(i - 1)];
        const std::string relative = file.lexically_relative(from).string();
        // Subfolders are kept: "a/m.fea" under "From" becomes "a/m.fea" under "To", so equal file
        // names in different folders do not collide.
        const fs::path target = to / relative;
        // Cancelling takes effect between files, so a file already begun is read and written to
        // its end.
        if (shown.PumpMessages() == 0 || cancel != 0) {
            visited_all = false;
            break;
        }
        ++visited;
        shown.SetProgress(i - 1, n, plat::format_c("File %d of %d: %s - Reading", i, n, relative.c_str()));
        // A new document for each file, so nothing read from one model can carry over into the
        // next copy.
        CQuarvelDoc doc(app->doc_services(), app);
        bool copied = doc.ReadModelFile(file, false);
        if (copied) {
            shown.SetProgress(i - 1, n, plat::format_c("File %d of %d: %s - Writing", i, n, relative.c_str()));
            // The copy says what the original said; a file without a version keeps the writer's own.
            if (doc.GetProgramVersion() != CQuarvelDoc::kNoProgramVersion)
                doc.SetVersionText(plat::format_double("%.3f", doc.GetProgramVersion()));
            fs::create_directories(target.parent_path(), ec);
            // The error code decides rather than the return value above, which is also false when
            // the folder already exists.
            copied = !ec && doc.WriteModelFile(target, false);
            if (ec)
                plat::message_box("Cannot make the folder \"" + target.parent_path().string() + "\":\n" + ec.message(),
                                  ProductTitle, plat::MB_OK | plat::MB_ICONWARNING);
        }
        if (!copied) {
            ++failed;
            failures.push_back(relative);
            shown.SetProgress(i, n, plat::format_c("File %d of %d: %s - Failed", i, n, relative.c_str()));
        }
    }
    shown.SetProgress(n, n, std::string());
    // Cancelled after 4 of 10 files with 1 failure, it reads "3 of 10 files copied, 1 failed."
    std::string result = plat::format_c("%d of %d files copied, %d failed.", visited - failed, n, failed);
    for (const std::string& name : failures) result += "\n" + name;
    show(result);
    return visited_all;
}
