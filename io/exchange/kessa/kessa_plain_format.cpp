// The plain older Kessa format: blocks of numbers in a fixed order, sized by
// a line of counts near the top.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "io/exchange/kessa/kessa_line_reader.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/kessa/kessa_point_grid.h"
#include "io/exchange/kessa/kessa_text.h"

using namespace kessa_text;

namespace {

constexpr int kPlainMaterials = 10;
constexpr double kMetricGammaW = 9.81;

}  // namespace

// Blocks follow each other without keywords, so a line read too many or too few shifts all that
// comes after. The model is filled as the lines come in, so a false return can leave it partly
// filled.
bool CKessaModel::ReadPlainFormat() {
    if (reader_ == nullptr) return fail("no file is open", false);
    std::string line;
    // The next line, after comment lines when asked.
    auto next = [&](bool comments) {
        bool have = false;
        if (comments)
            SkipCommentLines(line, have);
        else
            have = reader_->ReadBounded(line);
        return have;
    };
    // The scan is passed as a callable because it must run after next has refilled line. It
    // returns the number of values converted, and fail returns false, so a short line and a
    // missing line both end the read.
    auto expect = [&](int wanted, bool comments, auto scan) {
        if (!next(comments)) return fail("expected " + std::to_string(wanted) + " numbers, the file ends");
        return scan() >= wanted || fail("expected " + std::to_string(wanted) + " numbers");
    };
    // Checked before a count becomes a loop bound or a vector size. Zero passes and makes its
    // block empty.
    auto counted = [&](int n) { return (n >= 0 && n <= kMaxListEntries) || fail("count out of range"); };
    // Points of a polyline, each a new vertex.
    auto read_points = [&](int n, bool comments, CKessaPolyline& out) {
        for (int i = 0; i < n; ++i) {
            double x = 0.0, y = 0.0;
            // Comment lines are skipped before the first point alone. From i = 1 on, one would be
            // scanned as numbers and end the read.
            if (!expect(2, comments && i == 0, [&] { return ScanValues(line, "%lg%lg", &x, &y); })) return false;
            out.Points.push_back({x, y});
            out.VertexNumbers.push_back(AddVertex(x, y));
        }
        return true;
    };

    // Version and title.
    if (!expect(1, true, [&] { return ScanValues(line, "%lg", &Version); })) return false;
    if (!next(true)) return fail("no title line");
    Title = line;
    if (!Title.empty() && Title.back() == '\n') Title.pop_back();

    // Counts.
    int c[17] = {};
    if (!next(true)) return fail("expected 11 numbers, the file ends");
    // The long form is tried first, because a scan for 11 numbers would also succeed on a line of
    // 17 and lose the crack and reinforcement counts.
    if (ScanValues(line, "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7],
                   &c[8], &c[9], &c[10], &c[11], &c[12], &c[13], &c[14], &c[15], &c[16]) < 17) {
        // With 12 to 16 numbers, the failed scan has already written to one or both of these, so
        // they go back to zero before the line is taken as the short form.
        c[11] = c[12] = 0;
        if (ScanValues(line, "%d%d%d%d%d%d%d%d%d%d%d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8],
                       &c[9], &c[10]) < 11)
            return fail("expected 17 or 11 numbers");
    }
    // The positions are fixed: c[0], c[3], c[7] and c[13] to c[16] are scanned just to keep the
    // others in place. crack is a flag, not a count, and so stays out of the range check below.
    const int dropped = c[1], water_lines = c[2], cell_count = c[4], load_count = c[5], grid_count = c[6];
    const int centre_count = c[8], segment_count = c[9], exterior_count = c[10], crack = c[11],
              reinforcement_count = c[12];
    for (int n : {dropped, water_lines, cell_count, load_count, grid_count, centre_count, segment_count,
                  exterior_count, reinforcement_count})
        if (!counted(n)) return false;

    // Options.
    int direction = 0, slices = 0, radius = 0, ignored = 0, method = 0;
    double gamma = 0.0, seismic = 0.0;
    if (!next(true)) return fail("expected 4 numbers, the file ends");
    // Seven options, or else the first four. The short form sets seismic and method back to zero,
    // since a line of six numbers has already put a value in seismic.
    if (ScanValues(line, "%d%d%lg%d%d%lg%d", &direction, &slices, &gamma, &radius, &ignored, &seismic, &method) < 7) {
        seismic = 0.0;
        method = 0;
        if (ScanValues(line, "%d%d%lg%d", &direction, &slices, &gamma, &radius) < 4)
            return fail("expected 7 or 4 numbers");
    }
    if (!counted(slices)) return false;
    GammaW = gamma;
    Direction = direction == 1 ? "right to left" : "left to right";
    Units = std::fabs(gamma - kMetricGammaW) < 0.001 ? "metric" : "imperial";
    static const char* const kMethods[] = {"hu", "ru", "total head", "pressure head", "pore pressure"};
    if (method >= 0 && method <= 4) WaterMethodName = kMethods[method];
    Seismic = seismic;
    SeismicV = 0.0;
    NumSlices = slices;
    CircularSearch.RadiusIncrement = radius;

    // Materials.
    for (int k = 0; k < kPlainMaterials && k < GetMaterialCount(); ++k) {
        // A material takes three lines: one that is read and dropped, the name, and the five
        // values. Comment lines may stand before the first material.
        if (!next(k == 0)) return fail("a material is missing");
        if (!next(false)) return fail("a material's name is missing");
        std::string name = line;
        if (!name.empty() && name.back() == '\n') name.pop_back();
        double w = 0.0, cohesion = 0.0, phi = 0.0, weight = 0.0;
        int piezo = 0;
        if (!expect(5, false, [&] { return ScanValues(line, "%lg%d%lg%lg%lg", &w, &piezo, &cohesion, &phi, &weight); }))
            return false;
        CKessaMaterial& m = Materials[std::size_t(k)];
        m.Name = std::string(TrimBoth(name));
        m.StrengthType = 0;
        m.HuType = 0;
        m.C = cohesion;
        m.Phi = phi;
        m.UnitWeight = weight;
        // Methods 0 and 1 keep w as given. For the others it becomes a switch: 0.3 is stored as
        // 1.0, and 0.5 as 0.0.
        m.Water = method < 2 ? w : (w < 0.5 ? 1.0 : 0.0);
        if (piezo != 0)
            m.Piezo = piezo;
        else
            m.Wtable = 1;
    }

    // Water lines.
    for (int l = 0; l < water_lines; ++l) {
        int kind = 0, m = 0;
        if (!expect(2, l == 0, [&] { return ScanValues(line, "%d%d", &kind, &m); }) || !counted(m)) return false;
        if (kind < 0 || kind >= kMaxRecords) return fail("water line kind out of range");
        CKessaPolyline polyline;
        polyline.Count = m;
        // Kind 0 gets tag 1 and goes to WaterTable, where a later one replaces it. Kind 1 gets tag
        // 2 and is added to Piezos.
        polyline.Tag = kind == 0 ? 1 : kind + 1;
        if (!read_points(m, false, polyline)) return false;
        if (kind == 0)
            WaterTable = std::move(polyline);
        else
            Piezos.push_back(std::move(polyline));
    }

    // Cells.
    int highest = -1;
    for (int p = 0; p < cell_count; ++p) {
        int first = 0, m = 0, material = 0;
        if (!expect(3, p == 0, [&] { return ScanValues(line, "%d%d%d", &first, &m, &material); }) || !counted(m))
            return false;
        // Materials count from 0 in the file and tags from 1, so material 2 becomes tag 3. The
        // value -1 is accepted and gives tag 0.
        if (material < -1 || material >= kMaxRecords) return fail("material index out of range");
        CKessaPolyline cell;
        cell.Count = m;
        cell.Tag = material + 1;
        highest = std::max(highest, cell.Tag);
        // The count is of sides, and one point more than that follows: a cell of 4 has 5 point
        // lines, which BuildGeometryInfoFromCells pairs into 4 sides.
        if (!read_points(m + 1, false, cell)) return false;
        Cells.push_back(std::move(cell));
    }

    // Dropped polylines.
    for (int b = 0; b < dropped; ++b) {
        int first = 0, m = 0;
        if (!expect(2, b == 0, [&] { return ScanValues(line, "%d%d", &first, &m); }) || !counted(m)) return false;
        // These m + 1 points are not stored, but they must be consumed for the next block to start
        // at its own line.
        for (int i = 0; i <= m; ++i) {
            double x = 0.0, y = 0.0;
            if (!expect(2, false, [&] { return ScanValues(line, "%lg%lg", &x, &y); })) return false;
        }
    }

    // Reinforcement, in the materials after those of the cells.
    const int first_free = std::max(highest, 0);
    for (int r = 0; r < reinforcement_count; ++r) {
        int first = 0, m = 0;
        double weight = 0.0;
        if (!expect(3, r == 0, [&] { return ScanValues(line, "%d%d%lg", &first, &m, &weight); }) || !counted(m))
            return false;
        CKessaPolyline cell;
        cell.Count = m;
        const int k = first_free + 1 + r;
        // If the highest cell tag is 3, the first block gets k = 4, which is Materials[3] with the
        // name Reinforced1. Once k passes the material count, the remaining blocks share the last
        // material.
        CKessaMaterial& material = Materials[std::size_t(std::min(k, GetMaterialCount()) - 1)];
        material.StrengthType = 3;
        material.UnitWeight = weight;
        if (k <= GetMaterialCount()) {
            char name[32];
            std::snprintf(name, sizeof name, "Reinforced%d", k - first_free);
            material.Name = name;
            cell.Tag = k;
        } else {
            material.Name = "Reinforced";
            cell.Tag = GetMaterialCount();
        }
        if (!read_points(m + 1, false, cell)) return false;
        Cells.push_back(std::move(cell));
    }

    // Slope segments, chained.
    {
        std::vector<double> x1, y1, x2, y2;
        for (int s = 0; s < segment_count; ++s) {
            double a = 0.0, b = 0.0, d = 0.0, e = 0.0;
            if (!expect(4, s == 0, [&] { return ScanValues(line, "%lg%lg%lg%lg", &a, &b, &d, &e); })) return false;
            x1.push_back(a), y1.push_back(b), x2.push_back(d), y2.push_back(e);
            // Both ends become vertices before the chaining, so that FindVertex can look up the
            // numbers of the chained points.
            AddVertex(a, b);
            AddVertex(d, e);
        }
        std::vector<CPointList> chains(static_cast<std::size_t>(segment_count));
        int chain_count = 0;
        ChainSegments(x1.data(), y1.data(), x2.data(), y2.data(), segment_count, chains.data(), chain_count);
        for (int i = 0; i < chain_count; ++i) {
            CKessaPolyline slope;
            const CPointList& chain = chains[std::size_t(i)];
            slope.Count = int(chain.get_count());
            for (std::size_t j = 0; j < chain.get_count(); ++j) {
                slope.Points.push_back(chain[j]);
                slope.VertexNumbers.push_back(FindVertex(chain[j].x, chain[j].y));
            }
            SlopeSegments.push_back(std::move(slope));
        }
    }

    // Exterior.
    {
        CKessaPolyline exterior;
        exterior.Count = exterior_count;
        if (!read_points(exterior_count + 1, true, exterior)) return false;
        ExteriorBoundary.assign(1, std::move(exterior));
    }

    // Loads; a load of another type repeats the one before.
    CKessaLoad previous;
    for (int l = 0; l < load_count; ++l) {
        int first = 0, type = 0;
        if (!expect(2, l == 0, [&] { return ScanValues(line, "%d%d", &first, &type); })) return false;
        // For a type other than 0 or 1 no second line is read, so this copy supplies its
        // coordinates, angle and magnitude. If such a load comes first, it gets the values of a
        // default CKessaLoad.
        CKessaLoad load = previous;
        double angle = 0.0, magnitude = 0.0;
        if (type == 0) {
            if (!expect(6, false, [&] {
                    return ScanValues(line, "%lg%lg%lg%lg%lg%lg", &load.X1, &load.Y1, &load.X2, &load.Y2, &angle,
                                      &magnitude);
                }))
                return false;
            // The stored angle is turned by 90 degrees against the file's: 90 in the file becomes
            // 0.
            load.Angle = angle - 90.0;
            load.Load = load.Load2 = magnitude;
        } else if (type == 1) {
            if (!expect(4, false, [&] { return ScanValues(line, "%lg%lg%lg%lg", &load.X1, &load.Y1, &angle, &magnitude); }))
                return false;
            load.X2 = load.X1;
            load.Y2 = load.Y1;
            load.Angle = angle - 90.0;
            load.Load = load.Load2 = magnitude;
        }
        load.Type = type;
        load.Stage2 = 0;
        previous = load;
        Loads.push_back(load);
    }

    // Tension crack.
    double crack_z = 0.0;
    int crack_water = 0;
    // The file has this line when the crack flag is set. Its values are kept until the end, where
    // the exterior's extents give the crack line its length.
    if (crack != 0 && !expect(2, true, [&] { return ScanValues(line, "%lg%d", &crack_z, &crack_water); }))
        return false;

    // Pore pressures.
    if (method > 1) {
        int n = 0;
        if (!expect(1, true, [&] { return ScanValues(line, "%d", &n); }) || !counted(n)) return false;
        PorePressures.clear();
        for (int i = 0; i < n; ++i) {
            CKessaPorePressure p;
            if (!expect(3, false, [&] { return ScanValues(line, "%lg%lg%lg", &p.X, &p.Y, &p.PorePressure); }))
                return false;
            // With GammaW 9.81, a pressure of 98.1 at Y = 5 becomes 15 for total head, 10 for
            // pressure head and 98.1 for pore pressure.
            if (method == 2) p.Value = p.PorePressure / GammaW + p.Y;
            if (method == 3) p.Value = p.PorePressure / GammaW;
            if (method == 4) p.Value = p.PorePressure;
            PorePressures.push_back(p);
        }
    }

    // Search centres and grids.
    for (int i = 0; i < centre_count; ++i) {
        CKessaSearchCenter centre;
        centre.Kind = 1;
        if (!expect(3, i == 0, [&] { return ScanValues(line, "%lg%lg%lg", &centre.X, &centre.Y, &centre.Radius); }))
            return false;
        SearchCenters.push_back(centre);
    }
    for (int i = 0; i < grid_count; ++i) {
        CKessaSearchGrid grid;
        if (!expect(6, i == 0, [&] {
                return ScanValues(line, "%lg%lg%lg%lg%d%d", &grid.X1, &grid.Y1, &grid.X2, &grid.Y2, &grid.Nx, &grid.Ny);
            }) ||
            !counted(grid.Nx) || !counted(grid.Ny))
            return false;
        SearchGrids.push_back(grid);
        // A grid of 3 by 2 divisions is followed by 4 * 3 = 12 lines, which are passed over to
        // reach the next grid. The product is formed in long long so that two large counts do not
        // overflow an int.
        const long long points = (long long)(grid.Nx + 1) * (grid.Ny + 1);
        for (long long p = 0; p < points; ++p)
            if (!next(false)) return fail("a search grid's points are missing");
    }

    // The tension crack line across the exterior, widened each side.
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    if (crack != 0 && GetExteriorExtents(xmin, xmax, ymin, ymax)) {
        // An exterior from 0 to 40 gives 0.05 * 40 = 2, so the line runs from -2 to 42 at height
        // crack_z.
        const double widen = 0.05 * (xmax - xmin);
        CKessaPolyline line_across;
        line_across.Count = 2;
        line_across.Points = {{xmin - widen, crack_z}, {xmax + widen, crack_z}};
        TensionCrackLines.assign(1, std::move(line_across));
        TensionCrackWater.Condition = crack_water == 1 ? 1 : 3;
        TensionCrackWater.PercentFilled = crack_water == 1 ? 100.0 : 0.0;
    }

    // Without a mesh the cells stay in the model alone. The geometry comes first, so that cells
    // without a single outer boundary are refused before they reach the mesh.
    if (mesh_ != nullptr) {
        if (!BuildGeometryInfoFromCells()) return fail("the cells do not make one outer boundary", false);
        TransferCellsToMesh();
    }
    return true;
}

// Sides are matched by their end points through a grid of their first
// points, so a side meets only the few sides starting where it ends.
bool CKessaModel::BuildGeometryInfoFromCells() {
    struct Side {
        DPoint a, b;
        int cell;
    };
    std::vector<Side> sides;
    for (std::size_t c = 0; c < Cells.size(); ++c) {
        const CKessaPolyline& cell = Cells[c];
        // The second test stops the loop when a cell holds fewer than Count + 1 points.
        for (int i = 0; i < cell.Count && i + 1 < int(cell.Points.size()); ++i)
            sides.push_back({cell.Points[std::size_t(i)], cell.Points[std::size_t(i) + 1], int(c)});
    }
    if (sides.empty()) return false;
    CKessaPointGrid starts;
    starts.Reserve(sides.size());
    // The grid holds indexes into sides, so sides must not be reordered from here on.
    for (std::size_t k = 0; k < sides.size(); ++k) starts.Insert(sides[k].a, int(k));
    auto equal = [](const DPoint& p, const DPoint& q) { return PointsEqual(p.x, p.y, q.x, q.y); };

    std::vector<double> ux1, uy1, ux2, uy2, sx1, sy1, sx2, sy2;
    CKessaPointGrid collected;  // starts of the shared sides kept, by their index
    collected.Reserve(sides.size() / 2);
    for (const Side& side : sides) {
        bool shared = false;
        starts.ForEachNear(side.b, [&](int k) {
            const Side& other = sides[std::size_t(k)];
            // Neighbours listed in the same turning direction run their common side opposite ways:
            // (0,0) to (1,0) in one cell matches (1,0) to (0,0) in the other. A side that both run
            // the same way does not match.
            if (other.cell != side.cell && equal(other.a, side.b) && equal(other.b, side.a)) shared = true;
        });
        if (!shared) {
            ux1.push_back(side.a.x), uy1.push_back(side.a.y), ux2.push_back(side.b.x), uy2.push_back(side.b.y);
            continue;
        }
        // A shared side turns up once from each of its cells, in opposite directions. The later
        // one is dropped here, or the lines between cells would be chained double.
        bool reversed_kept = false;
        collected.ForEachNear(side.b, [&](int k) {
            const std::size_t s = std::size_t(k);
            if (equal({sx1[s], sy1[s]}, side.b) && equal({sx2[s], sy2[s]}, side.a)) reversed_kept = true;
        });
        if (reversed_kept) continue;
        // Inserted before the push, while size() is still the index that the side is about to get.
        collected.Insert(side.a, int(sx1.size()));
        sx1.push_back(side.a.x), sy1.push_back(side.a.y), sx2.push_back(side.b.x), sy2.push_back(side.b.y);
    }

    auto add_item = [&](int kind, const CPointList& chain, std::size_t count) {
        CKessaGeometryItem item;
        item.Kind = kind;
        // The item goes in before its vertices, because they are added to the last item by its
        // index.
        GeometryInfo.push_back(std::move(item));
        for (std::size_t j = 0; j < count; ++j)
            AddGeometryVertex(*this, GetGeometryItemCount() - 1, chain[j].x, chain[j].y, int(j) + 1);
    };

    bool outer = false;
    {
        std::vector<CPointList> chains(ux1.size());
        int count = 0;
        ChainSegments(ux1.data(), uy1.data(), ux2.data(), uy2.data(), int(ux1.size()), chains.data(), count);
        // The smallest closed outline, a triangle, has 4 points with its first repeated. A hole or
        // a separate part gives a second chain and leaves outer false.
        if (count == 1 && chains[0].get_count() > 3) {
            const CPointList& chain = chains[0];
            std::size_t n = chain.get_count();
            // The closing point is left out: a square chained as 5 points becomes 4 vertices.
            if (equal(chain[0], chain[n - 1])) --n;
            GeometryInfo.clear();
            add_item(0, chain, n);
            outer = true;
        }
    }
    // The shared sides must come after the outer ones, whose clear() would otherwise wipe their
    // items.
    std::vector<CPointList> chains(sx1.size());
    int count = 0;
    ChainSegments(sx1.data(), sy1.data(), sx2.data(), sy2.data(), int(sx1.size()), chains.data(), count);
    for (int i = 0; i < count; ++i) add_item(3, chains[std::size_t(i)], chains[std::size_t(i)].get_count());
    return outer;
}
