#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/drawing_grid.h"
#include "framework/entities/entity.h"
#include "framework/entities/reference_lines.h"
#include "plat/gdi.h"
#include "plat/object.h"
#include "plat/types.h"

class CEntityFilter;
class GKT_ExtentsQuery;
class GKT_OffscreenBuffer;
class GKT_PickQuery;
class GKT_ViewMapper;
namespace plat {
class Archive;
class Dc;
class Image;
class RegistryStore;
class Wnd;
}  // namespace plat

// Tests of mark_entities.
enum : int { kMarkTestMeets = 12, kMarkTestInside = 13, kMarkTestAll = 14 };

// Answers of common_kind_of_marked.
enum : int { kKindsDiffer = 37, kNothingMarked = 38 };

// Vertex-level operation codes.
enum : int { kVertexSelection = 59, kSegmentMarks = 60, kVertexDataLinks = 62 };

// Capability ids of the point queries.
enum : int { kCapabilityDataTip = 110, kCapabilityViewMenu = 111, kCapabilityProductMenu = 112 };

// Snap modes: 33 on; 29, 30, 31 off; 32 only as an argument (toggle or cycle).
enum : int { kSnapOff = 29, kSnapOff30 = 30, kSnapOff31 = 31, kSnapCycle = 32, kSnapOn = 33 };

// Data-tip modes; 115 asks for the next one.
enum : int {
    kDataTipDeveloper = 114,
    kDataTipNext = 115,
    kDataTipOff = 116,
    kDataTipMin = 117,
    kDataTipMax = 118,
    kDataTipValue = 119,
};

// Drawing-aid options, their actions and the grid display codes.
enum : int { kOptionSnap = 160, kOptionOrtho = 161, kOptionTracking = 162, kOptionGrid = 173, kOptionDataTip = 174 };
enum : int { kActionOn = 170, kActionOff = 171, kActionToggle = 172 };
enum : int { kGridShown = 73, kGridHidden = 74, kGridToggle = 75 };

// Snap marker codes (bits of the figures drawn) written by snap_point.
enum : int {
    kSnapMarkNone = 1,
    kSnapMarkGrid = 2,
    kSnapMarkAlignment = 5,
    kSnapMarkEntityPoint = 8,
    kSnapMarkSegmentPoint = 16,
    kSnapMarkSegmentAlignment = 20,
};

// Drawing passes, off-screen buffer states and clipboard modes.
enum : int { kPassAll = 70, kPassScreen = 71 };
enum : int { kBufferDirect = 62, kBufferStale = 63, kBufferValid = 64 };
enum : int { kClipboardDefault = 67, kClipboardBitmap = 69, kClipboardMetafile = 70 };

// The document whose views hear of the manager's changes; the CAD document
// implements it. A null hint asks every view to redraw everything.
class GKT_ChangeTarget {
public:
    virtual ~GKT_ChangeTarget() = default;
    virtual void UpdateAllViews(plat::Wnd* sender, long hint_code, plat::Object* hint) = 0;
};

// Holds and owns every entity of one drawing, in drawing order; walks, counts
// and changes marks; keeps fifty filter slots up to date; answers point and
// window queries; snaps cursor positions; draws the drawing.
//
// Windows are passed as top (largest y), left, bottom (smallest y), right.
// Mark codes: 24, 25, 26 and the temporary ids -3..-9. Slot numbers 0..49.
class GKT_EntityManager : public plat::Object {
    PLAT_DECLARE_DYNAMIC(GKT_EntityManager, plat::Object)

public:
    static constexpr int kFilterSlots = 50;
    static constexpr int kMarkCursors = 10;

    // A union of (draw order, type, group) triples, each field its wildcard or
    // an exact code: the rule of the filter slots, open to other gatherers.
    struct KindFilter {
        std::vector<int> draw_orders;
        std::vector<int> types;
        std::vector<int> groups;
        void add(int draw_order, int type, int group);
        bool matches(const CEntity& entity) const;
    };

    GKT_EntityManager();
    ~GKT_EntityManager() override;
    GKT_EntityManager(const GKT_EntityManager&) = delete;
    GKT_EntityManager& operator=(const GKT_EntityManager&) = delete;

    void Serialize(plat::Archive&) override {}
    void AssertValid() const override {}
    virtual void Dump(std::ostream& out) const;
    // Tells the document's views; null redraws everything. Nothing without a
    // document or for an inactive entity; an entity of extents class 51 gives
    // no hint.
    virtual void notify_changed(CEntity* entity);

    // Not owned; null: changes are not announced.
    void set_document(GKT_ChangeTarget* document) { document_ = document; }
    GKT_ChangeTarget* get_document() const { return document_; }
    void set_sort_on_add(bool flag) { sort_on_add_ = flag; }
    bool get_sort_on_add() const { return sort_on_add_; }

    // Store. The manager owns what it holds.

    // A null entity is ignored.
    void add_entity(CEntity* entity, bool notify = true);
    // False when the entity is not held (nothing happens then).
    bool remove_entity(CEntity* entity, bool notify = true);
    // As remove_entity, unannounced; the caller owns the entity again.
    bool detach_entity(CEntity* entity);
    void delete_marked(int mark, bool notify = true);
    void delete_all();
    void sort_by_draw_order();
    // By draw order, then type code.
    static bool compare_draw_order(const CEntity* a, const CEntity* b);
    // A stable sort by compare_draw_order.
    void insertion_sort();
    void rebuild_draw_order_table();
    bool has_draw_order_table() const;
    void broadcast_entity_hook(int value);

    // The entities in drawing order.
    const std::vector<CEntity*>& entities() const;
    int get_entity_count() const { return int(entities_.size()); }
    // Null outside 0 .. count - 1.
    CEntity* get_entity(int index) const;
    bool contains(const CEntity* entity) const;

    // The draw-order table: one pair per extra pass of an entity that draws in
    // several, in ascending draw order.
    struct DrawOrderPair {
        CEntity* entity = nullptr;
        int draw_order = 0;
    };
    const std::vector<DrawOrderPair>& draw_order_table() const;

    // Marks.

    // Answers the array size.
    int clear_mark(int mark);
    CEntity* first_marked(int mark);
    // Null without a walk under way. Removing entities during a walk does not
    // make it skip any.
    CEntity* next_marked(int mark);
    // One past the array index of the entity last returned; 0: no walk.
    void set_mark_cursor(int mark, int value);
    int get_mark_cursor(int mark) const;
    void clear_mark_cursors();
    int count_marked(int mark) const;
    // 38 none marked, the shared type code, or 37 when they differ.
    int common_kind_of_marked(int mark) const;
    // test 12 meets, 13 inside, 14 every entity; action 16, 17, 18. Answers the
    // array size.
    int mark_entities(int test, int action, double top, double left, double bottom, double right, int draw_order,
                      int type, int group, int mark, GKT_ViewMapper* mapper, plat::Wnd* window);
    int mark_all_of_kind(int type, int mark);
    void apply_mark_to_entity(CEntity* entity, int action, int mark);
    void mark_filter_slot(int slot, int mark);
    // True when any entity changed.
    bool apply_selection(CEntityFilter& filter);

    // Counting (active and visible flags are not looked at).
    int count_entities(int draw_order, int type, int group) const;
    bool has_entity(int draw_order, int type, int group) const;
    bool has_entity_of_kind(int type) const;

    // Filter slots.
    void set_filter_slot(int slot, int draw_order, int type, int group, bool lock);
    void set_filter_slot_kind(int slot, int type);
    void refill_filter_slot(int slot);
    void update_filter_lists(CEntity* entity, bool add);
    int filter_list_count(int slot) const;
    CEntity* filter_list_first(int slot);
    CEntity* filter_list_next(int slot);
    void reset_filter_cursor(int slot);
    bool is_filter_slot_locked(int slot) const;

    // Vertex-level operations on the entities matching a triple.
    int clear_vertex_flag(int code, int draw_order, int type, int group);
    int deselect_all_vertices();
    int deselect_vertices(int draw_order, int type, int group);
    int clear_all_vertex_marks();
    int clear_vertex_marks(int draw_order, int type, int group);
    int detach_all_vertex_data();
    int count_vertices_with_flag(int draw_order, int type, int group, int code) const;
    int count_selected_vertices(int draw_order, int type, int group) const;
    int count_marked_vertices(int draw_order, int type, int group) const;
    bool any_vertex_data_attached(int draw_order, int type, int group) const;
    void move_selected_vertices(double dx, double dy);
    bool pick_nearest_selected_vertex(const DPoint& point, CEntityFilter& filter);
    bool pick_nearest_marked_segment(const DPoint& point, CEntityFilter& filter);

    // Transforms of the selection (state 24).
    void translate_selected(double dx, double dy);
    void scale_selected(double cx, double cy, double fx, double fy);
    void rotate_selected(double cx, double cy, double degrees);

    // Point queries at a device point of the mapper's window.
    bool find_entity_at(int x, int y, GKT_ViewMapper* mapper, int capability_id, std::string& text,
                        CEntity*& found, plat::Wnd* window, int group);
    bool is_pickable(const CEntity* entity, int group, const plat::Wnd* window) const;
    // False at once while the data-tip mode is 116.
    bool data_tip_text(int x, int y, GKT_ViewMapper* mapper, std::string& text, CEntity*& found, plat::Wnd* window,
                       int group);
    CEntity* context_entity_at(GKT_ViewMapper* mapper, int x, int y, int group);

    // Extents: top-left (left, top), bottom-right (right, bottom). An empty
    // drawing gives (0, 20) and (20, 0).
    void get_extents(GKT_ViewMapper* mapper, DPoint& top_left, DPoint& bottom_right);
    void compute_extents(GKT_ViewMapper* mapper, GKT_ExtentsQuery& query, DPoint& top_left, DPoint& bottom_right);
    // The box of the last compute_extents: left, top, right, bottom.
    const std::array<double, 4>& last_extents() const { return extents_; }

    // Drawing aids and their options.

    void set_option(int option, int action, bool save);
    bool get_option(int option) const;
    // The settings store and the key below HKEY_CURRENT_USER; without either the
    // options are not stored. The store is not owned.
    void set_registry_store(const plat::RegistryStore* store) { registry_store_ = store; }
    void set_registry_key(const std::string& path) { registry_key_ = path; }
    const std::string& get_registry_key() const { return registry_key_; }
    static std::string option_registry_name(int option);
    void save_option(int option);
    void load_options(int option);
    void set_snap_mode(int mode);
    int get_snap_mode() const { return snap_mode_; }
    void set_grid_snap_toggle(bool flag) { grid_snap_toggle_ = flag; }
    bool get_grid_snap_toggle() const { return grid_snap_toggle_; }
    bool get_ortho() const { return ortho_; }
    bool get_tracking() const { return tracking_; }

    void set_grid(int code, bool save);
    int grid_code() const;
    void get_grid_spacing(double& x, double& y) const;
    void set_grid_spacing(double x, double y);
    int get_grid_style() const;
    void set_grid_style(int style);
    plat::Colour get_grid_colour() const;
    void set_grid_colour(plat::Colour colour);
    GKT_DrawingGrid& grid() { return grid_; }
    const GKT_DrawingGrid& grid() const { return grid_; }
    GKT_ReferenceLines& reference_lines() { return reference_lines_; }
    const GKT_ReferenceLines& reference_lines() const { return reference_lines_; }

    void set_grid_draw_order(int order) { grid_draw_order_ = order; }
    int grid_draw_order() const { return grid_draw_order_; }
    void set_reference_lines_draw_order(int order) { reference_lines_draw_order_ = order; }
    int reference_lines_draw_order() const { return reference_lines_draw_order_; }
    // -1: right after the reference lines.
    void set_snap_marker_draw_order(int order) { snap_marker_draw_order_ = order; }
    int snap_marker_draw_order() const { return snap_marker_draw_order_; }
    bool set_reference_lines_enabled(bool flag);
    bool reference_lines_enabled() const;
    // The construction lines of the tracking that pass within a few pixels
    // of the device point, with a plus at their crossings there: what the
    // view draws over its picture while the pointer is there. The passes draw
    // none of them, so none stay behind once the pointer has moved on.
    std::vector<plat::OverlayLine> guide_lines_at(const GKT_ViewMapper& mapper, plat::Point point) const;

    // Data-tip modes. Answers the previous mode.
    int set_data_tip_mode(int mode, bool save);
    int next_data_tip_mode(int mode) const;
    int get_data_tip_mode() const { return data_tip_mode_; }
    void set_excluded_data_tip_mode(int mode) { excluded_data_tip_mode_ = mode; }
    int get_excluded_data_tip_mode() const { return excluded_data_tip_mode_; }
    void set_developer_tips_allowed(bool flag) { developer_tips_allowed_ = flag; }
    bool get_developer_tips_allowed() const { return developer_tips_allowed_; }
    // "Developer", "Off", "Min", "Max", "Value"; empty for any other code.
    static std::string data_tip_mode_text(int mode);

    // Snapping.

    // The undefined point without a query or without its mapper.
    DPoint snap_point(GKT_PickQuery* query);
    // Segment outputs may be null. Answers the entity found, or null.
    CEntity* nearest_entity_point(GKT_ViewMapper* mapper, const DPoint& world, DPoint& out, bool selected_only,
                                  int type, int group, int draw_order, bool skip_selected, CEntity* excluded,
                                  DPoint* segment_start, DPoint* segment_end, CEntity* second_excluded,
                                  GKT_PickQuery* query);
    CEntity* nearest_entity_point_any(GKT_ViewMapper* mapper, const DPoint& world, DPoint& out, CEntity* excluded,
                                      CEntity* second_excluded);
    // The world box within which a snap can be near the cursor, so that the
    // nearest-point search passes over entities whose box lies outside it.
    struct NearBox {
        double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
    };
    // Answers the previous flag.
    bool set_segment_snapping(bool flag);
    bool get_segment_snapping() const { return segment_snapping_; }
    DPoint grid_node(int device_x, int device_y, GKT_ViewMapper* mapper) const;
    void set_snap_marker(const DPoint& point, plat::Wnd* window, int code);
    void reset_snap_marker();
    void reset_snap_state();
    int snap_marker_code() const { return marker_code_; }
    const DPoint& snap_marker_point() const { return marker_point_; }
    plat::Wnd* snap_marker_window() const { return marker_window_; }
    void draw_snap_marker(plat::Dc& dc, GKT_ViewMapper* mapper);
    void track_snap_marker(plat::Wnd* window, int x, int y, bool invalidate);
    // True when a reference point or line was added.
    bool osnap_hover(GKT_ViewMapper* mapper, int x, int y, CEntity* excluded, CEntity* second_excluded);

    // Platform services the application installs: whether the middle mouse
    // button is down now (no snap marker then), and the request for a hover
    // notification of a window with the system's default hover time.
    void set_middle_button_query(std::function<bool()> query) { middle_button_down_ = std::move(query); }
    void set_hover_request(std::function<void(plat::Wnd*)> request) { hover_request_ = std::move(request); }

    // Drawing, off-screen buffer and clipboard copy: these operations, down to
    // get_background_colour, and current_buffer below have their bodies in
    // entity_manager_draw.cpp (the buffer itself: offscreen_buffer.h).

    void draw_all(plat::Dc& dc, GKT_ViewMapper* mapper);
    // pass 70: everything, no culling; 71: the normal pass.
    void draw_pass(plat::Dc& dc, GKT_ViewMapper* mapper, int pass);
    // Null selects the manager's own buffer. Not owned.
    void use_offscreen_buffer(GKT_OffscreenBuffer* buffer) { shared_buffer_ = buffer; }
    void set_draw_cache_mode(int code);
    void release_draw_cache();
    bool create_draw_cache(plat::Dc& dc, int width, int height);
    bool cache_not_ready();
    void set_clipboard_mode(int mode, int factor);
    int get_clipboard_mode() const { return clipboard_mode_; }
    int get_bitmap_factor() const { return bitmap_factor_; }
    bool copy_to_clipboard(plat::Wnd* window, GKT_ViewMapper* mapper);
    bool copy_as_metafile(plat::Wnd* window, GKT_ViewMapper* mapper);
    bool copy_as_bitmap(plat::Wnd* window, GKT_ViewMapper* mapper, int factor);
    void draw_vertex_labels(plat::Dc& dc, GKT_ViewMapper* mapper);
    bool entity_visible_in(const CEntity* entity, GKT_ViewMapper* mapper, const DPoint& top_left,
                           const DPoint& bottom_right) const;
    void visible_world_rect(plat::Dc& dc, GKT_ViewMapper* mapper, DPoint& top_left, DPoint& bottom_right) const;
    void draw_multi_index_entities(plat::Dc& dc, GKT_ViewMapper* mapper, int low, int high, const DPoint& top_left,
                                   const DPoint& bottom_right);
    plat::Colour get_background_colour() const { return background_colour_; }

private:
    struct FilterSlot : KindFilter {
        bool locked = false;
        bool empty = true;
        std::vector<CEntity*> list;
        int cursor = 0;  // index last returned; -1 when a walk removed its first entity
    };
    // A walk over one mark: the array index to scan from next, and whether a
    // walk is under way (the index alone cannot say it once the first entity
    // of a walk was removed).
    struct MarkCursor {
        int next = 0;
        bool walking = false;
    };

    // Merges the entities added since the last sort into drawing order.
    void flush_pending_sort() const;
    void ensure_draw_order_table() const;
    // Adjusts the walks for the removal of the entity at index.
    void cursors_after_removal(int index);
    // Removes the entities flagged in doomed from the array and the slot lists.
    void remove_flagged(const std::vector<char>& doomed);
    void remove_at(int index, bool notify, bool destroy);
    int find_index(const CEntity* entity) const;
    MarkCursor& cursor_of(int mark);
    const MarkCursor& cursor_of(int mark) const;
    bool nearest_on_entities(GKT_ViewMapper* mapper, const DPoint& world, bool selected_only, int type, int group,
                             int draw_order, bool skip_selected, CEntity* excluded, CEntity* second_excluded,
                             DPoint& best, CEntity*& best_entity, DPoint& segment_best,
                             CEntity*& segment_entity) const;
    plat::Dc& scratch_dc();
    NearBox near_box_of(GKT_ViewMapper* mapper, plat::Point device) const;

    // Bodies in entity_manager_draw.cpp.
    GKT_OffscreenBuffer& current_buffer();

    // Drawing order. With sorting on, entities_[0 .. sorted_count_) is in
    // drawing order and the rest waits for flush_pending_sort, so that adding
    // n entities costs n log n and not n squared.
    mutable std::vector<CEntity*> entities_;
    mutable std::size_t sorted_count_ = 0;
    mutable bool sort_pending_ = false;
    mutable std::array<MarkCursor, kMarkCursors> cursors_{};
    mutable std::vector<DrawOrderPair> draw_order_table_;
    mutable bool table_stale_ = false;
    int multi_pass_count_ = 0;
    bool sort_on_add_ = false;
    GKT_ChangeTarget* document_ = nullptr;
    std::array<FilterSlot, kFilterSlots> slots_;
    std::array<double, 4> extents_{0.0, 20.0, 20.0, 0.0};
    const NearBox* near_box_ = nullptr;
    std::unique_ptr<plat::Image> scratch_image_;
    std::unique_ptr<plat::Dc> scratch_dc_;

    // Snapping and drawing aids.
    int snap_mode_ = kSnapOff;
    bool ortho_ = false;
    bool tracking_ = false;
    bool grid_snap_toggle_ = false;
    bool segment_snapping_ = false;
    int marker_code_ = 0;
    DPoint marker_point_ = UndefinedPoint();
    plat::Wnd* marker_window_ = nullptr;
    int data_tip_mode_ = kDataTipOff;
    int excluded_data_tip_mode_ = -1;
    bool developer_tips_allowed_ = false;
    const plat::RegistryStore* registry_store_ = nullptr;
    std::string registry_key_;
    GKT_DrawingGrid grid_;
    GKT_ReferenceLines reference_lines_;
    std::function<bool()> middle_button_down_;
    std::function<void(plat::Wnd*)> hover_request_;

    // Drawing (entity_manager_draw.cpp).
    GKT_OffscreenBuffer* shared_buffer_ = nullptr;
    // Made on first use by current_buffer; shared_ptr so that this header
    // needs no complete buffer type.
    std::shared_ptr<GKT_OffscreenBuffer> own_buffer_;
    plat::Size buffer_screen_size_{2147483647, 2147483647};
    plat::Colour background_colour_ = 0xFFFFFF;
    int grid_draw_order_ = 100000;
    int reference_lines_draw_order_ = 100100;
    int snap_marker_draw_order_ = -1;
    int clipboard_mode_ = kClipboardBitmap;
    int bitmap_factor_ = 1;
};

// The first entity, in drawing order, whose grips are enabled and whose
// grip-edit flag is set; null when none.
CEntity* FirstEditableEntity(GKT_EntityManager& manager);
// True when any entity had its grip-edit flag set.
bool ClearEntityEditFlags(GKT_EntityManager& manager);

// Inclusive overlap of a box (top, left, bottom, right) and a world window.
bool BoxesOverlap(double top, double left, double bottom, double right, const DPoint& window_top_left,
                  const DPoint& window_bottom_right);
