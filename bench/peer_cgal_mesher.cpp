// CGAL's Delaunay_mesher_2 in a process of its own, for bench_mesher: the
// allocation counter and the state of that benchmark's process would slow it.
//
//   peer_cgal_mesher <model file> <size bound> <result file>
//
// The model file holds "polygon <n>" followed by n lines "x y" (the outer
// boundary first, then the openings) and "seed x y" lines, a point inside
// each opening. The result file gets one line: "<seconds> <triangles> <peak
// RSS in bytes> <smallest angle> <median smallest angle>", the angles in
// degrees over the triangles of the domain. The time runs from the first
// insertion to the end of the refinement.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Delaunay_mesh_vertex_base_2<Kernel>;
using Fb = CGAL::Delaunay_mesh_face_base_2<Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Cdt>;

struct Model {
    std::vector<std::vector<Kernel::Point_2>> polygons;
    std::vector<Kernel::Point_2> seeds;
};

bool Read(const char* path, Model& model) {
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word == "polygon") {
            std::size_t n = 0;
            if (!(in >> n)) return false;
            std::vector<Kernel::Point_2> points;
            for (std::size_t i = 0; i < n; ++i) {
                double x, y;
                if (!(in >> x >> y)) return false;
                points.emplace_back(x, y);
            }
            model.polygons.push_back(std::move(points));
        } else if (word == "seed") {
            double x, y;
            if (!(in >> x >> y)) return false;
            model.seeds.emplace_back(x, y);
        } else {
            return false;
        }
    }
    return !model.polygons.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: peer_cgal_mesher <model file> <size bound> <result file>\n");
        return 2;
    }
    Model model;
    if (!Read(argv[1], model)) {
        std::fprintf(stderr, "peer_cgal_mesher: cannot read %s\n", argv[1]);
        return 1;
    }
    const double size = std::strtod(argv[2], nullptr);
    Cdt cdt;
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<Kernel::Point_2>& points : model.polygons) {
        std::vector<Cdt::Vertex_handle> v;
        v.reserve(points.size());
        for (const Kernel::Point_2& p : points) v.push_back(cdt.insert(p));
        for (std::size_t i = 0; i < v.size(); ++i) cdt.insert_constraint(v[i], v[(i + 1) % v.size()]);
    }
    CGAL::refine_Delaunay_mesh_2(cdt, model.seeds.begin(), model.seeds.end(), Criteria(0.125, size), false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each triangle's smallest angle, in degrees.
    std::vector<double> smallest;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->is_in_domain()) continue;
        double least = 180.0;
        for (int i = 0; i < 3; ++i) {
            const Kernel::Point_2& at = f->vertex(i)->point();
            const Kernel::Point_2& p = f->vertex((i + 1) % 3)->point();
            const Kernel::Point_2& q = f->vertex((i + 2) % 3)->point();
            const double ux = p.x() - at.x(), uy = p.y() - at.y(), vx = q.x() - at.x(), vy = q.y() - at.y();
            least = std::min(least, std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / M_PI);
        }
        smallest.push_back(least);
    }
    double least = 0.0, median = 0.0;
    if (!smallest.empty()) {
        least = *std::min_element(smallest.begin(), smallest.end());
        std::nth_element(smallest.begin(), smallest.begin() + std::ptrdiff_t(smallest.size() / 2), smallest.end());
        median = smallest[smallest.size() / 2];
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "%.9g %zu %lld %.9g %.9g\n", seconds, smallest.size(), (long long)usage.ru_maxrss * 1024, least,
                 median);
    return std::fclose(out) == 0 ? 0 : 1;
}
