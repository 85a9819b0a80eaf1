// DXF reading with chaining, and DXF writing, beside ezdxf (python3-ezdxf,
// the DXF library of CAD scripts) on the same files; and the chaining alone
// from 10,000 to 1,000,000 segments, which must cost the same per segment
// (the scan over every segment is the baseline at the small sizes).
//
// The drawing is written by ezdxf (R2000): LINE squares, closed LWPOLYLINEs
// with a bulge, CIRCLEs and POINTs at real-world coordinates. ezdxf runs as
// a child process; its reading is the run's time less that of a script that
// only imports ezdxf, its writing the time of saveas as the script measures
// it, the file read before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/run_program.h"
#include "bench/temp_folder.h"
#include "exchange/dxf/dxf_chains.h"
#include "exchange/dxf/dxf_file.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPython[] = "/usr/bin/python3";
constexpr int kEntities = 100000;
constexpr int kPolylines = 100000;
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The program's run time in seconds, or a negative value when it failed.
double TimeRun(const std::vector<std::string>& args, const fs::path& log) {
    const auto start = std::chrono::steady_clock::now();
    if (RunProgram(args, log) != 0) return -1.0;
    return Seconds(std::chrono::steady_clock::now() - start);
}

// The better of two runs of the script, as the machine's load comes and goes.
double Python(const std::string& script, const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> words{kPython, "-c", script};
    words.insert(words.end(), args.begin(), args.end());
    const double first = TimeRun(words, log);
    if (first < 0.0) return first;
    const double second = TimeRun(words, log);
    return second < 0.0 ? first : std::min(first, second);
}

// A quarter of the entities each: LINEs (squares of four, side after side
// across the drawing, so that each join is looked up), LWPOLYLINEs with
// a bulge (every other one closed), CIRCLEs and POINTs, each shape in its
// own cell of a grid of 10 units.
constexpr char kDrawingScript[] = R"(
import sys, ezdxf
n, x0, y0 = int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
doc = ezdxf.new('R2000')
msp = doc.modelspace()
cells = iter(range(n))
def cell():
    i = next(cells)
    return x0 + 10 * (i % 500), y0 + 10 * (i // 500)
squares = [cell() for i in range(n // 16)]
# Side by side as drawn by hand: every square's first side, then every second.
for a, b in (((0, 0), (4, 0)), ((4, 0), (4, 4)), ((4, 4), (0, 4)), ((0, 4), (0, 0))):
    for x, y in squares:
        msp.add_line((x + a[0], y + a[1]), (x + b[0], y + b[1]), dxfattribs={'layer': 'MATERIALS'})
for i in range(n // 4):
    x, y = cell()
    msp.add_lwpolyline([(x, y, 0.5), (x + 4, y, 0), (x + 4, y + 4, 0), (x, y + 4, 0)], format='xyb',
                       close=(i % 2 == 0), dxfattribs={'layer': 'EXCAVATIONS' if i % 2 == 0 else 'JOINTS'})
for i in range(n // 4):
    x, y = cell()
    msp.add_circle((x + 2, y + 2), 1.5, dxfattribs={'layer': 'EXCAVATIONS'})
for i in range(n // 4):
    x, y = cell()
    msp.add_point((x + 2, y + 2), dxfattribs={'layer': 'BOLTS'})
doc.saveas(sys.argv[1])
)";

struct Files {
    TempFolder folder{"bench_dxf"};
    fs::path drawing;
    fs::path polylines;
    bool have_drawing = false;
    // ezdxf's seconds; negative when it did not run.
    double ezdxf_read = -1.0;
    double ezdxf_write = -1.0;
};

// Our writing: kPolylines closed squares of five points at real-world places.
bool WritePolylines(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = false;
    {
        CDxfFile dxf(file);
        dxf.WriteHeader(kX0, kY0, kX0 + 3000.0, kY0 + 3400.0, 0.0, 0.0);
        dxf.WriteTables();
        dxf.BeginEntities();
        CPointList square;
        for (int i = 0; i < kPolylines; ++i) {
            const double x = kX0 + 10.0 * (i % 300), y = kY0 + 10.0 * (i / 300);
            square.remove_all();
            for (const DPoint p : {DPoint{x, y}, DPoint{x + 4.1, y}, DPoint{x + 4.1, y + 4.3}, DPoint{x, y + 4.3},
                                   DPoint{x, y}})
                square.append(p);
            dxf.WritePolyline(square, 0x00FF00, "MATERIALS", 0.0, 0.0, 0.0);
        }
        dxf.WriteEndOfFile();
        ok = dxf.FlushWritten();
    }
    return std::fclose(file) == 0 && ok;
}

// The chains of the file: their count, and the segments they hold.
std::size_t ReadChains(const fs::path& path, std::size_t& segments) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::size_t chains = 0;
    segments = 0;
    {
        CDxfFile dxf(file);
        const DPoint* points = nullptr;
        int count = 0;
        std::string* layer = nullptr;
        bool closed = false;
        while (dxf.ReadNextChain(points, count, layer, closed, chains == 0)) {
            ++chains;
            segments += std::size_t(count);
        }
        dxf.ReleaseChains();
    }
    std::fclose(file);
    return chains;
}

// Made once: the files, and ezdxf's times on them.
void MakeFiles(Files& f) {
    if (f.folder.path.empty()) return;
    const fs::path log = f.folder.path / "ezdxf.log";
    f.drawing = f.folder.path / "drawing.dxf";
    f.polylines = f.folder.path / "polylines.dxf";
    f.have_drawing =
        TimeRun({kPython, "-c", kDrawingScript, f.drawing.string(), std::to_string(kEntities), "500000", "4500000"},
                log) >= 0.0;
    if (!f.have_drawing) {
        std::fprintf(stderr, "bench_dxf: ezdxf did not run (scripts/install-deps --bench)\n");
        return;
    }
    WritePolylines(f.polylines);
    const fs::path saved = f.folder.path / "ezdxf_saved.dxf";
    const double start = Python("import ezdxf", {}, log);
    const double read = Python("import sys, ezdxf\nezdxf.readfile(sys.argv[1])", {f.drawing.string()}, log);
    if (start >= 0.0 && read >= 0.0) f.ezdxf_read = read - start;
    // The saving alone, timed by the script: reading the file first would
    // take far longer than the difference.
    const char* save =
        "import sys, time, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "start = time.perf_counter()\n"
        "doc.saveas(sys.argv[2])\n"
        "print(time.perf_counter() - start)\n";
    for (int run = 0; run < 2; ++run) {
        if (TimeRun({kPython, "-c", save, f.polylines.string(), saved.string()}, log) < 0.0) break;
        double seconds = -1.0;
        std::ifstream(log) >> seconds;
        if (seconds > 0.0 && (f.ezdxf_write < 0.0 || seconds < f.ezdxf_write)) f.ezdxf_write = seconds;
    }
}

Files& TheFiles() {
    static Files files;
    static const bool made = (MakeFiles(files), true);
    (void)made;
    return files;
}

void BM_ReadAndChainDrawing(benchmark::State& state) {
    Files& files = TheFiles();
    if (!files.have_drawing) return state.SkipWithError("no drawing: ezdxf is not installed");
    std::size_t chains = 0, segments = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        chains = ReadChains(files.drawing, segments);
        seconds += Seconds(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(chains);
    }
    const double ours = seconds / double(state.iterations());
    state.counters["entities"] = kEntities;
    state.counters["chains"] = double(chains);
    state.counters["segments"] = double(segments);
    state.counters["ns_per_segment"] = 1e9 * ours / double(std::max<std::size_t>(segments, 1));
    if (files.ezdxf_read <= 0.0) return;
    state.counters["ezdxf_read_ms"] = 1e3 * files.ezdxf_read;
    state.counters["times_faster"] = files.ezdxf_read / ours;
}

void BM_WritePolylines(benchmark::State& state) {
    Files& files = TheFiles();
    if (files.folder.path.empty()) return state.SkipWithError("no temporary folder");
    const fs::path path = files.folder.path / "ours.dxf";
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!WritePolylines(path)) return state.SkipWithError("the file could not be written");
        seconds += Seconds(std::chrono::steady_clock::now() - start);
    }
    const double ours = seconds / double(state.iterations());
    state.counters["polylines"] = kPolylines;
    state.counters["MB"] = double(fs::file_size(path)) / 1e6;
    if (files.ezdxf_write <= 0.0) return;
    state.counters["ezdxf_write_ms"] = 1e3 * files.ezdxf_write;
    state.counters["times_faster"] = files.ezdxf_write / ours;
}

// Segments as a drawing gives them, at real-world coordinates on four
// layers, in blocks of 64 shapes of each kind: circles of 33 steps drawn
// step after step; squares and open three-segment lines drawn side after
// side across the block, so that every join is looked up; points.
CDxfSegmentStore Segments(std::size_t count) {
    CDxfSegmentStore store;
    const std::int32_t circles = store.AddLayer("EXCAVATIONS"), squares = store.AddLayer("MATERIALS"),
                       lines = store.AddLayer("JOINTS"), points = store.AddLayer("BOLTS");
    constexpr int kBlock = 64;
    std::size_t added = 0, cell = 0;
    const auto add = [&](const DPoint& a, const DPoint& b, std::int32_t layer) {
        if (added++ < count) store.Add(a, b, layer);
    };
    const auto corner = [](std::size_t c) {
        return DPoint{kX0 + 10.0 * double(c % 1000), kY0 + 10.0 * double(c / 1000)};
    };
    while (added < count) {
        for (int i = 0; i < kBlock; ++i) {
            const DPoint c = corner(cell++);
            for (int k = 0; k < 33; ++k) {
                const double a0 = 6.283185307179586 * k / 33.0, a1 = 6.283185307179586 * (k + 1) / 33.0;
                add({c.x + 2 + 1.5 * std::cos(a0), c.y + 2 + 1.5 * std::sin(a0)},
                    {c.x + 2 + 1.5 * std::cos(a1), c.y + 2 + 1.5 * std::sin(a1)}, circles);
            }
        }
        const std::size_t square_cells = cell, line_cells = cell + kBlock;
        cell += 2 * kBlock;
        for (int side = 0; side < 4; ++side)
            for (int i = 0; i < kBlock; ++i) {
                const DPoint c = corner(square_cells + std::size_t(i));
                const DPoint p[] = {{c.x, c.y}, {c.x + 4, c.y}, {c.x + 4, c.y + 4}, {c.x, c.y + 4}, {c.x, c.y}};
                add(p[side], p[side + 1], squares);
            }
        for (int piece = 0; piece < 3; ++piece)
            for (int i = 0; i < kBlock; ++i) {
                const DPoint c = corner(line_cells + std::size_t(i));
                add({c.x + piece, c.y + (piece % 2)}, {c.x + piece + 1, c.y + ((piece + 1) % 2)}, lines);
            }
        for (int i = 0; i < kBlock; ++i) {
            const DPoint c = corner(cell++);
            add(c, c, points);
        }
    }
    return store;
}

void Chaining(benchmark::State& state, CDxfChainSearch search) {
    const CDxfSegmentStore store = Segments(std::size_t(state.range(0)));
    const double tolerance = store.Tolerance(1e-8);
    std::size_t chains = 0;
    for (auto _ : state) {
        const CDxfChainSet set = BuildDxfChains(store, tolerance, search);
        chains = set.chains.size();
        benchmark::DoNotOptimize(chains);
    }
    state.counters["chains"] = double(chains);
    state.counters["ns_per_segment"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChainIndexed(benchmark::State& state) { Chaining(state, CDxfChainSearch::kIndexed); }
void BM_ChainEverySegment(benchmark::State& state) { Chaining(state, CDxfChainSearch::kEverySegment); }

}  // namespace

BENCHMARK(BM_ReadAndChainDrawing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WritePolylines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChainIndexed)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainEverySegment)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
