#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "framework/entities/annotation_painter.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/project_settings.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

using tunnel_model::MeshTunnel;
using tunnel_model::SpacingForThousands;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSymbolNodes = 2000;
constexpr int kLiners = 200;

class SettingsHook : public CProjectSettingsHook {
public:
    CProjectSettings* GetProjectSettings() const override { return settings; }
    CProjectSettings* settings = nullptr;
};

// The tunnel's analysis mesh of about the thousands of 3-noded triangles
// asked for, with materials per region, and with the symbols asked for:
// supports on the external boundary, and on 2,000 nodes (the boundary nodes
// first, then nodes spread over the mesh) a spring and a point load, on as
// many edges a distributed load, 200 liners round the opening and along the
// material boundary. With the values shown that is about 8,000 labels.
struct Model {
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::unique_ptr<CStageMesh> mesh;
    bool made = false;

    Model(double thousands, bool symbols) {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->SetHasLoads(true);
        mesh = std::make_unique<CStageMesh>(&manager);
        if (!MeshTunnel(*mesh, SpacingForThousands(thousands), false)) return;
        // Material 2 above the material boundary.
        for (CMeshElement* t = mesh->GetFirstElement();;) {
            double y = 0.0;
            for (const int c : t->corners) y += mesh->GetNode(c)->y() / 3.0;
            if (y > 45.0) mesh->SetTriangleMaterial(0, t, 2, true);
            t = t->next;
            if (t == mesh->GetFirstElement()) break;
        }
        made = true;
        if (symbols) AddSymbols();
    }

    void AddSymbols() {
        std::vector<int> nodes;
        mesh->GetExternalBoundaryNodes(nodes);
        const int count = mesh->GetNodeCount();
        const int step = std::max(1, (count - kFirstMeshNode) / kSymbolNodes);
        for (int i = kFirstMeshNode; i < count && int(nodes.size()) < kSymbolNodes; i += step) {
            if (!mesh->IsBoundaryNode(i)) nodes.push_back(i);
        }
        nodes.resize(std::min<std::size_t>(nodes.size(), kSymbolNodes));
        const CStagedValues<double> ones(1.0);
        int loaded = 0;
        for (const int node : nodes) {
            // Values differing from node to node, repeating every 97 nodes as
            // a model's values repeat: a first drawing lays out a few hundred
            // distinct labels.
            const double k = node % 97;
            mesh->SetNodalSpring(node, 1000.0 + k, 500.0 + k, 1.0 + k, 0.0, 0, kStageCount, node);
            mesh->SetNodalForce(node, 0, 3.0 + k, -4.0 - k);
            // A load on one edge at the node.
            int other = -1;
            CMeshNeighbourIterator walk = mesh->Neighbours(node);
            if (walk.Next(other) && other >= kFirstMeshNode) {
                mesh->SetEdgeLoads(node, other, ones, ones, 0.0, -10.0 - loaded % 89, 1, loaded % 2 == 0);
                ++loaded;
            }
        }
        std::vector<int> ring;
        mesh->GetExcavationBoundaryNodes(0, ring);
        for (std::size_t k = 0; k < ring.size() && k < kLiners; ++k) {
            mesh->SetLinerElement(ring[k], ring[(k + 1) % ring.size()], 1, 0, -1, false);
        }
        std::vector<int> material_line;
        mesh->GetInternalBoundaryNodes(0, material_line);
        for (std::size_t k = 0; k + 1 < material_line.size() && mesh->GetLinerElementCount() < kLiners; ++k) {
            mesh->SetLinerElement(material_line[k], material_line[k + 1], 2, 0, -1, false);
        }
    }
};

// A view of the whole model, or of a hundredth of its area round a point,
// on a 1920 x 1080 image, with the mesh's switches as the view copies them.
struct View {
    plat::Image image{kWidth, kHeight, plat::rgb(255, 255, 255)};
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;
    CModelDisplayOptions options;
    SettingsHook hook;

    View(Model& model, double zoom) {
        hook.settings = model.settings;
        mapper.attach(nullptr, &units, nullptr, nullptr, "Bench");
        const double height = 66.0 * zoom, width = height * kWidth / kHeight;
        const DPoint centre = zoom < 1.0 ? DPoint{30.0, 20.0} : DPoint{50.0, 30.0};
        mapper.set_world_origin(centre.x - width / 2, centre.y + height / 2);
        mapper.set_world_size(width, height);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(kWidth, kHeight);
        mapper.set_hook(&options, 0, true);
        mapper.set_hook(&hook, 1, true);
        options.largest_load_magnitude = model.mesh->ComputeEdgeLoadRange(1, nullptr);
        CMeshDisplaySwitches& d = model.mesh->display();
        d.material_fill = true;
        d.element_outlines = true;
        d.restraints = true;
        d.distributed_loads = true;
        d.line_loads_and_springs = true;
    }

    // Both passes, as the document's drawing runs them.
    void Draw(CStageMesh& mesh) {
        image.fill(plat::rgb(255, 255, 255));
        plat::CairoDc dc(image);
        mapper.set_dc(&dc);
        mapper.set_draw_layer(mesh.get_draw_order());
        mesh.draw(dc, &mapper);
        mapper.set_draw_layer(CFEMesh::GetOverlayDrawOrder());
        mesh.draw(dc, &mapper);
        mapper.set_dc(nullptr);
    }
};

void PerElement(benchmark::State& state, int elements) {
    state.counters["elements"] = elements;
    state.counters["per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One model per size, kept between the benchmarks.
Model& ModelOf(int thousands, bool symbols) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Model>> models;
    std::unique_ptr<Model>& m = models[{thousands, symbols}];
    if (!m) m = std::make_unique<Model>(double(thousands), symbols);
    return *m;
}

// A redraw finds its texts laid out by the frame before; a first drawing
// lays out every distinct text again.
enum class Texts { kKept, kFirstDrawing };

void ForgetTextsIf(benchmark::State& state, Texts texts) {
    if (texts != Texts::kFirstDrawing) return;
    state.PauseTiming();
    plat::CairoDc::clear_text_layouts();
    state.ResumeTiming();
}

// Frames of the model, whole or zoomed, drawn as the document draws them.
void DrawFrames(benchmark::State& state, bool symbols, double zoom, bool values, Texts texts = Texts::kKept) {
    Model& model = ModelOf(int(state.range(0)), symbols);
    if (!model.made) return state.SkipWithError("the model did not mesh");
    View view(model, zoom);
    CMeshDisplaySwitches& switches = model.mesh->display();
    switches.boundary_condition_values = values;
    view.Draw(*model.mesh);
    for (auto _ : state) {
        ForgetTextsIf(state, texts);
        view.Draw(*model.mesh);
        benchmark::DoNotOptimize(view.image.pixel(0, 0));
    }
    switches.boundary_condition_values = true;
    PerElement(state, model.mesh->GetElementCount());
    if (symbols) {
        state.counters["springs"] = model.mesh->GetSpringCount();
        state.counters["liners"] = model.mesh->GetLinerElementCount();
    }
}

// The mesh alone: outlines over material fills.
void BM_DrawMeshFills(benchmark::State& state) { DrawFrames(state, false, 1.0, true); }
BENCHMARK(BM_DrawMeshFills)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The peer: the same triangles' polygons drawn straight from an array of
// device points, with the same pen and the brush changed per material as
// little as the mesh changes it: the platform's cost of the picture.
void BM_PolygonsFromAnArray(benchmark::State& state) {
    Model& model = ModelOf(int(state.range(0)), false);
    if (!model.made) return state.SkipWithError("the model did not mesh");
    View view(model, 1.0);
    std::vector<plat::Point> points;
    std::vector<int> materials;
    const CMeshElement* const head = model.mesh->GetFirstElement();
    const CMeshElement* t = head;
    do {
        if (!t->outside && t->materials.Get(0) != 0) {
            for (const int c : t->corners) {
                const CMeshNode* n = model.mesh->GetNode(c);
                points.push_back(view.mapper.world_to_device(n->x(), n->y()));
            }
            materials.push_back(t->materials.Get(0));
        }
        t = t->next;
    } while (t != head);
    for (auto _ : state) {
        view.image.fill(plat::rgb(255, 255, 255));
        plat::CairoDc dc(view.image);
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(160, 160, 164)});
        int brush = -1;
        for (std::size_t i = 0; i < materials.size(); ++i) {
            if (materials[i] != brush) {
                dc.SelectObject(model.mesh->GetMaterialBrush(materials[i]));
                brush = materials[i];
            }
            dc.Polygon(&points[3 * i], 3);
        }
        benchmark::DoNotOptimize(view.image.pixel(0, 0));
    }
    PerElement(state, int(materials.size()));
}
BENCHMARK(BM_PolygonsFromAnArray)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The analysis mesh with its symbols, the whole model in view: redrawn, and
// drawn first.
void BM_DrawModel(benchmark::State& state) { DrawFrames(state, true, 1.0, true); }
BENCHMARK(BM_DrawModel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
void BM_DrawModelFirstDrawing(benchmark::State& state) { DrawFrames(state, true, 1.0, true, Texts::kFirstDrawing); }
BENCHMARK(BM_DrawModelFirstDrawing)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The same without the values' labels.
void BM_DrawModelWithoutValues(benchmark::State& state) { DrawFrames(state, true, 1.0, false); }
BENCHMARK(BM_DrawModelWithoutValues)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The peer of the values' labels: as many labels of the same texts, each
// differing from the last, drawn at the symbols' nodes straight through the
// painter: the platform's cost of laying out and drawing the text.
void LabelsFromAnArray(benchmark::State& state, Texts kept) {
    Model& model = ModelOf(int(state.range(0)), true);
    if (!model.made) return state.SkipWithError("the model did not mesh");
    View view(model, 1.0);
    std::vector<plat::Point> points;
    std::vector<std::string> texts;
    for (int i = 0; i < model.mesh->GetSpringCount(); ++i) {
        int node = -1;
        double kx = 0.0, ky = 0.0, fx = 0.0, fy = 0.0;
        model.mesh->GetSpring(i, node, kx, ky, fx, fy);
        const CMeshNode* n = model.mesh->GetNode(node);
        const plat::Point p = view.mapper.world_to_device(n->x(), n->y());
        for (int k = 0; k < 4; ++k) points.push_back({p.x, p.y + 12 * (k - 2)});
        texts.push_back("fx = " + FormatNumber(fx, 3, true) + ", fy = " + FormatNumber(fy, 3, true));
        texts.push_back("kx = " + FormatNumber(kx, 3, true) + ", ky = " + FormatNumber(ky, 3, true));
        texts.push_back(FormatNumber(std::hypot(3.0 + node % 97, 4.0 + node % 97), 3, true));
        texts.push_back(FormatNumber(10.0 + i % 89, 3, true));
    }
    CAnnotationPainter painter;
    const auto frame = [&] {
        view.image.fill(plat::rgb(255, 255, 255));
        plat::CairoDc dc(view.image);
        painter.create_font(dc, 8, 1.0, 0, plat::FW_BOLD, "Arial", false);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            painter.draw_text(dc, points[i], texts[i], CAnnotationPainter::kCodeAbove, plat::rgb(0, 0, 255),
                              plat::TRANSPARENT);
        }
        benchmark::DoNotOptimize(view.image.pixel(0, 0));
    };
    frame();
    for (auto _ : state) {
        ForgetTextsIf(state, kept);
        frame();
    }
    state.counters["labels"] = double(texts.size());
}
void BM_LabelsFromAnArray(benchmark::State& state) { LabelsFromAnArray(state, Texts::kKept); }
BENCHMARK(BM_LabelsFromAnArray)->Arg(100)->Unit(benchmark::kMillisecond);
void BM_LabelsFromAnArrayFirstDrawing(benchmark::State& state) { LabelsFromAnArray(state, Texts::kFirstDrawing); }
BENCHMARK(BM_LabelsFromAnArrayFirstDrawing)->Arg(100)->Unit(benchmark::kMillisecond);

// The same zoomed to a hundredth of the model's area: the clip box culls.
void BM_DrawModelZoomed(benchmark::State& state) { DrawFrames(state, true, 0.1, true); }
BENCHMARK(BM_DrawModelZoomed)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
void BM_DrawModelZoomedFirstDrawing(benchmark::State& state) {
    DrawFrames(state, true, 0.1, true, Texts::kFirstDrawing);
}
BENCHMARK(BM_DrawModelZoomedFirstDrawing)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The baseline of a pass over the elements: one walk round the ring reading
// each element's corners and mapping them to the device, nothing drawn.
void BM_RingWalkToDevice(benchmark::State& state) {
    Model& model = ModelOf(int(state.range(0)), false);
    if (!model.made) return state.SkipWithError("the model did not mesh");
    View view(model, 1.0);
    for (auto _ : state) {
        long long sum = 0;
        const CMeshElement* const head = model.mesh->GetFirstElement();
        const CMeshElement* t = head;
        do {
            for (const int c : t->corners) {
                double x = 0.0, y = 0.0;
                model.mesh->GetNodeXY(c, x, y);
                const plat::Point p = view.mapper.world_to_device(x, y);
                sum += p.x + p.y;
            }
            t = t->next;
        } while (t != head);
        benchmark::DoNotOptimize(sum);
    }
    PerElement(state, model.mesh->GetElementCount());
}
BENCHMARK(BM_RingWalkToDevice)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_QualityStatistics(benchmark::State& state) {
    Model& model = ModelOf(int(state.range(0)), false);
    if (!model.made) return state.SkipWithError("the model did not mesh");
    CMeshQualityStatistics statistics;
    for (auto _ : state) {
        model.mesh->ComputeQualityStatistics(&statistics);
        benchmark::DoNotOptimize(statistics.poor_count);
    }
    PerElement(state, model.mesh->GetElementCount());
}
BENCHMARK(BM_QualityStatistics)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
