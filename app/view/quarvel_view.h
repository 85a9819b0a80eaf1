#pragma once

#include <array>
#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/interface_view.h"
#include "app/interactive_mode.h"
#include "app/model_interfaces.h"
#include "framework/core/dpoint.h"
#include "model/objects/settings/display_options.h"
#include "plat/types.h"

class CDistributedLoad;
class CEntity;
class CPolyLine;
class CQuarvel_TractionGroup;
class QXMenu;
struct GKT_ArcOptions;
class CMainFrame;
class CMeasure_Image;
class CQuarvelApp;
class CQuarvelDoc;
struct ModeRow;
class GKT_Event;
class GKT_EntityManager;
class QXMenu;

// The model view's display options: what the model objects read through the
// mapper's hook 0, and the view's own switches beside them.
class CQuarvelViewOptions : public CModelDisplayOptions {
public:
    CQuarvelViewOptions();

    bool view_piezos_by_stage = false;
    bool materials = true;                // "Materials"
    bool midside_nodes = true;            // "Midside Nodes"
    bool scale_items_on_zoom = true;      // "Scale Items on Zoom"
    bool floating_boundaries = true;      // "Floating Boundaries"
    bool element_numbers = false;         // "Element Numbers"
    bool node_numbers = false;            // "Node Numbers"
    bool restraints = true;               // "Restraints"
    bool liner_orientation = false;       // "Liner Orientation"
    std::array<double, 5> scale_values{1.0, 1.0, 1.0, 1.0, 1.0};
    bool show_boundary_vertices = true;   // "Show Boundary Vertices"
    // Set when "Show Boundary Vertices" changed; the next drawing applies it.
    bool vertex_display_changed = false;
    bool line_loads_and_springs = true;   // "Line Loads / Springs"
    // "Groundwater BCs": total head, zero pressure, nodal flow, infiltration,
    // unknown, and the sixth of the roll-up.
    std::array<bool, 6> groundwater_bcs{true, true, true, true, true, true};
    bool shrink_elements = false;         // "Shrink Elements"
    bool elements = true;                 // "Elements"
    bool liner_elements = true;
};

// The view of a model window: draws the model at its window's stage with the
// view's display options, scales symbols to the model, and prints through
// the application's print settings.
class CQuarvelView : public CInterfaceView, public CQuarvelViewLink {
public:
    static constexpr plat::ClassInfo class_info{"CQuarvelView", &CInterfaceView::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // The mapper's stored symbol scale and the zoom-out step.
    static constexpr double kZoomStep = 1.0 / 0.9;
    // The share of the model box added on each side for the symbol scale and
    // when an entity is brought into sight.
    static constexpr double kBoxMargin = 0.1;
    // The printout the model view is: the page layouts that print it show
    // this band in their body cell.
    static constexpr int kModelViewPrintout = 1;

    // app: whose settings the view reads (mesh colour, input tips, print
    // settings); null: the defaults.
    explicit CQuarvelView(CQuarvelApp* app = nullptr);
    ~CQuarvelView() override;

    // Symbol scale and the three hooks (only where the mapper has none):
    // the view's options, the document's settings and its entity list.
    void InitMapper();
    // The window's stage; 0 outside a model window.
    int GetCurrentStage() const;
    // The ruler's band: its width on the left and its height at the bottom
    // while it shows.
    plat::Rect GetRulerMargins() const;
    // The piezometric lines shown: all, or by stage only those a material
    // uses at the current stage.
    void ApplyPiezoLineVisibility();

    void OnInitialUpdate() override;
    void OnUpdate(plat::Wnd* sender, long hint, plat::Object* hint_object) override;
    void on_size(plat::Size size) override;
    void OnActivateView(bool activate, plat::View* activated, plat::View* deactivated) override;
    // The status bar's counts follow this view's model while it is the active one.
    void ShowMeshCounts();
    void OnDraw(plat::Dc& dc) override;
    bool OnPreparePrinting(plat::PrintInfo& info) override;
    void OnBeginPrinting(plat::Dc& dc, plat::PrintInfo& info) override;
    void OnPrepareDC(plat::Dc& dc, plat::PrintInfo* info) override;
    // The page of the current page layout, with its headers and footers,
    // when that layout shows the view; else the view alone.
    void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override;
    void OnEndPrinting(plat::Dc& dc, plat::PrintInfo& info) override;
    // A cell of the page layout: the view drawn into the rectangle about
    // the world point at its centre.
    void draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings& settings) override;

    // The view link: a plain event of the code (Escape, Enter) to the
    // running mode; what the mode leaves goes to the framework's tools.
    bool DispatchModeEvent(int code) override;
    // Offers the event to the handler of the document's mode; false for a
    // mode without a handler, a code outside the modes, and the events that
    // never reach modes (double click, wheel, keys).
    bool DispatchModeEvent(GKT_Event& event);
    // Enter with a point typed where the step takes a click (a pick of
    // boundaries, objects or mesh nodes, the triangular load's vertices): a
    // click there; text that is no point says how to type one. False when
    // the step takes no typed click.
    bool TypedPointAsClick(const ModeRow& row);
    // The prompt line: the mode's prompt, then " [options]" when its options
    // are not empty.
    void ShowModePrompt();
    InteractiveMode GetMode() const;
    // The pick phase of the running mode: sub-state 2, the pick filter and
    // the selection kept to what the mode may pick, prompt and cursor.
    void BeginPickPhase();
    // For commands that edit boundary geometry: the edit's change flags
    // anew (geometry marked edited when asked) and the boundary snapshot
    // that Escape puts back, then the pick phase.
    void StartBoundaryPick(bool mark_geometry);
    // Whether some boundary has a type of the set: 0 every boundary kind, 1
    // without piezometric lines, 2 without the external boundary, 3 the
    // region boundaries (external, excavation, material, stage). False for
    // any other set.
    bool HasBoundaryOfKinds(int set) const;
    // The pick step of a pick mode: a click or a window marks, a second
    // pick toggles; true when the event was taken.
    bool PickByWindow(GKT_Event& event);
    // The status bar says what a window took of each kind of boundary
    // (counts of marked segments by type code before the window).
    void ReportWindowPick(GKT_EntityManager& manager, const std::map<int, int>& before);
    // The move of the picked boundaries: from-point, then destination.
    bool ModeMoveBoundaries(GKT_Event& event);
    // The entity snap and pick queries leave aside: the reference-point
    // marker while rotating or scaling.
    CEntity* snap_filter() override;
    bool mode_running() const override;
    // Whether a pop-up menu is up over the view.
    bool menu_up() const { return menu_up_; }

    // Mode handlers (the mode table names them).
    // No mode: the arrow and an empty prompt.
    bool ModeIdle(GKT_Event& event);
    // A tool window is open and writes the prompt line itself.
    bool ModeModelessDialog(GKT_Event& event);
    // Dragging with the left button pans; Enter or Escape ends the mode, or
    // returns to the mode a middle-button pan interrupted.
    bool ModePan(GKT_Event& event);
    // Two corners by a drag, two clicks or typed points; the mode ends when
    // the window is zoomed to, or on Escape.
    bool ModeZoomWindow(GKT_Event& event);
    // Dragging up zooms in, down zooms out; Enter ends the mode.
    bool ModeZoomMouse(GKT_Event& event);
    // Picks two points on the trace image and takes their world coordinates.
    bool ModeScaleImage(GKT_Event& event);
    // Pan (F10) and Zoom Mouse: toggles; they end the running mode rather
    // than save it.
    void OnPan();
    void OnZoomMouse();
    void OnZoomWindow();
    // The arrow keys: one pan step of the view, whatever mode runs.
    void OnPanUp();
    void OnPanDown();
    void OnPanLeft();
    void OnPanRight();
    // The middle button pans in the middle of any mode and returns to it.
    void OnMButtonDown(unsigned flags, plat::Point point);
    void OnMButtonUp(unsigned flags, plat::Point point);
    // Typing goes to the command line. A click in the view keeps the focus
    // until its buttons are released: moving it during the press would end
    // the drag the click starts.
    void on_set_focus(bool by_click) override;
    // Display Options (Ctrl+D): the roll-up opened, or brought to the front,
    // and pointed at this view's options.
    void OnDisplayOptions();
    // An open Display Options roll-up edits this view's options from now on.
    void RetargetDisplayOptions();
    void on_kill_focus() override;
    void on_capture_lost() override;

    // Input: each event goes to the running mode first, and the framework
    // gets only what the mode leaves.
    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& key) override;
    bool on_set_cursor(int hit_test, int mouse_message) override;
    // While a mode runs, the mode's menu; in the idle view the object menu.
    void show_context_menu(int x, int y) override;
    // While a mode runs: the pop-up of the mode menu the mode names, else
    // its "Default" pop-up.
    plat::Menu* build_context_menu(GKT_ContextMenu& menu, int x, int y) override;
    // The mode menu's "Default" pop-up, loaded into menu; null when missing.
    plat::Menu* DefaultPopup(GKT_ContextMenu& menu);
    // Gives a loaded owner-drawn menu the images of the menu-only and the
    // loading toolbars.
    void PrepareMenu(GKT_ContextMenu& menu);
    // Ids from 50000 up are the framework's cursors, others the program's
    // cursor resources; false when none loads.
    bool set_cursor_by_id(int cursor_id) override;
    // F11 and the Hide Image command: shows or hides the trace image.
    void OnHideImage() override;
    // Frees the trace image's bitmap; the materials show again in its place.
    void OnDeleteImage();
    // Places the image at 90 % of the client area, centred, keeping its
    // aspect, stretched over the placed box. False without a bitmap.
    bool FitImageToView(CMeasure_Image& image);
    // The Import Image wizard from a page (1 to 3); from_properties when the
    // image is already there. False while the wizard is not there.
    bool RunImageWizard(int start_page, bool from_properties);
    // What the wizard's Finish or Scale Image kept: its file and its Turn
    // Off Materials Fill.
    const std::string& GetImagePath() const { return image_path_; }
    bool GetTurnOffMaterialsFill() const { return turn_off_materials_fill_; }
    // The two-point scaling; return_to_wizard reopens the wizard afterwards.
    void BeginImageScale(bool return_to_wizard);
    void OnImportImageWizard();
    void OnImageProperties();
    void OnScaleImage();
    void ShowEntity(CEntity& entity) override;
    void SetLargestLoadMagnitude(double magnitude) override { options_.largest_load_magnitude = magnitude; }

    // Some material fails by the Cam-Clay or the modified Cam-Clay criterion.
    bool HasCamClayMaterial() const;

    CQuarvelViewOptions& options() { return options_; }
    const CQuarvelViewOptions& options() const { return options_; }
    bool hide_main_mesh() const { return hide_main_mesh_; }
    CQuarvelDoc* document() const;

    // Drawing boundaries.
    //
    // While a boundary is drawn, its reference point is a snap candidate:
    // the last fixed vertex in line entry, an arc's start (not while a
    // 3-point arc awaits its third point), none for a circle.
    void add_snap_candidates(GKT_PickQuery& query) override;
    // The drawing modes' engine over the document's boundary input.
    bool ModeDrawPolyline(GKT_Event& event);
    // Drawing a piezometric line: the drawing engine, with the materials'
    // assignments taken back when the line is not added.
    bool ModeDrawPiezoLine(GKT_Event& event);
    // The drawing commands' guards (they grey the pop-up items too).
    bool CanCloseDrawnBoundary() const;
    bool CanDrawArc() const;
    bool CanDrawCircle() const;
    bool CanFinishDrawing() const;
    bool CanReverseArcDirection() const;
    bool CanMirrorAndClose() const;
    bool CanUndoDrawnVertex() const;
    void OnDrawArc();
    void OnDrawCircle();
    void OnCloseDrawnBoundary();
    void OnDrawDone();
    void OnDrawCoordinateTable();
    void OnReverseArcDirection();
    void OnMirrorAndClose();
    void OnUndoDrawnVertex();
    // The arc or circle confirmed in its options dialog: stored in the tool
    // settings and handed to the input. False, with the reason shown, when
    // the input cannot take it.
    bool StartArcOrCircle(const GKT_ArcOptions& options);
    // The session's last arc options, else this model's.
    GKT_ArcOptions ArcOptionsToStartFrom() const;
    // The most segments one arc or circle may have.
    static constexpr int kMaxFigureSegments = 100000;
    // The add-boundary commands.
    void OnAddExcavation();
    void OnAddPiezometricLine();
    void OnAddExternal();
    void OnAddMaterial();
    void OnAddStage();
    // A new boundary handed to the input, and the drawing mode entered.
    void BeginBoundaryDrawing(InteractiveMode mode, std::unique_ptr<CPolyLine> boundary, bool closed);

    // Scaling, rotating, copying, editing coordinates.
    // Scale and Rotate: the pick, the origin (clicked, snapped or typed; the
    // reference-point marker shows it), then the factors or the angle typed.
    bool ModeScale(GKT_Event& event);
    bool ModeRotate(GKT_Event& event);
    // Enter opens the coordinate table of the one picked boundary.
    bool ModeEditCoordinates(GKT_Event& event);
    // Enter copies the picked boundaries; the copies then move as a move's.
    bool ModeCopyBoundaries(GKT_Event& event);

private:
    void add_drawing_commands();
    void add_boundary_commands();
    // The sub-state follows the input's entry state.
    void sync_draw_sub_state();
    // A point fixed in the current sub-state, as a click there; true when
    // it asks to finish.
    bool fix_draw_point(const DPoint& point);
    void draw_enter(const std::string& text);
    // Commits the input when it can finish, then ends the mode.
    void finish_drawing();
    void after_draw_step();
    // The add-boundary toggle: false when the command's own mode ran and
    // was ended, or the mesh reset was refused.
    bool start_add_command(InteractiveMode mode, bool ask_reset);
    void add_transform_commands();
    bool transform_event(GKT_Event& event, bool scale);
    void set_transform_origin(const DPoint& origin);

    // The drawing's switches of this pass into the meshes and the objects;
    // what it changed of the meshes' visibility is put back afterwards.
    struct MeshVisibility {
        bool material = false;
        bool stage = false;
    };
    void prepare_pass(CQuarvelDoc& doc, MeshVisibility& kept);
    void apply_vertex_display(CQuarvelDoc& doc);
    CMainFrame* main_frame() const;
    void route_mouse(const plat::MouseInput& input);
    void mouse_move(const plat::MouseInput& input);
    // The middle-button pan runs over a saved mode.
    bool interrupting_pan() const;
    void end_interrupting_pan(unsigned flags, plat::Point point);
    void show_move_coordinates(const GKT_Event& move);
    void repaint_marker_under_mouse();
    void add_operation_commands();
    void add_image_commands();
    // Discretizing and meshing.
    void add_mesh_commands();
    // Discretize and Discretize and Mesh: a model not yet discretized with an
    // external boundary, or for a radial mesh one excavation and no other
    // boundary.
    static bool CanDiscretize(CQuarvelDoc& doc);
    // Mapped meshing and mesh checks.
    void add_mapped_mesh_commands();
    // The segment pick of modes 34 to 36: the mouse picks, the rest is the
    // mode table's.
    bool take_segment_pick(GKT_Event& event);

public:
    // Enter re-discretizes the marked segments (mode 34), or maps the region
    // they close (35, 36) and ends the mode when it could.
    bool ModeCustomDiscretize(GKT_Event& event);
    bool ModeManualMappedMesh(GKT_Event& event);
    // A click maps the region under it and ends the mode when it could.
    bool ModeMappedMeshByClick(GKT_Event& event);

private:
    // A toggle command: ends the running mode, and unless that was its own,
    // enters the mode.
    void toggle_mode(InteractiveMode mode, int sub_state);
    // A command that runs a mode: enabled as its test says, checked while
    // the mode runs.
    void add_mode_command(unsigned id, InteractiveMode mode, std::function<void()> run, std::function<bool()> enabled);
    // A corner of the zoom window at the device point.
    void zoom_window_corner(plat::Point point);
    // The document's trace image while it holds a bitmap, else null.
    CMeasure_Image* loaded_image() const;
    // The scaling's picked point taken at a button release.
    void scale_image_point(CMeasure_Image& image, const DPoint& picked);
    // Ends the scaling: back to the wizard at a page when it started there.
    void end_image_scale(int wizard_page);

    CQuarvelApp* app_ = nullptr;
    CQuarvelViewOptions options_;
    // The wizard's file and its Turn Off Materials Fill, kept between openings.
    std::string image_path_;
    bool turn_off_materials_fill_ = false;
    // The world point typed for the first picked image point.
    DPoint image_world_first_;
    bool hide_main_mesh_ = false;
    bool menu_up_ = false;
    // A click gave the view the focus; the command line takes it back once
    // the click's buttons are up.
    bool click_focus_ = false;
    // The world window of the first Zoom All while nothing changed it since
    // and no click came.
    std::optional<std::pair<DPoint, DPoint>> first_fit_;
    // Whether each program cursor resource loads; asked once per id.
    std::map<int, bool> cursor_loads_;

    // Compute and Interpret.
public:
    // The saved project handed to the solver (flag 1: groundwater only):
    // the model saved when the user agrees, the strength-reduction and
    // replace-results questions, then the launcher. A model still modified
    // stops silently: the solver must read what the user sees.
    void RunCompute(int groundwaterOnly);
    void OnCompute() { RunCompute(0); }
    void OnComputeGroundwater() { RunCompute(1); }
    // The results program on the saved project when it has results; else
    // the offer to compute.
    void OnInterpret();
    // Whether the solver's results of the document's file exist: result
    // files beside a project file, result entries in a compressed project.
    bool HasResults() const;
    // False when the user declines computing a strength-reduction analysis
    // whose used materials are all elastic.
    bool ConfirmSSRMaterials();
    // The warning of ConfirmSSRMaterials for the elastic materials' names.
    static std::string SSRMaterialsMessage(const std::vector<std::string>& names);

private:
    void add_compute_commands();

    // Picking, deleting and moving.
public:
    // The pick window of a drag in world and device coordinates; a click is
    // a rectangle without width and height.
    struct PickWindow {
        DPoint corner1, corner2;
        plat::Rect device{};
        bool click = false;
    };
    // The rubber band of a pick: a press starts it, a move with the left
    // button held drags its corner, the release ends it. True only at the
    // release, with the window filled in.
    bool TrackPickWindow(GKT_Event& event, PickWindow& window);
    // Boundaries, bolts or discharge sections picked, then deleted on Enter.
    bool ModeDelete(GKT_Event& event);
    // Boundary vertices picked, then deleted on Enter unless a boundary
    // would keep too few.
    bool ModeDeleteVertices(GKT_Event& event);
    bool ModeMoveBoltVertices(GKT_Event& event);
    bool ModeMoveBoundaryVertices(GKT_Event& event);
    bool ModeMoveDischargeVertices(GKT_Event& event);
    // The move shared by the move modes: the pick, the from-point, then the
    // destination by a click or typed in the move kind's form. The
    // selection itself follows the mouse; Escape's reset puts it back.
    bool HandleMoveEvent(GKT_Event& event);
    // The move of the right-clicked object's vertex, straight to its
    // destination: 1 to a point, 2 by a typed offset, 3 by a distance and
    // an angle.
    void StartVertexMove(int move_kind);
    void OnMoveTo();
    void OnMoveRelative();
    void OnMoveByDistanceAngle();
    // The commands on the right-clicked object: enabled while there is one.
    void OnUpdateContextObjectCommand(plat::CmdUI& ui);
    // Every selection cleared; the running mode goes on.
    void OnClearSelection();
    void OnSelectInsideOrCrossing();
    void OnSelectInsideOnly();
    void OnCloseMenu();
    // The entity the last right click marked for its menu; null when none.
    CEntity* GetContextObject() const;
    // The boundary whose vertices alone a vertex pick may select (the
    // vertex commands of a boundary's menu); null: any boundary's.
    CEntity* GetVertexPickBoundary() const { return vertex_pick_boundary_; }
    void SetVertexPickBoundary(CEntity* boundary) { vertex_pick_boundary_ = boundary; }
    const DPoint& GetMoveOrigin() const { return move_origin_; }
    const DPoint& GetMoveLastPoint() const { return move_last_; }

private:
    void add_pick_commands();
    // A toggle edit command: ends the running mode, and unless that was its
    // own, asks the reset question and starts the mode's pick phase.
    void start_edit_pick(InteractiveMode mode);
    // A context form: the mode's pick over what the right click selected,
    // then Enter.
    void start_context_pick(InteractiveMode mode);
    // The vertex commands of a boundary's menu: the pick kept to that
    // boundary.
    void start_boundary_vertex_pick(InteractiveMode mode);
    // The preview of the move: the selection by the step from the last point.
    void move_preview_to(const DPoint& point, bool vertex_move);
    void finish_move(const DPoint& destination, bool vertex_move);
    void set_move_origin(const DPoint& origin);

    DPoint move_origin_;
    DPoint move_last_;
    CEntity* vertex_pick_boundary_ = nullptr;

    // Mesh Setup.
public:
    // Mode 41: a click or a window inverts the selection of the regions it
    // meets, and the window's rows follow.
    bool ModeMeshSetupPickRegions(GKT_Event& event);
    // Mode 42: a window adds a rectangular region, a click the outline of
    // the material region under it; then back to mode 41.
    bool ModeMeshSetupNewRegion(GKT_Event& event);

private:
    // Mesh Setup opens its window over mode 40, or closes it when open.
    void add_mesh_setup_commands();

    // Distributed loads and added vertices.
public:
    // The boundary point nearest to a world point, the boundary it lies on,
    // and whether a vertex was inserted there.
    struct NearestBoundary {
        DPoint point{DBL_MAX, DBL_MAX};
        CEntity* entity = nullptr;
        bool inserted = false;
    };
    // Among the boundaries the running mode's pick filter accepts, the point
    // of their segments nearest to the world point, the first one found on
    // a tie. With insert the point becomes a vertex of every such boundary
    // whose segment holds it (a segment shared by two boundaries gets it in
    // both), unless the boundary has a vertex there; with exact as well,
    // only when the world point is that point within the coordinate
    // tolerance.
    NearestBoundary NearestBoundaryPoint(const DPoint& world, bool exact, bool insert);
    // Modes 15 and 18: the segment pick, then Enter puts the current load
    // definition on the marked segments.
    bool ModeUniformLoad(GKT_Event& event);
    bool ModePondedWaterLoad(GKT_Event& event);
    // Modes 16 and 17: the load pick, then Enter deletes or edits the
    // picked loads; in 17 the dialog shows the load picked last.
    bool ModeEditDeleteLoad(GKT_Event& event);
    // Mode 45: the marker follows the nearest boundary point; a click
    // inserts a vertex there, a typed point only when it is on a boundary.
    // The mode's end commits what it inserted as one step.
    bool ModeAddVertex(GKT_Event& event);
    void OnAddUniformLoad();
    void OnAddPondedWaterLoad();
    void OnDeleteDistributedLoad();
    void OnEditDistributedLoad();
    void OnDeletePickedLoads();
    void OnEditPickedLoads();
    void OnAddVertices();

private:
    void add_load_vertex_commands();
    void start_load_mode(InteractiveMode mode);
    void start_load_pick(InteractiveMode mode);
    bool load_segment_event(GKT_Event& event, bool ponded);
    void show_load_options();

    // Copy, image export, spot bolts, zooms, toggles and drawing aids.
public:
    // Copy: the view as a bitmap of its own size on the clipboard.
    void OnEditCopy();
    // Export Image File: the file and its size asked for, then the view
    // drawn into it; the mapper's view comes back afterwards.
    void OnExportImageFile();
    // Set while an export draws the view: symbols keep their own size.
    void SetExportDrawing(bool on) { export_drawing_ = on; }
    bool IsExportDrawing() const { return export_drawing_; }
    // Add Bolt: the dialog, then one two-point bolt after another through
    // the drawing mode until Escape, or Enter on an empty command line once
    // a bolt is in.
    void OnAddBolt();
    bool ModeAddSpotBolts(GKT_Event& event);
    // The bolts entered since Add Bolt started; -1 before the first.
    int GetSpotBoltCount() const { return spot_bolt_count_; }
    void OnZoomAll();
    // Zoom All's window, without the repaint.
    void FitZoomAll();
    void remember_first_fit();
    void OnZoomIn();
    void OnZoomOut();
    // The excavations fill about 73 per cent of the view; without
    // excavations, Zoom All.
    void OnZoomExcavation();
    void OnSelectionFilter();

private:
    void add_export_commands();
    void add_utility_commands();
    // The next bolt handed to the drawing input.
    void prepare_spot_bolt();
    bool export_drawing_ = false;
    int spot_bolt_count_ = 0;

    // Nodal loads, springs, liner moments and hinges, bolt stretching.
public:
    // Modes 2 to 5: boundary or any mesh nodes picked; Enter adds or deletes
    // line loads (nodal forces) or springs at them.
    bool ModeNodeLoadsSprings(GKT_Event& event);
    // Modes 6 to 9: liner end nodes picked; Enter adds or deletes moments
    // or hinges at them.
    bool ModeLinerMomentsHinges(GKT_Event& event);
    // Mode 13: bolt ends picked; Enter stretches them.
    bool ModeStretchBolts(GKT_Event& event);
    // The add commands open their definition's dialog first; Cancel leaves
    // the view idle.
    void OnAddLineLoad();
    void OnDeleteLineLoad();
    void OnAddSpring();
    void OnDeleteSpring();
    void OnAddLinerMoment();
    void OnDeleteLinerMoment();
    // One stage: no dialog, the hinge exists in every stage.
    void OnAddLinerHinge();
    void OnDeleteLinerHinge();
    void OnStretchBolts();
    void OnPickByAnyNode();
    // Also drops the selected nodes that are not boundary nodes.
    void OnPickByBoundaryNodes();
    void OnUpdateDoneNodeSelection(plat::CmdUI& ui);

private:
    void add_node_load_commands();
    // Ends the running mode; false when that was the command's own mode.
    bool end_for_node_command(InteractiveMode mode);
    void enter_node_mode(InteractiveMode mode);
    // A finished pick window's nodes toggled in the stage mesh's selection.
    void pick_mesh_nodes(GKT_Event& event, bool boundary_only, bool liner_ends_only);

    // Restraints and prescribed displacements.
public:
    // Modes 69 to 74: boundary segments, vertices or boundary nodes picked
    // by the tool's pick mode; Enter restrains, frees or displaces them at
    // the current stage and ends the mode.
    bool ModeRestraints(GKT_Event& event);
    // Direction 0 frees, 1 X, 2 Y, 3 X and Y; the running direction's
    // command ends its mode.
    void OnRestraintCommand(int direction);
    // The Nodal Displacement dialog, then modes 72 to 74.
    void OnSetDisplacement();
    // A change of pick mode restarts the running mode without its picks.
    void OnRestraintPickSegments();
    void OnRestraintPickVertices();
    void OnRestraintPickNodes();
    // The right-clicked boundary's selected vertex, else its marked
    // segment, restrained at once.
    void ApplyRestraintHere(int direction);
    void OnResetAllDisplacements();
    // Mode 69 + pick mode, or 72 + pick mode; a node pick needs no filter.
    void EnterRestraintMode();
    void EnterDisplacementMode();
    void RestartRestraintMode();

private:
    void add_restraint_commands();
    void enter_restraint_pick(InteractiveMode first);
    void set_restraint_pick_mode(int pick_mode);
    // Whether the pick mode's kind has something picked.
    bool has_restraint_selection() const;

    // The menus of a right click on an object, and the data tips.
public:
    // What the right click picked on its object (the selection vocabulary's
    // codes): a vertex, a segment, the whole object, or nothing usable.
    enum ContextPick : int { kPickNothing = 0, kPickVertex = 59, kPickSegment = 60, kPickWhole = 61 };
    // The right click of the idle view at a screen point: the object under
    // it picked, its pop-up of the object menu chosen (the mode menu's
    // "Default" over empty space) and tracked; the chosen command goes to
    // the main frame, a dismissal drops what the click selected.
    void ShowObjectMenu(plat::Point screen);
    // The data tips' level, saved with the options; the main window repaints.
    void OnDataTipsMaximum();
    void OnDataTipsMinimum();
    void OnDataTipsNone();
    // Selects on the entity what the click at the device point may pick for
    // its menu, by the entity's type and the model's state.
    int PickForContextMenu(CEntity& entity, plat::Point device);
    // The pop-up of the object menu for the context object and the pick: a
    // pop-up of menu taken and filled, or only its name for the caller to
    // look up; neither without a menu for them.
    void ChooseObjectMenu(QXMenu& menu, int pick, QXMenu*& popup, std::string& name);
    // The tip of the idle view (and of custom discretizing, over boundaries
    // only) at the device point; false for none.
    bool GetDataTip(std::string& text, plat::Point device);
    bool data_tip_text_at(std::string& text, plat::Point point) override { return GetDataTip(text, point); }
    // The mode menu of the running mode: the pop-up of menu 6004 the mode
    // names; null when it names none.
    plat::Menu* BuildModeMenu(GKT_ContextMenu& menu, int x, int y);
    // Objects have their menus in the idle view's object menu only.
    plat::Menu* entity_context_menu(GKT_ContextMenu&, int, int, CEntity*& entity) override {
        entity = nullptr;
        return nullptr;
    }
    CEntity* get_context_entity() const override { return GetContextObject(); }
    // The colour swatches and texts of the pop-ups the object menu shows: the
    // materials of the region under the click, the bolt's property, the
    // segment's liner (its property code), the joint properties.
    void FillMaterialMenu(QXMenu& popup);
    void FillBoltMenu(QXMenu& popup, int property_index);
    void FillLinerMenu(QXMenu& popup, int liner_code);
    void FillJointMenu(QXMenu& popup);
    // The commands of those pop-ups on the right-clicked object: a
    // material (0 excavates) to the region under the click, the region's
    // property dialog, the roll-up on a page, the window mode of the
    // material tool.
    void OnAssignMaterialFromMenu(int index);
    void OnRegionProperties();
    void OnMoreProperties(int page);
    void OnAssignCrossing();
    void OnAssignInsideOnly();
    void OnAssignBoltPropertyFromMenu(int index);
    void OnInstallBoltHere();
    void OnRemoveBoltHere();
    void OnBoltPropertiesOfBolt();
    // The liner modes from the main menu, and the liner commands on the
    // right-clicked segment (operation: a CQuarvelDoc liner operation).
    void OnDeleteLinerMode();
    void OnReverseLinerMode();
    void OnShowLinerOrientation();
    void OnAssignLinerFromMenu(int index, bool composite);
    void OnLinerHere(int operation);
    void OnAssignJointPropertyFromMenu(int index);
    void OnInstallJointHere();
    // The selected ends of joints and structural interfaces; not while a
    // mesh has its joint elements.
    void OnCloseJointEnd();
    void OnOpenJointEnd();

    // Assigning materials, bolts, liners and joints.
    //
    // Material index (0 excavates) at the stage, from it on when propagate:
    // to the region around the point by click, else to the regions the
    // window's corners select (those it crosses too with crossing). Commits
    // and answers true when some region changed.
    bool ApplyRegionMaterial(int index, int stage, bool propagate, bool by_click, const DPoint& point,
                             const DPoint& corner1, const DPoint& corner2, bool crossing);
    // Mode 44: each click or window assigns the region material of the tool
    // settings; the mode stays.
    bool ModeAssignMaterial(GKT_Event& event);
    // Modes 10 to 12: Enter assigns the bolt property, removes or installs
    // the picked bolts at the current stage.
    bool ModeBoltSetProperty(GKT_Event& event);
    bool ModeBoltRemoveAtStage(GKT_Event& event);
    bool ModeBoltInstallAtStage(GKT_Event& event);
    // The pick phase's standard handling: the pick step, the pick cursor,
    // the mode's prompt, options and pop-up.
    bool ModeSelectionDefault(GKT_Event& event);
    // Modes 19 to 24: Enter applies the liner operation of the mode to the
    // marked segments.
    bool ModeLiners(GKT_Event& event);
    // Modes 25 to 27: Enter assigns the joint property, or installs the
    // picked joints at the current stage.
    bool ModeJoints(GKT_Event& event);
    // Mode 14: the start vertex picked, then the end vertex placing the
    // load; "f" flips its angle while the end is sought.
    bool ModeTriangularLoad(GKT_Event& event);
    // The load being placed, copied out, when its angle can flip now.
    bool CanFlipTriangularLoad(CDistributedLoad& load) const;
    // The load being placed; null outside mode 14.
    CQuarvel_TractionGroup* GetTemporaryTractionGroup() const { return temporary_group_; }

private:
    void add_object_menu_commands();
    void apply_data_tip_mode(int mode);
    void add_assign_commands();
    void add_material_commands();
    void add_bolt_commands();
    void add_liner_commands();
    void add_joint_commands();
    void add_triangular_load_commands();
    void OnAddTriangularLoad();
    void OnAddLiner();
    void OnFlipAngle();
    // The right-clicked object's menu: the mode set with its parameters, the
    // edit applied to what the click selected, the mode ended.
    void apply_context_mode(InteractiveMode mode, int sub_state);
    // A liner mode from the main menu: its pick phase.
    void begin_liner_pick(InteractiveMode mode);
    void change_joint_ends(bool close);
    // The pick modes' Enter: the edit when the pick holds something.
    bool bolt_mode_event(GKT_Event& event);
    void remove_temporary_group();

    CQuarvel_TractionGroup* temporary_group_ = nullptr;

    // Groundwater boundary conditions.
public:
    // The document has an analysis mesh.
    bool HasMesh() const;
    // Groundwater by finite elements in a model that is not axisymmetric.
    bool IsFiniteElementGroundwater() const;
    // Finite-element groundwater, and the conditions shown in place of the
    // stress conditions.
    bool ShowsGroundwaterConditions() const;
    // The roll-up opened over the picking mode of its selection mode; the
    // command only ends the running operation while the roll-up is open.
    void OnSetBoundaryConditions();
    void OnShowBoundaryConditions();
    // The picking mode of the choice's selection mode (segments 75,
    // vertices 76, nodes 77); with clear every vertex mark, vertex selection
    // and selected node goes first.
    void BeginGroundwaterConditionPick(bool clear);
    // A right-click condition (a CGroundwaterBC code) on the picked vertices
    // or segments: at once, or after its value is typed (mode 78).
    void BeginGroundwaterConditionValue(int kind);
    // Modes 75 to 77: the pick, and Enter applies the roll-up's condition.
    bool ModeGroundwaterConditions(GKT_Event& event);
    // Mode 78: the value typed for the condition, with the last one offered.
    bool ModeGroundwaterConditionValue(GKT_Event& event);

private:
    void add_groundwater_commands();
    // Whether the groundwater selection of the selection mode holds anything.
    bool has_groundwater_selection(int selection_mode);

    // Discharge sections, bolt patterns and the density commands.
public:
    void OnAddDischargeSection();
    void OnDeleteDischargeSection();
    void OnDeletePickedDischargeSection();
    // The dialog, then the tool with its parameters in mode 1.
    void OnAddBoltPattern();
    void OnFlipBoltPatternAngle();
    void OnIncreaseDiscretizationDensity();
    void OnIncreaseElementDensity();
    // Mode 1: the drill point (sub-state 1), the start vertex (2), then the
    // mouse along the boundary and a click that places the bolts (9).
    bool ModeAddBoltPattern(GKT_Event& event);
    // Modes 38 and 39: a window dragged refines inside it in one step.
    bool ModeIncreaseDensity(GKT_Event& event);

private:
    void add_discharge_bolt_density_commands();
    void bolt_pattern_point(GKT_Event& event);

    // Structural interfaces, conversion, the search area, coordinates and
    // the linearly varied total head.
public:
    // The items 44141 to 44145 appended to the pop-up, each with a swatch of
    // its structural property's colour.
    void BuildStructuralPropertyMenu(QXMenu& menu);
    // The picked structural interface gets the property (0 to 4).
    void OnAssignStructuralProperty(int property_index);
    void OnMoreStructuralProperties();
    void OnInstallStructuralAtStage();
    void OnShowInterfaceOrientations();
    void OnReverseInterfaceOrientation();
    void OnReversePickedInterface();
    void OnUpdateCloseJointEnd(plat::CmdUI& ui);
    void OnConvertBoundary();
    void OnDefineSearchArea();
    void OnResizeSearchArea();
    void OnDeleteSearchArea();
    void OnShowCoordinates();
    void OnLinearTotalHead();
    // Modes 28 to 30: Enter assigns or installs on the picked interfaces.
    bool ModeStructuralInterfaces(GKT_Event& event);
    // Mode 31: Enter reverses the picked structural interfaces.
    bool ModeReverseStructuralInterface(GKT_Event& event);
    // Mode 68: Enter asks the target kind and converts the picked boundaries.
    bool ModeConvertBoundary(GKT_Event& event);
    // Mode 83: two corners by a drag, two clicks or typed points.
    bool ModeDefineSSRArea(GKT_Event& event);
    // Mode 63: a corner of the search area moved.
    bool ModeMoveSSRCorner(GKT_Event& event);
    // Mode 82: the roll-up picks.
    bool ModeShowCoordinates(GKT_Event& event);
    // Mode 84: the start vertex, then a click on the end vertex applies the
    // heads along the boundary.
    bool ModeLinearTotalHead(GKT_Event& event);

private:
    void add_interface_area_commands();
    // The second corner of the search area: stored and committed, or refused
    // while the mode waits for another.
    void complete_search_area(const DPoint& second);
    void remove_linear_head_tool();

    // The first corner of the search area being defined.
    DPoint ssr_first_corner_;
};
