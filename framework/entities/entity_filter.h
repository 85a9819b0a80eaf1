#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"
#include "plat/types.h"

// A class of entities by (type code, group code, draw order); 22, 21 and 20 are
// the wildcards of the three positions.
struct CEntityTypeTriple {
    CEntityTypeTriple() = default;
    // Note the order: draw order first.
    CEntityTypeTriple(std::int32_t draw_order, std::int32_t type, std::int32_t group)
        : type_code(type), group_code(group), draw_order(draw_order) {}

    // True when each member is its wildcard or equals the entity's code.
    bool admits(const CEntity& entity) const;

    std::int32_t type_code = kAnyType;
    std::int32_t group_code = kAnyGroup;
    std::int32_t draw_order = kAnyDrawOrder;
    friend bool operator==(const CEntityTypeTriple&, const CEntityTypeTriple&) = default;
};

using CEntityTypeTripleList = std::vector<CEntityTypeTriple>;

// Filter modes.
enum : int { kFilterVertexSelection = 59, kFilterSegmentMarks = 60, kFilterWholeEntities = 61, kFilterDataLinks = 62 };

// Which entities a selection, pick or drawing query is about, and what it does to
// them. Setters of coded values ignore values outside their documented sets.
class CEntityFilter {
public:
    CEntityFilter();
    virtual ~CEntityFilter();

    // The first triple that admits the entity decides, by the mode: 59, 60, 62
    // need it visible; 61 applies the window mode. An empty list admits nothing.
    virtual bool match(const CEntity& entity) const;

    // Adds (type, any group, any draw order).
    void add_type(int type);
    void add_triple(int draw_order, int type, int group);
    void clear();
    void copy_triples(CEntityTypeTripleList& target) const;
    // Exact type code: 22 is no wildcard here.
    bool has_type(int type) const;
    int get_triple_count() const { return int(triples_.size()); }
    const CEntityTypeTripleList& get_triples() const { return triples_; }

    void set_mode(int mode);
    int get_mode() const { return mode_; }
    void set_vertex_operation(int operation);
    int get_vertex_operation() const { return vertex_operation_; }
    void set_window_mode(int mode);
    int get_window_mode() const { return window_mode_; }
    void set_pick_option(int option);
    int get_pick_option() const { return segment_option_; }
    int get_state_code() const { return state_code_; }
    void set_state_code(int code) { state_code_ = code; }

    // Any two corners; stored as smallest x, largest y, largest x, smallest y.
    void set_window(const DPoint& corner1, const DPoint& corner2);
    void get_window(double& left, double& top, double& right, double& bottom) const;
    // Stored normalised (left <= right, top <= bottom).
    void set_device_rect(const plat::Rect& rect);
    plat::Rect get_device_rect() const { return device_rect_; }

    void set_view(GKT_ViewMapper* mapper, plat::Wnd* window);
    GKT_ViewMapper* get_mapper() const { return mapper_; }
    plat::Wnd* get_view_window() const { return view_window_; }

    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool is_enabled() const { return enabled_; }
    void set_data_value(int value) { data_value_ = value; }
    int get_data_value() const { return data_value_; }

private:
    bool passes_mode(const CEntity& entity) const;

    CEntityTypeTripleList triples_;
    bool enabled_ = false;
    int state_code_ = kStateMark25;
    int vertex_operation_ = kOpSet;
    int window_mode_ = kWindowAnywhere;
    int mode_ = kFilterWholeEntities;
    int segment_option_ = kSegmentsVisible;
    double left_ = 0.0;
    double top_ = 0.0;
    double right_ = 0.0;
    double bottom_ = 0.0;
    plat::Rect device_rect_;
    int data_value_ = -1;
    GKT_ViewMapper* mapper_ = nullptr;
    plat::Wnd* view_window_ = nullptr;
};

// A segment against a rectangular window: the meets mode clips it to the window
// (Cohen-Sutherland), the inside mode needs both ends in the window. Edges count
// as inside.
class CSegmentWindowTest {
public:
    CSegmentWindowTest() = default;

    void set_meets_mode() { meets_ = true; }
    void set_inside_mode() { meets_ = false; }
    // top = largest y, left = smallest x, bottom = smallest y, right = largest x.
    void set_window(double top, double left, double bottom, double right);
    void set_segment(double x1, double y1, double x2, double y2);
    void set_segment_points(const DPoint& a, const DPoint& b) { set_segment(a.x, a.y, b.x, b.y); }

    bool test() const;

private:
    int outcode(double x, double y) const;

    double x1_ = 0.0, y1_ = 0.0, x2_ = 0.0, y2_ = 0.0;
    double top_ = 0.0, left_ = 0.0, bottom_ = 0.0, right_ = 0.0;
    bool meets_ = true;
};
