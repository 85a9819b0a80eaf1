#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/validation_rules.h"
#include "framework/entities/poly_line.h"

namespace {

constexpr int kExternal = 101;
constexpr int kMaterial = 102;

class NamedShape : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(NamedShape, CPolyLine)

public:
    std::string get_type_name(bool) const override { return get_type_code() == kExternal ? "External" : "Material"; }
};

// 10,000 small closed boundaries on a 100 x 100 raster, neighbours sharing
// nothing, inside one external boundary.
void build_model(GKT_EntityManager& manager) {
    auto* external = new NamedShape;
    external->set_type_code(kExternal);
    external->set_closed(true);
    for (auto [x, y] : {std::pair{-1.0, -1.0}, {200.0, -1.0}, {200.0, 200.0}, {-1.0, 200.0}}) external->append_point(x, y);
    external->recalc_extents();
    manager.add_entity(external, false);
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
            auto* s = new NamedShape;
            s->set_type_code(kMaterial);
            s->set_closed(true);
            const double x = i * 2.0, y = j * 2.0;
            for (auto [px, py] : {std::pair{x, y}, {x + 0.5, y - 0.1}, {x + 1.0, y}, {x + 1.1, y + 0.5}, {x + 1.0, y + 1.0},
                                  {x, y + 1.0}})
                s->append_point(px, py);
            s->recalc_extents();
            manager.add_entity(s, false);
        }
    }
}

void add_rules(GKT_ValidationRuleSet& rules) {
    rules.add_rule(new GKT_ValidationRule(kRuleDuplicateVertices, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kRuleCounterclockwise, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kRuleNonzeroArea, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kRuleNoSelfCrossing, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kRuleCompletelyInside, kMaterial, kExternal));
    rules.add_rule(new GKT_ValidationRule(kRuleNotCrossingOrInside, kMaterial, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kRuleInsertCrossingVertices, GKT_KindList{kExternal, kMaterial}, false));
    rules.add_rule(new GKT_ValidationRule(kRuleNoSegmentOverlap, GKT_KindList{kExternal, kMaterial}, false));
}

void BM_ValidationReport10k(benchmark::State& state) {
    GKT_EntityManager manager;
    build_model(manager);
    GKT_ValidationRuleSet rules;
    rules.set_entity_manager(&manager);
    add_rules(rules);
    GKT_ValidationResults results;
    for (auto _ : state) {
        std::string message;
        benchmark::DoNotOptimize(rules.run_rules(message, true, &results, nullptr));
    }
    state.counters["messages"] = double(results.size());
}
BENCHMARK(BM_ValidationReport10k)->Unit(benchmark::kMillisecond);

void BM_ValidationRepair10k(benchmark::State& state) {
    GKT_EntityManager manager;
    build_model(manager);
    GKT_ValidationRuleSet rules;
    rules.set_entity_manager(&manager);
    add_rules(rules);
    bool passed = false;
    for (auto _ : state) {
        std::string message;
        passed = rules.run(message, nullptr);
        benchmark::DoNotOptimize(passed);
    }
    state.counters["passed"] = passed ? 1 : 0;
}
BENCHMARK(BM_ValidationRepair10k)->Unit(benchmark::kMillisecond);

}  // namespace
