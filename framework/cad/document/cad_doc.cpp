/*
 * Ties a drawing's entities, drawing tools, state machine, file and undo history into one
 * document. Opening, saving and undo share one road: the tool list registers its section with the
 * sectioned file, which then reads or writes a path, either the user's file or a snapshot. Each
 * undo entry names a snapshot of the whole drawing as it stood after an action, so undoing means
 * reading an earlier one back. Reads go into a separate entity manager first and replace the
 * drawing only on success. The state machine and the drawing aids are made by initialize(), at the
 * first new or opened document.
 */
#include "framework/cad/document/cad_doc.h"

#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/interaction/state_machine.h"

#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "framework/core/number_formats.h"
#include "framework/core/sectioned_file.h"
#include "framework/core/unit_conversions.h"
#include "framework/core/units.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/polyline_input.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

constexpr int kMetricMpa = 2;
constexpr int kToolType = 1000;
// set_default_filter_slot() binds this slot to kToolType; counting, showing and deleting tools go
// through it.
constexpr int kToolSlot = 0;
constexpr int kPolylineInputDrawOrder = 3000;

// The framework document's own file: the version header and the sections its
// owners register.
class GKT_DocumentFile : public GKT_SectionedFile {
protected:
    // Exchanges a copy, so a version read from a file leaves version_number_ as it was. The answer
    // is always true: the header alone never turns a file down.
    bool exchange_header(bool, GKT_FileSection& header) override {
        double version = version_number_;
        header.exchange_double("version", version, false);
        return true;
    }
};

}  // namespace

// services.undo_settings and services.store must not be null, as both are dereferenced here.
// state_machine_ stays empty until initialize(), which is why the methods that use it test it
// first.
GKT_Doc::GKT_Doc(const GKT_DocServices& services)
    : services_(services),
      undo_(*services.undo_settings, *services.store),
      units_(std::make_unique<GKT_Units>(kMetricMpa)),
      formats_(std::make_unique<GKT_NumberFormats>()),
      entities_(std::make_unique<GKT_EntityManager>()),
      file_(std::make_unique<GKT_DocumentFile>()),
      drawing_tools_(std::make_unique<GKT_DrawingToolList>()) {
    grid_dialog = services.grid_dialog;
    snap_dialog = services.snap_dialog;
    drawing_tools_->set_entity_manager(entities_.get());
    context_.set_hook_table(&hooks_);
    context_.set_units(units_.get());
    context_.set_number_formats(formats_.get());
    context_.set_entity_manager(entities_.get());
    context_.set_document(this);
    entities_->set_document(this);
    entities_->set_middle_button_query(services.middle_button_down);
    entities_->set_hover_request(services.hover_request);
    // Routing reaches the document's commands through its command map.
    for (unsigned id : {GKT_CMD_EDIT_UNDO, GKT_CMD_EDIT_REDO, GKT_CMD_DELETE_ALL_TOOLS, GKT_CMD_SHOW_TOOLS,
                        GKT_CMD_OPEN_IN_EDITOR, GKT_CMD_OPEN_FOLDER}) {
        // The qualified name picks the base class's registration, which GKT_Doc's own
        // on_command(unsigned) hides. An identifier added to this list needs a case in both
        // on_command() and on_update_command(); without one it is registered but falls through to
        // their default.
        plat::CmdTarget::on_command(id, [this, id] { on_command(id); });
        on_update(id, [this](plat::CmdUI& ui) { on_update_command(ui); });
    }
}

GKT_Doc::~GKT_Doc() {
    // The state machine was made on &context_, and the context points to the entity manager, so it
    // is released while both still exist.
    state_machine_.reset();
    undo_.delete_snapshots(false);
    // The manager must not announce the deletion of its entities to a
    // document that is going.
    entities_->set_document(nullptr);
    file_.reset();
    entities_.reset();
}

// Recording the empty drawing as the first state gives the first undo something to go back to.
bool GKT_Doc::OnNewDocument() {
    if (!begin_new_document()) return false;
    record_first_state("Created New Document");
    return true;
}

bool GKT_Doc::begin_new_document() {
    if (!initialized_) initialize();
    return plat::Document::OnNewDocument();
}

bool GKT_Doc::OnOpenDocument(const std::filesystem::path& path) {
    if (!initialized_) initialize();
    // A recovered file is read as a snapshot: a failure shows no message here, and no first state
    // is recorded, since open_recovered() records its own.
    if (services_.opening_recovered && services_.opening_recovered()) return read_from_path(path, true);
    if (!read_from_path(path, false)) return false;
    record_first_state("Open Document");
    UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

// The modified flag, the saved mark and the snapshots change only after the file is written, so a
// failed save leaves the undo history usable.
bool GKT_Doc::OnSaveDocument(const std::filesystem::path& path) {
    if (!write_to_path(path, false)) {
        // The file at the name is as it was; the user must not believe it saved.
        const GKT_SectionedFile* file = get_sectioned_file();
        std::string text = file ? file->get_error_text() : std::string();
        if (text.empty()) text = "The drawing could not be saved to \"" + path.string() + "\".";
        plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    mark_document_saved();
    return true;
}

// The mark set here is what undo_redo() later asks for with is_at_saved(), so undoing or redoing
// back to this point clears the modified flag.
void GKT_Doc::mark_document_saved() {
    SetModifiedFlag(false);
    undo_.mark_saved();
    if (undo_.read_clear_after_save()) undo_.delete_snapshots(true);
}

void GKT_Doc::record_first_state(const std::string& action_name) {
    // save_undo_state() sets the modified flag, so clearing it has to come afterwards. Marking the
    // entry as saved makes an undo back to the first state count as unmodified.
    save_undo_state(action_name, false);
    SetModifiedFlag(false);
    undo_.mark_saved();
}

void GKT_Doc::OnCloseDocument() {
    plat::Document::OnCloseDocument();
    repaint_main_window();
}

void GKT_Doc::UpdateAllViews(plat::Wnd* sender, long hint, plat::Object* hint_object) {
    plat::Document::UpdateAllViews(sender, hint, hint_object);
}

void GKT_Doc::cancel_operation() {}

std::string GKT_Doc::view_tab_title() const { return std::string(); }

// Kind 1 is the snap dialog and kind 0 the grid dialog; another kind, or no manager, answers -1. A
// missing dialog service counts as cancelled. The dialogs work on local settings, which reach the
// manager only after IDOK.
int GKT_Doc::drawing_aid_dialog(int kind) {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager || (kind != 0 && kind != 1)) return -1;
    if (kind == 1) {
        SnapSettings settings{manager->get_option(kOptionSnap) ? 1 : 0, manager->get_option(kOptionTracking) ? 1 : 0,
                              manager->get_option(kOptionOrtho) ? 1 : 0};
        const int answer = snap_dialog ? snap_dialog(settings) : plat::IDCANCEL;
        if (answer == plat::IDOK) {
            manager->set_option(kOptionSnap, settings.snap > 0 ? kActionOn : kActionOff, false);
            manager->set_option(kOptionTracking, settings.tracking > 0 ? kActionOn : kActionOff, false);
            manager->set_option(kOptionOrtho, settings.ortho > 0 ? kActionOn : kActionOff, false);
            repaint_main_window();
        }
        return answer;
    }
    GridSettings settings;
    settings.shown = manager->grid_code() == kGridShown;
    manager->get_grid_spacing(settings.spacing_x, settings.spacing_y);
    settings.style = manager->get_grid_style();
    settings.colour = manager->get_grid_colour();
    const int answer = grid_dialog ? grid_dialog(settings) : plat::IDCANCEL;
    if (answer == plat::IDOK) {
        manager->set_grid_colour(plat::Colour(settings.colour));
        manager->set_grid_style(int(settings.style));
        manager->set_grid(settings.shown ? kGridShown : kGridHidden, false);
        manager->set_grid_spacing(settings.spacing_x, settings.spacing_y);
        repaint_main_window();
        UpdateAllViews(nullptr, 0, nullptr);
    }
    return answer;
}

// Before initialize() there is no state machine, and the document counts as idle.
bool GKT_Doc::is_idle() const { return !state_machine_ || state_machine_->current_state() == GKT_S_IDLE; }

void GKT_Doc::start_tool_state(int state) {
    if (!state_machine_) return;
    // Hidden tools are shown again before a different state starts; restarting the current state
    // leaves them hidden.
    if (state != state_machine_->current_state() && !tools_shown_) show_tools(true);
    state_machine_->start_state(state);
}

void GKT_Doc::write_info_report(CInfoViewer* viewer) {
    if (viewer && services_.write_info_report) services_.write_info_report(*this, *viewer);
}

bool GKT_Doc::save_undo_state(const std::string& action_name, bool update_views) {
    // Read before next_snapshot_path() moves the history on, because update_recovery_record()
    // needs the path that was current until now.
    const std::filesystem::path previous = undo_.current_unsaved_path();
    const std::filesystem::path snapshot = undo_.next_snapshot_path(action_name);
    // Without a snapshot file (no temporary folder) there is nowhere to write:
    // an empty path would become a file in the working folder.
    const bool written = !snapshot.empty() && write_to_path(snapshot_file(snapshot), true);
    // Set even when no snapshot was written: the drawing has changed either way, and the caller
    // learns of the failure from the result.
    SetModifiedFlag(true);
    undo_.update_recovery_record(previous, GetTitle());
    if (update_views) UpdateAllViews(nullptr, 0, nullptr);
    return written;
}

void GKT_Doc::undo_redo(int steps, bool undo) {
    const std::filesystem::path previous = undo_.current_unsaved_path();
    const int from = undo_.current_index();
    // The history moves before the drawing is read, so a failed read below has to step back the
    // same number of steps. An empty target means there was no step to take, and the drawing and
    // the running tool stay untouched.
    const std::filesystem::path target = undo_.step(steps, undo);
    if (!target.empty()) {
        // A tool being drawn is dropped with its unfinished input, and taken up
        // again on the restored drawing: the rubber band gets a new target.
        const int running = state_machine_ ? state_machine_->current_state() : GKT_S_IDLE;
        cancel_operation();
        if (state_machine_ && state_machine_->current_state() != GKT_S_IDLE)
            state_machine_->apply_transition(GKT_S_IDLE, GKT_RESULT_CANCELLED);
        // The snapshot replaces the drawing only once it was read whole: one
        // that cannot be read leaves the drawing and the undo position as
        // they were.
        if (!read_from_path(snapshot_file(target), true)) {
            // Taken before stepping back, while current_index() still stands at the target.
            // Undoing from entry 3 to 2 takes back action 3, the entry at from; redoing from 2 to
            // 3 repeats action 3, the entry now current.
            const std::string name = undo_.entry(undo ? from : undo_.current_index()).action_name;
            undo_.step(steps, !undo);
            std::string text = std::string(undo ? "Undo" : "Redo") + " \"" + name +
                               "\" failed: the drawing could not be read back from its snapshot.";
            const std::string reason = snapshot_read_error();
            if (!reason.empty()) text += "\n\n" + reason;
            plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        }
        // Runs after a failed read too, so the user keeps the tool. A running state other than
        // idle implies that state_machine_ exists.
        if (running != GKT_S_IDLE && state_machine_->current_state() == GKT_S_IDLE) state_machine_->start_state(running);
        // The flag follows the undo position: standing at the saved entry clears it, and leaving
        // that entry by undo or redo sets it.
        SetModifiedFlag(!undo_.is_at_saved());
        UpdateAllViews(nullptr, 0, nullptr);
    }
    undo_.update_recovery_record(previous, GetTitle());
}

// Drops changes made since the last recorded step by reading the current entry's snapshot again.
// The undo position and the modified flag stay as they are, and a failed read leaves the drawing
// alone.
bool GKT_Doc::revert_to_current_step() {
    const int current = undo_.current_index();
    if (current < 0 || current >= undo_.entry_count()) return false;
    const std::filesystem::path& snapshot = undo_.entry(current).snapshot_path;
    if (snapshot.empty() || !read_from_path(snapshot_file(snapshot), true)) return false;
    UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

bool GKT_Doc::take_back_newest_step() {
    // Read first, because the newest entry is gone from the history after take_back_newest().
    const std::filesystem::path taken = undo_.current_unsaved_path();
    if (!undo_.take_back_newest()) return false;
    undo_.update_recovery_record(taken, GetTitle());
    return true;
}

std::string GKT_Doc::snapshot_read_error() {
    const GKT_SectionedFile* file = get_sectioned_file();
    return file ? file->get_error_text() : std::string();
}

void GKT_Doc::open_recovered(const std::string& name, const std::string& extension) {
    // The title comes before save_undo_state(), which passes GetTitle() to the recovery record.
    // The empty path unties the document from the recovered file, and unlike a first state this
    // one stays marked as modified, since the user has not saved it.
    SetTitle(RecoveredDocumentTitle(name, extension));
    SetPathName(std::filesystem::path(), false);
    save_undo_state("Recovered Document", true);
    SetModifiedFlag(true);
}

bool GKT_Doc::write_to_path(const std::filesystem::path& path, bool snapshot) {
    GKT_SectionedFile* file = get_sectioned_file();
    if (!file) return false;
    // Sections are registered anew for each write, because the same file object also serves reads
    // and may still hold the sections of the last one.
    serialize_drawing_tools(*file, false);
    return file->write(path, snapshot ? GKT_WriteKind::snapshot : GKT_WriteKind::user_save);
}

bool GKT_Doc::read_from_path(const std::filesystem::path& path, bool snapshot) {
    // The member carries the flag to read_drawing_tools(), which takes only a path and hands it on
    // to place_drawing_tools(). It is true just for the length of this call.
    reading_snapshot_ = snapshot;
    const bool read = read_drawing_tools(path);
    reading_snapshot_ = false;
    if (read) return true;
    // A snapshot that cannot be read is the undo road's to report.
    if (!snapshot) plat::message_box(read_failure_text(path), std::string(), plat::MB_OK | plat::MB_ICONERROR);
    return false;
}

std::string GKT_Doc::read_failure_text(const std::filesystem::path& path) {
    std::string text = "Cannot open file \"" + path.string() + "\"";
    std::error_code ec;
    // The overload with an error code reports trouble in ec instead of throwing. The plain causes
    // are looked for first; the file object's own text serves for the rest.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return text + ":\nThe file does not exist.";
    if (std::filesystem::is_directory(status))
        return text + ":\nThis is a folder, not a file.";
    const GKT_SectionedFile* file = get_sectioned_file();
    if (file && !file->get_error_text().empty()) text += ":\n" + file->get_error_text();
    return text;
}

bool GKT_Doc::is_zip_path(const std::filesystem::path& path) const { return HasFileExtension(path.string(), "zIp"); }

bool GKT_Doc::read_drawing_tools(const std::filesystem::path& path) {
    // The local manager takes in the tools, so a file that fails halfway leaves the drawing
    // complete; only after a whole read is the old content deleted and the new moved in.
    GKT_EntityManager read;
    if (!read_drawing_tools_aside(path, read)) return false;
    reset_entities();
    place_drawing_tools(read, path, reading_snapshot_);
    return true;
}

bool GKT_Doc::read_drawing_tools_aside(const std::filesystem::path& path, GKT_EntityManager& read) {
    GKT_SectionedFile* file = get_sectioned_file();
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!file || !manager) return false;
    // Has to come before the list is redirected to read, because serialize_drawing_tools() points
    // the list at the document's own manager; in the other order the tools would be read straight
    // into the open drawing.
    serialize_drawing_tools(*file, true);
    GKT_DrawingToolList* list = get_drawing_tool_list();
    if (list) list->set_entity_manager(&read);
    const bool whole = file->read(path);
    // Put back after a failed read as well, since read belongs to the caller and may not outlive
    // its call.
    if (list) list->set_entity_manager(manager);
    return whole;
}

void GKT_Doc::place_drawing_tools(GKT_EntityManager& read, const std::filesystem::path& path, bool snapshot) {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    // The loop ends because detaching shortens the list, which also brings the next tool to index
    // 0. Each tool is detached before it is added, so two managers never hold it at once.
    while (read.get_entity_count() > 0) {
        CEntity* tool = read.get_entity(0);
        read.detach_entity(tool);
        manager->add_entity(tool, false);
    }
    // The drawing opens with the tools that could be read; the user learns
    // which were left out, and at an open (not on each undo) what the tools
    // read have to say, all in one message.
    if (GKT_DrawingToolList* list = get_drawing_tool_list()) {
        std::string text;
        for (const std::string& line : list->get_read_messages()) text += line + "\n";
        if (!snapshot)
            for (const std::string& line : list->get_read_notices()) text += line + "\n";
        if (!text.empty()) plat::message_box("In \"" + path.string() + "\":\n" + text);
    }
}

void GKT_Doc::initialize() {
    // The parts are made once for the life of the document, even if initialize() runs again. The
    // state machine comes first because apply_drawing_aid_defaults() puts it into the context.
    if (!parts_made_) {
        parts_made_ = true;
        state_machine_ = create_state_machine();
        apply_drawing_aid_defaults();
        set_default_filter_slot();
        set_overlay_draw_orders();
        create_polyline_input();
    }
    initialized_ = true;
    repaint_main_window();
}

void GKT_Doc::apply_drawing_aid_defaults() {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    // The store and key are given before load_options() is called at the end, and the built-in
    // values are set in between, so that the loaded options have the last word over them.
    manager->set_registry_store(services_.store);
    manager->set_registry_key(services_.snap_registry_key);
    manager->set_grid_snap_toggle(true);
    manager->set_sort_on_add(true);
    manager->set_option(kOptionOrtho, kActionOn, false);
    manager->set_option(kOptionTracking, kActionOn, false);
    manager->set_snap_mode(kSnapOn);
    manager->set_grid(kGridHidden, false);
    manager->set_grid_spacing(5.0, 5.0);
    manager->use_offscreen_buffer(services_.shared_buffer);
    manager->set_developer_tips_allowed(services_.developer_tips);
    for (int option : {kOptionOrtho, kOptionTracking, kOptionGrid, kOptionDataTip}) manager->load_options(option);
    context_.set_state_machine(state_machine_.get());
}

void GKT_Doc::set_overlay_draw_orders() {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    manager->set_snap_marker_draw_order(3006);
    manager->set_reference_lines_draw_order(3003);
}

void GKT_Doc::set_default_filter_slot() {
    if (GKT_EntityManager* manager = context_.get_entity_manager()) manager->set_filter_slot_kind(kToolSlot, kToolType);
}

void GKT_Doc::create_polyline_input() {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    auto input = std::make_unique<GKT_PolylineInput>();
    input->set_draw_order(kPolylineInputDrawOrder);
    // The plain pointer is kept because release() empties input as the manager takes the entity
    // over. The context's pointer is valid only while the manager holds the entity.
    GKT_PolylineInput* const added = input.get();
    manager->add_entity(input.release(), true);
    context_.set_polyline_input(added);
}

void GKT_Doc::reset_entities() {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    // The manager is cut off from its document during the exchange, so that clearing and refilling
    // it is not announced as a change by the user; the same document is put back at the end.
    GKT_ChangeTarget* document = manager->get_document();
    manager->set_document(nullptr);
    manager->delete_all();
    // delete_all() took the polyline input along with the tools, so the context's pointer to it is
    // dropped and a new input made.
    context_.set_polyline_input(nullptr);
    create_polyline_input();
    manager->set_document(document);
}

// Only registers what is to be exchanged; the transfer itself happens in the file's read() or
// write() afterwards.
void GKT_Doc::serialize_drawing_tools(GKT_SectionedFile& file, bool reading) {
    file.clear_sections(reading);
    if (GKT_DrawingToolList* list = get_drawing_tool_list()) {
        list->set_entity_manager(context_.get_entity_manager());
        list->register_section(file, reading);
    }
}

void GKT_Doc::fill_info_report(GKT_InfoDocument& report) { WriteUnitSystemsInfo(report); }

std::shared_ptr<GKT_StateMachine> GKT_Doc::create_state_machine() {
    return std::make_shared<GKT_StateMachine>(&context_);
}

GKT_SectionedFile* GKT_Doc::get_sectioned_file() { return file_.get(); }

GKT_DrawingToolList* GKT_Doc::get_drawing_tool_list() { return drawing_tools_.get(); }

bool GKT_Doc::get_document_extensions(std::vector<std::string>&) const { return false; }

void GKT_Doc::build_validation_rules() {}

std::string GKT_Doc::validate_model() { return std::string(); }

void GKT_Doc::get_undo_names(std::vector<std::string>& names, bool undo) const { undo_.list_names(names, undo); }

bool GKT_Doc::on_command(unsigned id) {
    switch (id) {
        case GKT_CMD_EDIT_UNDO:
            undo_redo(1, true);
            return true;
        case GKT_CMD_EDIT_REDO:
            undo_redo(1, false);
            return true;
        case GKT_CMD_DELETE_ALL_TOOLS:
            delete_all_tools();
            return true;
        case GKT_CMD_SHOW_TOOLS:
            show_tools(!tools_shown_);
            return true;
        case GKT_CMD_OPEN_FOLDER:
            // The command counts as handled even when there is no path or service and nothing
            // happens.
            if (services_.open_folder && !GetPathName().empty()) services_.open_folder(*this);
            return true;
        case GKT_CMD_OPEN_IN_EDITOR:
            if (services_.open_in_editor) services_.open_in_editor(*this);
            return true;
        default:
            return false;
    }
}

bool GKT_Doc::on_update_command(plat::CmdUI& ui) const {
    switch (ui.id()) {
        case GKT_CMD_EDIT_UNDO:
            undo_.undo_menu_text(ui);
            return true;
        case GKT_CMD_EDIT_REDO:
            undo_.redo_menu_text(ui);
            return true;
        case GKT_CMD_DELETE_ALL_TOOLS:
            ui.Enable(count_tools() > 0);
            return true;
        case GKT_CMD_SHOW_TOOLS:
            ui.Enable(count_tools() > 0);
            ui.SetCheck(tools_shown_ ? 1 : 0);
            return true;
        case GKT_CMD_OPEN_FOLDER:
            ui.Enable(services_.open_folder && !GetPathName().empty());
            return true;
        case GKT_CMD_OPEN_IN_EDITOR:
            ui.Enable(services_.open_in_editor && !GetPathName().empty());
            return true;
        default:
            return false;
    }
}

void GKT_Doc::repaint_main_window() const {
    if (services_.repaint_main_window) services_.repaint_main_window();
}

std::filesystem::path GKT_Doc::snapshot_file(const std::filesystem::path& snapshot) const {
    // In single-file mode the snapshot path is already the whole file name,
    // and the undo manager deletes that file only.
    if (undo_.settings().extensions.empty()) return snapshot;
    // The extension is appended, not exchanged: "step.3" with the extension "abc" becomes
    // "step.3.abc". An empty path would become ".abc", so callers test for one beforehand.
    std::filesystem::path file = snapshot;
    file += "." + services_.default_extension;
    return file;
}

int GKT_Doc::count_tools() const {
    const GKT_EntityManager* manager = context_.get_entity_manager();
    return manager ? manager->filter_list_count(kToolSlot) : 0;
}

void GKT_Doc::show_tools(bool shown) {
    // Set before the entities are changed; the menu's check mark and start_tool_state() read this
    // flag, not the entities.
    tools_shown_ = shown;
    if (GKT_EntityManager* manager = context_.get_entity_manager()) {
        for (CEntity* e = manager->filter_list_first(kToolSlot); e; e = manager->filter_list_next(kToolSlot))
            e->set_visible(shown);
    }
    UpdateAllViews(nullptr, 0, nullptr);
}

void GKT_Doc::delete_all_tools() {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    CEntityMark mark;
    // Marks come from a pool; when none is free, nothing is deleted and no undo step is recorded.
    if (!mark.has_slot()) return;
    // The tools are marked first and then deleted in one call, so the filter list is not walked
    // while it shrinks. The snapshot follows the deletion, as an entry holds the drawing after its
    // action, and one undo brings the tools back together.
    manager->mark_filter_slot(kToolSlot, mark.get_id());
    manager->delete_marked(mark.get_id(), true);
    save_undo_state("Delete All Tools", true);
}
