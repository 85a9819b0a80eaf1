#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "platform/testing/run_program.h"

namespace {

using allocation_counter::g_current;
using allocation_counter::g_peak;

using namespace tunnel_model;

// Peers are tuned until their triangle count is this close to ours.
constexpr double kCountMatch = 0.05;

struct Triangle {
    DPoint a, b, c;
};

// The smallest angle of all triangles and the median of each one's smallest angle, in degrees.
struct AngleFigures {
    double smallest = 0.0;
    double median = 0.0;
};

double SmallestAngle(const Triangle& t) {
    auto angle = [](const DPoint& at, const DPoint& p, const DPoint& q) {
        const double ux = p.x - at.x, uy = p.y - at.y, vx = q.x - at.x, vy = q.y - at.y;
        return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angle(t.a, t.b, t.c), angle(t.b, t.c, t.a), angle(t.c, t.a, t.b)}) * 180.0 / kPi;
}

AngleFigures Angles(const std::vector<Triangle>& triangles) {
    AngleFigures f;
    if (triangles.empty()) return f;
    std::vector<double> smallest;
    smallest.reserve(triangles.size());
    for (const Triangle& t : triangles) smallest.push_back(SmallestAngle(t));
    f.smallest = *std::min_element(smallest.begin(), smallest.end());
    std::nth_element(smallest.begin(), smallest.begin() + std::ptrdiff_t(smallest.size() / 2), smallest.end());
    f.median = smallest[smallest.size() / 2];
    return f;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A mesh that notes when each phase of the generation begins.
class TimedMesh : public QXMesh {
public:
    void ProgressText(const std::string& text) override {
        QXMesh::ProgressText(text);
        marks.push_back({text, std::chrono::steady_clock::now()});
    }
    void ProgressEnd() override {
        QXMesh::ProgressEnd();
        marks.push_back({"end", std::chrono::steady_clock::now()});
    }
    double Between(const std::string& from, const std::string& to) const {
        auto find = [&](const std::string& text) {
            return std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.first == text; });
        };
        const auto a = find(from), b = find(to);
        if (a == marks.end() || b == marks.end()) return 0.0;
        return std::chrono::duration<double>(b->second - a->second).count();
    }
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> marks;
};

struct OurRun {
    double input = 0.0, placement = 0.0, triangulation = 0.0, recovery_marking = 0.0, smoothing = 0.0;
    double finishing = 0.0;  // joint elements, the edge queue and the final check
    double total = 0.0;
    int sweeps = 0;
    long long held_bytes = 0;
    long long peak_bytes = 0;
    std::size_t count = 0;  // triangles of the model
    AngleFigures angles;
};

std::vector<Triangle> InsideTriangles(const QXMesh& mesh) {
    std::vector<Triangle> triangles;
    const CMeshElement* first = mesh.GetFirstElement();
    const CMeshElement* e = first;
    if (e == nullptr) return triangles;
    do {
        if (!e->outside && !e->inside_excavation) {
            const CMeshNode* a = mesh.GetNode(e->corners[0]);
            const CMeshNode* b = mesh.GetNode(e->corners[1]);
            const CMeshNode* c = mesh.GetNode(e->corners[2]);
            triangles.push_back({{a->x(), a->y()}, {b->x(), b->y()}, {c->x(), c->y()}});
        }
        e = e->next;
    } while (e != first);
    return triangles;
}

// A model as every mesher gets it: the outer boundary, the openings (with a
// point inside each) and the area between.
struct Model {
    std::vector<DPoint> outer;
    std::vector<std::vector<DPoint>> openings;
    std::vector<DPoint> seeds;
    double area = 0.0;
};

Model TunnelAt(double spacing, double dx, double dy) {
    const Tunnel t = Moved(MakeTunnel(spacing), dx, dy);
    return {t.outer, {t.opening}, {{kCentreX + dx, kCentreY + dy}}, kWidth * kHeight - kPi * kRadius * kRadius};
}

// Points every `spacing` along the closed polygon's sides.
std::vector<DPoint> Divided(const std::vector<DPoint>& corners, double spacing) {
    std::vector<DPoint> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const DPoint& a = corners[i];
        const DPoint& b = corners[(i + 1) % corners.size()];
        const int n = std::max(1, int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / spacing)));
        for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    return out;
}

// A 4 x 2 box with a 0.5 x 0.5 excavation at its centre, every boundary
// divided at the spacing.
Model BoxAt(double spacing, double dx, double dy) {
    Model m;
    m.outer = Moved(Divided({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, spacing), dx, dy);
    m.openings.push_back(Moved(Divided({{1.75, 0.75}, {2.25, 0.75}, {2.25, 1.25}, {1.75, 1.25}}, spacing), dx, dy));
    m.seeds.push_back({2.0 + dx, 1.0 + dy});
    m.area = 8.0 - 0.25;
    return m;
}

void EnterBoundaries(QXMesh& mesh, const Model& m) {
    for (const std::vector<DPoint>& opening : m.openings) mesh.AddExcavationBoundaryPoints(opening);
    mesh.SetExternalBoundaryPoints(m.outer, 1);
}

OurRun RunOurs(const Model& t, bool split_triangulation) {
    OurRun run;
    const long long base = g_current;
    g_peak = base;
    auto mesh = std::make_unique<TimedMesh>();
    mesh->marks.reserve(16);
    const auto start = std::chrono::steady_clock::now();
    EnterBoundaries(*mesh, t);
    run.input = Seconds(start);
    const bool generated = mesh->GenerateMesh(1, 0, 0.0, 0);
    run.total = Seconds(start);
    run.peak_bytes = g_peak - base;
    run.held_bytes = g_current - base;
    if (!generated) std::fprintf(stderr, "bench_mesher: the model was not meshed: %s\n", mesh->GetErrorText().c_str());
    run.placement = mesh->Between("Inserting Nodes", "Generating Mesh");
    const double generating = mesh->Between("Generating Mesh", "Smoothing Mesh");
    run.smoothing = mesh->Between("Smoothing Mesh", "Creating Joint Elements");
    run.finishing = mesh->Between("Creating Joint Elements", "end");
    run.sweeps = mesh->GetSmoothingSweeps();
    {
        const std::vector<Triangle> triangles = InsideTriangles(*mesh);
        run.count = triangles.size();
        run.angles = Angles(triangles);
    }
    mesh.reset();
    if (!split_triangulation) return run;

    // The triangulation alone, on the same nodes, splits the generation phase.
    auto nodes = std::make_unique<QXMesh>();
    EnterBoundaries(*nodes, t);
    nodes->InsertGradedNodes(nullptr);
    nodes->PlaceBoundingNodes();
    const auto triangulating = std::chrono::steady_clock::now();
    nodes->Triangulate(nullptr);
    run.triangulation = Seconds(triangulating);
    run.recovery_marking = std::max(0.0, generating - run.triangulation);
    return run;
}

struct PeerRun {
    bool ran = false;
    double seconds = 0.0;
    std::size_t count = 0;
    double smallest = 0.0, median = 0.0;  // angle figures, degrees
    long long peak_rss = 0;               // of the peer's process, 0 when unknown
    double size = 0.0;  // the interior size or size bound that matched our count
};

// Gmsh on the same boundary points (each boundary segment one mesh segment)
// with a constant interior size; its time is the 2D meshing time it reports.
bool GmshOnce(const Model& t, double size, const std::filesystem::path& folder, PeerRun& run) {
    const std::filesystem::path geo = folder / "tunnel.geo", msh = folder / "tunnel.msh", log = folder / "gmsh.log";
    {
        std::ofstream out(geo);
        out.precision(17);
        out << "Mesh.MeshSizeExtendFromBoundary = 0;\nMesh.MeshSizeFromPoints = 0;\n"
            << "Mesh.MeshSizeFromCurvature = 0;\nMesh.MeshSizeMin = " << size << ";\nMesh.MeshSizeMax = " << size
            << ";\n";
        int point = 0, line = 0;
        auto loop = [&](const std::vector<DPoint>& points, int id) {
            const int first_point = point + 1, first_line = line + 1;
            for (const DPoint& p : points) out << "Point(" << ++point << ") = {" << p.x << ", " << p.y << ", 0};\n";
            for (std::size_t i = 0; i < points.size(); ++i) {
                const int a = first_point + int(i), b = i + 1 == points.size() ? first_point : a + 1;
                out << "Line(" << ++line << ") = {" << a << ", " << b << "};\n";
            }
            out << "Transfinite Curve{" << first_line << ":" << line << "} = 2;\n";
            out << "Curve Loop(" << id << ") = {" << first_line << ":" << line << "};\n";
        };
        loop(t.outer, 1);
        for (std::size_t i = 0; i < t.openings.size(); ++i) loop(t.openings[i], int(i) + 2);
        out << "Plane Surface(1) = {1";
        for (std::size_t i = 0; i < t.openings.size(); ++i) out << ", " << i + 2;
        out << "};\n";
    }
    if (RunProgram({"gmsh", "-2", "-algo", "del2d", "-nt", "1", geo.string(), "-format", "msh22", "-o", msh.string()},
                   log) != 0) {
        return false;
    }
    std::ifstream in_log(log);
    std::string text((std::istreambuf_iterator<char>(in_log)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("Done meshing 2D (Wall ");
    if (at == std::string::npos) return false;
    run.seconds = std::strtod(text.c_str() + at + std::strlen("Done meshing 2D (Wall "), nullptr);
    std::ifstream in(msh);
    std::string word;
    std::map<long, DPoint> nodes;
    std::vector<Triangle> triangles;
    while (in >> word) {
        if (word == "$Nodes") {
            long n;
            in >> n;
            for (long i = 0; i < n; ++i) {
                long id;
                double x, y, z;
                in >> id >> x >> y >> z;
                nodes[id] = {x, y};
            }
        } else if (word == "$Elements") {
            long n;
            in >> n;
            std::string line;
            std::getline(in, line);
            for (long i = 0; i < n; ++i) {
                std::getline(in, line);
                std::istringstream fields(line);
                long id, type, tags;
                fields >> id >> type >> tags;
                for (long k = 0; k < tags; ++k) fields >> id;
                if (type != 2) continue;
                long a, b, c;
                fields >> a >> b >> c;
                triangles.push_back({nodes[a], nodes[b], nodes[c]});
            }
        }
    }
    const AngleFigures f = Angles(triangles);
    run.count = triangles.size();
    run.smallest = f.smallest;
    run.median = f.median;
    return run.count > 0;
}

// CGAL's Delaunay_mesher_2 on the same points and segments, refined with
// shape bound 0.125 and a size bound, the openings seeded out: run as a
// program of its own beside this one (peer_cgal_mesher), so that neither
// the allocation counter nor this process's heap slows it. Its time is the
// one it measures from its first insertion to the end of its refinement.
bool CgalOnce(const Model& t, double size, const std::filesystem::path& folder, PeerRun& run) {
    static const std::filesystem::path program = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : self.parent_path() / "peer_cgal_mesher";
    }();
    if (program.empty() || !std::filesystem::exists(program)) return false;
    const std::filesystem::path model = folder / "cgal_model.txt", result = folder / "cgal_result.txt";
    if (!std::filesystem::exists(model)) {
        std::ofstream out(model);
        out.precision(17);
        std::vector<const std::vector<DPoint>*> polygons{&t.outer};
        for (const std::vector<DPoint>& opening : t.openings) polygons.push_back(&opening);
        for (const auto* points : polygons) {
            out << "polygon " << points->size() << "\n";
            for (const DPoint& p : *points) out << p.x << " " << p.y << "\n";
        }
        for (const DPoint& p : t.seeds) out << "seed " << p.x << " " << p.y << "\n";
    }
    char bound[32];
    std::snprintf(bound, sizeof bound, "%.17g", size);
    if (RunProgram({program.string(), model.string(), bound, result.string()}, folder / "cgal.log") != 0) return false;
    std::ifstream in(result);
    std::size_t triangles = 0;
    if (!(in >> run.seconds >> triangles >> run.peak_rss >> run.smallest >> run.median)) return false;
    run.count = triangles;
    return triangles > 0;
}


// Tunes the peer's size until its count is within kCountMatch of ours; the
// count of triangles of a size s goes as 1 / s^2.
template <class Once>
PeerRun Tune(std::size_t target, double size, Once&& once) {
    PeerRun run;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!once(size, run)) return PeerRun{};
        const double ratio = double(run.count) / double(target);
        run.size = size;
        run.ran = true;
        if (std::fabs(ratio - 1.0) <= kCountMatch) return run;
        size *= std::sqrt(ratio);
    }
    return run;
}

// The side of equilateral triangles of which count fill the area.
double SideForCount(double area, std::size_t count) {
    return std::sqrt(4.0 * area / (std::sqrt(3.0) * double(count)));
}

struct Peers {
    PeerRun gmsh;
    PeerRun cgal;
};

// The peers tuned to our count on one model, once per program run.
Peers& PeersFor(const std::string& key, const Model& t, std::size_t ours, bool with_gmsh,
                const std::filesystem::path& folder) {
    static std::map<std::string, Peers> cache;
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    Peers& peers = cache[key];
    if (folder.empty()) return peers;
    if (with_gmsh) {
        peers.gmsh = Tune(ours, SideForCount(t.area, ours),
                          [&](double size, PeerRun& run) { return GmshOnce(t, size, folder, run); });
        if (!peers.gmsh.ran) std::fprintf(stderr, "bench_mesher: gmsh did not run (scripts/install-deps --bench)\n");
    }
    // A size bound is an edge length: about 1.3 sides of the mean triangle.
    peers.cgal = Tune(ours, 1.3 * SideForCount(t.area, ours),
                      [&](double size, PeerRun& run) { return CgalOnce(t, size, folder, run); });
    if (!peers.cgal.ran) {
        std::fprintf(stderr, "bench_mesher: peer_cgal_mesher did not run (CGAL: scripts/install-deps --bench)\n");
    }
    return peers;
}

// The peer's time for one more run at its tuned size; 0 when it did not run.
double RunPeerAgain(bool gmsh, const Model& t, const PeerRun& tuned, const std::filesystem::path& folder) {
    PeerRun run;
    if (gmsh) return GmshOnce(t, tuned.size, folder, run) ? run.seconds : 0.0;
    return CgalOnce(t, tuned.size, folder, run) ? run.seconds : 0.0;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

enum Place { kOrigin, kFar };
enum Peer { kCgal, kCgalAndGmsh };

// Our time per triangle and CGAL's at the first size of a scaling series.
struct Smallest {
    double ours = 0.0, cgal = 0.0;
};
std::map<std::string, Smallest>& SmallestOf() {
    static std::map<std::string, Smallest> figures;
    return figures;
}

// Our graded mesh of the model, with each phase's time, the angle figures
// and the memory per triangle, held at the end and at the peak; beside it
// the same figures of CGAL (and Gmsh) on the same points at a matching
// count, per triangle and as ratios. The peers run between our runs, so
// that a change in the machine's load reaches both alike; every time given
// is the median of the runs. In a scaling series the times per triangle are
// also given as ratios to those of the series' first size.
void MeshBenchmark(benchmark::State& state, const Model& t, const std::string& key, bool with_gmsh,
                   const std::string& series) {
    std::vector<double> input, placement, triangulation, recovery_marking, smoothing, finishing, total;
    std::vector<double> peer_seconds[2];  // gmsh, cgal
    OurRun last;
    Peers* peers = nullptr;
    TempFolder folder("bench_mesher");
    long long peak = 0;
    for (auto _ : state) {
        last = RunOurs(t, true);
        peak = std::max(peak, last.peak_bytes);
        state.SetIterationTime(last.total);
        input.push_back(last.input);
        placement.push_back(last.placement);
        triangulation.push_back(last.triangulation);
        recovery_marking.push_back(last.recovery_marking);
        smoothing.push_back(last.smoothing);
        finishing.push_back(last.finishing);
        total.push_back(last.total);
        const bool tuned_now = peers == nullptr;
        if (tuned_now) peers = &PeersFor(key, t, last.count, with_gmsh, folder.path);
        const PeerRun* runs[2] = {&peers->gmsh, &peers->cgal};
        for (int k = 0; k < 2; ++k) {
            if (!runs[k]->ran) continue;
            // The tuning's last run is the first.
            const double seconds = tuned_now && peer_seconds[k].empty()
                                       ? runs[k]->seconds
                                       : RunPeerAgain(k == 0, t, *runs[k], folder.path);
            if (seconds > 0.0) peer_seconds[k].push_back(seconds);
        }
    }
    const double triangles = double(last.count);
    std::size_t boundary_points = t.outer.size();
    for (const std::vector<DPoint>& opening : t.openings) boundary_points += opening.size();
    state.counters["boundary_points"] = double(boundary_points);
    state.counters["triangles"] = triangles;
    state.counters["ms_input"] = 1e3 * Median(input);
    state.counters["ms_placement"] = 1e3 * Median(placement);
    state.counters["ms_triangulation"] = 1e3 * Median(triangulation);
    state.counters["ms_recovery_marking"] = 1e3 * Median(recovery_marking);
    state.counters["ms_smoothing"] = 1e3 * Median(smoothing);
    state.counters["ms_joints_queue_check"] = 1e3 * Median(finishing);
    state.counters["ms_total"] = 1e3 * Median(total);
    state.counters["smoothing_sweeps"] = last.sweeps;
    const double ours_per_triangle = Median(total) / triangles;
    state.counters["ns_per_tri"] = 1e9 * ours_per_triangle;
    state.counters["min_angle"] = last.angles.smallest;
    state.counters["median_min_angle"] = last.angles.median;
    state.counters["B_per_tri_held"] = double(last.held_bytes) / triangles;
    state.counters["B_per_tri_peak"] = double(peak) / triangles;
    Smallest* smallest = nullptr;
    if (!series.empty()) {
        auto [at, first] = SmallestOf().try_emplace(series);
        smallest = &at->second;
        if (first) smallest->ours = ours_per_triangle;
        state.counters["ns_per_tri_to_first"] = ours_per_triangle / smallest->ours;
    }
    if (peers == nullptr) return;
    const char* names[2] = {"gmsh", "cgal"};
    const PeerRun* runs[2] = {&peers->gmsh, &peers->cgal};
    for (int k = 0; k < 2; ++k) {
        if (!runs[k]->ran || peer_seconds[k].empty()) continue;
        const PeerRun& peer = *runs[k];
        const std::string p = names[k];
        const double peer_triangles = double(peer.count);
        const double seconds = Median(peer_seconds[k]);
        const double peer_per_triangle = seconds / peer_triangles;
        state.counters[p + "_triangles"] = peer_triangles;
        state.counters[p + "_runs"] = double(peer_seconds[k].size());
        state.counters[p + "_ms"] = 1e3 * seconds;
        state.counters[p + "_ns_per_tri"] = 1e9 * peer_per_triangle;
        state.counters[p + "_min_angle"] = peer.smallest;
        state.counters[p + "_median_min_angle"] = peer.median;
        if (peer.peak_rss > 0) state.counters[p + "_peak_rss_B_per_tri"] = double(peer.peak_rss) / peer_triangles;
        // Per triangle: the counts differ by up to kCountMatch.
        state.counters["ratio_to_" + p] = ours_per_triangle / peer_per_triangle;
        if (smallest != nullptr && k == 1) {
            if (smallest->cgal == 0.0) smallest->cgal = peer_per_triangle;
            state.counters["cgal_ns_per_tri_to_first"] = peer_per_triangle / smallest->cgal;
        }
    }
}

// The tunnel model at a boundary spacing (in ten-thousandths), at the origin
// or at map coordinates.
void BM_TunnelMesh(benchmark::State& state, Place place, Peer peer) {
    const double spacing = double(state.range(0)) / 10000.0;
    const bool far = place == kFar;
    const Model t = TunnelAt(spacing, far ? kFarX : 0.0, far ? kFarY : 0.0);
    const std::string key = "tunnel " + std::to_string(state.range(0)) + (far ? " far" : "");
    MeshBenchmark(state, t, key, peer == kCgalAndGmsh, peer == kCgalAndGmsh ? "" : (far ? "far" : "origin"));
}

// The 4 x 2 box with its excavation at a boundary spacing (in thousandths).
void BM_BoxMesh(benchmark::State& state, Place place) {
    const double spacing = double(state.range(0)) / 1000.0;
    const bool far = place == kFar;
    const Model t = BoxAt(spacing, far ? kFarX : 0.0, far ? kFarY : 0.0);
    MeshBenchmark(state, t, "box " + std::to_string(state.range(0)) + (far ? " far" : ""), false, "");
}

}  // namespace

// The tunnel at 176k triangles (spacing 0.37) beside CGAL, run as a program
// of its own, and Gmsh. Five runs, the peers' alternated with ours.
BENCHMARK_CAPTURE(BM_TunnelMesh, with_gmsh, kOrigin, kCgalAndGmsh)
    ->Arg(3700)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// The scaling from about 10k to 4M triangles (spacings 1.55, 0.49, 0.155 and
// 0.0776) at the origin, and to 1M at (4.2e5, 6.1e6), beside CGAL: time per
// triangle as flat as CGAL's across the sizes and alike at both places.
BENCHMARK_CAPTURE(BM_TunnelMesh, origin, kOrigin, kCgal)
    ->Arg(15500)->Arg(4900)->Arg(1550)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TunnelMesh, origin, kOrigin, kCgal)
    ->Arg(776)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TunnelMesh, far, kFar, kCgal)
    ->Arg(15500)->Arg(4900)->Arg(1550)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// The box at spacing 0.03 (about 36k elements), at both places.
BENCHMARK_CAPTURE(BM_BoxMesh, origin, kOrigin)->Arg(30)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxMesh, far, kFar)->Arg(30)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
