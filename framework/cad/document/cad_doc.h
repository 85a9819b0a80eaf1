#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/document/crash_recovery.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/drawing/context.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/hook_table.h"
#include "plat/docview.h"

class GKT_Doc;
class GKT_DrawingToolList;
class GKT_InfoDocument;
class GKT_NumberFormats;
class GKT_OffscreenBuffer;
class GKT_PolylineInput;
class GKT_SectionedFile;
class GKT_StateMachine;
class GKT_Units;
class CInfoViewer;
namespace plat {
class CmdUI;
class RegistryStore;
class Wnd;
}  // namespace plat

// Command ids of the document.
enum : unsigned {
    GKT_CMD_DELETE_ALL_TOOLS = 33029,
    GKT_CMD_SHOW_TOOLS = 33030,
    GKT_CMD_OPEN_IN_EDITOR = 33070,
    GKT_CMD_OPEN_FOLDER = 33071,
    GKT_CMD_EDIT_UNDO = 57643,
    GKT_CMD_EDIT_REDO = 57644,
};

// What the grid and snap dialogs edit; a dialog answers 1 (OK) to apply.
struct GKT_GridSettings {
    bool shown = false;
    double spacing_x = 5.0, spacing_y = 5.0;
    long style = 0;
    unsigned long colour = 0;
};
struct GKT_SnapSettings {
    int snap = 0, tracking = 0, ortho = 0;
};

// What a document takes from the application. The pointers are not owned and
// must outlive the document; undo_settings and store are required.
struct GKT_DocServices {
    const GKT_UndoSettings* undo_settings = nullptr;
    const plat::RegistryStore* store = nullptr;
    // The application's document extension without the dot (product string 0).
    std::string default_extension = "gkt";
    // The application's one screen buffer; null: the manager uses its own.
    GKT_OffscreenBuffer* shared_buffer = nullptr;
    // Key of the snap and drawing-aid settings ("...\\Snap").
    std::string snap_registry_key;
    bool developer_tips = false;
    // Repaints the main window; may be empty.
    std::function<void()> repaint_main_window;
    // True while crash recovery reopens snapshots: such an open only reads
    // the file. May be empty.
    std::function<bool()> opening_recovered;
    // The dialogs of the drawing aids; empty: none is shown.
    std::function<int(GKT_GridSettings&)> grid_dialog;
    std::function<int(GKT_SnapSettings&)> snap_dialog;
    // Open Containing Folder and Open Files in Editor for a document with a
    // path; empty: the commands stay disabled.
    std::function<void(const GKT_Doc&)> open_folder;
    std::function<void(const GKT_Doc&)> open_in_editor;
    // Whether the middle button is down now (no snap marker while it pans),
    // and a hover notification asked for a window; empty: never, none.
    std::function<bool()> middle_button_down;
    std::function<void(plat::Wnd*)> hover_request;
    // Writes the framework document's report into an Info Viewer (which lies
    // above this library); empty: the viewer stays empty.
    std::function<void(GKT_Doc&, CInfoViewer&)> write_info_report;
};

// The framework's document: entity manager, undo by whole-document snapshots,
// unit system, number formats and the parts the interaction needs. Product
// documents override the virtual operations to read and write their model.
class GKT_Doc : public plat::Document,
                public GKT_ChangeTarget,
                public GKT_SnapshotTarget,
                public GKT_RecoveredDocument {
public:
    static constexpr plat::ClassInfo class_info{"GKT_Doc", &plat::Document::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    explicit GKT_Doc(const GKT_DocServices& services);
    ~GKT_Doc() override;

    // New and open record the first undo state (entry 0, which cannot be
    // undone) and mark it as saved; a user save marks its state as saved.
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::filesystem::path& path) override;
    bool OnSaveDocument(const std::filesystem::path& path) override;
    void OnCloseDocument() override;
    // The entity manager's announcements reach the views through here.
    void UpdateAllViews(plat::Wnd* sender, long hint, plat::Object* hint_object) override;

    virtual void cancel_operation();
    virtual std::string view_tab_title() const;
    // kind 0 grid, 1 snap; -1 for any other kind. Without a dialog handler
    // nothing is shown and the answer is 2 (cancel).
    virtual int drawing_aid_dialog(int kind);
    // True while no interaction is under way: the state machine is in its
    // base state (or there is none).
    virtual bool is_idle() const;
    // Starts a drawing-tool state, showing hidden tools first unless the
    // state is current (choosing it again ends it).
    void start_tool_state(int state);
    // The text of an Info Viewer, written once at its first update: the
    // framework's is its info report (fill_info_report) in fixed pitch.
    virtual void write_info_report(CInfoViewer* viewer);
    // Records one undo step: writes the document as a snapshot. False when
    // the snapshot could not be written (the step is recorded all the same,
    // as the undo manager has already named it).
    virtual bool save_undo_state(const std::string& action_name, bool update_views);
    // The snapshot of the step is read before it replaces the drawing; one
    // that cannot be read leaves drawing and undo position, and says so.
    virtual void undo_redo(int steps, bool undo);
    // Reads back the current step's snapshot, for an operation that failed
    // half way: the drawing is again what the last step recorded. False,
    // nothing changed, without a snapshot or when it cannot be read.
    bool revert_to_current_step();
    // Takes back the step just recorded (GKT_UndoManager::take_back_newest),
    // its recovery record with it; the drawing stays until it is reverted.
    bool take_back_newest_step();
    void open_recovered(const std::string& name, const std::string& extension) override;
    // path: the model file; side files lie on its base with their own
    // extensions. snapshot: written for undo, not for the user. Neither
    // touches the undo list; a failed read has told the user why.
    bool write_to_path(const std::filesystem::path& path, bool snapshot) override;
    bool read_from_path(const std::filesystem::path& path, bool snapshot) override;
    virtual bool is_zip_path(const std::filesystem::path& path) const;
    // Replaces the drawing by the file's tools once the whole file was read.
    virtual bool read_drawing_tools(const std::filesystem::path& path);
    // read_drawing_tools in its halves, for a document that reads more than
    // the tools and replaces its drawing only once everything was read: the
    // tools into a manager of their own (false when the file did not read
    // whole), then into the drawing, telling the user what the read left
    // out (and, for a user's file, what the tools had to say).
    bool read_drawing_tools_aside(const std::filesystem::path& path, GKT_EntityManager& read);
    void place_drawing_tools(GKT_EntityManager& read, const std::filesystem::path& path, bool snapshot);
    virtual void initialize();
    virtual void apply_drawing_aid_defaults();
    virtual void set_overlay_draw_orders();
    virtual void set_default_filter_slot();
    // The document's rubber-band input, held by the entity manager.
    virtual void create_polyline_input();
    virtual void reset_entities();
    virtual void serialize_drawing_tools(GKT_SectionedFile& file, bool reading);
    // The framework's report: the summary of the unit systems.
    virtual void fill_info_report(GKT_InfoDocument& report);
    // Null while the document has no interaction. Shared, so that the
    // document can hold a machine whose class lies above this library.
    virtual std::shared_ptr<GKT_StateMachine> create_state_machine();
    virtual GKT_SectionedFile* get_sectioned_file();
    // Null while the document keeps no drawing-tool list.
    virtual GKT_DrawingToolList* get_drawing_tool_list();

    // The extensions, without dot, of the files of one saved model: the model
    // file's first, then its side files. False (list untouched): the default
    // extension alone.
    virtual bool get_document_extensions(std::vector<std::string>& extensions) const;
    // Rebuilds the document's geometry-validation rules.
    virtual void build_validation_rules();
    // Runs them; the message for the user, empty when there is nothing to say.
    virtual std::string validate_model();

    GKT_Context& get_context() { return context_; }
    const GKT_Context& get_context() const { return context_; }
    GKT_UndoManager& get_undo_manager() { return undo_; }
    const GKT_UndoManager& get_undo_manager() const { return undo_; }
    GKT_EntityManager& get_entity_manager() { return *entities_; }
    GKT_HookTable& get_hook_table() { return hooks_; }
    GKT_Units& get_units() { return *units_; }
    GKT_NumberFormats& get_number_formats() { return *formats_; }
    GKT_StateMachine* get_state_machine() const { return state_machine_.get(); }
    const GKT_DocServices& services() const { return services_; }
    bool is_initialized() const { return initialized_; }
    bool tools_shown() const { return tools_shown_; }

    void get_undo_names(std::vector<std::string>& names, bool undo) const;
    // The document's commands; false for ids it does not handle.
    bool on_command(unsigned id);
    bool on_update_command(plat::CmdUI& ui) const;

    // The snapshot target's title.
    std::string get_title() const override { return GetTitle(); }

    using GridSettings = GKT_GridSettings;
    using SnapSettings = GKT_SnapSettings;
    // The dialogs of the drawing aids, first the application's; unset:
    // drawing_aid_dialog shows nothing.
    std::function<int(GridSettings&)> grid_dialog;
    std::function<int(SnapSettings&)> snap_dialog;

protected:
    void repaint_main_window() const;
    // A new document up to its first undo entry: initialised on first use,
    // then emptied by the class library. A document that records entry 0
    // only after filling itself calls this and record_first_state.
    bool begin_new_document();
    // A user's save succeeded: the document is unmodified at this undo step.
    void mark_document_saved();
    // The undo list's first entry after a new document or an opened file.
    void record_first_state(const std::string& action_name);
    // Why the last snapshot could not be read; empty when nothing is known.
    virtual std::string snapshot_read_error();
    // What the user is told when a file cannot be opened as a drawing: the
    // file and the reason.
    std::string read_failure_text(const std::filesystem::path& path);

private:
    void show_tools(bool shown);
    int count_tools() const;
    void delete_all_tools();
    // Where the model file of a snapshot goes.
    std::filesystem::path snapshot_file(const std::filesystem::path& snapshot) const;

    GKT_DocServices services_;
    GKT_UndoManager undo_;
    std::shared_ptr<GKT_StateMachine> state_machine_;
    GKT_HookTable hooks_;
    std::unique_ptr<GKT_Units> units_;
    std::unique_ptr<GKT_NumberFormats> formats_;
    std::unique_ptr<GKT_EntityManager> entities_;
    GKT_Context context_;
    bool tools_shown_ = true;
    std::unique_ptr<GKT_SectionedFile> file_;
    std::unique_ptr<GKT_DrawingToolList> drawing_tools_;
    bool initialized_ = false;
    // While an undo snapshot is read: the tools' notices were told at the open.
    bool reading_snapshot_ = false;
    // The once-only parts of initialize are made (the state machine may be null).
    bool parts_made_ = false;

    inline static const plat::ClassRegistrar plat_class_registrar_{class_info};
};
