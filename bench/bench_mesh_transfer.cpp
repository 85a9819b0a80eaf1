#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/temp_folder.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

// The mesh data of a model kept across a re-mesh. The model, at real-world
// coordinates, is a section 60 high whose width grows with the mesh: ten
// material lines across it, five below three circular openings and five
// above, 4 apart; its 6-noded mesh has about 3.7 elements per unit of area.
// At 100,000 elements it carries about 2,800 boundary segments, 4,800
// restrained boundary nodes, forces on 2,300 nodes, 1,200 springs and liners
// on 520 segments. The re-mesh, at about the same density, joins the
// external boundary's segments in pairs, splits those of one line at their
// middles and divides those of another elsewhere.

namespace {

constexpr double kEastOrigin = 500000.0, kNorthOrigin = 4500000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHeight = 60.0, kRadius = 4.0;
constexpr int kOpenings = 3, kOpeningSegments = 24;
// Elements per unit of area, measured.
constexpr double kElementsPerArea = 3.7;
constexpr int kStages = 5;
// The lines' heights, bottom up.
constexpr std::array<double, 10> kLines{{4, 8, 12, 16, 20, 40, 44, 48, 52, 56}};
constexpr double kRestrainedBelow = 14, kLoadedAbove = 38, kLinedAbove = 50, kWaterAt = 56;
constexpr double kSplitLine = 20, kShiftedLine = 16;

DPoint At(double x, double y) { return {kEastOrigin + x, kNorthOrigin + y}; }

// The width for the thousands of elements: a multiple of 4, so that the
// joined external segments still end at every line.
double WidthFor(double thousands) {
    return std::max(36.0, 4.0 * std::lround(thousands * 1000.0 / (kElementsPerArea * kHeight) / 4.0));
}

std::vector<DPoint> Opening(double width, int k) {
    std::vector<DPoint> points;
    const double cx = width * (k + 1) / (kOpenings + 1), cy = 30.0;
    for (int i = 0; i < kOpeningSegments; ++i) {
        const double a = 2 * kPi * i / kOpeningSegments;
        points.push_back(At(cx + kRadius * std::cos(a), cy + kRadius * std::sin(a)));
    }
    return points;
}

// Every segment of the boundary divided at the fractions.
void Divide(CQuarvelMeshablePoly& b, const std::vector<double>& at) {
    for (int k = b.FirstSegment(); k < b.get_vertex_count(); ++k) {
        const DPoint a = b.SegmentStart(k), z = b.SegmentEnd(k);
        CPointList inside;
        for (const double t : at) inside.append({a.x + (z.x - a.x) * t, a.y + (z.y - a.y) * t});
        b.set_segment_points(k, inside);
    }
}

template <class T>
T& AddBoundary(GKT_EntityManager& manager, const std::vector<DPoint>& points) {
    CPointList list;
    for (const DPoint& p : points) list.append(p);
    auto* b = new T;
    b->set_vertex_list(list);
    manager.add_entity(b, false);
    return *b;
}

// The model's boundaries with unit pieces along them; re-meshed, the
// external boundary's vertices 4 apart instead of 2, the split line's
// vertices 1 apart and the shifted line divided at 0.45.
void DrawModel(GKT_EntityManager& manager, double width, bool remeshed) {
    SetUpModelFilterSlots(manager);
    auto* settings = new CProjectSettings;
    manager.add_entity(settings, false);
    settings->analysis().SetNumStages(kStages);
    const double step = remeshed ? 4.0 : 2.0;
    std::vector<DPoint> outer;
    const double sides[4][4] = {
        {0, 0, width, 0}, {width, 0, width, kHeight}, {width, kHeight, 0, kHeight}, {0, kHeight, 0, 0}};
    for (const auto& s : sides) {
        const int n = int(std::lround(std::hypot(s[2] - s[0], s[3] - s[1]) / step));
        for (int i = 0; i < n; ++i) outer.push_back(At(s[0] + (s[2] - s[0]) * i / n, s[1] + (s[3] - s[1]) * i / n));
    }
    Divide(AddBoundary<CBound_External>(manager, outer), remeshed ? std::vector<double>{0.25, 0.5, 0.75}
                                                                    : std::vector<double>{0.5});
    for (int k = 0; k < kOpenings; ++k) Divide(AddBoundary<CBound_Excavation>(manager, Opening(width, k)), {0.5});
    for (const double y : kLines) {
        const bool split = remeshed && y == kSplitLine;
        const double line_step = split ? 1.0 : 2.0;
        std::vector<DPoint> points;
        const int n = int(std::lround(width / line_step));
        for (int i = 0; i <= n; ++i) points.push_back(At(width * i / n, y));
        Divide(AddBoundary<CBound_Material>(manager, points),
               split ? std::vector<double>{} : std::vector<double>{remeshed && y == kShiftedLine ? 0.45 : 0.5});
    }
}

std::unique_ptr<CStageMesh> MeshModel(GKT_EntityManager& manager) {
    auto mesh = std::make_unique<CStageMesh>(&manager);
    AddBoundariesToMesh(manager, *mesh, true);
    if (!mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, true)) return nullptr;
    return mesh;
}

// The boundary path from the node at a to the node at b, midside nodes included.
std::vector<int> PathBetween(CStageMesh& mesh, const DPoint& a, const DPoint& b) {
    std::vector<int> path;
    const int m = CMeshDataTransfer::NodeAt(mesh, a), n = CMeshDataTransfer::NodeAt(mesh, b);
    if (m >= 0 && n >= 0) mesh.FindBoundaryNodePath(m, n, path, true, false, true, true, false);
    return path;
}

// The conditions: the lowest three lines restrained, with a staged
// prescribed displacement at the lowest one's vertices; forces on the
// corner nodes of the upper five lines and springs at their vertices; a
// total head on the top line and normal infiltration along the shifted one;
// liners on the upper two lines and round the openings, with a moment and a
// hinge on each opening; forces and springs at the openings' vertices too.
void PutConditions(CStageMesh& mesh, double width) {
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    CStagedRestraint staging;
    staging.staged = 1;
    staging.factor1.Set(2, true, 0.5);
    const CGroundwaterBC infiltration{kGroundwaterNormalInfiltration, 1e-3};
    const auto load = [&](int node, bool with_spring) {
        for (int s = 0; s < kStages; ++s) mesh.SetNodalForce(node, s, 1.0, s < 2 ? 2.0 : 3.0);
        if (with_spring) mesh.SetNodalSpring(node, 1e5, 1e5, 0.0, 0.0, 1, kStageCount, -1);
    };
    for (const double y : kLines) {
        const int n = int(std::lround(width / 2.0));
        for (int i = 0; i < n; ++i) {
            const DPoint a = At(width * i / n, y), b = At(width * (i + 1) / n, y);
            const std::vector<int> path = PathBetween(mesh, a, b);
            if (path.size() < 3) continue;
            if (y < kRestrainedBelow) {
                const int type = y < 6 ? kRestraintY : kRestraintX;
                for (const int node : path) mesh.SetNodeRestraint(node, type, 0, 0, 255, false);
                if (y < 6) mesh.SetNodeRestraintStaged(path.front(), kRestraintX, 0.01, 0.0, staging);
            }
            if (y > kLoadedAbove) {
                for (std::size_t k = 0; k + 1 < path.size(); k += 2) load(path[k], k == 0);
            }
            if (y == kWaterAt) {
                for (const int node : path) mesh.GetNode(node)->EditGroundwater().SetAll({kGroundwaterTotalHead, 40.0});
            }
            if (y == kShiftedLine) {
                CGroundwaterBCCommand command;
                command.x1 = a.x, command.y1 = a.y, command.x2 = b.x, command.y2 = b.y;
                command.condition = &infiltration;
                mesh.ApplyGroundwaterBCAlongPath(command);
            }
            if (y > kLinedAbove) mesh.AddLinerAlongPath(a, b, 1, presence.data(), false);
        }
    }
    for (int k = 0; k < kOpenings; ++k) {
        const std::vector<DPoint> opening = Opening(width, k);
        for (int i = 0; i < kOpeningSegments; ++i) {
            const DPoint& a = opening[std::size_t(i)];
            load(CMeshDataTransfer::NodeAt(mesh, a), true);
            mesh.AddLinerAlongPath(a, opening[std::size_t((i + 1) % kOpeningSegments)], 2, presence.data(), false);
        }
        CLinerMoment moment;
        moment.moment = 10.0;
        mesh.AddLinerMomentAtPoint(opening[0], moment, true);
        mesh.AddLinerHingeAtPoint(opening[kOpeningSegments / 2], CLinerHinge{}, true);
    }
}

// The old model meshed with its conditions, the new one meshed and saved:
// each apply starts from a fresh copy of the new mesh.
struct Models {
    GKT_EntityManager old_manager, new_manager;
    std::unique_ptr<CStageMesh> old_mesh;
    TempFolder folder{"bench_mesh_transfer"};
    std::filesystem::path new_file;
    int elements = 0, new_elements = 0, restrained = 0;
    bool made = false;

    explicit Models(double thousands) {
        const double width = WidthFor(thousands);
        DrawModel(old_manager, width, false);
        DrawModel(new_manager, width, true);
        old_mesh = MeshModel(old_manager);
        std::unique_ptr<CStageMesh> new_mesh = MeshModel(new_manager);
        if (old_mesh == nullptr || new_mesh == nullptr) return;
        new_file = folder.path / "new.bin";
        if (!new_mesh->SaveMesh(new_file)) return;
        PutConditions(*old_mesh, width);
        elements = old_mesh->GetElementCount();
        for (int i = kFirstMeshNode; i < old_mesh->GetNodeCount(); ++i) {
            double dx = 0.0, dy = 0.0;
            if (old_mesh->IsBoundaryNode(i) && old_mesh->GetNodeRestraint(i, dx, dy) != kRestraintFree) ++restrained;
        }
        new_elements = new_mesh->GetElementCount();
        made = true;
    }

    CMeshDataTransfer Captured(CSegmentSearch search) {
        CMeshDataTransfer transfer;
        transfer.SetEntityManager(&old_manager);
        transfer.SetSegmentSearch(search);
        transfer.Capture(*old_mesh, kStages);
        transfer.SetEntityManager(&new_manager);
        return transfer;
    }
};

void PerElement(benchmark::State& state, int elements) {
    state.counters["elements"] = elements;
    state.counters["per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CountRecords(benchmark::State& state, const Models& models, const CMeshDataTransfer& t) {
    state.counters["segments"] = double(t.GetSegmentRestraints().size());
    state.counters["restrained_nodes"] = models.restrained;
    state.counters["node_records"] = double(t.GetNodeRestraints().size());
    state.counters["forces"] = double(t.GetNodalForces().size());
    state.counters["springs"] = double(t.GetSprings().size());
    state.counters["liners"] = double(t.GetLinerRecords().size());
}

void BM_Capture(benchmark::State& state) {
    Models models(double(state.range(0)));
    if (!models.made) return state.SkipWithError("the models did not mesh");
    CMeshDataTransfer transfer;
    transfer.SetEntityManager(&models.old_manager);
    for (auto _ : state) {
        transfer.Capture(*models.old_mesh, kStages);
        benchmark::DoNotOptimize(transfer.IsEmpty());
    }
    PerElement(state, models.elements);
    CountRecords(state, models, transfer);
}
BENCHMARK(BM_Capture)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// Apply onto a fresh new mesh; with the plain search every segment is
// compared with every record (the peer the indexes answer alike).
void Apply(benchmark::State& state, CSegmentSearch search) {
    Models models(double(state.range(0)));
    if (!models.made) return state.SkipWithError("the models did not mesh");
    const CMeshDataTransfer captured = models.Captured(search);
    CMeshTransferReport report;
    std::unique_ptr<CStageMesh> mesh;
    CMeshDataTransfer transfer;
    for (auto _ : state) {
        state.PauseTiming();
        mesh = std::make_unique<CStageMesh>(&models.new_manager);
        if (!mesh->LoadMesh(models.new_file)) return state.SkipWithError("the new mesh did not load");
        // A mesh read from a file lacks its generator's boundaries, which
        // the boundary paths follow: they are given again.
        AddBoundariesToMesh(models.new_manager, *mesh, true);
        transfer = captured;
        state.ResumeTiming();
        report = transfer.Apply(*mesh, kStages);
        benchmark::DoNotOptimize(report);
    }
    PerElement(state, models.new_elements);
    CountRecords(state, models, captured);
    state.counters["not_placed"] = report.Total();
}
void BM_Apply(benchmark::State& state) { Apply(state, CSegmentSearch::kIndexed); }
void BM_ApplyByPlainSearch(benchmark::State& state) { Apply(state, CSegmentSearch::kEveryRecord); }
BENCHMARK(BM_Apply)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyByPlainSearch)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The baseline: one look-up of every boundary node of the mesh at its own
// position, the least any pass placing data by position does.
void BM_BoundaryNodeLookups(benchmark::State& state) {
    Models models(double(state.range(0)));
    if (!models.made) return state.SkipWithError("the models did not mesh");
    CStageMesh& mesh = *models.old_mesh;
    std::vector<DPoint> points;
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        if (mesh.IsBoundaryNode(i)) points.push_back({mesh.GetNode(i)->x(), mesh.GetNode(i)->y()});
    }
    for (auto _ : state) {
        long long sum = 0;
        for (const DPoint& p : points) sum += CMeshDataTransfer::NodeAt(mesh, p);
        benchmark::DoNotOptimize(sum);
    }
    PerElement(state, models.elements);
    state.counters["lookups"] = double(points.size());
}
BENCHMARK(BM_BoundaryNodeLookups)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The peer of the whole: meshing the new model, which every re-mesh does
// before the transfer applies.
void BM_MeshNewModel(benchmark::State& state) {
    GKT_EntityManager manager;
    const double width = WidthFor(double(state.range(0)));
    DrawModel(manager, width, true);
    int elements = 0;
    for (auto _ : state) {
        const std::unique_ptr<CStageMesh> mesh = MeshModel(manager);
        if (mesh == nullptr) return state.SkipWithError("the model did not mesh");
        elements = mesh->GetElementCount();
    }
    PerElement(state, elements);
}
BENCHMARK(BM_MeshNewModel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
