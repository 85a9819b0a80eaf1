// The trace image of a large scanned plan, a 6000 x 4000 JPEG, through the
// Import Image wizard's steps, each beside its floor: the whole load (the
// preview's picture, its scaled copy and the image's own load) against
// decoding the file once; the automatic transparent colour against one bare
// read of every pixel; the 300 x 200 preview against the picture renderer's
// nearest-pixel stretch into the same box; and Cancel's restore of the
// previous picture against putting back a copy of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/temp_folder.h"
#include "model/objects/tools/image_tool.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/image_export.h"
#include "plat/image_picture.h"
#include "plat/picture_loader.h"
#include "ui/analysis/image_wizard_dialog.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr plat::Size kPreview{300, 200};

// Pale paper with a grid of dark lines every 50 pixels and a few shaded
// blocks: a plan's mix of light background and thin ink.
plat::Image scanned_plan() {
    plat::Image image(kWidth, kHeight, plat::rgb(248, 244, 236));
    for (int x = 0; x < kWidth; x += 50) image.fill_rect({x, 0, x + 2, kHeight}, plat::rgb(40, 40, 60));
    for (int y = 0; y < kHeight; y += 50) image.fill_rect({0, y, kWidth, y + 2}, plat::rgb(40, 40, 60));
    for (int i = 0; i < 20; ++i) image.fill_rect({i * 290, i * 190, i * 290 + 200, i * 190 + 120}, plat::rgb(150, 170, 200));
    return image;
}

struct Plan {
    TempFolder folder{"trace_image"};
    std::filesystem::path file;
    std::optional<plat::Picture> picture;
    Plan() {
        file = folder.path / "plan.jpg";
        std::optional<plat::PackedDib> dib = plat::DdbToDib(scanned_plan(), plat::BI_RGB);
        std::string error;
        if (!dib || !plat::WriteDibToJpeg(*dib, 90, file, &error)) return;
        picture = plat::load_picture(file, &error);
    }
};

const Plan& plan() {
    static const Plan made;
    return made;
}

bool ready(benchmark::State& state) {
    if (plan().picture) return true;
    state.SkipWithError("the plan's picture could not be made");
    return false;
}

// The wizard's load of a newly chosen file: the preview, then the image
// (a fresh one, so that its automatic colour is counted too).
void BM_WizardLoad(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        plat::CImagePicture preview;
        preview.LoadFromFile(plan().file);
        plat::Point offset;
        benchmark::DoNotOptimize(ScalePictureToFit(preview.GetPicture()->image(), kPreview, offset));
        preview.Release();
        CMeasure_Image image;
        benchmark::DoNotOptimize(image.LoadImageFile(true, plan().file.string()));
    }
}
BENCHMARK(BM_WizardLoad)->Unit(benchmark::kMillisecond);

void BM_DecodeOnce(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(plat::load_picture(plan().file));
}
BENCHMARK(BM_DecodeOnce)->Unit(benchmark::kMillisecond);

void BM_AutomaticColour(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(DominantLightColour(plan().picture->image()));
}
BENCHMARK(BM_AutomaticColour)->Unit(benchmark::kMillisecond);

void BM_EveryPixelRead(benchmark::State& state) {
    if (!ready(state)) return;
    const plat::Image& image = plan().picture->image();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += image.pixel(x, y);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EveryPixelRead)->Unit(benchmark::kMillisecond);

void BM_PreviewScaled(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        plat::Point offset;
        benchmark::DoNotOptimize(ScalePictureToFit(plan().picture->image(), kPreview, offset));
    }
}
BENCHMARK(BM_PreviewScaled)->Unit(benchmark::kMillisecond);

void BM_PreviewStretchedNearest(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        plat::Image box(kPreview.cx, kPreview.cy);
        plat::CairoDc dc(box);
        plan().picture->render(dc, {0, 0, kPreview.cx, kPreview.cx * kHeight / kWidth});
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_PreviewStretchedNearest)->Unit(benchmark::kMillisecond);

// Cancel after a new file: the previous picture, shared, goes back.
void BM_CancelRestore(benchmark::State& state) {
    if (!ready(state)) return;
    CMeasure_Image image;
    image.LoadImageFile(true, plan().file.string());
    const std::shared_ptr<const plat::Picture> backup = image.ShareBitmap();
    for (auto _ : state) {
        image.SetBitmap(std::make_unique<plat::Image>(40, 30));
        image.RestoreBitmap(backup);
        benchmark::DoNotOptimize(image.GetBitmap());
    }
}
BENCHMARK(BM_CancelRestore)->Unit(benchmark::kMillisecond);

// The same with a copy of the picture kept and given back.
void BM_CancelRestoreCopy(benchmark::State& state) {
    if (!ready(state)) return;
    CMeasure_Image image;
    image.LoadImageFile(true, plan().file.string());
    const plat::Image backup = *image.GetBitmap();
    for (auto _ : state) {
        image.SetBitmap(std::make_unique<plat::Image>(40, 30));
        image.SetBitmap(std::make_unique<plat::Image>(backup));
        benchmark::DoNotOptimize(image.GetBitmap());
    }
}
BENCHMARK(BM_CancelRestoreCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
