// Export Image File of a meshed model of about 100,000 elements at twice a
// 1280 x 720 window (2560 x 1440 pixels), as JPEG and as BMP, through the
// view's command with the image save dialog answered by a script: the
// whole export, and its steps (the view drawn into the bitmap, the bitmap
// turned into a DIB, the file written), with the file's bytes. The peers in
// the same run: the view's own repaint at the window's size, and cairo's
// PNG writer on the same bitmap.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/meshed_tunnel_document.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "plat/command.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/image_export.h"
#include "plat/image_save_dialog.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/image_save_dialog_script.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFactor = 2;

using MeshedModel = bench_document::MeshedTunnelDocument;
using bench_document::kX0;
using bench_document::kY0;

MeshedModel& Model() {
    static MeshedModel model(100.0, 1, "bench_view_export");
    return model;
}

// The model view over the whole model in the bench's window.
struct Shown {
    explicit Shown(MeshedModel& model) : model(model) {
        view.attach_host(&host);
        model.doc->AddView(&view);
        view.OnInitialUpdate();
        const double cx = kX0 + tunnel_model::kCentreX, cy = kY0 + tunnel_model::kCentreY;
        const double width = 130.0, height = width * kHeight / kWidth;
        view.get_mapper()->set_visible_window(cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2);
        plat::Image first(kWidth, kHeight);
        plat::CairoDc dc(first);
        view.OnDraw(dc);
    }
    ~Shown() {
        model.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    MeshedModel& model;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    CQuarvelView view;
};

MeshedModel* ReadyModel(benchmark::State& state) {
    MeshedModel& model = Model();
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return nullptr;
    }
    state.counters["elements"] = model.elements;
    return &model;
}

// The whole command: the dialog answered at factor 2, the file written.
void Export(benchmark::State& state, const char* name, int filter) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown shown(*model);
    plat::fake::ImageSaveDialogScript script;
    const fs::path path = model->temp.path / name;
    for (auto _ : state) {
        script.answer([&](plat::QXImageSaveDialog& d) {
            d.OnFactorChosen(kFactor - 1);
            plat::fake::ImageSaveDialogScript::choose(d, path, filter);
            return true;
        });
        plat::execute_command(shown.view, QV_CMD_EXPORT_IMAGE);
    }
    std::error_code ec;
    state.counters["bytes"] = double(fs::file_size(path, ec));
    state.counters["pixels"] = double(kFactor * kWidth) * double(kFactor * kHeight);
}

// The view drawn into a bitmap of twice its size, as the export draws it.
plat::Image DrawnAtTwice(Shown& shown) {
    GKT_ViewMapper& mapper = *shown.view.get_mapper();
    GKT_EntityManager& manager = shown.model.doc->get_entity_manager();
    plat::Image bitmap(kFactor * kWidth, kFactor * kHeight);
    mapper.save_view();
    mapper.set_device_size(bitmap.width(), bitmap.height());
    manager.set_draw_cache_mode(kBufferDirect);
    {
        plat::CairoDc dc(bitmap);
        shown.view.OnDraw(dc);
    }
    manager.set_draw_cache_mode(kBufferStale);
    mapper.restore_view();
    return bitmap;
}

void BM_Export_Jpeg(benchmark::State& s) { Export(s, "view.jpg", 1); }
void BM_Export_Bmp(benchmark::State& s) { Export(s, "view.bmp", 2); }

void BM_Step_DrawAtTwiceTheWindow(benchmark::State& state) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown shown(*model);
    for (auto _ : state) benchmark::DoNotOptimize(DrawnAtTwice(shown));
}

void BM_Step_DdbToDib(benchmark::State& state) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown shown(*model);
    const plat::Image bitmap = DrawnAtTwice(shown);
    for (auto _ : state) benchmark::DoNotOptimize(plat::DdbToDib(bitmap, plat::BI_RGB));
}

template <class Write>
void WriteStep(benchmark::State& state, const char* name, Write write) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown shown(*model);
    const plat::Image bitmap = DrawnAtTwice(shown);
    std::optional<plat::PackedDib> dib = plat::DdbToDib(bitmap, plat::BI_RGB);
    const fs::path path = model->temp.path / name;
    for (auto _ : state)
        if (!write(bitmap, *dib, path)) state.SkipWithError("the file was not written");
    std::error_code ec;
    state.counters["bytes"] = double(fs::file_size(path, ec));
}

void BM_Step_WriteJpeg(benchmark::State& s) {
    WriteStep(s, "step.jpg", [](const plat::Image&, plat::PackedDib& dib, const fs::path& path) {
        std::string error;
        return plat::WriteDibToJpeg(dib, 100, path, &error);
    });
}
void BM_Step_WriteBmp(benchmark::State& s) {
    WriteStep(s, "step.bmp", [](const plat::Image&, plat::PackedDib& dib, const fs::path& path) {
        return plat::WriteDibToBmpFile(path, dib);
    });
}

// Peers: cairo's PNG writer on the same bitmap, and the view's repaint of
// its own window.
void BM_Peer_CairoPng(benchmark::State& s) {
    WriteStep(s, "peer.png", [](const plat::Image& bitmap, plat::PackedDib&, const fs::path& path) {
        return bitmap.write_png(path);
    });
}
void BM_Peer_RepaintTheWindow(benchmark::State& state) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown shown(*model);
    plat::Image screen(kWidth, kHeight);
    for (auto _ : state) {
        plat::CairoDc dc(screen);
        shown.view.OnDraw(dc);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Export_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export_Bmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_DrawAtTwiceTheWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_DdbToDib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_WriteJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_WriteBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_CairoPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_RepaintTheWindow)->Unit(benchmark::kMillisecond);

}  // namespace
