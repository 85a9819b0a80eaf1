/*
 * Gives the entity manager's tests a rectangle whose answers they can set, a target that logs view
 * updates, and a fixed mapping between pixels and world units. Picking and snapping work from the
 * box extents, and corners() fixes the vertex order on which the edge numbers depend. The public
 * fields are switches: a test sets them, and the manager meets them through the CEntity overrides.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "framework/entities/view_mapper.h"

// A rectangle entity for the manager's tests: picked by its box, snapped to
// its corners and edges, with optional extra draw passes. Counts its deletion.
class BoxEntity : public CEntity {
public:
    // The box is given as left, bottom, right, top, but set_extents() takes top before bottom.
    BoxEntity(double left, double bottom, double right, double top, int draw_order = 100, int type = 7,
              int* deletions = nullptr)
        : deletions_(deletions) {
        set_extents(left, top, right, bottom);
        set_draw_order(draw_order);
        set_type_code(type);
    }
    // The counter belongs to the test and must outlive the entity; with null, deletions go
    // uncounted.
    ~BoxEntity() override {
        if (deletions_) ++*deletions_;
    }

    std::vector<int> pass_orders;  // draw orders of passes 1 .. n-1
    bool capable = true;
    // False makes contains_point() miss everywhere; true still requires the point to lie in the
    // box.
    bool contains = true;
    bool vertex_data_hit = false;
    std::string tip = "box";
    std::vector<DPoint> anchors;
    int selected_vertices = 0;

    int get_draw_pass_count() const override { return 1 + int(pass_orders.size()); }
    // With pass_orders {50, 200}, pass 1 gives 50 and pass 2 gives 200; pass 0 and numbers out of
    // range fall back to the entity's own draw order.
    int get_pass_draw_order(int pass) const override {
        return pass >= 1 && pass <= int(pass_orders.size()) ? pass_orders[std::size_t(pass - 1)] : get_draw_order();
    }
    bool uses_draw_passes() const override { return !pass_orders.empty(); }
    bool query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int) const override { return capable; }
    // Hit when the window touches the outline or encloses it, but not when it lies wholly inside.
    // For a box from 0 to 10 both ways, a window from 2 to 8 misses, while one from 2 to 10
    // reaches the edge and hits.
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                           plat::Wnd*) const override {
        return get_left() <= right && get_right() >= left && get_bottom() <= top && get_top() >= bottom &&
               !(get_left() < left && get_right() > right && get_bottom() < bottom && get_top() > top);
    }
    bool contains_point(GKT_Context*, double x, double y, bool) const override {
        return contains && x >= get_left() && x <= get_right() && y >= get_bottom() && y <= get_top();
    }
    bool pick_vertex_data(const plat::Rect&, GKT_ViewMapper*) override { return vertex_data_hit; }
    void get_data_tip_text(const DPoint&, int, GKT_ViewMapper*, std::string& text) const override { text = tip; }

    // Counter-clockwise from the lower left, so edge 1 is the bottom, 2 the right, 3 the top and 4
    // the left.
    std::vector<DPoint> corners() const {
        return {{get_left(), get_bottom()}, {get_right(), get_bottom()}, {get_right(), get_top()}, {get_left(), get_top()}};
    }
    DPoint get_nearest_point(double x, double y) const override {
        DPoint best = UndefinedPoint();
        double d = INFINITY;
        for (const DPoint& c : corners()) {
            const double dc = std::hypot(c.x - x, c.y - y);
            // The strict comparison keeps the first corner on a tie: the centre of the box snaps
            // to the lower left.
            if (dc < d) {
                d = dc;
                best = c;
            }
        }
        return best;
    }
    // Nearest point on the four edges; index is the edge (1..4).
    DPoint get_nearest_on_segments(double x, double y, bool& at_vertex, int& index) const override {
        const std::vector<DPoint> c = corners();
        DPoint best = UndefinedPoint();
        double d = INFINITY;
        for (int i = 0; i < 4; ++i) {
            const DPoint a = c[std::size_t(i)], b = c[std::size_t((i + 1) % 4)];
            const double dx = b.x - a.x, dy = b.y - a.y;
            // Clamping keeps the foot of the perpendicular on the edge. For the edge (0, 0) to
            // (10, 0) and the point (13, 4), t is 1.3 and becomes 1, which gives (10, 0) at
            // distance 5.
            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            const DPoint p{a.x + t * dx, a.y + t * dy};
            const double dp = std::hypot(p.x - x, p.y - y);
            if (dp < d) {
                d = dp;
                best = p;
                index = i + 1;
            }
        }
        at_vertex = false;
        return best;
    }
    // Has no tolerance: it answers true with the nearest edge, however far away the point is.
    bool find_segment_at(double x, double y, int& index, DPoint& start, DPoint& end, bool) const override {
        bool at_vertex = false;
        get_nearest_on_segments(x, y, at_vertex, index);
        const std::vector<DPoint> c = corners();
        start = c[std::size_t(index - 1)];
        // The remainder closes the outline: edge 4 runs from the last corner back to corner 0.
        end = c[std::size_t(index % 4)];
        return true;
    }
    int get_anchor_count() const override { return int(anchors.size()); }
    DPoint get_anchor(int i) const override { return anchors[std::size_t(i)]; }
    int count_selected_vertices() const override { return selected_vertices; }

private:
    int* deletions_;
};

// Records what the views were told.
class ChangeRecorder : public GKT_ChangeTarget {
public:
    // The three lists grow together, so the same index in each belongs to one call. Hints are kept
    // as bare pointers and may be followed only while their owner keeps them alive.
    void UpdateAllViews(plat::Wnd* sender, long hint_code, plat::Object* hint) override {
        senders.push_back(sender);
        codes.push_back(hint_code);
        hints.push_back(hint);
    }
    void clear() {
        senders.clear();
        codes.clear();
        hints.clear();
    }
    std::vector<plat::Wnd*> senders;
    std::vector<long> codes;
    std::vector<plat::Object*> hints;
};

// 10 pixels per world unit; device (x, y) is world (x / 10, 100 - y / 10).
inline void SetUpMapper(GKT_ViewMapper& mapper) {
    // The world origin is the top left corner, since device y runs down and world y runs up: pixel
    // (250, 300) is world (25, 70).
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(1000, 1000);
    mapper.set_world_origin(0.0, 100.0);
    mapper.set_world_size(100.0, 100.0);
}
