/*
 * Parses the search sections of a text model into the members of CKessaModel. Most methods loop
 * over ReadKeyword and act on the one-based position of the word found; the others take lines
 * straight from reader_ and pick out "name:" values. In the keyword loops a result of zero ends
 * the section as a failure and a negative one as a success, and a value that does not convert does
 * not fail the section. NumSlices, CircularSearch, BlockSearch and PathSearch are each written by
 * more than one section, so the section read later wins. ReadSlopeLimits also uses Version and
 * SlopeSegments, which have to be filled before it runs.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "io/exchange/kessa/kessa_line_reader.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/kessa/kessa_section_text.h"

using namespace kessa_text;

namespace {

// The value after "word:" of a sub-keyword line.
template <typename T>
bool SubValue(const std::string& line, const char* word, T& out) {
    // The colon is added here, so the keyword tables hold bare words: "slices" is looked up as
    // "slices:".
    const std::string key = std::string(word) + ":";
    // The destination's type picks the conversion, and whatever is neither int nor long goes to
    // the double reader. Flags and settings that need clamping are therefore read into a local
    // integer first and converted by the caller.
    if constexpr (std::is_same_v<T, int>) return TokenInt(line, key, out) == Token::kRead;
    else if constexpr (std::is_same_v<T, long>) return TokenLong(line, key, out) == Token::kRead;
    else return TokenDouble(line, key, out) == Token::kRead;
}

// Raises the flag when the value is read and never lowers it, so a setting that came from the file
// can be told from one still at its initial value. A later line with the same word whose value
// does not convert leaves an earlier flag up.
template <typename T>
void SubGiven(const std::string& line, const char* word, T& out, bool& given) {
    if (SubValue(line, word, out)) given = true;
}

}  // namespace

// Shares NumSlices with the noncircular section, and RadiusIncrement and Composite with
// ReadGridSearch, so whichever of these sections comes later in the input decides the value.
bool CKessaModel::ReadCircularAnalysis() {
    static const char* const kWords[] = {"slices", "rinc", "composite"};
    std::string line;
    while (true) {
        const int k = ReadKeyword(kWords, 3, line, "");
        // Zero and negative results both leave the loop, but only the negative one reports
        // success.
        if (k <= 0) return k < 0;
        if (k == 1) SubValue(line, "slices", NumSlices);
        if (k == 2) SubValue(line, "rinc", CircularSearch.RadiusIncrement);
        if (k == 3) SubValue(line, "composite", CircularSearch.Composite);
    }
}

// Besides its own settings this section fills parts of two others: "random" and "convex" go to
// both BlockSearch and PathSearch. A block or path section read afterwards can still replace its
// own copy.
bool CKessaModel::ReadNoncircularAnalysis() {
    static const char* const kWords[] = {"slices", "axis",   "xinc",       "yinc",   "maxw",  "lock",
                                         "optimize", "refinement", "search", "random", "convex"};
    std::string line;
    int last = 0;  // a value that does not convert leaves the flag at the last integer read
    CKessaNoncircularSearch& n = NoncircularSearch;
    while (true) {
        // The count and the case labels below both follow the order of kWords. A new word is best
        // put at the end of the table, with the count raised to match; one put in the middle would
        // shift the labels after it.
        const int k = ReadKeyword(kWords, 11, line, "");
        if (k <= 0) return k < 0;
        int v = 0;
        switch (k) {
        case 1: SubValue(line, "slices", NumSlices); break;
        case 2: {
            std::string text;
            double x = 0.0, y = 0.0;
            // The axis point is set only when both numbers are scanned. A line such as "axis:
            // 12.5" gives one value, and the point stays as it was.
            if (GetTokenAfter("axis:", line, text) && ScanValues(text, "%lg,%lg", &x, &y) == 2) SetAxisPoint(x, y);
            break;
        }
        case 3: SubValue(line, "xinc", n.XIncrement); break;
        case 4: SubValue(line, "yinc", n.YIncrement); break;
        case 5: SubValue(line, "maxw", n.MaxW); break;
        case 6:
        case 7:
        case 8:
            // The three flags share "last". After "lock: 1", an "optimize:" whose value does not
            // convert sets Optimize to 1 as well; with no integer read before it, the flag becomes
            // 0. The assignment that follows therefore runs whether or not this line's value was
            // read.
            if (SubValue(line, kWords[k - 1], v)) last = v;
            (k == 6 ? n.Lock : k == 7 ? n.Optimize : n.Refinement) = last != 0 ? 1 : 0;
            break;
        case 9: SubValue(line, "search", n.SearchMethod); break;
        case 10:
            // Goes through v so that both searches get the same value, and neither is touched when
            // the number does not convert.
            if (SubValue(line, "random", v)) BlockSearch.Random = PathSearch.Random = v;
            break;
        case 11:
            if (SubValue(line, "convex", v)) BlockSearch.Convex = PathSearch.Convex = v;
            break;
        default: break;
        }
    }
}

// Reads one shape: the type comes from the line passed in, the rest from the lines that follow it.
// A line without "type:" adds nothing and still succeeds, while an unknown type fails. After a
// success the reader stands behind the last point, where ReadBlockSearch goes on looking for
// keywords.
bool CKessaModel::ReadBlockShape(const std::string& line) {
    std::string type;
    if (!GetTokenAfter("type:", line, type)) return true;
    type = Lower(type);
    CKessaSearchShape shape;
    // Number of point lines to read: fixed at four, two or one for the first three kinds, and
    // taken from the "length:" line for a polyline.
    int count = 0;
    if (type == "window") shape.Kind = 0, count = 4;
    else if (type == "line") shape.Kind = 1, count = 2;
    else if (type == "point") shape.Kind = 2, count = 1;
    else if (type == "polyline") shape.Kind = 3;
    else return false;
    std::string text;
    if (shape.Kind == 3) {
        // Compared as on their first 14 characters, so a longer
        // "poly_random_start..." still matches and "poly_random" only itself.
        auto mode = [](const std::string& value) {
            // "poly_endpoints" is exactly 14 characters long, so anything that begins with it
            // gives 1. Words that match none of the three tests fall through to 2, the same mode
            // as "poly_random".
            if (std::strncmp(value.c_str(), "poly_endpoints", 14) == 0) return 1;
            if (std::strncmp(value.c_str(), "poly_random", 14) == 0) return 2;
            if (std::strncmp(value.c_str(), "poly_random_start", 14) == 0) return 3;
            return 2;
        };
        // A polyline has three lines ahead of its points, in this fixed order: left_point,
        // right_point and length. The variable type is reused here to hold the two mode words.
        if (!reader_->ReadBounded(text) || !GetTokenAfter("left_point:", text, type)) return false;
        shape.LeftMode = mode(type);
        if (!reader_->ReadBounded(text) || !GetTokenAfter("right_point:", text, type)) return false;
        shape.RightMode = mode(type);
        // The count decides how many lines the loop below consumes, so it is read with
        // kMaxListEntries as its limit before the shape is added.
        if (!reader_->ReadBounded(text) || !TokenCount(text, "length:", kMaxListEntries, count)) return false;
    }
    SurfaceSearch.BlockShapes.push_back(shape);
    // This reference points into BlockShapes, so nothing may be pushed to that list while the
    // points are being read.
    CKessaSearchShape& added = SurfaceSearch.BlockShapes.back();
    for (int i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        // Each point needs a line of its own with both "x:" and "y:". A window takes four such
        // lines, and a missing line or number fails the whole section.
        if (!reader_->ReadBounded(text) || TokenDouble(text, "x:", x) != Token::kRead ||
            TokenDouble(text, "y:", y) != Token::kRead)
            return false;
        added.Points.insert(added.Points.end(), {x, y});
    }
    return true;
}

bool CKessaModel::ReadBlockSearch() {
    static const char* const kWords[] = {"samples", "leftstart", "leftend", "rightstart", "rightend",
                                         "random",  "convex",    "optimize", "type"};
    std::string line;
    CKessaBlockSearch& b = BlockSearch;
    while (true) {
        const int k = ReadKeyword(kWords, 9, line, "");
        if (k <= 0) return k < 0;
        long v = 0;
        switch (k) {
        case 1: SubValue(line, "samples", b.Samples); break;
        case 2: SubValue(line, "leftstart", b.LeftStart); break;
        case 3: SubValue(line, "leftend", b.LeftEnd); break;
        case 4: SubValue(line, "rightstart", b.RightStart); break;
        case 5: SubValue(line, "rightend", b.RightEnd); break;
        case 6: SubValue(line, "random", b.Random); break;
        case 7: SubValue(line, "convex", b.Convex); break;
        case 8:
            // Any value but zero switches this on, so -1 counts as true here, unlike the flags in
            // ReadOptimizeSurfaces, which need a value above zero.
            if (SubValue(line, "optimize", v)) b.Optimize = v != 0;
            break;
        case 9:
            // The one case that can end this section early: a shape that fails leaves the lines
            // after it without a known position, so the loop does not go on.
            if (!ReadBlockShape(line)) return false;
            break;
        default: break;
        }
    }
}

// Passes each value that converts to a setter of SurfaceOptimization, then settles the snap
// setting once the section has ended. k is declared outside the loop because its last value is the
// result.
bool CKessaModel::ReadOptimizeSurfaces() {
    static const char* const kWords[] = {"min_delta_fos", "step_reduction_factor", "max_iterations",
                                         "convex_surfaces_only", "which_surface", "less_than_fs",
                                         "snap_distance", "snap_distance_auto", "do_snap"};
    std::string line;
    bool snap_named = false;
    CKessaSurfaceOptimization& o = SurfaceOptimization;
    int k = 0;
    while ((k = ReadKeyword(kWords, 9, line, "")) > 0) {
        double d = 0.0;
        long l = 0;
        // Relies on the three snap words being the last in kWords. Naming one is enough, even if
        // its value does not convert.
        if (k >= 7) snap_named = true;
        switch (k) {
        case 1:
            if (SubValue(line, kWords[0], d)) o.SetMinDeltaFos(d);
            break;
        case 2:
            if (SubValue(line, kWords[1], d)) o.SetStepReductionFactor(d);
            break;
        case 3:
            // The number is read as a long and clamped before it is narrowed. Where long has 64
            // bits, 3000000000 becomes 2147483647 rather than wrapping to a negative count.
            if (SubValue(line, kWords[2], l)) o.SetMaxIterations(int(std::clamp(l, long(INT_MIN), long(INT_MAX))));
            break;
        case 4:
            if (SubValue(line, kWords[3], l)) o.SetConvexSurfacesOnly(l > 0);
            break;
        case 5:
            if (SubValue(line, kWords[4], l)) o.SetWhichSurface(int(std::clamp(l, long(INT_MIN), long(INT_MAX))));
            break;
        case 6:
            if (SubValue(line, kWords[5], d)) o.SetLessThanFs(d);
            break;
        case 7:
            if (SubValue(line, kWords[6], d)) o.SetSnapDistance(d);
            break;
        case 8:
            if (SubValue(line, kWords[7], l)) o.SetSnapDistanceAuto(l > 0);
            break;
        case 9:
            if (SubValue(line, kWords[8], l)) o.SetDoSnap(l > 0);
            break;
        default: break;
        }
    }
    // A section that names none of the snap words turns snapping off, whatever was set before.
    // This also happens when the section ends in a failure.
    if (!snap_named) o.SetDoSnap(false);
    return k < 0;
}

// Elevation and Depth carry a flag that tells whether the file gave them; the other five settings
// are simply stored.
bool CKessaModel::ReadMaxCoverageSearch() {
    static const char* const kWords[] = {"divisionsalong", "circlesperdiv", "iterations", "percentkept",
                                         "composite",      "elevation",     "depth"};
    std::string line;
    CKessaMaxCoverageSearch& m = MaxCoverageSearch;
    while (true) {
        const int k = ReadKeyword(kWords, 7, line, "");
        if (k <= 0) return k < 0;
        switch (k) {
        case 1: SubValue(line, kWords[0], m.DivisionsAlong); break;
        case 2: SubValue(line, kWords[1], m.CirclesPerDivision); break;
        case 3: SubValue(line, kWords[2], m.Iterations); break;
        case 4: SubValue(line, kWords[3], m.PercentKept); break;
        case 5: SubValue(line, kWords[4], m.Composite); break;
        case 6: SubGiven(line, kWords[5], m.Elevation, m.ElevationGiven); break;
        case 7: SubGiven(line, kWords[6], m.Depth, m.DepthGiven); break;
        default: break;
        }
    }
}

// The four geometric limits, Elevation, UpperAngle, LowerAngle and Depth, go through SubGiven and
// so record that they were given.
bool CKessaModel::ReadThreePointSearch() {
    static const char* const kWords[] = {"samples",   "composite",  "reverse_curvature", "random", "weightlower",
                                         "elevation", "upperangle", "lowerangle",        "depth"};
    std::string line;
    CKessaThreePointSearch& t = ThreePointSearch;
    while (true) {
        const int k = ReadKeyword(kWords, 9, line, "");
        if (k <= 0) return k < 0;
        switch (k) {
        case 1: SubValue(line, kWords[0], t.Samples); break;
        case 2: SubValue(line, kWords[1], t.Composite); break;
        case 3: SubValue(line, kWords[2], t.ReverseCurvature); break;
        case 4: SubValue(line, kWords[3], t.Random); break;
        case 5: SubValue(line, kWords[4], t.WeightLower); break;
        case 6: SubGiven(line, kWords[5], t.Elevation, t.ElevationGiven); break;
        case 7: SubGiven(line, kWords[6], t.UpperAngle, t.UpperAngleGiven); break;
        case 8: SubGiven(line, kWords[7], t.LowerAngle, t.LowerAngleGiven); break;
        case 9: SubGiven(line, kWords[8], t.Depth, t.DepthGiven); break;
        default: break;
        }
    }
}

// Random and Convex may already hold values from the noncircular section; words found here replace
// them for the path search alone and leave BlockSearch as it is.
bool CKessaModel::ReadPathSearch() {
    static const char* const kWords[] = {"samples",    "random",     "convex", "length",  "elevation",
                                         "upperangle", "lowerangle", "depth",  "optimize"};
    std::string line;
    CKessaPathSearch& p = PathSearch;
    while (true) {
        const int k = ReadKeyword(kWords, 9, line, "");
        if (k <= 0) return k < 0;
        long v = 0;
        switch (k) {
        case 1: SubValue(line, kWords[0], p.Samples); break;
        case 2: SubValue(line, kWords[1], p.Random); break;
        case 3: SubValue(line, kWords[2], p.Convex); break;
        case 4: SubGiven(line, kWords[3], p.Length, p.LengthGiven); break;
        case 5: SubGiven(line, kWords[4], p.Elevation, p.ElevationGiven); break;
        case 6: SubGiven(line, kWords[5], p.UpperAngle, p.UpperAngleGiven); break;
        case 7: SubGiven(line, kWords[6], p.LowerAngle, p.LowerAngleGiven); break;
        case 8: SubGiven(line, kWords[7], p.Depth, p.DepthGiven); break;
        case 9:
            if (SubValue(line, kWords[8], v)) p.Optimize = v != 0;
            break;
        default: break;
        }
    }
}

// Fills the same CircularSearch that ReadCircularAnalysis writes to, and adds the reverse
// curvature and the two optional limits.
bool CKessaModel::ReadGridSearch() {
    static const char* const kWords[] = {"rinc", "composite", "reverse_curvature", "elevation", "depth"};
    std::string line;
    CKessaCircularSearch& c = CircularSearch;
    while (true) {
        const int k = ReadKeyword(kWords, 5, line, "");
        if (k <= 0) return k < 0;
        long v = 0;
        switch (k) {
        case 1:
        case 2:
        case 3:
            // The first three words share one path: k picks both the word to look up and the
            // member to set, and the long is clamped to the range of int.
            if (SubValue(line, kWords[k - 1], v))
                (k == 1 ? c.RadiusIncrement : k == 2 ? c.Composite : c.ReverseCurvature) =
                    int(std::clamp(v, long(INT_MIN), long(INT_MAX)));
            break;
        case 4: SubGiven(line, kWords[3], c.Elevation, c.ElevationGiven); break;
        case 5: SubGiven(line, kWords[4], c.Depth, c.DepthGiven); break;
        default: break;
        }
    }
}

// Expects a type line followed by its point lines: four for a window, two for a line, one for a
// point. A first line without "type:" is accepted and leaves SearchFocus as it was; an unknown
// type fails.
bool CKessaModel::ReadSearchFocus() {
    std::string line;
    if (!reader_->ReadBounded(line)) return false;
    std::string type;
    if (!GetTokenAfter("type:", line, type)) return true;
    type = Lower(type);
    int count = 0;
    if (type == "window") {
        SearchFocus.Kind = 0, count = 4;
    } else if (type == "line") {
        SearchFocus.Kind = 1, count = 2;
        bool tangent = false;
        // Tangent is looked for on lines alone, and keeps its value when the key is not there.
        if (GetKeyFlag(line, "tangent", tangent)) SearchFocus.Tangent = tangent;
    } else if (type == "point") {
        SearchFocus.Kind = 2, count = 1;
    } else {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        if (!reader_->ReadBounded(line) || TokenDouble(line, "x:", x) != Token::kRead ||
            TokenDouble(line, "y:", y) != Token::kRead)
            return false;
        // Points are appended, so the list has to be empty beforehand for its length to agree with
        // Kind.
        SearchFocus.Points.insert(SearchFocus.Points.end(), {x, y});
    }
    return true;
}

// Takes all four coordinates from a single line. They are gathered in v first, so SurfaceSearch
// changes only when every one of them has been read.
bool CKessaModel::ReadAutoSearch() {
    std::string line;
    if (!reader_->ReadBounded(line)) return false;
    double v[4] = {};
    const char* keys[4] = {"x1:", "y1:", "x2:", "y2:"};
    for (int i = 0; i < 4; ++i)
        if (TokenDouble(line, keys[i], v[i]) != Token::kRead) return false;
    SurfaceSearch.X1 = v[0], SurfaceSearch.Y1 = v[1], SurfaceSearch.X2 = v[2], SurfaceSearch.Y2 = v[3];
    SurfaceSearch.AutoSearch = 1;
    return true;
}

// Reads up to four points from one line. The first two are required; the last two count only if
// all four of their numbers are there.
bool CKessaModel::ReadSlopeLimits() {
    std::string line;
    if (!reader_->ReadBounded(line)) return false;
    CKessaSlopeLimits& s = SlopeLimits;
    // Starts from the present limits, because all eight values are written back below, including
    // those whose key was not read.
    double v[8] = {s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3, s.X4, s.Y4};
    const char* keys[8] = {"x1:", "y1:", "x2:", "y2:", "x3:", "y3:", "x4:", "y4:"};
    bool read[8] = {};
    for (int i = 0; i < 8; ++i) read[i] = TokenDouble(line, keys[i], v[i]) == Token::kRead;
    s.X1 = v[0], s.Y1 = v[1], s.X2 = v[2], s.Y2 = v[3], s.X3 = v[4], s.Y3 = v[5], s.X4 = v[6], s.Y4 = v[7];
    if (!(read[0] && read[1] && read[2] && read[3])) {
        // Mode 0 marks the limits as not in use. The coordinates have been stored by now, so the
        // mode and not the numbers tells whether they count.
        s.LimitMode = 0;
        return false;
    }
    // Mode 2 means both pairs were read and mode 1 just the first. A line with x3, y3 and x4 but
    // no y4 gives mode 1.
    s.LimitMode = read[4] && read[5] && read[6] && read[7] ? 2 : 1;
    // For models below version 4.0, limits that nearly meet a vertex of the slope are moved
    // exactly onto it. This needs the slope segments to have been read already; with none, the
    // limits stay as written.
    if (Version < 4.0 && !SlopeSegments.empty()) {
        double* xs[4] = {&s.X1, &s.X2, &s.X3, &s.X4};
        double* ys[4] = {&s.Y1, &s.Y2, &s.Y3, &s.Y4};
        // In mode 1 the third and fourth points were not fully read, so just the first two are
        // moved.
        const int limits = s.LimitMode == 2 ? 4 : 2;
        for (const CKessaPolyline& seg : SlopeSegments)
            for (int i = 0; i < seg.Count && i < int(seg.Points.size()); ++i) {
                const DPoint& p = seg.Points[std::size_t(i)];
                // The limit is compared in its updated position, so when several vertices are
                // near, the last one that matches is kept.
                for (int l = 0; l < limits; ++l)
                    if (PointsNear(*xs[l], *ys[l], p.x, p.y)) *xs[l] = p.x, *ys[l] = p.y;
            }
    }
    return true;
}

// Collects surfaces until a line has neither "wedges:" nor "vertices:", which ends the list with
// success. Running out of lines is a failure. A plain surface is one vertex list, a wedge surface
// a count followed by that many vertex lists.
bool CKessaModel::ReadSurfaces() {
    std::string line;
    std::vector<DPoint> points;
    while (reader_->ReadBounded(line)) {
        std::string text;
        if (GetTokenAfter("wedges:", line, text)) {
            int n = 0;
            // A count that is no integer, is negative or exceeds the limit ends the list like any
            // foreign line. It is tested before the resize, so a wild number does not allocate
            // memory.
            if (!ToInt(text, n) || n < 0 || n > Fits(kMaxRecords)) return true;
            // A count of 0 adds no surface and has no vertex lines to skip.
            if (n < 1) continue;
            CKessaSurface surface;
            surface.Kind = 1;
            surface.Wedges.resize(std::size_t(n));
            for (int i = 0; i < n; ++i)
                if (!reader_->ReadBounded(line) || !GetTokenAfter("vertices:", line, text)) return false;
                else ParseIndexList(text, surface.Wedges[std::size_t(i)]);
            // Added after its last wedge has been read, so a wedge list that breaks off leaves no
            // partial surface behind.
            SurfaceSearch.Surfaces.push_back(std::move(surface));
        } else if (GetTokenAfter("vertices:", line, text)) {
            CKessaSurface surface;
            ParseIndexList(text, surface.VertexList);
            SurfaceSearch.Surfaces.push_back(std::move(surface));
        } else {
            return true;
        }
    }
    return false;
}

// One point per line, until a line lacks any of the four values; that line ends the list with
// success.
bool CKessaModel::ReadNodalOptimization() {
    std::string line;
    while (reader_->ReadBounded(line)) {
        CKessaNodalOptimizationPoint p;
        int lock = 0;
        if (TokenInt(line, "vertex:", p.VertexNumber) != Token::kRead ||
            TokenDouble(line, "xinc:", p.XIncrement) != Token::kRead ||
            TokenDouble(line, "yinc:", p.YIncrement) != Token::kRead || TokenInt(line, "lock:", lock) != Token::kRead)
            return true;
        // Any lock value but zero is stored as 1.
        p.Lock = lock != 0 ? 1 : 0;
        SurfaceSearch.NodalPoints.push_back(p);
    }
    return false;
}

// Same scheme as the nodal points: a grid is stored when all six values are on its line, and the
// first line that lacks one ends the list.
bool CKessaModel::ReadGrids() {
    std::string line;
    while (reader_->ReadBounded(line)) {
        CKessaSearchGrid g;
        if (TokenDouble(line, "x1:", g.X1) != Token::kRead || TokenDouble(line, "y1:", g.Y1) != Token::kRead ||
            TokenDouble(line, "x2:", g.X2) != Token::kRead || TokenDouble(line, "y2:", g.Y2) != Token::kRead ||
            TokenInt(line, "nx:", g.Nx) != Token::kRead || TokenInt(line, "ny:", g.Ny) != Token::kRead)
            return true;
        SearchGrids.push_back(g);
    }
    return false;
}

// Centres with and without a radius may be mixed, since "r:" is the one value that does not end
// the list when it is missing.
bool CKessaModel::ReadCenters() {
    std::string line;
    while (reader_->ReadBounded(line)) {
        CKessaSearchCenter c;
        if (TokenDouble(line, "x:", c.X) != Token::kRead || TokenDouble(line, "y:", c.Y) != Token::kRead) return true;
        // Kind 1 is a centre with its own radius, kind 2 one without.
        c.Kind = TokenDouble(line, "r:", c.Radius) == Token::kRead ? 1 : 2;
        // Sets the radius to a definite 0 for kind 2, whatever the failed read left in it.
        if (c.Kind == 2) c.Radius = 0.0;
        SearchCenters.push_back(c);
    }
    return false;
}
