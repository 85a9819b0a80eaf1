#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/temp_folder.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "framework/core/sectioned_file.h"
#include "framework/entities/line.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntities = 100000;

// The lines of the entity manager as one section of the model file, and a
// binary side file with the same points, as a product document writes them.
class LineFile : public GKT_SectionedFile {
public:
    explicit LineFile(GKT_EntityManager& manager) : manager_(manager) {}

protected:
    bool exchange_header(bool, GKT_FileSection& header) override {
        double version = version_number_;
        header.exchange_double("version", version, false);
        return true;
    }
    void register_sections(bool reading) override { register_section(reading, "LINES:", "END LINES", nullptr, 1); }
    bool exchange_section(bool, GKT_FileSection& section, std::string*) override {
        int count = manager_.get_entity_count();
        section.exchange_int("count", count, true);
        int i = 0;
        for (CEntity* e : manager_.entities()) {
            auto* line = static_cast<CLine*>(e);
            DPoint a{line->get_x1(), line->get_y1()}, b{line->get_x2(), line->get_y2()};
            section.exchange_point(plat::format_c("a%d", i), a, true);
            section.exchange_point(plat::format_c("b%d", i), b, true);
            ++i;
        }
        return true;
    }

private:
    GKT_EntityManager& manager_;
};

class LineDoc : public GKT_Doc {
public:
    using GKT_Doc::GKT_Doc;

    bool write_to_path(const fs::path& path, bool) override {
        LineFile file(get_entity_manager());
        if (!file.write(path)) return false;
        std::ofstream bin(RemoveFileExtension(path.string()) + ".bin", std::ios::binary | std::ios::trunc);
        std::vector<double> points;
        points.reserve(std::size_t(get_entity_manager().get_entity_count()) * 4);
        for (CEntity* e : get_entity_manager().entities()) {
            auto* line = static_cast<CLine*>(e);
            points.insert(points.end(), {line->get_x1(), line->get_y1(), line->get_x2(), line->get_y2()});
        }
        bin.write(reinterpret_cast<const char*>(points.data()), std::streamsize(points.size() * sizeof(double)));
        return bool(bin);
    }
};

// A grid of short lines over a 1000 x 1000 world square.
void fill(GKT_EntityManager& manager, int count) {
    const int side = 317;
    for (int i = 0; i < count; ++i) {
        const double x = (i % side) * 1000.0 / side;
        const double y = (i / side) * 1000.0 / side;
        auto* line = new CLine;
        line->set_points(x, y, x + 2.5, y + 1.5);
        manager.add_entity(line, false);
    }
}

double max_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_UndoSnapshot100k(benchmark::State& state) {
    TempFolder temp("bench_cad_doc");
    plat::RegistryStore store(temp.path / "registry");
    GKT_UndoSettings settings;
    settings.temp_folder = temp.path / "undo";
    settings.recovery_key = "Software\\Orvexa\\Bench\\";
    settings.settings_key = "Software\\Orvexa\\Bench\\Preferences";
    settings.extensions = {"fea", "bin"};
    GKT_DocServices services;
    services.undo_settings = &settings;
    services.store = &store;
    services.default_extension = "fea";
    LineDoc doc(services);
    fill(doc.get_entity_manager(), kEntities);

    const double rss_before = max_rss_mb();
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        if (!doc.save_undo_state("Edit", false)) state.SkipWithError("snapshot not written");
        state.PauseTiming();
        const GKT_UndoManager& undo = doc.get_undo_manager();
        const fs::path snapshot = undo.entry(undo.current_index()).snapshot_path;
        bytes = fs::file_size(fs::path(snapshot.string() + ".fea")) + fs::file_size(fs::path(snapshot.string() + ".bin"));
        doc.get_undo_manager().delete_snapshots(false);
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = max_rss_mb();
    state.counters["peak_rss_growth_MB"] = max_rss_mb() - rss_before;
    state.counters["snapshot_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_UndoSnapshot100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void draw_bench(benchmark::State& state, double world_side) {
    GKT_EntityManager manager;
    manager.set_sort_on_add(true);
    fill(manager, kEntities);
    plat::Wnd window;
    GKT_ViewMapper mapper;
    mapper.set_window(&window);
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(1920, 1080);
    mapper.set_visible_window(0.0, 0.0, world_side, world_side * 1080.0 / 1920.0);
    mapper.set_vertex_label_flag(false);
    GKT_OffscreenBuffer buffer;
    manager.use_offscreen_buffer(&buffer);
    plat::Image screen(1920, 1080);
    plat::CairoDc dc(screen);
    for (auto _ : state) {
        manager.draw_all(dc, &mapper);
        benchmark::ClobberMemory();
    }
    // What was drawn, so that a drawing that silently drew nothing shows.
    long ink = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) ink += screen.pixel(x, y) != plat::rgb(255, 255, 255);
    state.counters["entities"] = kEntities;
    state.counters["ink_pixels"] = double(ink);
}

// Every entity in view.
void BM_Draw100kAllVisible(benchmark::State& state) { draw_bench(state, 1780.0); }
BENCHMARK(BM_Draw100kAllVisible)->Unit(benchmark::kMillisecond);

// Zoomed in: culling leaves about one in a hundred.
void BM_Draw100kZoomedIn(benchmark::State& state) { draw_bench(state, 100.0); }
BENCHMARK(BM_Draw100kZoomedIn)->Unit(benchmark::kMillisecond);

}  // namespace
