/*
 * Parses a Kessa file made of keyword sections into the reader's own tables, then hands over to
 * the steps that convert those tables into the model. ParseSections takes one section line at a
 * time and ParseSection consumes the lines that belong to it, so each case must consume exactly
 * its own lines or the next keyword is looked for in the wrong place. Point numbers become table
 * positions as they are read, so POINT has to come before the sections that name points, and SOIL
 * before those with one line per soil.
 */
#include "exchange/kessa/kessa_section_reader.h"

#include "exchange/kessa/kessa_line_reader.h"
#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_text.h"

using namespace kessa_text;

namespace {

// The order must match the Keyword enum below, because the position found here is used as the enum
// value: "SOIL" is at position 6, which is kSoil. The assertion below checks the length, not the
// order.
const char* const kKeywords[] = {
    "FILEINFO", "TITLE", "ANALYSIS", "CONVERGE", "SIDE",    "LAMBDA",  "SOIL",   "SFUNCTION",
    "AFUNCTION", "POINT", "LINE",    "TENSION",  "GRID",    "RADIUS",  "AXIS",   "LIMIT",
    "SLIP",     "BLOCK",  "PORU",    "PIEZ",     "PCON",    "POGH",    "POGP",   "POGR",
    "PORA",     "LOAD",   "ANCHOR",  "PBOUNDARY", "SEISMIC", "NODE",   "ELEMENT", "MATLCOLOR",
};
constexpr int kKeywordCount = int(sizeof kKeywords / sizeof kKeywords[0]);
static_assert(kKeywordCount == 32);

enum Keyword {
    kFileInfo, kTitle, kAnalysis, kConverge, kSide, kLambda, kSoil, kSFunction,
    kAFunction, kPoint, kLine, kTension, kGrid, kRadius, kAxis, kLimit,
    kSlip, kBlock, kPoru, kPiez, kPcon, kPogh, kPogp, kPogr,
    kPora, kLoad, kAnchor, kPBoundary, kSeismic, kNode, kElement, kMatlColour,
};

// Where a section line's count stands.
enum Tail { kLast2, kLast3, kLast3Trimmed, kAfter5 };

constexpr int kMaxCount = CKessaModel::kMaxListEntries;

}  // namespace

CKessaSectionReader::~CKessaSectionReader() = default;

// Cuts the count out by column, not by word: with kLast2 a line ending in "12" gives 12, with
// kAfter5 the scan starts at the sixth character. A line shorter than the cut is used whole for
// the cuts from the end, but counts as empty for kAfter5. The output is written only on success.
bool CKessaSectionReader::count_from(int tail, int& count) {
    std::string_view text = line_;
    switch (tail) {
    case kLast2: text = text.substr(text.size() > 2 ? text.size() - 2 : 0); break;
    case kLast3:
    case kLast3Trimmed: text = text.substr(text.size() > 3 ? text.size() - 3 : 0); break;
    default: text = text.size() > 5 ? text.substr(5) : std::string_view(); break;
    }
    int v = 0;
    if (ScanValues(text, "%d", &v) < 1) return fail("the section line gives no count");
    if (v < 0 || v > kMaxCount) return fail("count out of range");
    count = v;
    return true;
}

// Knows only the points read so far, so a reference to a point defined later in the file fails.
bool CKessaSectionReader::resolve(int number, int& index) {
    const auto it = point_by_number_.find(number);
    if (it == point_by_number_.end()) return fail("point " + std::to_string(number) + " is not defined");
    index = it->second;
    return true;
}

// Reads n lines of one point number each and stores positions in points_, not the numbers. After a
// failure the entries already added stay in the output list.
bool CKessaSectionReader::read_point_list(CKessaLineReader& file, int n, std::vector<int>& out) {
    for (int i = 0; i < n; ++i) {
        int number = 0, index = -1;
        if (!next_line(file) || !values(1, ScanValues(line_, "%d", &number)) || !resolve(number, index))
            return false;
        out.push_back(index);
    }
    return true;
}

// Entries of a number and a line count, their lines passed over.
bool CKessaSectionReader::skip_entries(CKessaLineReader& file, int count) {
    for (int e = 0; e < count; ++e) {
        int number = 0, n = 0;
        if (!next_line(file) || !values(2, ScanValues(line_, "%d %d", &number, &n))) return false;
        if (n < 0 || n > kMaxCount) return fail("count out of range");
        if (!skip_lines(file, n)) return false;
    }
    return true;
}

// Each function is a line with its number and pair count, a name line, then one line per pair, so
// 3 pairs take five lines. The number isn't kept; a function is known by its position in the
// table, and it is added only once complete.
bool CKessaSectionReader::read_functions(CKessaLineReader& file, int count,
                                         std::vector<std::unique_ptr<CSectionFunction>>& out) {
    for (int f = 0; f < count; ++f) {
        int number = 0, n = 0;
        if (!next_line(file) || !values(2, ScanValues(line_, "%d %d", &number, &n))) return false;
        if (n < 0 || n > kMaxCount) return fail("count out of range");
        auto function = std::make_unique<CSectionFunction>();
        if (!next_line(file)) return false;
        function->Name = line_;
        for (int i = 0; i < n; ++i) {
            double x = 0.0, y = 0.0;
            if (!next_line(file) || !values(2, ScanValues(line_, "%lg %lg", &x, &y))) return false;
            function->X.push_back(x);
            function->Y.push_back(y);
        }
        out.push_back(std::move(function));
    }
    return true;
}

// Parsing ends before the model is passed to anything, so a file that doesn't parse leaves the
// model as it was. The conversions run in this order and stop at the first that fails.
bool CKessaSectionReader::Read(CKessaModel* model, CKessaLineReader* file) {
    if (model == nullptr || file == nullptr) return fail("no file is open", false);
    if (!ParseSections(*file)) return false;
    return ApplyAnalysis(*model) && ConvertSoils(*model) && ConvertGeometry(*model) && ConvertAnchors(*model);
}

bool CKessaSectionReader::ParseSections(CKessaLineReader& file) {
    while (true) {
        bool at_end = false;
        if (!next_section_line(file, at_end)) return false;
        if (at_end) return true;
        // The keyword must stand alone in the first ten columns. A count that begins within them
        // becomes part of the head and nothing matches: "SOIL 3" is refused, while "SOIL" padded
        // to ten columns and followed by 3 is found.
        const std::string_view head = TrimBoth(std::string_view(line_).substr(0, 10));
        int keyword = -1;
        for (int k = 0; k < kKeywordCount && keyword < 0; ++k)
            if (head == kKeywords[k]) keyword = k;
        if (keyword < 0) return fail("not a section line");
        if (!ParseSection(keyword, file)) return false;
    }
}

bool CKessaSectionReader::ParseSection(int keyword, CKessaLineReader& file) {
    int count = 0;
    switch (keyword) {
    case kFileInfo:
    case kConverge:
    case kSide:
    case kLambda:
    case kGrid:
    case kRadius:
    case kAxis:
    case kLimit: return skip_lines(file, 1);
    case kBlock: return skip_lines(file, 2);
    case kPcon:
    case kPogp:
    case kPogr: return true;
    // One line per soil is passed over. The soil count is -1 until SOIL has been read, and the
    // test turns that into 0 lines.
    case kPoru:
    case kPora: return skip_lines(file, soil_count_ > 0 ? soil_count_ : 0);
    case kTitle:
        if (!next_line(file)) return false;
        title1_ = line_;
        if (!next_line(file)) return false;
        title2_ = line_;
        return skip_lines(file, 2);
    case kAnalysis:
        analysis_given_ = true;
        return next_line(file) && values(6, ScanValues(line_, "%d %d %d %lg %d %d", &analysis1_, &water_method_,
                                                       &analysis3_, &units_value_, &side_, &analysis6_));
    // Five lines per soil: two of numbers, two passed over and the name, so 3 soils take 15 lines.
    // Values that aren't kept are still scanned so that the later ones land in the right
    // variables.
    case kSoil:
        if (!count_from(kLast2, count)) return false;
        soil_count_ = count;
        for (int s = 0; s < count; ++s) {
            int a1 = 0, a8 = 0, b5 = 0, b6 = 0;
            double a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0, a7 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
            if (!next_line(file) ||
                !values(8, ScanValues(line_, "%d %lg %lg %lg %lg %lg %lg %d", &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8)))
                return false;
            if (!next_line(file) || !values(6, ScanValues(line_, "%lg %lg %lg %lg %d %d", &b1, &b2, &b3, &b4, &b5, &b6)))
                return false;
            if (!skip_lines(file, 2) || !next_line(file)) return false;
            CSectionSoil soil;
            std::string_view name = line_;
            while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
            soil.Name = std::string(name);
            soil.Type = a8;
            soil.UnitWeight = a2;
            soil.S1 = a3, soil.S2 = a4, soil.S3 = a5, soil.S4 = a6;
            soil.FunctionNumber = b6;
            soil.Spare = b5;
            soils_.push_back(std::move(soil));
        }
        return true;
    case kSFunction: return count_from(kLast3, count) && read_functions(file, count, shear_functions_);
    case kAFunction: return count_from(kLast3, count) && read_functions(file, count, aniso_functions_);
    // The section ends at the line whose number equals the count, not after that many lines: with
    // count 12 and points 1, 2, 5 and 12, four lines are read.
    case kPoint:
        if (!count_from(kLast3, count)) return false;
        while (true) {
            CSectionPoint p;
            if (!next_line(file) || !values(3, ScanValues(line_, "%d %lg %lg", &p.Number, &p.X, &p.Y))) return false;
            // emplace leaves an existing entry alone, so a repeated number keeps pointing at the
            // first point, although the second is still added to the table.
            point_by_number_.emplace(p.Number, int(points_.size()));
            points_.push_back(p);
            if (p.Number == count) return true;
        }
    // Each entry is a header with its number and point count, then that many point numbers. The
    // header number is dropped, so order in the file decides the index.
    case kLine:
        if (!count_from(kLast3, count)) return false;
        for (int l = 0; l < count; ++l) {
            int number = 0, n = 0;
            if (!next_line(file) || !values(2, ScanValues(line_, "%d %d", &number, &n))) return false;
            if (n < 0 || n > kMaxCount) return fail("count out of range");
            std::vector<int> list;
            if (!read_point_list(file, n, list)) return false;
            lines_.push_back(std::move(list));
        }
        return true;
    case kTension: {
        int first = 0, n = 0;
        double second = 0.0, fourth = 0.0;
        if (!next_line(file) ||
            !values(5, ScanValues(line_, "%d %lg %lg %lg %d", &first, &second, &tension_fill_, &fourth, &n)))
            return false;
        if (n < 0 || n > kMaxCount) return fail("count out of range");
        // A later TENSION section replaces the list of an earlier one instead of adding to it.
        tension_points_.clear();
        return read_point_list(file, n, tension_points_);
    }
    case kSlip:
        return count_from(kAfter5, count) && skip_entries(file, count);
    case kPBoundary:
        return count_from(kLast3, count) && skip_entries(file, count);
    case kPiez:
        if (!count_from(kAfter5, count)) return false;
        for (int l = 0; l < count; ++l) {
            int number = 0, n = 0, third = 0;
            if (!next_line(file) || !values(3, ScanValues(line_, "%d %d %d", &number, &n, &third))) return false;
            if (n < 0 || n > kMaxCount) return fail("count out of range");
            std::vector<int> list;
            if (!read_point_list(file, n, list)) return false;
            piezos_.push_back(std::move(list));
        }
        return true;
    case kPogh:
        if (!count_from(kAfter5, count)) return false;
        // Ends when the number read equals the count, as POINT does, but a count of 0 reads no
        // lines here.
        while (count >= 1) {
            int number = 0;
            CSectionHeadValue h;
            if (!next_line(file) || !values(2, ScanValues(line_, "%d %lg", &number, &h.Value)) ||
                !resolve(number, h.Point))
                return false;
            head_values_.push_back(h);
            if (number == count) break;
        }
        return true;
    case kLoad:
        if (!count_from(kLast3Trimmed, count)) return false;
        // count_from has refused negative counts, so only 0 skips the loop. A load is stored after
        // its point resolves, so it never carries the -1 default.
        while (count != 0) {
            int number = 0;
            CSectionLoad l;
            if (!next_line(file) || !values(3, ScanValues(line_, "%d %lg %lg", &number, &l.Magnitude, &l.Direction)) ||
                !resolve(number, l.Point))
                return false;
            loads_.push_back(l);
            if (number == count) break;
        }
        return true;
    case kAnchor:
        if (!count_from(kLast3, count)) return false;
        // Anchors are read by a plain count of lines, whatever numbers they carry, and both ends
        // must resolve before one is stored.
        for (int a = 0; a < count; ++a) {
            int number = 0, first = 0, second = 0;
            CSectionAnchor anchor;
            if (!next_line(file) || !values(6, ScanValues(line_, "%d %lg %d %d %lg %d", &number, &anchor.LoadValue,
                                                          &first, &second, &anchor.BondValue,
                                                          &anchor.PropertyValue)) ||
                !resolve(first, anchor.First) || !resolve(second, anchor.Second))
                return false;
            anchors_.push_back(anchor);
        }
        return true;
    case kSeismic: {
        double second = 0.0, fourth = 0.0;
        return next_line(file) &&
               values(4, ScanValues(line_, "%lg %lg %lg %lg", &seismic_, &second, &seismic_v_, &fourth));
    }
    case kNode:
    case kElement: return count_from(kLast3, count) && skip_lines(file, count);
    case kMatlColour:
        // Colours are matched by position: the second line colours the second soil whatever its
        // first value says. Without an earlier SOIL section no line is read and colours_given_
        // stays false.
        for (int s = 0; s < soil_count_; ++s) {
            int first = 0, r = 0, g = 0, b = 0;
            if (!next_line(file) || !values(4, ScanValues(line_, "%d %d %d %d", &first, &r, &g, &b))) return false;
            if (std::size_t(s) < soils_.size()) {
                soils_[std::size_t(s)].Red = r;
                soils_[std::size_t(s)].Green = g;
                soils_[std::size_t(s)].Blue = b;
            }
            colours_given_ = true;
        }
        return true;
    default: return fail("not a section line");
    }
}
