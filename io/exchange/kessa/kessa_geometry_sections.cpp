/*
 * Turns the geometry, load, pore pressure, tension crack and side force sections of a Kessa text
 * file into the model's lists. Lines come one at a time from reader_. Sections made of "vertices:"
 * lines share ForEachListLine for the loop and ReadVertexList for turning vertex numbers into
 * coordinates, so the vertex table has to be filled before they are read. In the readers that
 * loop, true means that a line which could not be taken as an entry ended the section, and false
 * that the reader had no further line to give.
 */
#include "io/exchange/kessa/kessa_line_reader.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/kessa/kessa_section_text.h"

using namespace kessa_text;

// Fills numbers with the line's 1-based vertex numbers and points with their coordinates, the two
// in step. A list is taken whole or not at all: with five vertices, a list of 1, 2 and 9 counts
// one skipped entry and leaves both outputs empty. A missing or empty list also gives false but is
// not counted.
bool CKessaModel::ReadVertexList(std::string_view line, std::vector<int>& numbers, std::vector<DPoint>& points) {
    std::string text;
    numbers.clear();
    points.clear();
    if (!GetTokenAfter("vertices:", line, text)) return false;
    ParseIndexList(text, numbers);
    for (int n : numbers)
        if (n < 1 || n > GetVertexCount()) {
            ++skipped_entries_;
            numbers.clear();
            return false;
        }
    if (numbers.empty()) return false;
    // The spare place lets ReadCells and ReadExterior append the closing point without a
    // reallocation.
    points.reserve(numbers.size() + 1);
    for (int n : numbers) points.push_back(Vertices[std::size_t(n - 1)]);
    return true;
}

namespace {

// Each line of a vertex-list section: false ends it (no "vertices:").
template <typename Read, typename Add>
bool ForEachListLine(Read&& read, Add&& add) {
    std::string line;
    while (read(line)) {
        std::string text;
        if (!CKessaModel::GetTokenAfter("vertices:", line, text)) return true;
        // A line whose list add turns down is passed over and the section goes on; only a missing
        // "vertices:" ends it.
        add(line);
    }
    return false;
}

}  // namespace

// Takes one vertex per line, a leading number followed by "x:" and "y:". The number is also held
// against the file size: in a file of 100 bytes a vertex numbered 51 ends the section just as a
// foreign line would.
bool CKessaModel::ReadVertices() {
    std::string line;
    while (reader_->ReadBounded(line)) {
        int n = 0;
        double x = 0.0, y = 0.0;
        // Numbers may leave gaps, but one past the vertices the whole file
        // could number would size the table from nothing.
        if (ScanValues(line, "%d", &n) != 1 || n < 1 || n > kMaxListEntries ||
            std::size_t(n) > reader_->FileBytes() / 2 ||
            TokenDouble(line, "x:", x) != Token::kRead || TokenDouble(line, "y:", y) != Token::kRead)
            return true;
        SetVertex(n, x, y);
    }
    return false;
}

// Cells are stored closed: the first vertex is repeated at the end of both lists, while Count is
// taken before that and leaves the repeat out. A triangle thus has a Count of 3 and four points.
bool CKessaModel::ReadCells() {
    // Lives outside the callback because it carries the last soil number from one cell to the
    // next.
    int soil = 0;
    return ForEachListLine([&](std::string& l) { return reader_->ReadBounded(l); },
                           [&](const std::string& line) {
                               CKessaPolyline cell;
                               if (!ReadVertexList(line, cell.VertexNumbers, cell.Points)) return;
                               cell.Count = int(cell.VertexNumbers.size());
                               cell.VertexNumbers.push_back(cell.VertexNumbers[0]);
                               cell.Points.push_back(cell.Points[0]);
                               cell.Tag = -1;
                               std::string material;
                               if (GetTokenAfter("material:", line, material)) {
                                   int n = 0;
                                   // A material that yields no soil number takes that of the cell
                                   // before it: after a cell of soil 3 the tag is 3 again, and
                                   // before any numbered cell it is 0. A cell with no "material:"
                                   // at all keeps -1.
                                   if (WordNumber(material, "soil", n)) soil = n;
                                   cell.Tag = soil;
                               }
                               Cells.push_back(std::move(cell));
                           });
}

// Piezometric lines stay open, so Count equals the length of both lists.
bool CKessaModel::ReadPiezos() {
    return ForEachListLine([&](std::string& l) { return reader_->ReadWhole(l); },
                           [&](const std::string& line) {
                               CKessaPolyline p;
                               if (!ReadVertexList(line, p.VertexNumbers, p.Points)) return;
                               p.Count = int(p.VertexNumbers.size());
                               p.Tag = -1;
                               // The result is not checked: a line is kept whether or not its id
                               // can be read.
                               TokenInt(line, "id:", p.Tag);
                               Piezos.push_back(std::move(p));
                           });
}

bool CKessaModel::ReadSlope() {
    const bool ended = ForEachListLine([&](std::string& l) { return reader_->ReadWhole(l); },
                                       [&](const std::string& line) {
                                           CKessaPolyline p;
                                           if (!ReadVertexList(line, p.VertexNumbers, p.Points)) return;
                                           p.Count = int(p.VertexNumbers.size());
                                           p.Tag = -1;
                                           SlopeSegments.push_back(std::move(p));
                                       });
    // Duplicates are removed only when another line has ended the section; if the lines run out
    // first, the list stays as read.
    if (ended) RemoveDuplicateSlopeSegments();
    return ended;
}

// From the last segment to the first: a segment whose first two numbers are
// equal, or equal an earlier segment's in either order, goes.
void CKessaModel::RemoveDuplicateSlopeSegments() {
    // False for an entry with fewer than two numbers; such an entry is neither removed nor
    // compared with others.
    auto pair_of = [](const CKessaPolyline& p, int& a, int& b) {
        if (p.VertexNumbers.size() < 2) return false;
        a = p.VertexNumbers[0];
        b = p.VertexNumbers[1];
        return true;
    };
    // Going backwards keeps the indices still to be visited valid after an erase, and lets the
    // earliest of several equal segments survive. Of 1-2, 2-3 and 2-1 the last goes, because it
    // matches the first reversed.
    for (std::size_t i = SlopeSegments.size(); i-- > 0;) {
        int a = 0, b = 0;
        if (!pair_of(SlopeSegments[i], a, b)) continue;
        bool remove = a == b;
        for (std::size_t j = 0; j < i && !remove; ++j) {
            int c = 0, d = 0;
            if (pair_of(SlopeSegments[j], c, d)) remove = (a == c && b == d) || (a == d && b == c);
        }
        if (remove) SlopeSegments.erase(SlopeSegments.begin() + std::ptrdiff_t(i));
    }
}

bool CKessaModel::ReadExterior() {
    return ForEachListLine([&](std::string& l) { return reader_->ReadWhole(l); },
                           [&](const std::string& line) {
                               CKessaPolyline p;
                               if (!ReadVertexList(line, p.VertexNumbers, p.Points)) return;
                               p.Count = int(p.VertexNumbers.size());
                               // Only the points are closed. VertexNumbers keeps its length, so
                               // unlike in a cell it is one shorter than Points.
                               p.Points.push_back(p.Points[0]);
                               p.Tag = -1;
                               ExteriorBoundary.push_back(std::move(p));
                           });
}

// The section is a single line. False means only that there was no line; one without a usable list
// gives true and leaves TensionCrackLines as it was.
bool CKessaModel::ReadTensionCrack() {
    std::string line;
    if (!reader_->ReadWhole(line)) return false;
    CKessaPolyline p;
    std::vector<int> numbers;
    if (ReadVertexList(line, numbers, p.Points)) {
        p.Count = int(numbers.size());
        p.Tag = -1;
        // Replaces whatever the list held, so there is at most one crack line after a successful
        // read. Its numbers went into a local, which leaves the polyline's own VertexNumbers
        // empty.
        TensionCrackLines.assign(1, std::move(p));
    }
    return true;
}

bool CKessaModel::ReadWaterTable() {
    return ForEachListLine([&](std::string& l) { return reader_->ReadWhole(l); },
                           [&](const std::string& line) {
                               CKessaPolyline p;
                               if (!ReadVertexList(line, p.VertexNumbers, p.Points)) return;
                               p.Count = int(p.VertexNumbers.size());
                               p.Tag = 1;
                               // The model has one water table: when several lines are usable, the
                               // last one stands.
                               WaterTable = std::move(p);
                           });
}

// Reads one load per line. The second load value and the stage are carried from line to line, so a
// load can depend on those before it.
bool CKessaModel::ReadForces() {
    std::string line;
    bool have_load2 = false;
    double last_load2 = 0.0;
    int stage2 = 0;
    while (reader_->ReadBounded(line)) {
        CKessaLoad l;
        if (TokenDouble(line, "y1:", l.Y1) != Token::kRead || TokenInt(line, "type:", l.Type) != Token::kRead ||
            TokenDouble(line, "x1:", l.X1) != Token::kRead)
            return true;
        double load2 = 0.0;
        bool given = false;
        if (l.Type == 0) {
            if (TokenDouble(line, "x2:", l.X2) != Token::kRead || TokenDouble(line, "y2:", l.Y2) != Token::kRead)
                return true;
            given = TokenDouble(line, "load2:", load2) == Token::kRead;
        } else {
            // Any type but 0 acts at one point, so its second end is set to the first.
            l.X2 = l.X1;
            l.Y2 = l.Y1;
        }
        if (TokenDouble(line, "angle:", l.Angle) != Token::kRead || TokenDouble(line, "load:", l.Load) != Token::kRead)
            return true;
        int s = 0;
        // Only 0 and 1 are taken as a stage. With any other value, or none, the load gets the
        // stage of the last line that gave one, or 0 at the start.
        if (TokenInt(line, "stage2:", s) == Token::kRead && (s == 0 || s == 1)) stage2 = s;
        // A type 0 load needs two distinct ends; one whose ends coincide ends the section and is
        // not stored.
        if (l.Type == 0 && DPoint{l.X1, l.Y1}.is_equal(DPoint{l.X2, l.Y2})) return true;
        if (given) {
            have_load2 = true;
            last_load2 = load2;
        }
        // A type 0 load without "load2:" takes the last one given. After a load of 10 with load2
        // 20, a line with load 5 alone runs from 5 to 20. Before any load2 has been given, both
        // ends get the load itself.
        l.Load2 = l.Type == 0 && have_load2 ? last_load2 : l.Load;
        l.Stage2 = stage2;
        Loads.push_back(l);
    }
    return false;
}

// Converts each value to a pressure while reading, so the water method and GammaW must be known
// before this section is read.
bool CKessaModel::ReadPorePressures() {
    const int method = GetWaterMethod();
    std::string line;
    while (reader_->ReadBounded(line)) {
        CKessaPorePressure p;
        if (TokenDouble(line, "v:", p.Value) != Token::kRead || TokenDouble(line, "x:", p.X) != Token::kRead ||
            TokenDouble(line, "y:", p.Y) != Token::kRead)
            return true;
        // Method 2 gives a total head and method 3 a pressure head; otherwise the value already is
        // the pressure. With GammaW 9.81, a method 2 value of 12 at y 10 gives 9.81 * (12 - 10) =
        // 19.62, the same as a method 3 value of 2.
        p.PorePressure = method == 2 ? GammaW * (p.Value - p.Y) : method == 3 ? GammaW * p.Value : p.Value;
        PorePressures.push_back(p);
    }
    return false;
}

bool CKessaModel::ReadTensionCrackProperties() {
    std::string line;
    if (!reader_->ReadBounded(line)) return false;
    std::string type;
    if (!GetTokenAfter("type:", line, type)) return false;
    type = Lower(type);
    CKessaTensionCrackWater& w = TensionCrackWater;
    // Most types are matched by their first letters, so longer endings pass too, but "depth" and
    // "piezo" must match whole. A type shorter than the prefix does not match.
    if (type.compare(0, 3, "dry") == 0) {
        w.Condition = 0, w.PercentFilled = 0.0;
    } else if (type.compare(0, 5, "fille") == 0) {
        w.Condition = 1, w.PercentFilled = 100.0;
    } else if (type.compare(0, 9, "intersect") == 0) {
        w.Condition = 3, w.PercentFilled = 0.0;
    } else if (type.compare(0, 7, "percent") == 0) {
        w.Condition = 2, w.PercentFilled = 0.0;
    } else if (type.compare(0, 7, "elevati") == 0) {
        w.Condition = 4, w.Elevation = 0.0;
    } else if (type == "depth") {
        w.Condition = 5, w.WaterDepth = 0.0;
    } else if (type == "piezo") {
        w.Condition = 6, w.PiezoNumber = -1;
    }
    // Conditions 0, 1 and 3 need nothing more from the line. For the others the value is required,
    // and the read fails without it.
    switch (w.Condition) {
    case 2: return TokenDouble(line, "perc:", w.PercentFilled) == Token::kRead;
    case 4: return TokenDouble(line, "elev:", w.Elevation) == Token::kRead;
    case 5: return TokenDouble(line, "waterdepth:", w.WaterDepth) == Token::kRead;
    case 6: return TokenInt(line, "num:", w.PiezoNumber) == Token::kRead;
    default: return true;
    }
}

bool CKessaModel::ReadSideForceFunction() {
    // The function is read only when bit 128 is set in Methods; otherwise the stored one is not
    // touched.
    if ((Methods & 128) == 0) return true;
    SideForceFunction.FunctionType = -1;
    SideForceFunction.Points.clear();
    std::string line;
    if (!FindLine("side force function", line)) return fail("no \"side force function\" line", false);
    if (!reader_->ReadBounded(line)) return fail("the file ends after the \"side force function\" line", false);
    std::string type;
    // A line with no type is accepted and leaves FunctionType at -1 with no points.
    if (!GetTokenAfter("type:", line, type)) return true;
    type = Lower(type);
    static const char* const kTypes[] = {"constant", "trapezoid", "half_sine", "clipped_sine", "general"};
    int code = -1;
    // The position in kTypes is the code that gets stored, so the order of that table must not
    // change.
    for (int i = 0; i < 5; ++i)
        if (type == kTypes[i]) code = i;
    if (code < 0) return fail("the side force function type \"" + type + "\" is not known");
    SideForceFunction.FunctionType = code;
    // A trapezoid has four point lines and a clipped sine two; constant and half_sine have none.
    // Only the general type states its own count, in "num:", where a missing token means no points
    // and a malformed one fails.
    int count = code == 1 ? 4 : code == 3 ? 2 : 0;
    if (code == 4) {
        const Token t = TokenInt(line, "num:", count);
        if (t == Token::kAbsent) count = 0;
        if (t == Token::kBad || count < 0 || count > kMaxListEntries)
            return fail("the side force function's \"num:\" is not a count");
    }
    // The count is known beforehand, so a line that is not a point fails the read here instead of
    // ending the section.
    for (int i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        if (!reader_->ReadBounded(line) || TokenDouble(line, "x:", x) != Token::kRead ||
            TokenDouble(line, "y:", y) != Token::kRead)
            return fail("a side force function point is missing");
        SideForceFunction.Points.insert(SideForceFunction.Points.end(), {x, y});
    }
    return true;
}
