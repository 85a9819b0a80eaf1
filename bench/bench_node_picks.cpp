// Picking mesh nodes in the model view over the tunnel's analysis mesh of
// about 100,000 elements at map coordinates, its whole outline lined: one
// window over the model through the Add Liner Hinge mode's pick step selects
// every boundary node and keeps those at liner ends. Peers in the same run:
// the same pick in the Delete Spring mode, which keeps every boundary node
// (the pick without the liner filter), and the selection with the filter
// made by the mesh's search of the liners for each node
// (QXMesh::FindLinerEndNode), where the mode looks each node up in one index
// of the liner ends built per pick.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/interactive_mode.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/meshed_tunnel_document.h"
#include "bench/tunnel_model.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "platform/testing/fake_window_host.h"

namespace {

using bench_document::kX0;
using bench_document::kY0;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The tunnel meshed once, liners along its four sides and around its
// opening: on each edge between boundary nodes next to each other in order
// along the side or around the opening.
struct LinedTunnel : bench_document::MeshedTunnelDocument {
    LinedTunnel() : MeshedTunnelDocument(100.0, 1, "bench_node_picks") {
        CStageMesh* mesh = doc->GetStageMesh();
        if (!mesh) return;
        constexpr double kTol = 1e-6;
        // Keys that order the nodes along each side, then around the opening.
        std::vector<std::vector<std::pair<double, int>>> runs(5);
        for (int i = kFirstMeshNode; i < mesh->GetNodeCount(); ++i) {
            if (!mesh->IsBoundaryNode(i)) continue;
            const double x = mesh->GetNode(i)->x() - kX0, y = mesh->GetNode(i)->y() - kY0;
            if (std::abs(y) < kTol) runs[0].push_back({x, i});
            if (std::abs(y - tunnel_model::kHeight) < kTol) runs[1].push_back({x, i});
            if (std::abs(x) < kTol) runs[2].push_back({y, i});
            if (std::abs(x - tunnel_model::kWidth) < kTol) runs[3].push_back({y, i});
            const double dx = x - tunnel_model::kCentreX, dy = y - tunnel_model::kCentreY;
            if (std::hypot(dx, dy) < tunnel_model::kRadius + 0.5) runs[4].push_back({std::atan2(dy, dx), i});
        }
        for (auto& run : runs) {
            std::sort(run.begin(), run.end());
            for (std::size_t k = 0; k + 1 < run.size(); ++k)
                mesh->SetLinerElement(run[k].second, run[k + 1].second, 1, 0, -1, false);
        }
        liners = mesh->GetLinerElementCount();
    }
    int liners = 0;
};

LinedTunnel& Model() {
    static LinedTunnel model;
    return model;
}

// The model view over the whole tunnel in a mode.
struct Shown {
    Shown(LinedTunnel& model, InteractiveMode mode) : model(model) {
        view.attach_host(&host);
        model.doc->AddView(&view);
        view.OnInitialUpdate();
        view.get_mapper()->zoom_to_window(kX0 - 5, kY0 + 65, kX0 + 105, kY0 - 5, &view, nullptr, true);
        model.doc->mode = int(mode);
    }
    ~Shown() {
        model.doc->GetStageMesh()->ClearNodeSelection();
        model.doc->mode = model.doc->mode_state = 0;
        model.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    void send(int code, plat::Point p, unsigned flags) {
        GKT_Event event(&view, view.get_mapper(), code, flags, p.x, p.y);
        view.DispatchModeEvent(event);
    }
    // A window over the whole model, then the selection cleared for the next.
    void pick() {
        const plat::Point a = view.get_mapper()->world_to_device({kX0 - 2, kY0 + 62});
        const plat::Point b = view.get_mapper()->world_to_device({kX0 + 102, kY0 - 2});
        send(401, a, plat::MK_LBUTTON);
        send(405, b, plat::MK_LBUTTON);
        send(402, b, 0);
        selected = int(model.doc->GetStageMesh()->GetSelectedNodes().size());
        model.doc->GetStageMesh()->ClearNodeSelection();
    }

    LinedTunnel& model;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    CQuarvelView view;
    int selected = 0;
};

void Pick(benchmark::State& state, InteractiveMode mode) {
    Shown shown(Model(), mode);
    for (auto _ : state) shown.pick();
    state.counters["elements"] = double(Model().elements);
    state.counters["liners"] = double(Model().liners);
    state.counters["kept"] = double(shown.selected);
}
void BM_LinerModePick(benchmark::State& state) { Pick(state, InteractiveMode::AddLinerHinge); }
void BM_BoundaryNodePick(benchmark::State& state) { Pick(state, InteractiveMode::DeleteSpring); }

// Peer: the boundary nodes selected and filtered by a search of the liners
// for each node.
void BM_SelectionFilteredByLinerSearch(benchmark::State& state) {
    CStageMesh& mesh = *Model().doc->GetStageMesh();
    int kept = 0;
    for (auto _ : state) {
        mesh.SelectNodesInRect(kX0 - 2, kY0 + 62, kX0 + 102, kY0 - 2, true);
        mesh.DeselectNodesIf([&mesh](int node) {
            int end = -1;
            return !mesh.FindLinerEndNode(node, end);
        });
        kept = int(mesh.GetSelectedNodes().size());
        mesh.ClearNodeSelection();
    }
    state.counters["kept"] = double(kept);
}

BENCHMARK(BM_BoundaryNodePick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinerModePick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionFilteredByLinerSearch)->Unit(benchmark::kMillisecond);

}  // namespace
