/*
 * Times the drawing of a mesh view, first in parts (coordinate mapping, edges, labels, grid and
 * arrows) and then as a whole frame. World coordinates pass through a GKT_ViewMapper to device
 * pixels, and CairoDc draws them onto an image that is reused between iterations. The mapper
 * outlives each device context, so benchmarks that attach a context detach it again before it is
 * destroyed. Fixed seeds keep the geometry the same from one run to the next.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/annotation_painter.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/drawing_grid.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// World window 0..1920 by 0..1080 at one unit a pixel after the fit.
constexpr double kWorldWidth = 480.0;
// 1920 / 480 and 1080 / 270 both give 4, so after the fit a world unit covers 4 pixels on either
// axis.
constexpr double kWorldHeight = 270.0;

struct WorldSegment {
    DPoint a, b;
};

// The edges of a mesh of about 100,000 elements spread over the view: a
// lattice of 224 x 224 quads, each split into two triangles, as world segments.
std::vector<WorldSegment> mesh_edges(int count) {
    std::vector<WorldSegment> out;
    out.reserve(std::size_t(count));
    const int n = 224;
    const double dx = kWorldWidth / n;
    const double dy = kWorldHeight / n;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    // The lattice can give 224 * 224 * 2 = 100,352 edges, so a count of 100,000 is reached in the
    // last row, after 48 of its quads. Only a larger count needs the loop below, which repeats
    // edges from the first 1,000.
    for (int j = 0; j < n && int(out.size()) < count; ++j)
        for (int i = 0; i < n && int(out.size()) < count; ++i) {
            // A cell is about 8.6 x 4.8 pixels, and the start moves by up to a fifth of that each
            // way. The ends are measured from the moved start, so edges of neighbouring quads do
            // not meet exactly.
            const DPoint p{i * dx + jitter(rng) * dx, j * dy + jitter(rng) * dy};
            out.push_back({p, {p.x + dx, p.y}});
            // The first edge of a quad runs along its bottom and this one along its diagonal. The
            // count is checked again in between, so an odd count is met exactly.
            if (int(out.size()) < count) out.push_back({p, {p.x + dx, p.y + dy}});
        }
    while (int(out.size()) < count) out.push_back(out[out.size() % 1000]);
    return out;
}

std::vector<DPoint> label_points(int count) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(0.0, kWorldWidth), y(0.0, kWorldHeight);
    std::vector<DPoint> out;
    for (int i = 0; i < count; ++i) out.push_back({x(rng), y(rng)});
    return out;
}

// Pairs the world point (0, 270) with device point (0, 0), the top left corner of the image, and
// the whole world window with the whole image. Call it before anything is mapped or drawn.
void fit(GKT_ViewMapper& mapper) {
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(kWidth, kHeight);
    mapper.set_world_origin(0.0, kWorldHeight);
    mapper.set_world_size(kWorldWidth, kWorldHeight);
}

void draw_segments(plat::Dc& dc, const GKT_ViewMapper& mapper, const std::vector<WorldSegment>& segs) {
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, mapper.map_colour(0x800000)});
    for (const WorldSegment& s : segs) {
        // Both ends are mapped anew for every segment, so this loop includes the cost that
        // BM_WorldToDevice200k measures alone.
        dc.MoveTo(mapper.world_to_device(s.a));
        dc.LineTo(mapper.world_to_device(s.b));
    }
}

// The text is drawn through the mapper's draw context and not through dc directly, so callers
// first attach the same dc to the mapper with set_dc. Font, colour and background mode are set on
// dc once for all labels.
void draw_labels(plat::Dc& dc, GKT_ViewMapper& mapper, const std::vector<DPoint>& points,
                 const std::vector<std::string>& texts) {
    GKT_DrawContext& context = mapper.get_draw_context();
    dc.SelectObject(plat::point_font(80, "Arial", dc));
    dc.SetTextColor(mapper.map_colour(0));
    dc.SetBkMode(plat::TRANSPARENT);
    const double offset_x = 0.08 * context.get_px();
    const double offset_y = 0.08 * context.get_py();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const plat::Point p = mapper.world_to_device(points[i]);
        context.draw_label(texts[i], p.x, p.y, 0.7071, 0.7071, offset_x, offset_y);
    }
}

// distinct: how many different texts the labels cycle through.
std::vector<std::string> label_texts(int count, int distinct = 997) {
    std::vector<std::string> out;
    // With 997 texts, labels 0 and 997 both read "0.25" and consecutive labels always differ. With
    // one text all of them read "0.25". The value must not be zero, as it is the divisor.
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(i % distinct) + ".25");
    return out;
}

void BM_WorldToDevice200k(benchmark::State& state) {
    const auto segs = mesh_edges(100000);
    GKT_ViewMapper mapper;
    fit(mapper);
    for (auto _ : state) {
        long sum = 0;
        // 100,000 segments with two ends each make the 200,000 mappings. The sum uses a result of
        // both calls, so that neither can be dropped as unused.
        for (const WorldSegment& s : segs) {
            const plat::Point a = mapper.world_to_device(s.a);
            const plat::Point b = mapper.world_to_device(s.b);
            sum += a.x + b.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}

void BM_MeshSegments100k(benchmark::State& state) {
    const auto segs = mesh_edges(100000);
    plat::Image image(kWidth, kHeight);
    GKT_ViewMapper mapper;
    fit(mapper);
    for (auto _ : state) {
        image.fill(0xFFFFFF);
        plat::CairoDc dc(image);
        mapper.set_dc(&dc);
        draw_segments(dc, mapper, segs);
        // Detached while dc still exists, as the mapper would otherwise keep a pointer to a
        // destroyed context until the next iteration.
        mapper.set_dc(nullptr);
        benchmark::DoNotOptimize(image.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(segs.size()));
}

// Argument: the number of different texts. With one, the device context's
// layout of the last text is reused and only the glyphs are drawn.
void BM_Labels10k(benchmark::State& state) {
    const auto points = label_points(10000);
    const auto texts = label_texts(10000, int(state.range(0)));
    plat::Image image(kWidth, kHeight);
    GKT_ViewMapper mapper;
    fit(mapper);
    for (auto _ : state) {
        image.fill(0xFFFFFF);
        plat::CairoDc dc(image);
        mapper.set_dc(&dc);
        draw_labels(dc, mapper, points, texts);
        mapper.set_dc(nullptr);
        benchmark::DoNotOptimize(image.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(points.size()));
}

// The densest grid that is still drawn: a node every 6 pixels.
void BM_GridDotsAtDensityLimit(benchmark::State& state) {
    plat::Image image(kWidth, kHeight);
    GKT_ViewMapper mapper;
    fit(mapper);
    GKT_DrawingGrid grid;
    // Over a window of 480 by 270 units this spacing gives about 320 by 180 nodes, some 57,600
    // dots a frame.
    grid.set_spacing(1.5, 1.5);  // 6 pixels at 4 pixels a unit
    for (auto _ : state) {
        image.fill(0xFFFFFF);
        plat::CairoDc dc(image);
        const auto w = mapper.get_visible_window();
        grid.draw(dc, mapper, w.left, w.top, w.right, w.bottom);
        benchmark::DoNotOptimize(image.pixel(0, 0));
    }
}

void BM_Arrows10k(benchmark::State& state) {
    const auto points = label_points(10000);
    plat::Image image(kWidth, kHeight);
    GKT_ViewMapper mapper;
    fit(mapper);
    CAnnotationPainter painter;
    for (auto _ : state) {
        image.fill(0xFFFFFF);
        plat::CairoDc dc(image);
        // The size is set in every iteration because the call takes the device context, which is
        // new each time.
        painter.set_arrow_size(dc, 1.0, 0.1, 0.1);
        // The angle is a quarter turn in radians and the same for all arrows, so only their
        // positions vary.
        for (const DPoint& p : points) painter.draw_arrow_angle(dc, p, 1.5707963267948966, mapper, 0xFF);
        benchmark::DoNotOptimize(image.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(points.size()));
}

// One redraw of a 100,000-element mesh view: grid, edges and 10,000 labels.
void BM_Frame(benchmark::State& state) {
    const auto segs = mesh_edges(100000);
    const auto points = label_points(10000);
    const auto texts = label_texts(10000);
    plat::Image image(kWidth, kHeight);
    GKT_ViewMapper mapper;
    fit(mapper);
    GKT_DrawingGrid grid;
    // Five units are 20 pixels, so the grid is far sparser here than in the density benchmark and
    // takes a smaller part of the frame.
    grid.set_spacing(5.0, 5.0);
    for (auto _ : state) {
        image.fill(0xFFFFFF);
        plat::CairoDc dc(image);
        mapper.set_dc(&dc);
        const auto w = mapper.get_visible_window();
        // Grid, edges and labels are drawn in this order, so that labels end up on top of the
        // edges and edges on top of the grid.
        grid.draw(dc, mapper, w.left, w.top, w.right, w.bottom);
        draw_segments(dc, mapper, segs);
        draw_labels(dc, mapper, points, texts);
        mapper.set_dc(nullptr);
        benchmark::DoNotOptimize(image.pixel(0, 0));
    }
}

}  // namespace

BENCHMARK(BM_WorldToDevice200k);
BENCHMARK(BM_MeshSegments100k)->Unit(benchmark::kMillisecond);
// 997 matches the default that BM_Frame uses, so that run can be set against the label part of a
// frame.
BENCHMARK(BM_Labels10k)->Arg(997)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDotsAtDensityLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arrows10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);
