// Import DXF of an external boundary and File Open of a Kessa slope input
// (.ipt) through the document, from 1,000 to 100,000 vertices, at
// real-world coordinates: the time per vertex must stay the same (within
// 1.5x) over the range. The DXF import is what the Import DXF command does
// once its dialogs have answered: the program's DXF exchange into the model,
// then the commit with its validation, regions and undo snapshot. The .ipt
// is opened by the document's Kessa import, its options dialog answered
// without a mesh: a uniform mesh of 800 elements asked for over a surface of
// n vertices has elements by the square of n (every surface vertex is a
// node), which is the generator's time, not the open's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "app/dialog_providers.h"
#include "app/model_importers.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "bench/new_document.h"
#include "bench/temp_folder.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "io/exchange/dxf/dxf_exchange_link.h"
#include "io/exchange/kessa/kessa_import_link.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

TempFolder& Folder() {
    static TempFolder folder("quarvel_bench_import_vertices");
    return folder;
}

// Any message would stop the run: none is expected.
struct QuietMessages {
    QuietMessages()
        : before(plat::set_message_box_handler([this](const std::string& text, const std::string&, unsigned flags) {
              last = text;
              return plat::default_message_box_answer(flags);
          })) {}
    ~QuietMessages() { plat::set_message_box_handler(before); }
    std::string last;
    plat::MessageBoxHandler before;
};

void Counters(benchmark::State& state, int vertices) {
    state.counters["vertices"] = vertices;
    state.counters["per_vertex"] =
        benchmark::Counter(double(vertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A closed LWPOLYLINE of n vertices on the layer EXTERNAL: a circle of
// radius 500 whose radius waves 100 times by 2 %, so that no three
// neighbours lie on a line.
fs::path WriteDxfExternal(int n) {
    const fs::path path = Folder().path / ("external" + std::to_string(n) + ".dxf");
    if (fs::exists(path)) return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n");
    std::fprintf(f, "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\nEXTERNAL\n 90\n%d\n 70\n1\n", n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        const double r = 500.0 * (1.0 + 0.02 * std::sin(100.0 * a));
        std::fprintf(f, " 10\n%.17g\n 20\n%.17g\n", kX0 + r * std::cos(a), kY0 + r * std::sin(a));
    }
    std::fprintf(f, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(f);
    return path;
}

void BM_ImportDxfExternal(benchmark::State& state) {
    QuietMessages said;
    const int n = int(state.range(0));
    const fs::path path = WriteDxfExternal(n);
    const std::unique_ptr<CDxfExchangeLink> exchange = MakeDxfExchange();
    int vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench_document::NewDocument model("quarvel_bench_import_dxf");
        CQuarvelDoc& doc = *model.doc;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        state.ResumeTiming();
        doc.TakeBoundarySnapshot();
        doc.GetChangeFlags().MarkGeometryEdited();
        CDxfExchangeLink::Options options;
        options.kinds.external = true;
        const bool imported = exchange->Import(file, doc, options) && doc.CommitEdit("Imported DXF file");
        std::fclose(file);
        state.PauseTiming();
        const auto* external = dynamic_cast<const CPolyLine*>(doc.GetExternalBoundary());
        vertices = external ? external->get_vertex_count() : 0;
        if (!imported || vertices != n) {
            state.SkipWithError(("the external boundary was not imported: " + said.last).c_str());
            break;
        }
        state.ResumeTiming();
    }
    Counters(state, vertices);
}

// A slope of n surface segments over 2,000 units, waving 50 times, of one soil.
fs::path WriteSlopeInput(int n) {
    const fs::path path = Folder().path / ("slope" + std::to_string(n) + ".ipt");
    if (fs::exists(path)) return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "PROFIL  m\nA long slope\n%d %d\n", n, n);
    const auto surface = [](int i, int count) {
        const double x = 2000.0 * i / count;
        return std::pair<double, double>{kX0 + x, kY0 + 100.0 + 5.0 * std::sin(2.0 * std::numbers::pi * 50.0 * x / 2000.0)};
    };
    for (int i = 0; i < n; ++i) {
        const auto [x1, y1] = surface(i, n);
        const auto [x2, y2] = surface(i + 1, n);
        std::fprintf(f, "%.17g %.17g %.17g %.17g 1\n", x1, y1, x2, y2);
    }
    std::fprintf(f, "SOIL\n1\n0 18 5 30 0 0 0\n");
    std::fclose(f);
    return path;
}

// The program's application as far as the import needs it: the Kessa
// importer and the options dialog answered with what it offers first.
struct ImportingApp {
    ImportingApp() : store(Folder().path / "registry"), app(&store) {
        app.dialogs().importers.kessa = MakeKessaImport([] { return false; });
        app.dialogs().analysis.kessa_import_options = [](CAnalysisDialogs::KessaImportOptions& options) {
            options.generate_mesh = false;
            return true;
        };
    }
    plat::RegistryStore store;
    CQuarvelApp app;
};

void BM_OpenKessaSlopeInput(benchmark::State& state) {
    QuietMessages said;
    const int n = int(state.range(0));
    const fs::path path = WriteSlopeInput(n);
    ImportingApp importing;
    int vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TempFolder folder("quarvel_bench_import_ipt");
        GKT_UndoSettings undo;
        undo.temp_folder = folder.path / "undo";
        GKT_DocServices services;
        services.undo_settings = &undo;
        services.store = &importing.store;
        auto doc = std::make_unique<CQuarvelDoc>(services, &importing.app);
        doc->OnNewDocument();
        state.ResumeTiming();
        const bool opened = doc->ImportKessaModel(path);
        state.PauseTiming();
        const auto* external = dynamic_cast<const CPolyLine*>(doc->GetExternalBoundary());
        vertices = external ? external->get_vertex_count() : 0;
        if (!opened || vertices < n) {
            state.SkipWithError(("the slope input was not opened (" + std::to_string(vertices) +
                                 " vertices): " + said.last)
                                    .c_str());
            break;
        }
        state.ResumeTiming();
    }
    Counters(state, vertices);
}

}  // namespace

BENCHMARK(BM_ImportDxfExternal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenKessaSlopeInput)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
