#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "plat/window.h"

namespace {

constexpr int kEntities = 100000;

// A closed square polyline of side 0.8 in cell i of a 316-column lattice.
CPolyLine* make_square(int i, int draw_order) {
    auto* poly = new CPolyLine;
    const double x = double(i % 316), y = double(i / 316);
    CPointList points;
    points.append({x, y});
    points.append({x + 0.8, y});
    points.append({x + 0.8, y + 0.8});
    points.append({x, y + 0.8});
    poly->set_vertex_list(points);
    poly->set_closed(true);
    poly->set_draw_order(draw_order);
    return poly;
}

void fill(GKT_EntityManager& manager, int count) {
    std::mt19937 random(11);
    for (int i = 0; i < count; ++i) manager.add_entity(make_square(i, 100 + int(random() % 50)), false);
}

// The whole lattice on a 1264 x 1264 window: 4 pixels per unit.
void set_up(GKT_ViewMapper& mapper, plat::Wnd& window) {
    mapper.set_window(&window);
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(1264, 1264);
    mapper.set_world_origin(0.0, 316.0);
    mapper.set_world_size(316.0, 316.0);
}

// The entities are made outside the timing: the figure is the store's own
// work (slot lists, drawing order), not the polylines' allocations.
void BM_AddSorted(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CEntity*> made;
        std::mt19937 random(11);
        for (int i = 0; i < count; ++i) made.push_back(make_square(i, 100 + int(random() % 50)));
        auto manager = std::make_unique<GKT_EntityManager>();
        manager->set_sort_on_add(true);
        manager->set_filter_slot_kind(0, kEntityTypePolyline);
        state.ResumeTiming();
        for (CEntity* e : made) manager->add_entity(e, false);
        benchmark::DoNotOptimize(manager->entities().data());
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddSorted)->Arg(10000)->Arg(kEntities)->Unit(benchmark::kMillisecond);

// Sorting on, the order read after every add (interactive drawing).
void BM_AddSortedReadEach(benchmark::State& state) {
    GKT_EntityManager manager;
    manager.set_sort_on_add(true);
    fill(manager, kEntities);
    int i = kEntities;
    for (auto _ : state) {
        manager.add_entity(make_square(i++ % kEntities, 125), false);
        benchmark::DoNotOptimize(manager.get_entity(0));
    }
}
BENCHMARK(BM_AddSortedReadEach)->Unit(benchmark::kMicrosecond);

void BM_DataTipPick(benchmark::State& state) {
    GKT_EntityManager manager;
    manager.set_sort_on_add(true);
    fill(manager, kEntities);
    manager.set_data_tip_mode(118, false);
    plat::Wnd window;
    GKT_ViewMapper mapper;
    set_up(mapper, window);
    std::mt19937 random(3);
    std::string text;
    CEntity* found = nullptr;
    int hits = 0;
    for (auto _ : state) {
        const int x = int(random() % 1264), y = int(random() % 1264);
        hits += manager.data_tip_text(x, y, &mapper, text, found, &window, 21);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_DataTipPick)->Unit(benchmark::kMillisecond);

void BM_SnapPoint(benchmark::State& state) {
    GKT_EntityManager manager;
    fill(manager, kEntities);
    manager.set_snap_mode(33);
    plat::Wnd window;
    GKT_ViewMapper mapper;
    set_up(mapper, window);
    std::mt19937 random(5);
    for (auto _ : state) {
        GKT_PickQuery query(&mapper, int(random() % 1264), int(random() % 1264));
        benchmark::DoNotOptimize(manager.snap_point(&query));
    }
}
BENCHMARK(BM_SnapPoint)->Unit(benchmark::kMillisecond);

void BM_MarkAndWalk(benchmark::State& state) {
    GKT_EntityManager manager;
    fill(manager, kEntities);
    for (auto _ : state) {
        manager.clear_mark(25);
        manager.mark_all_of_kind(kEntityTypePolyline, 25);
        int n = 0;
        for (CEntity* e = manager.first_marked(25); e; e = manager.next_marked(25)) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_MarkAndWalk)->Unit(benchmark::kMillisecond);

void BM_DeleteMarkedHalf(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        GKT_EntityManager manager;
        manager.set_filter_slot_kind(0, kEntityTypePolyline);
        fill(manager, kEntities);
        const std::vector<CEntity*>& all = manager.entities();
        for (std::size_t i = 0; i < all.size(); i += 2) all[i]->set_state_flag(25);
        state.ResumeTiming();
        manager.delete_marked(25, false);
        state.PauseTiming();
        manager.delete_all();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteMarkedHalf)->Unit(benchmark::kMillisecond);

// Removing every entity one by one during a walk, as product code does.
void BM_RemoveDuringWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        GKT_EntityManager manager;
        fill(manager, int(state.range(0)));
        manager.mark_all_of_kind(kEntityTypePolyline, 25);
        state.ResumeTiming();
        for (CEntity* e = manager.first_marked(25); e; e = manager.next_marked(25)) manager.remove_entity(e, false);
    }
}
BENCHMARK(BM_RemoveDuringWalk)->Arg(10000)->Arg(kEntities)->Unit(benchmark::kMillisecond);

}  // namespace
