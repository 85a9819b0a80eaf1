/*
 * Times writing and reading the model's object lists as text blocks, and refitting traction groups
 * after their boundaries change. The list benchmarks share one lazily built model: a list collects
 * its objects from the entity manager, a transfer overload moves them into a file section, and the
 * section goes to or comes from text in memory. The refit benchmark changes its boundaries, so it
 * keeps a separate model per path length, and the shared one stays as built. Building models and
 * collecting lists happen outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/lists/traction_group_list.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_boundary_lookup.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Vertices per boundary: 2,000 boundaries give 100,000 vertices.
constexpr int kPer = 50;

// The load sets factors for stages 1 and 2, so this must be at least 3. The model's settings and
// the staged lists take the same count.
constexpr int kStages = 3;

// The raw pointers refer to entities added to the manager. Holding the manager by unique_ptr keeps
// its address fixed when a Model is moved into a static or a map.
struct Model {
    std::unique_ptr<GKT_EntityManager> manager;
    CProjectSettings* settings = nullptr;
    std::vector<CBound_Material*> loaded;  // the groups' boundaries
};

// A discretized model at real-world coordinates: on a 40 x 25 raster of
// cells 10 wide, per cell a circular excavation and a material line above
// it, each of 50 vertices with one discretization point per segment; 1,000
// bolts, 100 discharge sections of 10 vertices and 500 traction groups,
// each a staged triangular load along the first path_segments segments of
// a material line.
Model large_model(int path_segments) {
    Model model;
    model.manager = std::make_unique<GKT_EntityManager>();
    GKT_EntityManager* m = model.manager.get();
    SetUpModelFilterSlots(*m);
    model.settings = new CProjectSettings;
    model.settings->analysis().SetNumStages(kStages);
    m->add_entity(model.settings, false);
    const double x0 = 1e6, y0 = 5e5;
    auto* external = new CBound_External;
    external->set_vertex_list({{x0 - 10, y0 - 10}, {x0 + 410, y0 - 10}, {x0 + 410, y0 + 260}, {x0 - 10, y0 + 260}});
    m->add_entity(external, false);
    // Segment s runs from vertex s - 1 to vertex s. Segment 0 is the closing one, from the last
    // vertex to the first, so an open line starts at 1.
    const auto discretize = [](CPolyLine& line) {
        for (int s = line.is_closed() ? 0 : 1; s < line.get_vertex_count(); ++s) {
            const DPoint a = line.get_vertex_point(s == 0 ? line.get_last_index() : s - 1);
            const DPoint b = line.get_vertex_point(s);
            line.set_segment_points(s, {{(a.x + b.x) / 2, (a.y + b.y) / 2}});
        }
    };
    std::vector<CPointList> paths;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            // The offsets keep a cell's objects apart: in cell (0, 0) the circle spans y0 + 1 to
            // y0 + 7, and the material line zigzags between y0 + 8.5 and y0 + 8.7.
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
            // Dividing by kPer - 1 puts the last vertex exactly at cx + 4, and the next cell's
            // line starts at cx + 6, so neighbouring lines never touch.
            for (int k = 0; k < kPer; ++k)
                points.append({cx - 4 + 8.0 * k / (kPer - 1), cy + 4.5 + (k % 2 ? 0.2 : 0.0)});
            line->set_vertex_list(points);
            discretize(*line);
            m->add_entity(line, false);
            // Cell numbers run from 0 to 999, so the even ones give the 500 loaded lines. loaded
            // and paths grow together and share an index.
            if ((i * 25 + j) % 2 == 0) {
                model.loaded.push_back(line);
                CPointList path;
                // A path of n segments takes n + 1 points, so path_segments may be at most kPer -
                // 1 = 49.
                for (int k = 0; k <= path_segments; ++k) path.append(points[std::size_t(k)]);
                paths.push_back(path);
            }
            auto* bolt = new CSupport_Bolts;
            // The bolt starts on the excavation's vertex 0, at angle zero, and ends on the cell's
            // right edge.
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
    CDistributedLoad load;
    load.type = CDistributedLoad::kNormal;
    load.triangular = 1;
    load.magnitude1 = 10;
    load.magnitude2 = 20;
    load.is_staged = 1;
    load.stage_factors[1] = 0.5;
    load.stage_factors[2] = 2;
    // Made once all boundaries are in the manager, then shared by every placement.
    CTractionBoundaryLookup lookup(*m);
    int next_id = 1;
    for (const CPointList& path : paths) {
        auto* group = new CQuarvel_TractionGroup;
        m->add_entity(group, false);
        group->PlaceLoad(load, path, *model.settings, lookup, nullptr, next_id);
        // Numbering continues from the id the group actually holds after placement.
        next_id = group->GetGroupId() + 1;
    }
    return model;
}

Model& model() {
    static Model m = large_model(10);
    return m;
}

// The block's transfer: the boundaries and the traction groups are staged,
// the groups carry the load table.
template <class List>
bool transfer(List& list, GKT_FileSection& section, CDistributedLoadTable&) {
    return list.TransferKeyed(section);
}
// Being a non-template, this overload wins over the general one for an equal match. The stage
// count is set before the transfer in both directions, since a list being read starts out new.
bool transfer(CBoundaryList& list, GKT_FileSection& section, CDistributedLoadTable&) {
    list.SetStageCount(kStages);
    return list.TransferKeyed(section);
}
bool transfer(CTractionGroupList& list, GKT_FileSection& section, CDistributedLoadTable& table) {
    list.SetStageCount(kStages);
    return list.TransferKeyed(section, table);
}

template <class List>
std::string write_block(List& list) {
    // The flag gives the direction, false for writing. Here the list fills the section before the
    // file exchange; BM_Read passes true and runs the two steps in reverse. A failed transfer
    // gives empty text.
    GKT_FileSection section(false, "block");
    if (!transfer(list, section, model().settings->DistributedLoadTable())) return {};
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

template <class List>
void BM_Write(benchmark::State& state) {
    List list;
    list.CollectFromEntityManager(*model().manager);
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
    written.CollectFromEntityManager(*model().manager);
    const std::string text = write_block(written);
    // Drops the first line, the block's header. Text without a newline stays whole, because npos +
    // 1 wraps to 0.
    const std::string body = text.substr(text.find('\n') + 1);
    int count = 0;
    for (auto _ : state) {
        // On the heap so that the list can be destroyed while the timer is paused. The table, file
        // and section are still destroyed in timed code.
        auto list = std::make_unique<List>();
        CDistributedLoadTable table;
        GKT_TextFile file;
        file.open_text(body);
        GKT_FileSection section(true, "block");
        section.exchange_with_file(file);
        if (!transfer(*list, section, table)) state.SkipWithError("the block could not be read");
        count = list->GetCount();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["objects"] = count;
}

// The refit of every group after a vertex is inserted into one loaded
// boundary (a different one each time), a quarter along the longest of the
// group's segments; the argument is the path segments per group.
void BM_UpdateTractionGroups(benchmark::State& state) {
    // The library may call this function several times per argument, so the models outlive a call.
    // Their inserted vertices do too, which is why the insertion counts are kept under the same
    // key.
    static std::map<int, Model> models;
    const int per_group = int(state.range(0));
    if (!models.count(per_group)) models.emplace(per_group, large_model(per_group));
    Model& m = models.at(per_group);
    static std::map<int, std::vector<int>> inserted_by_model;
    std::vector<int>& inserted = inserted_by_model[per_group];
    inserted.resize(m.loaded.size(), 0);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t k = next++ % m.loaded.size();
        CBound_Material* line = m.loaded[k];
        int longest = 1;
        double length = 0.0;
        // Each earlier insertion split one segment of this path, so the path has grown by that
        // many: with 5 segments and 2 insertions, segments 1 to 7 are searched. Looking further
        // would leave the loaded part.
        for (int s = 1; s <= per_group + inserted[k]; ++s) {
            const DPoint a = line->get_vertex_point(s - 1), b = line->get_vertex_point(s);
            const double l = std::hypot(b.x - a.x, b.y - a.y);
            if (l > length) longest = s, length = l;
        }
        const DPoint a = line->get_vertex_point(longest - 1), b = line->get_vertex_point(longest);
        CPolyVertex v;
        // The new vertex lies on the segment, so the shape is unchanged: a length of 0.258 becomes
        // about 0.065 and 0.194. Splitting the longest each time keeps repeated insertions from
        // piling up in one spot.
        v.x = a.x + (b.x - a.x) / 4;
        v.y = a.y + (b.y - a.y) / 4;
        line->insert_vertex(longest, v);
        ++inserted[k];
        state.ResumeTiming();
        // Only this call is timed. A nonzero result ends the run, as later passes would refit
        // fewer groups.
        if (UpdateTractionGroups(*m.settings, *m.manager, nullptr) != 0) {
            state.SkipWithError("a group was deleted");
            break;
        }
    }
    // Counted from the groups after the loop, so the figure describes their refitted state, not
    // the argument.
    int segments = 0;
    CTractionGroupList groups;
    groups.CollectFromEntityManager(*m.manager);
    for (int i = 0; i < groups.GetCount(); ++i) segments += groups.GetGroup(i)->GetSegmentCount();
    state.counters["groups"] = groups.GetCount();
    state.counters["path segments"] = segments;
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Write, CBoundaryList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CBoundaryList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, CBoltList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CBoltList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, CDischargeSectionList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CDischargeSectionList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, CTractionGroupList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, CTractionGroupList)->Unit(benchmark::kMillisecond);
// Every argument must stay below kPer, the vertex count of a material line. Each one builds a full
// model that stays in memory until the program ends.
BENCHMARK(BM_UpdateTractionGroups)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
