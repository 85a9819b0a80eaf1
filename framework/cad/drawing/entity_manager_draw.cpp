/*
 * Paints a drawing's entities onto a screen, printer, metafile or bitmap, with the grid, reference
 * lines and snap marker slotted between them by draw order. draw_all picks the target, normally an
 * off-screen buffer that is then copied to the window, and draw_pass does the painting for every
 * target. A stale buffer is made during the next paint, and a buffer that is not valid after that
 * is bypassed by drawing directly. The clipboard copies reuse draw_pass after changing the mapper
 * or the grid for its length, and put those settings back on every way out.
 */
#include "framework/cad/drawing/entity_manager.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/entities/view_mapper.h"
#include "plat/clipboard.h"
#include "plat/emf_dc.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "plat/text.h"
#include "plat/window.h"

namespace {

// Passed as both width and height, it asks create_draw_cache to take the size from the device.
constexpr int kNotMade = 2147483647;
// Culling margin on each side of the clip box: an entity whose box ends 30 pixels outside the clip
// is still drawn, one that ends 50 pixels outside is not.
constexpr int kClipGrowPixels = 38;
constexpr int kDefaultClipboardMode = kClipboardMetafile;

// Restores the mapper's draw layer when an entity's drawing ends.
class DrawLayerScope {
public:
    // set_draw_layer hands back the layer it replaces, and that is what the destructor restores,
    // so scopes can nest.
    DrawLayerScope(GKT_ViewMapper& mapper, int layer) : mapper_(mapper), previous_(mapper.set_draw_layer(layer)) {}
    ~DrawLayerScope() { mapper_.set_draw_layer(previous_); }
    DrawLayerScope(const DrawLayerScope&) = delete;
    DrawLayerScope& operator=(const DrawLayerScope&) = delete;

private:
    GKT_ViewMapper& mapper_;
    int previous_;
};

// The layer is the slot being painted. For an entry of the draw order table that is the order in
// the pair, which may differ from the entity's own.
void draw_entity(CEntity& entity, plat::Dc& dc, GKT_ViewMapper& mapper, int layer) {
    DrawLayerScope scope(mapper, layer);
    entity.draw(dc, &mapper);
}

}  // namespace

// World y grows upwards, so top is the larger y. Edges that just touch count as overlap: a box
// with bottom 5 and top 10 meets a window that starts at y 10.
bool BoxesOverlap(double top, double left, double bottom, double right, const DPoint& window_top_left,
                  const DPoint& window_bottom_right) {
    return bottom <= window_top_left.y && top >= window_bottom_right.y && left <= window_bottom_right.x &&
           right >= window_top_left.x;
}

// A shared buffer takes precedence. Otherwise the manager's own buffer is made on first use, so
// callers get a usable reference without a null test.
GKT_OffscreenBuffer& GKT_EntityManager::current_buffer() {
    if (shared_buffer_) return *shared_buffer_;
    if (!own_buffer_) own_buffer_ = std::make_shared<GKT_OffscreenBuffer>();
    return *own_buffer_;
}

void GKT_EntityManager::draw_all(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || !mapper->is_ready()) return;
    if (dc.IsPrinting()) {
        // Printing goes straight to the printer's dc, without the buffer and without a background
        // fill.
        draw_pass(dc, mapper, kPassScreen);
        return;
    }

    GKT_OffscreenBuffer& buffer = current_buffer();
    const plat::Size screen{dc.GetDeviceCaps(plat::HORZRES), dc.GetDeviceCaps(plat::VERTRES)};
    // A valid buffer made for another screen resolution is dropped. The state is read again below,
    // so a buffer left stale here is remade within the same paint.
    if (buffer.get_state() == kBufferValid &&
        (screen.cx != buffer_screen_size_.cx || screen.cy != buffer_screen_size_.cy)) {
        release_draw_cache();
        buffer_screen_size_ = screen;
    }
    if (buffer.get_state() == kBufferStale) create_draw_cache(dc, kNotMade, kNotMade);

    plat::Rect clip;
    dc.GetClipBox(clip);
    const plat::Brush background = plat::Brush::solid(background_colour_);
    plat::Dc* memory = buffer.get_dc();
    if (buffer.get_state() == kBufferValid && memory) {
        // The memory dc is shared by every view: its clip region and drawing
        // state must not outlive this paint.
        const int saved = memory->SaveDC();
        // Painting is limited to the clip box, so the rest of the buffer may hold old pixels. The
        // copy below therefore takes the same rectangle and nothing more.
        memory->IntersectClipRect(clip);
        memory->FillRect(clip, background);
        draw_pass(*memory, mapper, kPassScreen);
        memory->RestoreDC(saved);
        dc.BitBlt(clip.left, clip.top, clip.width(), clip.height(), buffer.get_image(), clip.left, clip.top);
        return;
    }
    // Draw directly: on request, after a failed creation, or when a valid
    // state was set on a buffer that was never made.
    dc.FillRect(clip, background);
    draw_pass(dc, mapper, kPassScreen);
}

// Merges the overlays into the entity list, which must come in ascending draw order. An overlay is
// painted just before the first entity with a greater order, so with the grid at 0 the entities at
// -1 and 0 lie under it and one at 1 lies over it. Overlays still pending after the loop go on
// top.
void GKT_EntityManager::draw_pass(plat::Dc& dc, GKT_ViewMapper* mapper, int pass) {
    if (!mapper) return;
    // The mapper points at this dc for the length of the pass. It is cleared at the end because
    // the dc may be a local of the caller.
    mapper->set_dc(&dc);
    // These limits overlap every finite box. kPassAll keeps them, so nothing is culled by
    // position.
    DPoint top_left{-DBL_MAX, DBL_MAX};
    DPoint bottom_right{DBL_MAX, -DBL_MAX};
    if (pass != kPassAll) visible_world_rect(dc, mapper, top_left, bottom_right);

    const bool has_table = has_draw_order_table();
    bool grid_pending = true;
    bool lines_pending = reference_lines_enabled();
    bool marker_pending = true;
    // The extra passes of the table are drawn once each, in the gap below the
    // entity that follows them, also when that entity is culled.
    int table_drawn_to = -2147483647;

    auto draw_grid = [&] {
        grid_.draw(dc, *mapper, top_left.x, top_left.y, bottom_right.x, bottom_right.y);
        grid_pending = false;
    };
    // The construction lines are made for the window here, and drawn only
    // as the view's guides by the pointer (guide_lines_at).
    auto draw_reference_lines = [&] {
        if (plat::Wnd* window = mapper->get_window()) reference_lines_.rebuild(*mapper, window->GetClientRect());
        // Order -1 ties the marker to the reference lines instead of giving it a slot of its own.
        // With the lines disabled, such a marker is not drawn at all.
        if (grid_snap_toggle_ && snap_marker_draw_order_ == -1) {
            draw_snap_marker(dc, mapper);
            marker_pending = false;
        }
        lines_pending = false;
    };

    for (CEntity* entity : entities()) {
        // Inactive and hidden entities are skipped before the order tests, so they do not trigger
        // an overlay. Culled ones further down do.
        if (!entity->is_active() || !entity->is_visible()) continue;
        const int order = entity->get_draw_order();
        if (grid_pending && grid_draw_order_ < order) draw_grid();
        if (lines_pending && reference_lines_draw_order_ < order) draw_reference_lines();
        if (snap_marker_draw_order_ != -1 && grid_snap_toggle_ && marker_pending && snap_marker_draw_order_ < order) {
            draw_snap_marker(dc, mapper);
            marker_pending = false;
        }
        // For entities at orders 3, 3 and 7 the first draws the table up to 3, the second nothing,
        // and the third the entries from 4 to 7. Table entries thus lie under list entities of the
        // same order.
        if (has_table && order > table_drawn_to) {
            draw_multi_index_entities(dc, mapper, table_drawn_to, order, top_left, bottom_right);
            table_drawn_to = order;
        }
        if (entity_visible_in(entity, mapper, top_left, bottom_right)) draw_entity(*entity, dc, *mapper, order);
    }

    // Table entries above the last entity's order have had no entity to trigger them, so they are
    // drawn here.
    if (has_table) draw_multi_index_entities(dc, mapper, table_drawn_to, 2147483647, top_left, bottom_right);
    if (grid_pending) draw_grid();
    if (lines_pending) draw_reference_lines();
    if (snap_marker_draw_order_ != -1 && grid_snap_toggle_ && marker_pending) draw_snap_marker(dc, mapper);

    // Labels come last, so no entity or overlay covers them.
    if (mapper->get_vertex_label_flag() || mapper->get_show_vertex_labels()) draw_vertex_labels(dc, mapper);
    mapper->set_dc(nullptr);
}

// Draws the entries with low < order <= high. The half-open range lets consecutive calls meet
// without drawing an entry twice or missing one.
void GKT_EntityManager::draw_multi_index_entities(plat::Dc& dc, GKT_ViewMapper* mapper, int low, int high,
                                                  const DPoint& top_left, const DPoint& bottom_right) {
    if (!mapper || low >= high) return;
    const std::vector<DrawOrderPair>& table = draw_order_table();
    // The table is in ascending draw order: find the range instead of
    // scanning it once per entity.
    auto it = std::partition_point(table.begin(), table.end(),
                                   [low](const DrawOrderPair& pair) { return pair.draw_order <= low; });
    for (; it != table.end() && it->draw_order <= high; ++it) {
        CEntity* entity = it->entity;
        if (!entity || !entity->is_active() || !entity->is_visible()) continue;
        if (!entity_visible_in(entity, mapper, top_left, bottom_right)) continue;
        draw_entity(*entity, dc, *mapper, it->draw_order);
    }
}

// Decides culling by extents class: 51 and 53 are drawn regardless of position, 50 and 52 are
// tested by their world box, and 54 by its redraw rectangle in pixels. An entity of a class not
// listed here is not drawn, so a new class needs a case.
bool GKT_EntityManager::entity_visible_in(const CEntity* entity, GKT_ViewMapper* mapper, const DPoint& top_left,
                                          const DPoint& bottom_right) const {
    if (!entity) return false;
    switch (entity->get_extents_class()) {
        case 51:
        case 53:
            return true;
        case 50:
        case 52:
            return BoxesOverlap(entity->get_top(), entity->get_left(), entity->get_bottom(), entity->get_right(),
                                top_left, bottom_right);
        case 54: {
            if (!mapper) return false;
            plat::Rect rect;
            entity->get_redraw_rect(rect, mapper, mapper->get_window());
            const DPoint a = mapper->device_to_world(rect.left, rect.top);
            const DPoint b = mapper->device_to_world(rect.right, rect.bottom);
            // The converted corners are sorted again, since device y and world y may run in
            // opposite directions.
            return BoxesOverlap(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                top_left, bottom_right);
        }
        default:
            return false;
    }
}

// Converts the grown clip box to world coordinates. The corners are not sorted, so the mapper has
// to turn the upper device edge into the larger world y that BoxesOverlap expects. Without a
// mapper the outputs stay as they were.
void GKT_EntityManager::visible_world_rect(plat::Dc& dc, GKT_ViewMapper* mapper, DPoint& top_left,
                                           DPoint& bottom_right) const {
    if (!mapper) return;
    plat::Rect box;
    dc.GetClipBox(box);
    top_left = mapper->device_to_world(box.left - kClipGrowPixels, box.top - kClipGrowPixels);
    bottom_right = mapper->device_to_world(box.right + kClipGrowPixels, box.bottom + kClipGrowPixels);
}

// Writes a number, a coordinate pair or both beside each flagged vertex. The entity decides about
// numbers. Coordinates need the flag of both entity and mapper, or the mapper's show setting on a
// selected vertex.
void GKT_EntityManager::draw_vertex_labels(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    int decimals = 3;
    plat::Colour text_colour = 0;
    plat::Colour back_colour = 0xFFFFFF;
    int transparent = 0;
    mapper->get_label_style(decimals, text_colour, back_colour, transparent);
    std::string face;
    int size = 0;
    mapper->get_label_font(face, size);
    // The format is built in two steps: 3 decimals turn "%%.%df" into "%.3f", which then formats
    // each coordinate.
    const std::string format = plat::format_c("%%.%df", std::clamp(decimals, 0, 15));

    const double tenths = mapper->get_symbol_scale() * double(size) * 10.0;
    // Size 12 at scale 0.2 gives 24, below 30, so no labels are drawn. The negated test also turns
    // away NaN, and the cap below keeps the conversion to int in range.
    if (!(tenths >= 30.0)) return;
    const int height = tenths > 1e6 ? 1000000 : int(tenths);

    const bool mapper_coords = mapper->get_vertex_label_flag();
    const bool mapper_show = mapper->get_show_vertex_labels();
    const plat::Font font = plat::point_font(height, face, dc);
    const plat::Colour old_text = dc.SetTextColor(text_colour);
    const plat::Colour old_back = dc.SetBkColor(back_colour);
    const int old_mode = dc.SetBkMode(transparent ? plat::TRANSPARENT : plat::OPAQUE);
    const plat::Font old_font = dc.SelectObject(font);

    // The unrestricted run labels selected vertices too, and the second run paints those once more
    // over their neighbours.
    auto label_set = [&](bool selected_only) {
        const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(128, 128, 128)});
        const int d = mapper->scale_to_device(dc, 5);
        CMeshGeometry geometry;
        for (CEntity* entity : entities()) {
            if (!entity->is_active() || !entity->is_visible()) continue;
            const bool numbers = entity->get_show_vertex_numbers();
            const bool coords = entity->get_show_vertex_coords() && mapper_coords;
            if (!coords && !numbers && !mapper_show) continue;
            // Starts empty for each entity, so that flags of the previous one cannot carry over.
            geometry = CMeshGeometry{};
            if (!entity->get_mesh_geometry(geometry)) continue;
            const std::size_t count = geometry.points.get_count();
            for (std::size_t i = 0; i < count; ++i) {
                // The flag arrays may be shorter than the point list. A vertex without a segment
                // flag gets no label.
                if (i >= geometry.segment_flags.size() || !geometry.segment_flags[i]) continue;
                const bool selected = i < geometry.selected.size() && geometry.selected[i];
                if (selected_only && !selected) continue;
                std::string text;
                if (numbers) text = plat::format_c("%d", int(i + 1));
                // Index 2 at (1.5, 2) with 3 decimals reads "3, (1.500, 2.000)" when both parts
                // are wanted.
                if (coords || (mapper_show && selected)) {
                    if (!text.empty()) text += ", ";
                    const DPoint& v = geometry.points[i];
                    text.append("(").append(plat::format_double(format.c_str(), v.x));
                    text.append(", ").append(plat::format_double(format.c_str(), v.y)).append(")");
                }
                if (text.empty()) continue;
                const plat::Point p = mapper->world_to_device(geometry.points[i]);
                const plat::Size extent = dc.GetTextExtent(text);
                // The text stands up and to the right of the vertex. The leader runs from its
                // lower left corner back to the vertex.
                dc.TextOut(p.x + d, p.y - d - extent.cy, text);
                dc.MoveTo(p.x + d, p.y - d);
                dc.LineTo(p);
            }
        }
        dc.SelectObject(old_pen);
    };
    // Selected vertices last, so that their labels lie on top.
    label_set(false);
    label_set(true);

    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
    dc.SetBkMode(old_mode);
    dc.SelectObject(old_font);
}

// Direct mode makes draw_all bypass the buffer, while the stale code drops the buffer's contents.
// Other codes, kBufferValid among them, are ignored.
void GKT_EntityManager::set_draw_cache_mode(int code) {
    if (code == kBufferDirect)
        current_buffer().set_state(kBufferDirect);
    else if (code == kBufferStale)
        release_draw_cache();
}

void GKT_EntityManager::release_draw_cache() { current_buffer().recreate(); }

// Keeps a buffer that already has a dc, whatever size is asked for. The result is true on every
// path, so draw_all goes by the buffer's state instead.
bool GKT_EntityManager::create_draw_cache(plat::Dc& dc, int width, int height) {
    if (width == kNotMade && height == kNotMade) {
        width = dc.GetDeviceCaps(plat::HORZRES);
        height = dc.GetDeviceCaps(plat::VERTRES);
        buffer_screen_size_ = {width, height};
    }
    GKT_OffscreenBuffer& buffer = current_buffer();
    if (buffer.has_dc()) return true;
    buffer.create(dc, width, height);
    return true;
}

// Direct mode counts as not ready too.
bool GKT_EntityManager::cache_not_ready() { return current_buffer().get_state() != kBufferValid; }

// The factor matters for bitmaps alone and is stored as given; copy_as_bitmap refuses one below 1.
// An unknown mode leaves both settings alone.
void GKT_EntityManager::set_clipboard_mode(int mode, int factor) {
    switch (mode) {
        case kClipboardDefault:
        case kClipboardMetafile:
            clipboard_mode_ = mode;
            bitmap_factor_ = 1;
            break;
        case kClipboardBitmap:
            clipboard_mode_ = mode;
            bitmap_factor_ = factor;
            break;
        default:
            break;
    }
}

bool GKT_EntityManager::copy_to_clipboard(plat::Wnd* window, GKT_ViewMapper* mapper) {
    const int mode = clipboard_mode_ == kClipboardDefault ? kDefaultClipboardMode : clipboard_mode_;
    if (mode == kClipboardBitmap) return copy_as_bitmap(window, mapper, bitmap_factor_);
    if (mode == kClipboardMetafile) return copy_as_metafile(window, mapper);
    return false;
}

// Records the drawing without culling by position, also what lies outside the window, whereas the
// bitmap copy shows the view.
bool GKT_EntityManager::copy_as_metafile(plat::Wnd* window, GKT_ViewMapper* mapper) {
    if (!window || !mapper) return false;
    plat::Clipboard* clipboard = plat::system_clipboard();
    if (!clipboard) return false;
    const plat::Rect client = window->GetClientRect();
    const plat::Rect frame = plat::EmfDc::frame_of({client.width(), client.height()});
    std::unique_ptr<plat::EmfDc> metafile = plat::EmfDc::create(frame, "Orvexa", "Copy");
    if (!metafile) return false;

    // The grid stays out of the picture; its setting is put back unsaved.
    struct GridAndFlagScope {
        GKT_EntityManager& manager;
        GKT_ViewMapper& mapper;
        int grid;
        ~GridAndFlagScope() {
            mapper.set_metafile_output(false);
            manager.set_grid(grid, false);
        }
    } scope{*this, *mapper, grid_code()};
    // The scope above has already read the grid code. Hiding the grid before that would make the
    // restore hide it for good.
    set_grid(kGridHidden, false);
    mapper->set_metafile_output(true);
    draw_pass(*metafile, mapper, kPassAll);

    const std::optional<std::vector<std::uint8_t>> bytes = metafile->close();
    if (!bytes) return false;
    return clipboard->put_emf(*bytes);
}

// Renders the view at a multiple of its size: 800 by 600 with factor 2 gives a picture of 1600 by
// 1200 pixels.
bool GKT_EntityManager::copy_as_bitmap(plat::Wnd* window, GKT_ViewMapper* mapper, int factor) {
    if (!window || !mapper || factor < 1) return false;
    plat::Clipboard* clipboard = plat::system_clipboard();
    if (!clipboard) return false;
    const plat::Size view = mapper->get_device_size();
    // The products are formed in 64 bits, so that a large factor is caught by the range test
    // instead of overflowing an int.
    const std::int64_t width = std::int64_t(view.cx) * factor;
    const std::int64_t height = std::int64_t(view.cy) * factor;
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX) return false;

    // In full colour at every factor: the picture is the view's, only larger.
    std::optional<plat::Image> image;
    try {
        image.emplace(int(width), int(height), background_colour_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (image->empty()) return false;
    {
        // The inner block ends the dc and restores the mapper's device size before the picture is
        // handed to the clipboard.
        plat::CairoDc memory(*image);
        plat::Rect clip;
        memory.GetClipBox(clip);
        memory.FillRect(clip, plat::Brush::solid(background_colour_));

        struct DeviceSizeScope {
            GKT_ViewMapper& mapper;
            plat::Size size;
            ~DeviceSizeScope() { mapper.set_device_size(size.cx, size.cy); }
        } scope{*mapper, view};
        mapper->set_device_size(int(width), int(height));
        draw_pass(memory, mapper, kPassScreen);
    }
    return clipboard->put_image(*image);
}
