#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"

// A 200 x 100 model at real-world coordinates crossed by vertical straight
// lines, one a unit apart at most, with a vertex every half unit.
namespace {

constexpr double kX0 = 4.2e5, kY0 = 6.1e6;
constexpr int kLines = 200;
constexpr int kLineVertices = 201;

// Spreads the joints evenly over the lines; the others are material lines.
bool IsJointLine(int j, int lines, int joints) { return joints > 0 && j % (lines / joints) == 0; }

void AddModel(QXMesh& mesh, int lines, int joints, int joint_kind) {
    std::vector<DPoint> outline;
    for (int i = 0; i < 400; ++i) outline.push_back({kX0 + 0.5 * i, kY0});
    for (int i = 0; i < 200; ++i) outline.push_back({kX0 + 200, kY0 + 0.5 * i});
    for (int i = 400; i > 0; --i) outline.push_back({kX0 + 0.5 * i, kY0 + 100});
    for (int i = 200; i > 0; --i) outline.push_back({kX0, kY0 + 0.5 * i});
    mesh.SetExternalBoundaryPoints(outline, true);
    const double gap = 200.0 / lines;
    for (int j = 0; j < lines; ++j) {
        std::vector<DPoint> line;
        for (int k = 0; k < kLineVertices; ++k) line.push_back({kX0 + gap * (j + 0.5), kY0 + 0.5 * k});
        mesh.AddInternalBoundaryPoints(line, IsJointLine(j, lines, joints) ? joint_kind : kLineKindMaterial);
    }
}

// Both sizes mesh the same model, all 200 lines present: the argument is
// the number of them that are joints.
void AddJointModel(QXMesh& mesh, int joints) { AddModel(mesh, kLines, joints, kLineKindJointOpen); }

void Generate(benchmark::State& state, int joints) {
    int triangles = 0, made = 0;
    for (auto _ : state) {
        QXMesh mesh;
        AddJointModel(mesh, joints);
        if (!mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) state.SkipWithError(mesh.GetErrorText().c_str());
        triangles = mesh.GetTriangleCount();
        made = mesh.GetJointElementCount();
    }
    state.counters["triangles"] = triangles;
    state.counters["joints"] = made;
    state.counters["joint_vertices"] = joints * kLineVertices;
}

// The same model meshed with some of its lines as joints and with all of
// them material lines: the difference is the joint creation.
void BM_GenerateWithJoints(benchmark::State& state) { Generate(state, int(state.range(0))); }
void BM_GenerateWithMaterialLines(benchmark::State& state) { Generate(state, 0); }
BENCHMARK(BM_GenerateWithJoints)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GenerateWithMaterialLines)->Unit(benchmark::kMillisecond)->Iterations(2);

// Joint creation alone: the model meshed with material lines only, then the
// joint lines given again as joints on its nodes and split.
void BM_CreateJointElements(benchmark::State& state) {
    const int joints = int(state.range(0));
    int triangles = 0, made = 0;
    // Held across iterations so that the previous mesh is freed while the
    // clock is stopped: the time is the split's alone.
    std::unique_ptr<QXMesh> held;
    for (auto _ : state) {
        state.PauseTiming();
        held = std::make_unique<QXMesh>();
        QXMesh& mesh = *held;
        AddJointModel(mesh, 0);
        if (!mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) state.SkipWithError(mesh.GetErrorText().c_str());
        for (int b = 0; b < kLines; ++b) {
            if (IsJointLine(b, kLines, joints)) {
                mesh.AddInternalBoundaryPoints(mesh.GetInternalBoundary(b)->points, kLineKindJointOpen);
            }
        }
        triangles = mesh.GetTriangleCount();
        state.ResumeTiming();
        made = mesh.CreateJointElements();
    }
    state.counters["triangles"] = triangles;
    state.counters["joints"] = made;
    state.counters["ns_per_vertex"] = benchmark::Counter(double(joints * kLineVertices) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateJointElements)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Meshed {
    QXMesh mesh;
    Meshed(int lines, int joints) {
        AddModel(mesh, lines, joints, kLineKindJointOpen);
        mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
    }
};

// Every joint line installed at its own stage, 1 to 20.
void BM_UpdateJointStageNodes(benchmark::State& state) {
    Meshed m(kLines, int(state.range(0)));
    std::vector<QXMesh::JointInstall> installs;
    for (int b = 0; b < kLines; ++b) {
        if (IsJointLine(b, kLines, int(state.range(0)))) installs.push_back({b, 1 + int(installs.size()) % 20});
    }
    m.mesh.InstallJointsOnBoundaries(installs, false);
    for (auto _ : state) m.mesh.UpdateJointStageNodes();
    state.counters["triangles"] = m.mesh.GetTriangleCount();
    state.counters["joints"] = m.mesh.GetJointElementCount();
    state.counters["ns_per_joint"] = benchmark::Counter(double(m.mesh.GetJointElementCount()) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateJointStageNodes)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// Every joint line given its install stage, as the model hands its joints'
// stages to the mesh before each analysis: one by one, each call a pass over
// all joint elements, and in one batch.
void InstallJointStages(benchmark::State& state, bool batch) {
    const int joints = int(state.range(0));
    Meshed m(kLines, joints);
    std::vector<QXMesh::JointInstall> installs;
    for (int b = 0; b < kLines; ++b) {
        if (IsJointLine(b, kLines, joints)) installs.push_back({b, 1 + int(installs.size()) % 20});
    }
    for (auto _ : state) {
        if (batch) {
            benchmark::DoNotOptimize(m.mesh.InstallJointsOnBoundaries(installs, false));
        } else {
            for (const QXMesh::JointInstall& in : installs) {
                benchmark::DoNotOptimize(m.mesh.InstallJointsOnBoundary(in.internal_index, in.install_stage, false));
            }
        }
    }
    state.counters["ns_per_joint"] = benchmark::Counter(double(m.mesh.GetJointElementCount()) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_InstallJointStagesOneByOne(benchmark::State& state) { InstallJointStages(state, false); }
void BM_InstallJointStagesInOneBatch(benchmark::State& state) { InstallJointStages(state, true); }
BENCHMARK(BM_InstallJointStagesOneByOne)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallJointStagesInOneBatch)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_BuildElementArrayWithJoints(benchmark::State& state) {
    Meshed m(kLines, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(m.mesh.BuildElementArray());
    state.counters["triangles"] = m.mesh.GetTriangleCount();
    state.counters["ns_per_triangle"] = benchmark::Counter(double(m.mesh.GetTriangleCount()) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildElementArrayWithJoints)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The column above every node, as the pore-pressure calculation asks it:
// the time per query must not grow with the number of boundary segments
// (ten times as many joint segments at 200 lines as at 20).
void BM_ColumnAboveEveryNode(benchmark::State& state) {
    Meshed m(int(state.range(0)), int(state.range(0)));
    std::vector<double> heights;
    std::vector<int> materials;
    const int nodes = m.mesh.GetNodeCount();
    for (auto _ : state) {
        for (int n = kFirstMeshNode; n < nodes; ++n) {
            const CMeshNode* node = m.mesh.GetNode(n);
            m.mesh.GetColumnAbovePoint({node->x(), node->y()}, 0, heights, materials);
            benchmark::DoNotOptimize(heights.data());
        }
    }
    state.counters["nodes"] = nodes;
    state.counters["us_per_query"] = benchmark::Counter(double(nodes - kFirstMeshNode) * double(state.iterations()) / 1e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColumnAboveEveryNode)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
