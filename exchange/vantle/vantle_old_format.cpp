// The older plain Vantle2D format: groups of numbers read forward from the
// file, with comment lines starting "*" between them.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "framework/core/file_section.h"
#include "exchange/vantle/vantle_file.h"
#include "exchange/vantle/vantle_text.h"
#include "plat/text.h"

namespace {

// Carries a failed read's text to ReadOldFormat.
struct OldFormatError {
    std::string text;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The file's bytes; false with errno set when it cannot be read.
bool LoadText(const std::filesystem::path& path, std::string& text) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    text.clear();
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
    return !std::ferror(file.get());
}

// The 1-based number of the first line above the cap; 0 when none is.
int FindLongLine(const std::string& text) {
    int line = 1;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (end - begin > kVantleMaxLineLength) return line;
        begin = end + 1;
        ++line;
    }
    return 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The file read forward the way a formatted stream read takes it: numbers
// across line ends, a group's trailing blanks taken with it.
class OldFormatStream {
public:
    explicit OldFormatStream(const std::string& text) : text_(text) {}

    // While the next character is "*", that line (at most 255 characters)
    // is skipped.
    void SkipComments() {
        while (pos_ < text_.size() && text_[pos_] == '*') SkipLine();
    }
    // At most 255 characters, up to and with the line feed; false at the end.
    bool SkipLine(std::string* line = nullptr) {
        if (pos_ >= text_.size()) return false;
        const std::size_t limit = std::min(text_.size(), pos_ + 255);
        std::size_t end = pos_;
        while (end < limit && text_[end] != '\n') ++end;
        if (end < limit) ++end;
        if (line) line->assign(text_, pos_, end - pos_);
        pos_ = end;
        return true;
    }

    // Every value of the group, then the blanks after it; a value that does
    // not convert (or the end of the file) fails the read.
    template <class... Values>
    void Scan(Values&... values) {
        SkipComments();
        SkipBlanks();
        group_line_ = LineNumber();
        (Read(values), ...);
        SkipBlanks();
    }

    // The 1-based line the last group began on.
    int GroupLine() const { return group_line_; }

private:
    // Counted forward from where the last count ended: the position only
    // moves forward.
    int LineNumber() {
        line_ += static_cast<int>(std::count(text_.begin() + static_cast<long>(counted_),
                                             text_.begin() + static_cast<long>(pos_), '\n'));
        counted_ = pos_;
        return line_;
    }
    void SkipBlanks() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }
    void Read(int& value) {
        SkipBlanks();
        if (pos_ >= text_.size()) throw OldFormatError{kVantleInvalidFormat};
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        errno = 0;
        const long read = std::strtol(begin, &end, 10);
        if (end == begin || errno == ERANGE || read < INT32_MIN || read > INT32_MAX)
            throw OldFormatError{kVantleInvalidFormat};
        pos_ += static_cast<std::size_t>(end - begin);
        value = static_cast<int>(read);
    }
    // "nan", "inf" and 1e999 (read as an infinity) are refused with their
    // line: no stress, property or point is made of them.
    void Read(double& value) {
        SkipBlanks();
        if (pos_ >= text_.size()) throw OldFormatError{kVantleInvalidFormat};
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        const double read = std::strtod(begin, &end);
        if (end == begin) throw OldFormatError{kVantleInvalidFormat};
        if (!std::isfinite(read)) throw OldFormatError{plat::format_c(kVantleNotFinite, LineNumber())};
        pos_ += static_cast<std::size_t>(end - begin);
        value = read;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    std::size_t counted_ = 0;
    int line_ = 1;
    int group_line_ = 1;
};

int CheckedCount(int line, int count) {
    if (count < 0 || count > kVantleMaxCount) throw OldFormatError{plat::format_c(kVantleCountOutOfRange, line)};
    return count;
}

// Every number read is finite; a point farther out than any model is damage.
void CheckPoint(int line, const DPoint& p) {
    if (!(std::fabs(p.x) <= kVantleMaxCoordinate) || !(std::fabs(p.y) <= kVantleMaxCoordinate))
        throw OldFormatError{plat::format_c(kVantleCoordinateOutOfRange, line)};
}

}  // namespace

bool CheckVantleLineLengths(const std::filesystem::path& path, std::string& error) {
    std::string text;
    if (!LoadText(path, text)) {
        const int code = errno;
        error = OpenErrorText(code);
        return false;
    }
    if (const int line = FindLongLine(text)) {
        error = plat::format_c(kVantleLineTooLong, line);
        return false;
    }
    return true;
}

bool CVantleFile::ReadOldFormat(const std::filesystem::path& path) {
    set_error_text(std::string());
    std::string text;
    if (!LoadText(path, text)) {
        const int code = errno;
        set_error_text(OpenErrorText(code));
        return false;
    }
    CVantleAnalysisData& data = analysis_data;
    CVantleProjectInfo& info = project_info;
    try {
        if (const int line = FindLongLine(text)) throw OldFormatError{plat::format_c(kVantleLineTooLong, line)};
        OldFormatStream in(text);
        in.SkipComments();
        in.SkipLine();
        in.SkipLine();

        int count = 0, field_code = 0, model_type = 0, strength_code = 0, grids = 0, ignored = 0;
        in.Scan(count, field_code, model_type, strength_code, grids, ignored, ignored, info.element_type,
                info.solution_method);
        if (model_type != 1) throw OldFormatError{model_type < 0 ? kVantleHalfspace : kVantleSymmetry};
        const int header_line = in.GroupLine();
        CheckedCount(header_line, count);
        CheckedCount(header_line, grids);

        std::vector<OldSegment> segments;
        for (int i = 0; i < count; ++i) {
            OldSegment s;
            in.Scan(s.index, s.kind, s.code, s.start.x, s.start.y, s.end.x, s.end.y, s.values[0], s.values[1],
                    s.values[2], s.extra_code, s.extra_value, s.pressure);
            CheckPoint(in.GroupLine(), s.start);
            CheckPoint(in.GroupLine(), s.end);
            if (s.kind == 2) {
                in.SkipComments();
                std::string line;
                int first = 0;
                if (!in.SkipLine(&line) || std::sscanf(line.c_str(), "%d", &first) != 1)
                    throw OldFormatError{kVantleInvalidFormat};
            }
            segments.push_back(s);
        }
        ChainBoundarySegments(segments);

        double skipped[2];
        in.Scan(skipped[0], skipped[1]);

        // The elastic choice goes by the first segment's kind.
        if (segments.empty()) throw OldFormatError{kVantleInvalidFormat};
        if (segments.front().kind > 2) {
            in.Scan(data.Em1, data.Em2, data.G12, data.pr1Z, data.pr12, data.angle1X);
            info.elastic_type = 1;
        } else {
            in.Scan(data.Em, data.poisson_ratio);
            info.elastic_type = 0;
        }

        switch (strength_code) {
            case 1: {
                double ucs = 0.0;
                in.Scan(ucs, data.sigt, data.phi);
                data.cohesion = ucs / (2.0 * std::tan((data.phi * 0.5 + 45.0) * 0.017453292519943295));
                info.strength_type = 0;
                break;
            }
            case 2:
                in.Scan(data.sigci_mb, data.mb, data.s);
                data.a = 0.5;
                info.strength_type = 1;
                info.use_gsi = false;
                break;
            case 3:
                in.Scan(data.sigci_mb, data.mb, data.a);
                data.s = 0.0;
                info.strength_type = 1;
                info.use_gsi = false;
                break;
            default:
                break;
        }

        if (field_code < 0) {
            const int rows = CheckedCount(header_line, field_code < -kVantleMaxCount ? -1 : -field_code);
            double row[4];
            for (int i = 0; i < rows; ++i) in.Scan(row[0], row[1], row[2], row[3]);
        } else if (field_code == 3 || field_code == 5) {
            double fourth = 0.0;
            in.Scan(data.sigma1, data.sigma3, data.angle, fourth);
            data.sigmaz = field_code == 5 ? fourth : (data.sigma1 + data.sigma3) * 0.5;
            info.stress_type = 0;
            info.analysis_type = 0;
        } else if (field_code == 4 || field_code == 6) {
            double fourth = 0.0;
            in.Scan(data.elevation, data.unit_weight, data.inplane_stress_ratio, fourth);
            data.outplane_stress_ratio = field_code == 6 ? fourth : data.inplane_stress_ratio;
            info.stress_type = 1;
            info.analysis_type = 0;
        } else if (field_code == 7) {
            double stress[3], trend[3] = {}, plunge[3] = {};
            for (int k = 0; k < 3; ++k) {
                double c1 = 0.0, c2 = 0.0, c3 = 0.0;
                in.Scan(stress[k], c1, c2, c3);
                const double length = std::sqrt(c3 * c3 + c2 * c2 + c1 * c1);
                if (!(length >= 1e-8)) throw OldFormatError{plat::format_c(kVantleBadDirection, k + 1)};
                DirectionToTrendPlunge(c1 / length, -c3 / length, c2 / length, trend[k], plunge[k]);
            }
            data.cps_sigma1 = stress[0];
            data.cps_sigma1_trend = trend[0];
            data.cps_sigma1_plunge = plunge[0];
            data.cps_sigma2 = stress[1];
            data.cps_sigma3 = stress[2];
            data.cps_sigma3_trend = trend[2];
            data.cps_sigma3_plunge = plunge[2];
            data.tunnel_trend = 0.0;
            data.tunnel_plunge = 0.0;
            info.stress_type = 0;
            info.analysis_type = 1;
        } else if (field_code == 8) {
            in.Scan(data.cps_elevation, data.cps_unit_weight, data.cps_major_hstress_ratio,
                    data.cps_minor_hstress_ratio, data.cps_major_hstress_trend);
            data.tunnel_trend_gravity = 0.0;
            info.stress_type = 1;
            info.analysis_type = 1;
        }

        for (int i = 0; i < grids; ++i) {
            int id = 0, spacing_x = 0, spacing_y = 0;
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
            in.Scan(id, x1, y1, x2, y2, spacing_x, spacing_y);
            CheckPoint(in.GroupLine(), {x1, y1});
            CheckPoint(in.GroupLine(), {x2, y2});
            if (id >= 0) AddStressGrid(x1, y1, x2, y2, spacing_x, spacing_y);
        }
    } catch (const OldFormatError& error) {
        set_error_text(error.text);
        return false;
    }
    set_error_text(std::string());
    return true;
}

void CVantleFile::ChainBoundarySegments(const std::vector<OldSegment>& segments) {
    const std::size_t n = segments.size();
    std::vector<std::uint8_t> used(n, 0);
    for (std::size_t i = 0; i < n; ++i) used[i] = segments[i].kind == 2 ? 1 : 0;

    // The free segments by the grid cell of their start: a chain's next
    // segment is found among the few whose start lies in the cells within
    // reach of its end. Two points of the file coincide only closer than
    // reach, a sixteenth of a cell, so one cell is looked in but near a
    // cell's side. The cells' runs of entries are found through a hash
    // table in one array, so that a search costs the same at any size.
    double magnitude = 1.0;
    for (std::size_t i = 0; i < n; ++i)
        if (!used[i])
            magnitude = std::max({magnitude, std::fabs(segments[i].start.x), std::fabs(segments[i].start.y),
                                  std::fabs(segments[i].end.x), std::fabs(segments[i].end.y)});
    const double reach = 2e-9 * magnitude;
    const double cell = 16.0 * reach;
    const auto cell_of = [cell](double v) { return static_cast<std::int64_t>(std::floor(v / cell)); };
    // The start is kept beside its cell, so that a search touches no
    // segment but the one it takes.
    struct Entry {
        std::int64_t cx, cy;
        std::size_t index;
        DPoint start;
    };
    std::vector<Entry> starts;
    for (std::size_t i = 0; i < n; ++i)
        if (!used[i])
            starts.push_back({cell_of(segments[i].start.x), cell_of(segments[i].start.y), i, segments[i].start});
    std::sort(starts.begin(), starts.end(), [](const Entry& a, const Entry& b) {
        return a.cx != b.cx ? a.cx < b.cx : a.cy != b.cy ? a.cy < b.cy : a.index < b.index;
    });
    struct Run {
        std::int64_t cx = 0, cy = 0;
        std::size_t begin = 0, end = 0;  // empty while begin == end
    };
    std::size_t capacity = 16;
    while (capacity < 2 * starts.size()) capacity *= 2;
    std::vector<Run> runs(capacity);
    const auto slot_of = [mask = capacity - 1](std::int64_t cx, std::int64_t cy) {
        std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<std::uint64_t>(cy) + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
        h ^= h >> 29;
        return static_cast<std::size_t>(h) & mask;
    };
    for (std::size_t b = 0, e; b < starts.size(); b = e) {
        for (e = b + 1; e < starts.size() && starts[e].cx == starts[b].cx && starts[e].cy == starts[b].cy;) ++e;
        std::size_t k = slot_of(starts[b].cx, starts[b].cy);
        while (runs[k].begin != runs[k].end) k = (k + 1) & (capacity - 1);
        runs[k] = {starts[b].cx, starts[b].cy, b, e};
    }
    // The smallest free index from `from` on whose start coincides with the
    // point, else the smallest before it (the next pass from the first
    // segment); n when there is none.
    auto next_from = [&](const DPoint& point, std::size_t from) {
        // A file's own boundaries come segment after segment.
        if (from < n && !used[from] && segments[from].start.is_equal(point)) return from;
        std::size_t after = n, before = n;
        for (std::int64_t cx = cell_of(point.x - reach); cx <= cell_of(point.x + reach); ++cx) {
            for (std::int64_t cy = cell_of(point.y - reach); cy <= cell_of(point.y + reach); ++cy) {
                std::size_t k = slot_of(cx, cy);
                while (runs[k].begin != runs[k].end && (runs[k].cx != cx || runs[k].cy != cy))
                    k = (k + 1) & (capacity - 1);
                for (std::size_t r = runs[k].begin; r < runs[k].end; ++r) {
                    const std::size_t i = starts[r].index;
                    if (used[i] || !starts[r].start.is_equal(point)) continue;
                    if (i >= from) after = std::min(after, i);
                    else before = std::min(before, i);
                }
            }
        }
        return after < n ? after : before;
    };

    std::size_t first_free = 0;
    for (;;) {
        while (first_free < n && used[first_free]) ++first_free;
        if (first_free == n) break;
        const OldSegment& head = segments[first_free];
        used[first_free] = 1;
        std::vector<DPoint> points = {head.start, head.end};
        std::vector<double> pressures = {head.pressure};
        std::size_t from = first_free + 1;
        for (std::size_t next; (next = next_from(points.back(), from)) < n; from = next + 1) {
            used[next] = 1;
            points.push_back(segments[next].end);
            pressures.push_back(segments[next].pressure);
        }
        if (points.front().is_equal(points.back()))
            AddExcavation(points, pressures);
        else if (ground_surfaces.empty())
            AddGroundSurface(points, pressures);
    }
}
