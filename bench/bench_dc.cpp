/*
 * Measures how fast CairoDc draws short line segments and small text labels onto a 1920 x 1080
 * image. The segments and labels are generated from fixed seeds before timing starts, so the pen
 * styles compete on the same geometry and both text paths draw the same labels. Every iteration
 * makes a new device context on the one image, selects its drawing state again and draws the whole
 * set. Results are also reported as items per second, an item being one segment or one label.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "plat/gdi.h"

namespace {

using namespace plat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Mesh-like segments: short edges scattered over the whole frame.
std::vector<std::pair<Point, Point>> segments(int n) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), d(-30, 30);
    std::vector<std::pair<Point, Point>> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const Point a{x(rng), y(rng)};
        // The end lies at most 30 pixels from the start on each axis and is not clamped, so a
        // segment may leave the frame: a start at x = 5 with an offset of -30 ends at -25. Braces
        // evaluate left to right, which fixes the order of the random draws.
        out.push_back({a, {a.x + d(rng), a.y + d(rng)}});
    }
    return out;
}

// Clearing the image and creating the context are timed along with the drawing. The pen is
// selected inside the loop because the context is new in each iteration.
void draw_segments(benchmark::State& state, Pen pen) {
    const auto segs = segments(100000);
    Image img(kWidth, kHeight);
    for (auto _ : state) {
        img.fill(rgb(255, 255, 255));
        CairoDc dc(img);
        dc.SelectObject(pen);
        for (const auto& [a, b] : segs) {
            dc.MoveTo(a);
            dc.LineTo(b);
        }
        benchmark::DoNotOptimize(img.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(segs.size()));
}

void BM_Segments100k(benchmark::State& state) { draw_segments(state, Pen{PS_SOLID, 1, rgb(0, 0, 128)}); }
void BM_DottedSegments100k(benchmark::State& state) { draw_segments(state, Pen{PS_DOT, 1, rgb(255, 0, 0)}); }
void BM_WideSegments100k(benchmark::State& state) { draw_segments(state, Pen{PS_SOLID, 3, rgb(0, 0, 128)}); }

// The image is not cleared between iterations here. Under the GDI rule for R2_XORPEN the pen is
// XORed with the pixels below it, so a second pass over the same segments takes the first one
// back.
void BM_XorSegments100k(benchmark::State& state) {
    const auto segs = segments(100000);
    Image img(kWidth, kHeight);
    for (auto _ : state) {
        CairoDc dc(img);
        dc.SetROP2(R2_XORPEN);
        dc.SelectObject(Pen{PS_SOLID, 1, rgb(0x55, 0xaa, 0x33)});
        for (const auto& [a, b] : segs) {
            dc.MoveTo(a);
            dc.LineTo(b);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(segs.size()));
}

std::vector<std::pair<Point, std::string>> labels(int n) {
    std::mt19937 rng(777);
    // The margins of 60 and 20 pixels keep the anchor points away from the right and bottom edges.
    std::uniform_int_distribution<int> x(0, kWidth - 60), y(0, kHeight - 20), v(0, 99999);
    std::vector<std::pair<Point, std::string>> out;
    for (int i = 0; i < n; ++i) {
        const int value = v(rng);
        // The texts are three to six characters long: 7 gives "0.7" and 99999 gives "99.999".
        out.push_back({{x(rng), y(rng)}, std::to_string(value / 1000) + "." + std::to_string(value % 1000)});
    }
    return out;
}

void BM_TextOutLabels10k(benchmark::State& state) {
    const auto texts = labels(10000);
    Image img(kWidth, kHeight);
    for (auto _ : state) {
        img.fill(rgb(255, 255, 255));
        CairoDc dc(img);
        // The font is made for a given context, so the context has to exist first.
        dc.SelectObject(point_font(80, "Arial", dc));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
        for (const auto& [p, text] : texts) dc.TextOut(p.x, p.y, text);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}

// The label path of the drawing code: measure with DT_CALCRECT, then draw.
void BM_DrawTextLabels10k(benchmark::State& state) {
    const auto texts = labels(10000);
    Image img(kWidth, kHeight);
    for (auto _ : state) {
        img.fill(rgb(255, 255, 255));
        CairoDc dc(img);
        dc.SelectObject(point_font(80, "Arial", dc));
        dc.SetBkMode(OPAQUE);
        for (const auto& [p, text] : texts) {
            // The rectangle starts empty at the label's point. The DT_CALCRECT call only sizes it
            // to the text, and the second call draws into the result, so each label passes through
            // DrawText twice.
            Rect r{p.x, p.y, p.x, p.y};
            dc.DrawText(text, r, DT_CALCRECT | DT_NOCLIP);
            dc.DrawText(text, r, DT_NOCLIP);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}

}  // namespace

BENCHMARK(BM_Segments100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DottedSegments100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideSegments100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XorSegments100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutLabels10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTextLabels10k)->Unit(benchmark::kMillisecond);
