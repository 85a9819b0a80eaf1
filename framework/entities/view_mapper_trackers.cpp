/*
 * Turns mouse and key events into a selection rectangle, a zoom or a pan of the view. The
 * event-level methods translate keys with key_code, leave codes they have no use for unhandled,
 * and pass the rest to a per-tool state machine, whose true result becomes a state and substate in
 * the answer. track_rubber_band has no such answer: it takes a code and returns the rectangle
 * itself. Each tool keeps its progress on the mapper between events, so moves do nothing until a
 * press has started it. Mouse capture is shared by the tools, and end_tracking resets them
 * together.
 */
#include "framework/entities/view_mapper.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr plat::Size kFrameBorder{1, 1};
constexpr int kDragThreshold = 12;
constexpr int kMinZoomBox = 6;
constexpr double kPanStep = 0.05;

// Orders two opposite corners so that a drag in any direction gives left <= right and top <=
// bottom. Corners (30, 5) and (10, 20) become {10, 5, 30, 20}.
plat::Rect normalised(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Releases only a capture this window holds itself, so calling it twice or with a null window does
// nothing.
void release_capture(plat::Wnd* window) {
    if (window && window->HasCapture()) window->ReleaseCapture();
}

void capture(plat::Wnd* window) {
    if (window && !window->HasCapture()) window->SetCapture();
}

// The frame goes from the drag frame and its pixels are repainted.
void remove_frame(plat::Wnd* window) {
    if (!window) return;
    window->drag_frame().clear();
    window->invalidate_drag_frame();
}

// Gives key presses the tracker code of their key, while other events keep their own code. With
// arrows false an arrow key stays a plain GKT_TRACK_KEY_DOWN, which the zoom tools then decline;
// only track_pan passes true.
int key_code(const GKT_TrackerEvent& e, bool arrows) {
    if (e.code != GKT_TRACK_KEY_DOWN) return e.code;
    switch (e.key) {
        case plat::VK_RETURN: return GKT_TRACK_ENTER_KEY;
        case plat::VK_ESCAPE: return GKT_TRACK_ESCAPE_KEY;
        case plat::VK_LEFT: return arrows ? GKT_TRACK_LEFT_ARROW_KEY : e.code;
        case plat::VK_UP: return arrows ? GKT_TRACK_UP_ARROW_KEY : e.code;
        case plat::VK_RIGHT: return arrows ? GKT_TRACK_RIGHT_ARROW_KEY : e.code;
        case plat::VK_DOWN: return arrows ? GKT_TRACK_DOWN_ARROW_KEY : e.code;
        default: return e.code;
    }
}

}  // namespace

// Returns kNoRect for every event except a release that ends a press. A release after a drag gives
// the ordered box from press to release; a release without a drag gives an empty rectangle at the
// press point, which lets the caller tell a click from a box.
plat::Rect GKT_ViewMapper::track_rubber_band(int code, plat::Wnd* window, int x, int y) {
    RubberBand& r = rubber_;
    switch (code) {
        case GKT_TRACK_LEFT_BUTTON_DOWN:
            r.start = {x, y};
            r.button_down = true;
            r.dragging = false;
            return kNoRect;
        case GKT_TRACK_MOUSE_MOVE:
            if (!r.button_down) return kNoRect;
            if (!r.dragging) {
                // The test is strict and per axis: 12 pixels of movement is still a click, 13 in
                // either direction starts the drag. This first move only takes the capture and
                // sets an empty box; the frame is drawn from the next move on.
                if (std::abs(x - r.start.x) > kDragThreshold || std::abs(y - r.start.y) > kDragThreshold) {
                    r.dragging = true;
                    capture(window);
                    r.previous = r.current = {r.start.x, r.start.y, r.start.x, r.start.y};
                }
                return kNoRect;
            }
            r.previous = r.current;
            r.current = normalised(r.start.x, r.start.y, x, y);
            if (window) window->move_drag_frame(r.current, kFrameBorder);
            return kNoRect;
        case GKT_TRACK_LEFT_BUTTON_UP: {
            // A release without its press (or after Escape) selects nothing.
            if (!r.button_down) return kNoRect;
            // Cleared before the click and drag cases part, so a second release without a new
            // press returns kNoRect.
            r.button_down = false;
            if (!r.dragging) return {r.start.x, r.start.y, r.start.x, r.start.y};
            r.dragging = false;
            if (window) {
                release_capture(window);
                remove_frame(window);
                window->Invalidate(true);
            }
            return normalised(r.start.x, r.start.y, x, y);
        }
        case GKT_TRACK_ESCAPE_KEY:
            // Drops a drag in progress; nothing is selected.
            if (r.dragging) {
                release_capture(window);
                remove_frame(window);
            }
            r.button_down = false;
            r.dragging = false;
            return kNoRect;
        default:
            return kNoRect;
    }
}

// Works with two presses rather than press and release: the first fixes one corner, the second (or
// Enter) fixes the other and zooms. True means the tool is finished, either by a zoom or by
// Escape; false means it goes on waiting. Escape with no box begun also returns true, so the tool
// can be left at once.
bool GKT_ViewMapper::track_zoom_box(int code, plat::Wnd* window, int x, int y, const plat::Rect* margins) {
    ZoomBox& z = zoom_box_;
    switch (code) {
        case GKT_TRACK_ESCAPE_KEY:
            if (!z.tracking) return true;
            if (!window) return false;
            release_capture(window);
            z.tracking = false;
            remove_frame(window);
            return true;
        case GKT_TRACK_ENTER_KEY:
        case GKT_TRACK_LEFT_BUTTON_DOWN: {
            if (!window) return false;
            capture(window);
            if (!z.tracking) {
                z.start = {x, y};
                z.current = z.previous = {x, y, x, y};
                z.tracking = true;
                // The corner is kept in world units as well as pixels. If the view changes before
                // the second press, world_to_device finds where that same point now lies.
                z.first = device_to_world(x, y);
                return false;
            }
            const plat::Point d = world_to_device(z.first);
            // A zoom box must be at least 6 pixels in each direction; tracking goes on.
            if ((x == d.x && y == d.y) || std::abs(x - d.x) < kMinZoomBox || std::abs(y - d.y) < kMinZoomBox)
                return false;
            z.tracking = false;
            release_capture(window);
            remove_frame(window);
            // The second corner has to be converted before zoom_to_window changes the mapping that
            // device_to_world uses.
            const DPoint w = device_to_world(x, y);
            // The larger world y goes in the place of the top edge, because world y grows upwards
            // while device y grows downwards.
            zoom_to_window(std::min(z.first.x, w.x), std::max(z.first.y, w.y), std::max(z.first.x, w.x),
                           std::min(z.first.y, w.y), window, margins, false);
            window->Invalidate(true);
            sync_linked_views();
            return true;
        }
        case GKT_TRACK_MOUSE_MOVE:
            if (!z.tracking || !window) return false;
            z.previous = z.current;
            z.current = normalised(z.start.x, z.start.y, x, y);
            window->move_drag_frame(z.current, kFrameBorder);
            return false;
        default:
            return false;
    }
}

// Without a window the event still counts as handled, but no state is set and track_zoom_box is
// not called. Otherwise the state is set when the second corner completes the zoom or on Escape.
GKT_TrackerAnswer GKT_ViewMapper::track_zoom_window(const GKT_TrackerEvent& event, const plat::Rect* margins) {
    GKT_TrackerAnswer answer;
    const int code = key_code(event, false);
    if (code != GKT_TRACK_ESCAPE_KEY && code != GKT_TRACK_ENTER_KEY && code != GKT_TRACK_LEFT_BUTTON_DOWN &&
        code != GKT_TRACK_MOUSE_MOVE)
        return answer;
    answer.handled = true;
    if (!event.window) return answer;
    const bool done = track_zoom_box(code, event.window, event.point.x, event.point.y, margins);
    if (code == GKT_TRACK_ESCAPE_KEY || (done && code != GKT_TRACK_MOUSE_MOVE)) {
        answer.state = 10003;
        answer.substate = 20001;
    }
    return answer;
}

void GKT_ViewMapper::restore_tracked_view(const DPoint& origin, const DPoint& size) {
    set_world_origin(origin);
    set_world_size(size.x, size.y);
}

// Zooms by vertical movement while the button is down. Only Escape and Enter return true; a button
// release ends the drag but returns false, so another drag can follow without choosing the tool
// again.
bool GKT_ViewMapper::zoom_drag(int code, plat::Wnd* window, int x, int y) {
    ZoomDrag& z = zoom_drag_;
    switch (code) {
        case GKT_TRACK_ESCAPE_KEY:
        case GKT_TRACK_ENTER_KEY:
            if (z.zooming) {
                // Escape during the drag gives back the view it started from.
                if (code == GKT_TRACK_ESCAPE_KEY) {
                    restore_tracked_view(z.origin, z.size);
                    if (window) window->Invalidate(false);
                }
                z.zooming = false;
                if (window && window->HasCapture()) {
                    window->ReleaseCapture();
                    sync_linked_views();
                }
            }
            return true;
        case GKT_TRACK_LEFT_BUTTON_DOWN:
            if (!window) return false;
            capture(window);
            // A press while a drag is still marked as running, for instance because its release
            // never arrived, stops that drag instead of starting a new one.
            if (z.zooming) {
                z.zooming = false;
                return false;
            }
            z.start = {x, y};
            z.client = window->GetClientRect();
            // The visible box is taken once, at the press. Each move scales this stored box rather
            // than the current view, so the zoom depends only on the distance from the press point
            // and does not build up from event to event.
            z.corner1 = device_to_world(z.client.left, z.client.top);
            z.corner2 = device_to_world(z.client.right, z.client.bottom);
            z.origin = world_origin_;
            z.size = {world_width_, world_height_};
            z.zooming = true;
            return false;
        case GKT_TRACK_LEFT_BUTTON_UP:
            z.zooming = false;
            if (window && window->HasCapture()) {
                window->ReleaseCapture();
                sync_linked_views();
            }
            return false;
        case GKT_TRACK_MOUSE_MOVE: {
            const int height = z.client.height();
            // The height check also keeps the division below away from zero, as height is a
            // divisor.
            if (!z.zooming || height <= 10) return false;
            const int dy = y - z.start.y;
            // The factor grows by 1 for each quarter of the client height. With a height of 400,
            // moving 100 pixels down gives 100 * 2 / 200 + 1 = 2, and 100 pixels up gives the
            // reciprocal, 0.5. At the press height it is 1, so returning there brings back the
            // starting box.
            double f = std::abs(dy) * 2.0 / (height * 0.5) + 1.0;
            if (dy < 0) f = 1.0 / f;
            DPoint a = z.corner1, b = z.corner2;
            ScaleBoxAboutCentre(a.x, a.y, b.x, b.y, f);
            set_visible_window(a.x, a.y, b.x, b.y);
            hold_finest_scale();
            if (window) window->Invalidate(false);
            sync_linked_views();
            return false;
        }
        default:
            return false;
    }
}

GKT_TrackerAnswer GKT_ViewMapper::track_zoom_drag(const GKT_TrackerEvent& event) {
    GKT_TrackerAnswer answer;
    const int code = key_code(event, false);
    switch (code) {
        case GKT_TRACK_ESCAPE_KEY:
        case GKT_TRACK_ENTER_KEY:
        case GKT_TRACK_LEFT_BUTTON_DOWN:
        case GKT_TRACK_LEFT_BUTTON_UP:
        case GKT_TRACK_MOUSE_MOVE:
            break;
        default:
            return answer;
    }
    answer.handled = true;
    if (event.mapper && event.mapper->zoom_drag(code, event.window, event.point.x, event.point.y)) {
        answer.state = 10003;
        answer.substate = 20001;
    }
    return answer;
}

// Pans by dragging with the left or middle button, or by steps with the arrow keys. Releasing the
// middle button returns true and so ends the tool, even if no drag was running, while releasing
// the left button returns false and leaves it active for another drag.
bool GKT_ViewMapper::track_pan_drag(int code, plat::Wnd* window, int x, int y) {
    Pan& p = pan_;
    switch (code) {
        case GKT_TRACK_ESCAPE_KEY:
        case GKT_TRACK_ENTER_KEY:
        case GKT_TRACK_MIDDLE_BUTTON_UP:
            if (p.panning) {
                // Escape during a drag puts the view back where the drag began.
                if (code == GKT_TRACK_ESCAPE_KEY) {
                    set_world_origin(p.origin);
                    if (window) window->Invalidate(false);
                }
                release_capture(window);
                sync_linked_views();
                p.panning = false;
            }
            return true;
        case GKT_TRACK_LEFT_ARROW_KEY:
        case GKT_TRACK_RIGHT_ARROW_KEY:
        case GKT_TRACK_UP_ARROW_KEY:
        case GKT_TRACK_DOWN_ARROW_KEY: {
            // Each arrow press moves the origin by 5% of the visible size: with a world width of
            // 200, the left arrow adds 10 to x.
            DPoint o = world_origin_;
            if (code == GKT_TRACK_LEFT_ARROW_KEY) o.x += world_width_ * kPanStep;
            if (code == GKT_TRACK_RIGHT_ARROW_KEY) o.x -= world_width_ * kPanStep;
            if (code == GKT_TRACK_UP_ARROW_KEY) o.y -= world_height_ * kPanStep;
            if (code == GKT_TRACK_DOWN_ARROW_KEY) o.y += world_height_ * kPanStep;
            set_world_origin(o);
            if (window) window->Invalidate(false);
            return false;
        }
        case GKT_TRACK_LEFT_BUTTON_DOWN:
        case GKT_TRACK_MIDDLE_BUTTON_DOUBLEDOWN:
        case GKT_TRACK_MIDDLE_BUTTON_DOWN:
            capture(window);
            if (p.panning) {
                p.panning = false;
                return false;
            }
            p.grabbed = device_to_world(x, y);
            p.origin = world_origin_;
            p.panning = true;
            return false;
        case GKT_TRACK_LEFT_BUTTON_UP:
            p.panning = false;
            if (window && window->HasCapture()) {
                window->ReleaseCapture();
                sync_linked_views();
            }
            return false;
        case GKT_TRACK_MOUSE_MOVE: {
            if (!p.panning) return false;
            // The world point grabbed stays under the cursor.
            set_world_origin(p.origin);
            const DPoint w = device_to_world(x, y);
            set_world_origin(p.origin.x + (p.grabbed.x - w.x), p.origin.y + (p.grabbed.y - w.y));
            if (window) window->Invalidate(false);
            sync_linked_views();
            return false;
        }
        default:
            return false;
    }
}

GKT_TrackerAnswer GKT_ViewMapper::track_pan(const GKT_TrackerEvent& event) {
    GKT_TrackerAnswer answer;
    const int code = key_code(event, true);
    // The two range tests depend on the order of the tracker codes. A code inserted inside either
    // range would be reported as handled, though track_pan_drag would ignore it.
    const bool taken = code == GKT_TRACK_ESCAPE_KEY || code == GKT_TRACK_ENTER_KEY ||
                       (code >= GKT_TRACK_LEFT_ARROW_KEY && code <= GKT_TRACK_DOWN_ARROW_KEY) ||
                       code == GKT_TRACK_LEFT_BUTTON_DOWN || code == GKT_TRACK_LEFT_BUTTON_UP ||
                       (code >= GKT_TRACK_MOUSE_MOVE && code <= GKT_TRACK_MIDDLE_BUTTON_UP);
    if (!taken) return answer;
    answer.handled = true;
    if (event.mapper && event.mapper->track_pan_drag(code, event.window, event.point.x, event.point.y)) {
        // Escape and Enter go back to the base state; the others pop the pan state only.
        answer.state = (code == GKT_TRACK_ESCAPE_KEY || code == GKT_TRACK_ENTER_KEY) ? 10003 : 10002;
        answer.substate = 20001;
    }
    return answer;
}

// Stops whatever tool is running, and may be called with no tool active or a null window. Unlike
// Escape, it keeps the view as the drag left it. The stored points need no reset, since the next
// press overwrites them before they are used.
void GKT_ViewMapper::end_tracking(plat::Wnd* window) {
    release_capture(window);
    remove_frame(window);
    rubber_.button_down = false;
    rubber_.dragging = false;
    zoom_box_.tracking = false;
    zoom_drag_.zooming = false;
    pan_.panning = false;
}
