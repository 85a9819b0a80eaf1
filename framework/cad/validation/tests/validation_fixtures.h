/*
 * Builds small entities with chosen type codes, puts them into an entity manager and runs a single
 * validation rule over them. The type code links the parts: rules are given these codes to select
 * entities, and the names derived from them appear in the messages that tests compare. Geometry is
 * set first, then the extents are recalculated, and only then is the entity added. Vertex helpers
 * compare the shape afterwards.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/validation_rules.h"
#include "framework/core/dpoint.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/poly_line.h"

namespace validation_test {

enum : int { kExternal = 101, kMaterial = 102, kExcavation = 103, kLine = 104, kPointType = 105 };

// These texts form part of the expected messages, so changing one breaks the comparisons in the
// tests. A code outside the list gives "Shape".
inline std::string name_for(int type) {
    switch (type) {
        case kExternal: return "External boundary";
        case kMaterial: return "Material boundary";
        case kExcavation: return "Excavation boundary";
        case kLine: return "Line";
        case kPointType: return "Point";
        default: return "Shape";
    }
}

// A polyline that names itself by its type code, as the model's boundaries do.
class TestShape : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(TestShape, CPolyLine)

public:
    // The flag is ignored, so messages contain the same name whichever form is asked for.
    std::string get_type_name(bool) const override { return name_for(get_type_code()); }
};

class TestPoint : public C2DPoint {
    PLAT_DECLARE_DYNCREATE(TestPoint, C2DPoint)

public:
    std::string get_type_name(bool) const override { return name_for(get_type_code()); }
};

// The shape is not in a manager yet. An empty list is allowed; a caller that appends points later
// has to recalculate the extents itself where they matter.
inline TestShape* make_shape(int type, bool closed, std::initializer_list<DPoint> points) {
    auto* s = new TestShape;
    s->set_type_code(type);
    s->set_closed(closed);
    for (const DPoint& p : points) s->append_point(p.x, p.y);
    s->recalc_extents();
    return s;
}

inline TestShape* add_shape(GKT_EntityManager& manager, int type, bool closed, std::initializer_list<DPoint> points) {
    TestShape* s = make_shape(type, closed, points);
    manager.add_entity(s, false);
    return s;
}

inline TestPoint* add_point(GKT_EntityManager& manager, double x, double y) {
    auto* p = new TestPoint;
    p->set_type_code(kPointType);
    p->set_point(x, y);
    p->recalc_extents();
    manager.add_entity(p, false);
    return p;
}

inline std::vector<DPoint> vertices(const CPolyLine& p) {
    std::vector<DPoint> out;
    for (int i = 0; i < p.get_vertex_count(); ++i) out.push_back(p.get_vertex_point(i));
    return out;
}

// Compares index by index, so order and starting vertex matter: (0,0),(1,0) does not match
// (1,0),(0,0). Checking the sizes first keeps b[i] in range.
inline bool same_points(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].is_equal(b[i])) return false;
    return true;
}

inline std::string describe(const std::vector<DPoint>& points) {
    std::string s;
    for (const DPoint& p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// Variadic because the preprocessor splits a braced list such as {{0, 0}, {1, 0}} at its commas;
// __VA_ARGS__ joins it again.
#define EXPECT_VERTICES(line, ...)                                                                     \
    do {                                                                                               \
        const std::vector<DPoint> expected_ = __VA_ARGS__;                                             \
        const std::vector<DPoint> actual_ = ::validation_test::vertices(line);                         \
        EXPECT_TRUE(::validation_test::same_points(actual_, expected_))                                \
            << "actual " << ::validation_test::describe(actual_) << " expected "                       \
            << ::validation_test::describe(expected_);                                                 \
    } while (0)

// Runs one rule over the manager in either mode.
struct Outcome {
    // After a repair run the message and failing entity tell what went wrong; after a report run
    // the results do.
    bool passed = false;
    std::string message;
    CEntity* failing = nullptr;
    GKT_ValidationResults results;
};

inline Outcome run_one(GKT_EntityManager& manager, GKT_ValidationRule* rule, bool report,
                       GKT_ValidationRuleSet* set = nullptr) {
    GKT_ValidationRuleSet own;
    GKT_ValidationRuleSet& rules = set ? *set : own;
    // Removes the rule left by an earlier run when the caller's set is reused, so exactly one rule
    // is run.
    rules.clear();
    rules.set_entity_manager(&manager);
    rules.add_rule(rule);
    Outcome o;
    o.passed = rules.run_rules(o.message, report, &o.results, &o.failing);
    return o;
}

}  // namespace validation_test
