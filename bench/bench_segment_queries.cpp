#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/tunnel_model.h"
#include "framework/core/dpoint.h"
#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "plat/message_box.h"

namespace {

using namespace tunnel_model;

// A mesh whose queries can test every element, as the rule without the box
// index does.
class ScanMesh : public QXMesh {
public:
    using QXMesh::SegmentElementVisit;
    using QXMesh::SetSegmentElementVisit;
};

// The boundary spacing that gives about the number of triangles: 176,311 at 0.37.
double SpacingFor(int thousands) { return 0.37 * std::sqrt(176.311 / double(thousands)); }

struct Model {
    std::unique_ptr<ScanMesh> mesh;
    double spacing = 0.0;
};

// The tunnel meshed once per size, with its element array built as the
// writers have it while they query.
Model& TunnelMesh(int thousands) {
    static std::map<int, Model> models;
    Model& model = models[thousands];
    if (!model.mesh) {
        model.spacing = thousands == 176 ? 0.37 : SpacingFor(thousands);
        model.mesh = std::make_unique<ScanMesh>();
        const Tunnel t = MakeTunnel(model.spacing);
        model.mesh->AddExcavationBoundaryPoints(t.opening);
        model.mesh->SetExternalBoundaryPoints(t.outer, true);
        if (!model.mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, false)) {
            std::fprintf(stderr, "bench_segment_queries: the tunnel model was not meshed\n");
        }
        model.mesh->BuildElementArray();
    }
    return model;
}

// 1,000 segments anywhere in the model, in every direction, each 2 to 10
// boundary spacings long: bolt and discharge segments a few elements long,
// whatever the mesh's size.
std::vector<std::pair<DPoint, DPoint>> RandomSegments(double spacing) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> x(0.0, kWidth), y(0.0, kHeight), turn(0.0, 2.0 * kPi), length(2.0, 10.0);
    std::vector<std::pair<DPoint, DPoint>> segments;
    for (int i = 0; i < 1000; ++i) {
        const DPoint a{x(random), y(random)};
        const double angle = turn(random), l = length(random) * spacing;
        segments.push_back({a, {a.x + l * std::cos(angle), a.y + l * std::sin(angle)}});
    }
    return segments;
}

void RunQueries(benchmark::State& state, bool section, ScanMesh::SegmentElementVisit visit) {
    Model& model = TunnelMesh(int(state.range(0)));
    model.mesh->SetSegmentElementVisit(visit);
    const auto segments = RandomSegments(model.spacing);
    std::vector<int> elements;
    std::vector<DPoint> points;
    long long pieces = 0;
    for (auto _ : state) {
        pieces = 0;
        for (const auto& [a, b] : segments) {
            pieces += section ? model.mesh->FindSectionElements(a.x, a.y, b.x, b.y, elements, points)
                              : model.mesh->FindElementsAlongSegment(a.x, a.y, b.x, b.y, elements, points);
        }
        benchmark::DoNotOptimize(pieces);
    }
    model.mesh->SetSegmentElementVisit(ScanMesh::SegmentElementVisit::kIndexed);
    state.counters["elements"] = model.mesh->GetElementArrayCount();
    state.counters["pieces_per_query"] = double(pieces) / double(segments.size());
    // Time per query: flat while the element count grows.
    state.counters["per_query"] = benchmark::Counter(
        double(segments.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindElementsAlongSegment(benchmark::State& state) {
    RunQueries(state, false, ScanMesh::SegmentElementVisit::kIndexed);
}
void BM_FindSectionElements(benchmark::State& state) {
    RunQueries(state, true, ScanMesh::SegmentElementVisit::kIndexed);
}
// The same queries testing every element of the array.
void BM_FindElementsAlongSegmentEveryElement(benchmark::State& state) {
    RunQueries(state, false, ScanMesh::SegmentElementVisit::kEveryElement);
}

BENCHMARK(BM_FindElementsAlongSegment)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSectionElements)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindElementsAlongSegmentEveryElement)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The box index is built by the first query after the element array.
void BM_FirstQueryAfterTheElementArray(benchmark::State& state) {
    Model& model = TunnelMesh(int(state.range(0)));
    std::vector<int> elements;
    std::vector<DPoint> points;
    for (auto _ : state) {
        state.PauseTiming();
        model.mesh->BuildElementArray();
        state.ResumeTiming();
        model.mesh->FindElementsAlongSegment(1, 1, 2, 2, elements, points);
    }
    state.counters["elements"] = model.mesh->GetElementArrayCount();
}
BENCHMARK(BM_FirstQueryAfterTheElementArray)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The groundwater conditions of the 176k-element tunnel over 300 stages,
// changing in 10 of them: a total head on every external node and the
// opening's nodes, vertical infiltration on the top's edges.
constexpr int kStages = 300;
constexpr const char* kSection = "groundwater boundary conditions";

QXMesh& MeshWithConditions() {
    static QXMesh* mesh = [] {
        QXMesh* m = TunnelMesh(176).mesh.get();
        std::vector<int> outer, opening;
        m->GetExternalBoundaryNodes(outer);
        m->GetExcavationBoundaryNodes(0, opening);
        for (int k = 0; k < 10; ++k) {
            const int stage = 30 * k;
            for (const int node : outer) {
                const CMeshNode* n = m->GetNode(node);
                const CGroundwaterBC head{kGroundwaterTotalHead, 40.0 + k - 0.01 * n->x(), 0, 0};
                m->GetNode(node)->EditGroundwater().Set(stage, true, head);
            }
            const CGroundwaterBC pressure{k % 2 ? kGroundwaterZeroPressure : kGroundwaterNodalFlow, -0.1 * k, 1, 0};
            for (const int node : opening) m->GetNode(node)->EditGroundwater().Set(stage, true, pressure);
            for (std::size_t i = 0; i < outer.size(); ++i) {
                int a = outer[i], b = outer[(i + 1) % outer.size()];
                CMeshEdge* edge = nullptr;
                const bool top = m->GetNode(a)->y() == kHeight && m->GetNode(b)->y() == kHeight;
                if (top && m->FindEdgeBetweenNodes(a, b, &edge)) {
                    edge->EditGroundwater().Set(stage, true, {kGroundwaterVerticalInfiltration, 1e-3 * (k + 1), 0, 0});
                }
            }
        }
        return m;
    }();
    return *mesh;
}

std::string WrittenText(QXMesh& mesh) {
    GKT_FileSection section(false, kSection);
    mesh.SerializeGroundwaterBCs(section, kStages);
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

void BM_GroundwaterTextWrite(benchmark::State& state) {
    QXMesh& mesh = MeshWithConditions();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = WrittenText(mesh);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GroundwaterTextWrite)->Unit(benchmark::kMillisecond);

void BM_GroundwaterTextRead(benchmark::State& state) {
    QXMesh& mesh = MeshWithConditions();
    const std::string text = WrittenText(mesh);
    // Anything the read refuses would be shown: count it instead.
    int refused = 0;
    plat::set_message_box_handler([&](const std::string&, const std::string&, unsigned) {
        ++refused;
        return plat::IDOK;
    });
    for (auto _ : state) {
        GKT_TextFile file;
        file.open_text(text);
        std::string start;
        file.read_line(start);
        GKT_FileSection section(true, kSection);
        section.exchange_with_file(file);
        if (!mesh.SerializeGroundwaterBCs(section, kStages)) ++refused;
    }
    state.SetBytesProcessed(std::int64_t(text.size()) * state.iterations());
    state.counters["refused"] = refused;
}
BENCHMARK(BM_GroundwaterTextRead)->Unit(benchmark::kMillisecond);

}  // namespace
