#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "model/objects/bolt.h"
#include "model/objects/bound_excavation.h"
#include "model/objects/bound_external.h"
#include "model/objects/bound_joint_mat_helper.h"
#include "model/objects/boundary_list.h"
#include "model/objects/boundary_sets.h"
#include "model/objects/discharge_section.h"
#include "model/objects/model_entity_lists.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Vertices per boundary: 2,000 boundaries give 100,000 vertices.
constexpr int kPer = 50;

// A discretized model at real-world coordinates: on a 40 x 25 raster of
// cells 10 wide, per cell a circular excavation and a material line above
// it, each of 50 vertices with one discretization point per segment; 1,000
// bolts and 100 discharge sections of 10 vertices.
std::unique_ptr<GKT_EntityManager> large_model() {
    auto m = std::make_unique<GKT_EntityManager>();
    SetUpModelFilterSlots(*m);
    const double x0 = 1e6, y0 = 5e5;
    auto* external = new CBound_External;
    external->set_vertex_list({{x0 - 10, y0 - 10}, {x0 + 410, y0 - 10}, {x0 + 410, y0 + 260}, {x0 - 10, y0 + 260}});
    m->add_entity(external, false);
    const auto discretize = [](CPolyLine& line) {
        for (int s = line.is_closed() ? 0 : 1; s < line.get_vertex_count(); ++s) {
            const DPoint a = line.get_vertex_point(s == 0 ? line.get_last_index() : s - 1);
            const DPoint b = line.get_vertex_point(s);
            line.set_segment_points(s, {{(a.x + b.x) / 2, (a.y + b.y) / 2}});
        }
    };
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            const double cx = x0 + i * 10.0 + 5, cy = y0 + j * 10.0 + 4;
            auto* excavation = new CBound_Excavation;
            CPointList circle;
            for (int k = 0; k < kPer; ++k)
                circle.append({cx + 3 * std::cos(2 * kPi * k / kPer), cy + 3 * std::sin(2 * kPi * k / kPer)});
            excavation->set_vertex_list(circle);
            discretize(*excavation);
            m->add_entity(excavation, false);
            auto* line = new CBound_Material;
            CPointList points;
            for (int k = 0; k < kPer; ++k)
                points.append({cx - 4 + 8.0 * k / (kPer - 1), cy + 4.5 + (k % 2 ? 0.2 : 0.0)});
            line->set_vertex_list(points);
            discretize(*line);
            m->add_entity(line, false);
            auto* bolt = new CSupport_Bolts;
            bolt->set_vertex_list({{cx + 3, cy}, {cx + 5, cy}});
            m->add_entity(bolt, false);
        }
    }
    for (int d = 0; d < 100; ++d) {
        auto* section = new CDischargeSection;
        CPointList points;
        for (int k = 0; k < 10; ++k) points.append({x0 + 4 * d + 0.3 * k, y0 + 1 + k});
        section->set_vertex_list(points);
        m->add_entity(section, false);
    }
    return m;
}

GKT_EntityManager& model() {
    static const std::unique_ptr<GKT_EntityManager> m = large_model();
    return *m;
}

template <class List>
std::string write_block(List& list) {
    GKT_FileSection section(false, "block");
    if (!list.TransferKeyed(section)) return {};
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

template <class List>
void BM_Write(benchmark::State& state) {
    List list;
    list.CollectFromEntityManager(model());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = write_block(list);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["objects"] = list.GetCount();
}

template <class List>
void BM_Read(benchmark::State& state) {
    List written;
    written.CollectFromEntityManager(model());
    const std::string text = write_block(written);
    const std::string body = text.substr(text.find('\n') + 1);
    int count = 0;
    for (auto _ : state) {
        auto list = std::make_unique<List>();
        GKT_TextFile file;
        file.open_text(body);
        GKT_FileSection section(true, "block");
        section.exchange_with_file(file);
        if (!list->TransferKeyed(section)) state.SkipWithError("the block could not be read");
        count = list->GetCount();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["objects"] = count;
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Write, CBoundaryList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CBoundaryList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, CBoltList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CBoltList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, CDischargeSectionList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CDischargeSectionList)->Unit(benchmark::kMillisecond);
