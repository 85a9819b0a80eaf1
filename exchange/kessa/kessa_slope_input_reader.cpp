/*
 * Parses a sectioned slope input text into the reader's own tables, then runs the conversion steps
 * that fill the model from them. A loop matches the first six characters of each section line to a
 * keyword, and one switch consumes the data lines that section announces. The counts in the text
 * alone decide where a section ends, so a count that is too small makes the next data line fail as
 * a section line. List sections append to their tables, and a failed read or check returns false
 * through the callers, so conversion starts only after the whole text has parsed.
 */
#include "exchange/kessa/kessa_slope_input_reader.h"

#include <algorithm>
#include <cstdlib>

#include "exchange/kessa/kessa_line_reader.h"
#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_text.h"

using namespace kessa_text;

namespace {

// The position in this table is the value of enum Keyword, so both lists must keep the same order.
// An entry may have at most six characters, because a section line is cut there before the
// comparison.
const char* const kKeywords[] = {
    "PROFIL", "CRACK", "SOIL",   "REINF", "NLSOIL", "ANISO", "WATER", "PWGRID", "CIRCLE",
    "CIRCL2", "RANDOM", "BLOCK", "BLOCK2", "SURF2", "SURFAC", "EQUAKE", "LOADS", "LIMITS",
};
constexpr int kKeywordCount = int(sizeof kKeywords / sizeof kKeywords[0]);
// This catches an entry added or lost, but not two entries swapped.
static_assert(kKeywordCount == 18);

enum Keyword {
    kProfil, kCrack, kSoil, kReinf, kNlSoil, kAniso, kWater, kPwGrid, kCircle,
    kCircl2, kRandom, kBlock, kBlock2, kSurf2, kSurfac, kEquake, kLoads, kLimits,
};

constexpr int kMaxCount = CKessaModel::kMaxListEntries;
constexpr double kFloatMax = 3.4028234663852886e+38;

// Leading blanks stay, so trimming a section head does not make an indented keyword match.
std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

CSlopeInputReader::~CSlopeInputReader() = default;

// Takes one count from a line of its own. Zero is valid and gives an empty list; a negative count
// or one above kMaxCount fails before a caller's loop can use it.
bool CSlopeInputReader::read_count(CKessaLineReader& file, int& count) {
    if (!next_line(file) || !values(1, ScanValues(line_, "%d", &count))) return false;
    return (count >= 0 && count <= kMaxCount) || fail("count out of range");
}

bool CSlopeInputReader::starts_polyline(std::size_t i) const {
    return i == 0 || (i < starts_.size() && starts_[i]);
}

bool CSlopeInputReader::Read(CKessaModel* model, CKessaLineReader* file) {
    if (model == nullptr || file == nullptr) return fail("no file is open", false);
    if (!ParseSections(*file)) return false;
    // Units are set before the conversions run, so a conversion that fails leaves a model already
    // changed. The chain stops at the first step that answers false.
    model->Units = imperial_ ? "imperial" : "metric";
    return ConvertSoils(*model) && ConvertGeometry(*model) && ConvertGridPoints(*model) && ConvertLoads(*model);
}

bool CSlopeInputReader::ParseSections(CKessaLineReader& file) {
    while (true) {
        bool at_end = false;
        if (!next_section_line(file, at_end)) return false;
        if (at_end) return true;
        // "SOIL  " becomes "SOIL", "SURFACE" is cut to "SURFAC", and "BLOCK 3" gives "BLOCK" while
        // "BLOCK2" stays distinct.
        const std::string_view head = TrimEnd(std::string_view(line_).substr(0, 6));
        if (head == "PROFIL") {
            // The unit is read from the last two characters of the trimmed line. "PROFIL m" leaves
            // " m", hence "m" and metric; "PROFIL cm" leaves "cm" and counts as imperial, as does
            // a capital "M". The min keeps substr inside a line shorter than two characters.
            std::string_view tail = TrimEnd(line_);
            tail = TrimBoth(tail.substr(tail.size() - std::min<std::size_t>(2, tail.size())));
            imperial_ = tail != "m";
        }
        int keyword = -1;
        for (int k = 0; k < kKeywordCount && keyword < 0; ++k)
            if (head == kKeywords[k]) keyword = k;
        if (keyword < 0) {
            // Tested on the full line because head holds six characters only; it just selects a
            // more precise message.
            if (line_.compare(0, 9, "UNDRAINED") == 0) return fail("UNDRAINED sections are not supported");
            return fail("not a section line");
        }
        if (!ParseSection(keyword, file)) return false;
    }
}

bool CSlopeInputReader::ParseSection(int keyword, CKessaLineReader& file) {
    int n = 0;
    switch (keyword) {
    case kProfil: {
        if (!next_line(file)) return false;
        title_ = line_;
        int s = 0;
        if (!next_line(file) || !values(2, ScanValues(line_, "%d %d", &n, &s))) return false;
        if (n < 0 || n > kMaxCount || s < 0 || s > kMaxCount) return fail("count out of range");
        // The inverted extremes let the first line set both values. With n = 0 they stay inverted,
        // highest below lowest.
        highest_y_ = -kFloatMax;
        lowest_y_ = kFloatMax;
        for (int i = 0; i < n; ++i) {
            CSlopeProfileLine l;
            if (!next_line(file) || !values(5, ScanValues(line_, "%lg %lg %lg %lg %d", &l.X1, &l.Y1, &l.X2, &l.Y2,
                                                          &l.Soil)))
                return false;
            // Surface and subsurface lines both count here, so this must stay ahead of the
            // continue below.
            highest_y_ = std::max({highest_y_, l.Y1, l.Y2});
            lowest_y_ = std::min({lowest_y_, l.Y1, l.Y2});
            if (i < s) {
                surface_.push_back(l);
                continue;
            }
            if (!subsurface_.empty()) {
                const CSlopeProfileLine& previous = subsurface_.back();
                if (l.X1 != previous.X2 && l.Y1 != previous.Y2) {
                    // The size before the push is the index of the line about to be stored. If the
                    // fourth subsurface line breaks, breaks_ gets 3 and starts_ grows to four
                    // flags, the gap filled with 0 and the last set to 1.
                    breaks_.push_back(int(subsurface_.size()));
                    starts_.resize(subsurface_.size() + 1, 0);
                    starts_.back() = 1;
                }
            }
            subsurface_.push_back(l);
        }
        return true;
    }
    // The data lines of these sections are passed over without being stored, but they must be
    // consumed to reach the next section line.
    case kCrack:
    case kReinf:
    case kSurf2: return skip_lines(file, 1);
    case kCircle:
    case kCircl2:
    case kRandom: return skip_lines(file, 3);
    case kAniso: return fail("ANISO sections are not supported");
    case kSoil:
        if (!read_count(file, n)) return false;
        for (int i = 0; i < n; ++i) {
            CSlopeSoil s;
            if (!next_line(file) || !values(7, ScanValues(line_, "%lg %lg %lg %lg %lg %lg %d", &s.R1, &s.R2, &s.R3,
                                                          &s.R4, &s.R5, &s.R6, &s.PiezoNumber)))
                return false;
            soils_.push_back(s);
        }
        return true;
    case kNlSoil:
        if (!read_count(file, n)) return false;
        // nonlinear_ is a fixed array indexed by e, so the count has to be checked before the
        // loop.
        if (n > kNonlinearSoils) return fail("more than 20 nonlinear soils");
        for (int e = 0; e < n; ++e) {
            int soil = 0, m = 0;
            if (!next_line(file) || !values(2, ScanValues(line_, "%d %d", &soil, &m))) return false;
            if (m < 0 || m > kMaxCount) return fail("count out of range");
            CSlopeNonlinearSoil entry;
            entry.SoilNumber = soil;
            for (int i = 0; i < m; ++i) {
                double normal = 0.0, shear = 0.0;
                if (!next_line(file) || !values(2, ScanValues(line_, "%lg %lg", &normal, &shear))) return false;
                entry.Normal.push_back(normal);
                entry.Shear.push_back(shear);
            }
            // Slots follow the order in the section, not the soil number, and a later NLSOIL
            // section writes from slot 0 again. An entry is moved in only when complete.
            nonlinear_[std::size_t(e)] = std::move(entry);
        }
        return true;
    case kWater:
        if (!next_line(file) || !values(2, ScanValues(line_, "%d %lg", &n, &water_value_))) return false;
        if (n < 0 || n > kMaxCount) return fail("count out of range");
        for (int l = 0; l < n; ++l) {
            int m = 0;
            if (!next_line(file) || !values(1, ScanValues(line_, "%d", &m))) return false;
            // The sign of m picks the kind of list and its magnitude is the number of points: -3
            // reads three points into other_water_. A zero takes a slot of other_water_ and leaves
            // it empty.
            if (m < -kMaxCount || m > kMaxCount) return fail("count out of range");
            // A reference, so the increment below advances the member counter and a second WATER
            // section continues in the next free slot.
            int& used = m > 0 ? positive_lists_ : other_lists_;
            if (used >= kWaterLists) return fail("more than six water lines of one kind");
            std::vector<DPoint>& list = (m > 0 ? positive_water_ : other_water_)[std::size_t(used++)];
            for (int i = 0; i < std::abs(m); ++i) {
                DPoint p;
                if (!next_line(file) || !values(2, ScanValues(line_, "%lg %lg", &p.x, &p.y))) return false;
                list.push_back(p);
            }
        }
        return true;
    case kPwGrid:
        if (!read_count(file, n)) return false;
        for (int i = 0; i < n; ++i) {
            CSlopeGridPoint g;
            if (!next_line(file) || !values(3, ScanValues(line_, "%lg %lg %lg", &g.X, &g.Y, &g.Value))) return false;
            grid_.push_back(g);
        }
        return true;
    case kBlock:
    case kBlock2: {
        int first = 0;
        double third = 0.0;
        // The second number is the count of data lines to pass over; the other two only have to
        // convert.
        if (!next_line(file) || !values(3, ScanValues(line_, "%d %d %lg", &first, &n, &third))) return false;
        if (n < 0 || n > kMaxCount) return fail("count out of range");
        return skip_lines(file, n);
    }
    case kSurfac:
        if (!read_count(file, n)) return false;
        for (int i = 0; i < n; ++i) {
            DPoint p;
            if (!next_line(file) || !values(2, ScanValues(line_, "%lg %lg", &p.x, &p.y))) return false;
            trial_.push_back(p);
        }
        return true;
    case kEquake: return next_line(file) && values(2, ScanValues(line_, "%lg %lg", &equake1_, &equake2_));
    case kLoads:
        if (!read_count(file, n)) return false;
        for (int i = 0; i < n; ++i) {
            CSlopeLoad l;
            if (!next_line(file) ||
                !values(4, ScanValues(line_, "%lg %lg %lg %lg", &l.X1, &l.X2, &l.Magnitude, &l.Direction)))
                return false;
            loads_.push_back(l);
        }
        return true;
    case kLimits: {
        int k = 0;
        if (!next_line(file) || !values(2, ScanValues(line_, "%d %d", &n, &k))) return false;
        if (n < 0 || n > kMaxCount || k < 0 || k > kMaxCount) return fail("count out of range");
        // The first k lines go to bottom_ and the rest to limits_: with n = 3 and k = 1, one and
        // two. Only coordinates are read, so Soil keeps its -1.
        for (int i = 0; i < n; ++i) {
            CSlopeProfileLine l;
            if (!next_line(file) || !values(4, ScanValues(line_, "%lg %lg %lg %lg", &l.X1, &l.Y1, &l.X2, &l.Y2)))
                return false;
            (i < k ? bottom_ : limits_).push_back(l);
        }
        return true;
    }
    default: return fail("not a section line");
    }
}
