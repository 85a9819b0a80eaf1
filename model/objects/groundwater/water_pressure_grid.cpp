#include "model/objects/groundwater/water_pressure_grid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kNavy = plat::rgb(0, 0, 128);

const char* const kNoPoints = "No points were found in the file.";
const char* const kCannotOpen = "Cannot open the file!";
const char* const kNoResults = "Could not find the corresponding (*.w01) results file!";
const char* const kReadFailure =
    "Could not read file. File is either corrupted \nor does not have groundwater analysis results.";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The C library's scanf for the few formats the readers use: "%lg" and "%d"
// read a number after optional white space, white space in the format skips
// any, other characters must match. True when every conversion was made;
// text after the last one is ignored. Only finite numbers count: one that is
// not sets *not_finite when given. The text is read where it lies: a file's
// lines are not copied on their way to points.
bool scan(const char* p, std::string_view format, double* values, bool* not_finite = nullptr) {
    int n = 0;
    for (std::size_t f = 0; f < format.size();) {
        if (format.compare(f, 3, "%lg") == 0 || format.compare(f, 2, "%d") == 0) {
            const bool integer = format[f + 1] == 'd';
            f += integer ? 2 : 3;
            while (is_space(*p)) ++p;
            const char* end = nullptr;
            double v = 0;
            if (integer) {
                v = static_cast<double>(plat::parse_long(p, &end));
            } else {
                v = plat::parse_double(p, &end);
                if (!std::isfinite(v)) {
                    // A whole word ("nan", not the "inf" of "info").
                    if (not_finite && end != p && (*end == '\0' || *end == ',' || is_space(*end))) *not_finite = true;
                    return false;
                }
            }
            if (end == p) return false;
            values[n++] = v;
            p = end;
        } else if (is_space(format[f])) {
            while (is_space(*p)) ++p;
            ++f;
        } else {
            if (*p != format[f]) return false;
            ++p;
            ++f;
        }
    }
    return true;
}

std::string trimmed(const std::string& line) {
    std::size_t b = 0, e = line.size();
    while (b < e && is_space(line[b])) ++b;
    while (e > b && is_space(line[e - 1])) --e;
    return line.substr(b, e - b);
}

// No reserve: the count is not known before the end of the file, and
// push_back's amortised growth keeps the read linear. False, with nothing
// added, when the points would be more than a grid holds.
bool add_point(std::vector<CWaterPressurePoint>& points, double x, double y, double value) {
    if (points.size() >= static_cast<std::size_t>(CEnt_WaterPressureGrid::kMaxPoints)) return false;
    CWaterPressurePoint p;
    p.x = x;
    p.y = y;
    p.value = value;
    points.push_back(p);
    return true;
}

// A point line with "nan", "inf" or 1e999 would give no point, and the
// file would lose it without a word: the file gives none, said with the line.
void refuse_not_finite(WaterPressureImport& result, const std::filesystem::path& path, int line) {
    result.points.clear();
    result.message = "Could not import points from \"" + path.string() + "\" file:\nline " + std::to_string(line) +
                     " gives a value that is not a finite number.";
}

// A file of more points than a grid holds gives none.
void refuse_too_many(WaterPressureImport& result) {
    result.points.clear();
    result.message = plat::format_c("The file holds more than %d points, the most a water pressure grid holds.",
                                    CEnt_WaterPressureGrid::kMaxPoints);
}

// The results file beside the model: same name with ".w01", found without
// regard to case.
std::filesystem::path results_path(const std::filesystem::path& model) {
    std::filesystem::path wanted = model;
    wanted.replace_extension(".w01");
    std::error_code ec;
    if (std::filesystem::exists(wanted, ec)) return wanted;
    const std::filesystem::path folder = model.has_parent_path() ? model.parent_path() : ".";
    const std::string name = plat::lower_ascii(wanted.filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (plat::lower_ascii(entry.path().filename().string()) == name) return entry.path();
    return wanted;
}

struct ReadFailure {};

// A text file read line by line, counting the lines read.
struct CountedLines {
    GKT_TextFile file;
    int number = 0;  // of the last line read
    bool read(std::string& line) { return file.read_line(line) && (++number, true); }
};

// The next line with white space trimmed; running out is a read failure.
std::string next_trimmed(CountedLines& file) {
    std::string line;
    if (!file.read(line)) throw ReadFailure{};
    return trimmed(line);
}

void skip_to(CountedLines& file, std::string_view wanted) {
    while (!plat::equal_ignoring_ascii_case(next_trimmed(file), wanted)) {
    }
}

}  // namespace

CEnt_WaterPressureGrid::CEnt_WaterPressureGrid() {
    set_type_code(kTypeCode);
    set_draw_order(kDrawOrder);
    set_line_colour(kBlue);
}

CEnt_WaterPressureGrid::~CEnt_WaterPressureGrid() = default;

void CEnt_WaterPressureGrid::widen_extents(double x, double y) {
    if (has_undefined_extents())
        set_extents(x, y, x, y);
    else
        set_extents(std::min(get_left(), x), std::max(get_top(), y), std::max(get_right(), x),
                    std::min(get_bottom(), y));
}

bool CEnt_WaterPressureGrid::SetPoint(int i, double x, double y, double value, double last) {
    if (i < 0 || i >= kMaxPoints) return false;
    widen_extents(x, y);
    if (static_cast<int>(points_.size()) <= i) points_.resize(static_cast<std::size_t>(i) + 1);
    CWaterPressurePoint& p = points_[static_cast<std::size_t>(i)];
    p.x = x;
    p.y = y;
    p.value = value;
    p.index = -1;
    p.integer = 0;
    p.last = last;
    return true;
}

bool CEnt_WaterPressureGrid::GetPoint(int i, double& x, double& y, double& value) const {
    if (i < 0 || i >= GetPointCount()) return false;
    const CWaterPressurePoint& p = points_[static_cast<std::size_t>(i)];
    x = p.x;
    y = p.y;
    value = p.value;
    return true;
}

bool CEnt_WaterPressureGrid::SetPoints(const std::vector<CWaterPressurePoint>& points) {
    if (points.size() > static_cast<std::size_t>(kMaxPoints)) return false;
    points_ = points;
    set_undefined_extents();
    for (const CWaterPressurePoint& p : points_) widen_extents(p.x, p.y);
    return true;
}

void CEnt_WaterPressureGrid::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || points_.empty()) return;
    const int mode = mapper->get_colour_mode();
    if (mode != GKT_COLOUR_NORMAL && mode != GKT_COLOUR_GREY) return;
    const plat::Colour fill = mapper->map_colour(kBlue);
    GKT_DcState state(dc);
    dc.SelectObject(plat::Brush::solid(fill));
    dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, mapper->map_colour(kNavy)));
    plat::Font font;
    font.face = "Arial";
    font.height = -static_cast<int>(std::lround(9.0 * dc.GetDeviceCaps(plat::LOGPIXELSY) / 72.0 *
                                                mapper->get_symbol_scale()));
    // Text too small to read is left out.
    const bool labels = show_values_ && std::abs(font.height) >= 4;
    dc.SelectObject(font);
    dc.SetBkMode(plat::OPAQUE);
    dc.SetTextColor(fill);
    const int t = std::max(1, mapper->get_draw_context().get_device_width(3));
    for (const CWaterPressurePoint& p : points_) {
        const plat::Point d = mapper->world_to_device(p.x, p.y);
        if (draw_symbols_) {
            const plat::Point triangle[3] = {{d.x + t, d.y + t}, {d.x - t, d.y + t}, {d.x, d.y - t}};
            dc.Polygon(triangle, 3);
        }
        if (labels) {
            const std::string text = plat::format_double("%.2f", p.value);
            const plat::Size size = dc.GetTextExtent(text);
            dc.TextOut(d.x - size.cx / 2, d.y - 5 - size.cy, text);
        }
    }
}

WaterPressureImport ReadWaterPressureFile(const std::filesystem::path& path) {
    WaterPressureImport result;
    GKT_TextFile file;
    if (!file.open_read(path)) {
        // Said, not passed over in silence: the user chose this file.
        result.message = "Could not open file";
        return result;
    }
    result.opened = true;
    std::string line;
    double v[3];
    for (int number = 1; file.read_line(line); ++number) {
        bool not_finite = false;
        if (!scan(line.c_str(), "%lg%lg%lg", v, &not_finite)) {
            if (not_finite) {
                refuse_not_finite(result, path, number);
                return result;
            }
            continue;
        }
        if (!add_point(result.points, v[0], v[1], v[2])) {
            refuse_too_many(result);
            return result;
        }
    }
    if (result.points.empty()) result.message = kNoPoints;
    return result;
}

WaterPressureImport ReadDelimitedPointFile(const std::filesystem::path& path) {
    WaterPressureImport result;
    GKT_TextFile file;
    if (!file.open_read(path)) {
        result.message = "Could not open file";
        return result;
    }
    result.opened = true;
    std::string line;
    const char* format = nullptr;
    double v[3];
    for (int number = 1; file.read_line(line); ++number) {
        const char* f = format ? format : (line.find(',') != std::string::npos ? "%lg,%lg,%lg" : "%lg%lg%lg");
        bool not_finite = false;
        if (!scan(line.c_str(), f, v, &not_finite)) {
            if (not_finite) {
                refuse_not_finite(result, path, number);
                return result;
            }
            continue;
        }
        format = f;
        if (!add_point(result.points, v[0], v[1], v[2])) {
            refuse_too_many(result);
            return result;
        }
    }
    if (result.points.empty())
        result.message = "Could not import points from \"" + path.string() +
                         "\" file.\nMake sure that points are written in the format:\n   x, y, value\nand are "
                         "separated with comma, space or tab";
    return result;
}

WaterPressureImport ReadSiblingGroundwaterModel(const std::filesystem::path& path, int kind, double unit_weight) {
    WaterPressureImport result;
    CountedLines model, results;
    if (!model.file.open_read(path)) {
        result.message = kCannotOpen;
        return result;
    }
    const std::filesystem::path results_file = results_path(path);
    if (!results.file.open_read(results_file)) {
        result.message = kNoResults;
        return result;
    }
    result.opened = true;
    try {
        skip_to(model, "material types:");
        const std::string weights = " " + next_trimmed(model);
        if (const std::size_t at = weights.find(" rho: "); at != std::string::npos) {
            double rho = 0;
            if (scan(weights.c_str() + at + 6, "%lg", &rho)) unit_weight = rho;
        }
        skip_to(model, "nodes:");
        skip_to(results, "3");
        std::string a, b;
        double m[3], r[3];
        while (model.read(a) && results.read(b)) {
            // Leading white space is skipped by the scan, trailing text ignored.
            if (!scan(a.c_str(), "%d x: %lg y: %lg", m) || !scan(b.c_str(), "%d%lg%lg", r)) break;
            // Files that do not belong together would give wrong values silently.
            if (m[0] != r[0]) throw ReadFailure{};
            const double value = kind == kWaterTotalHead ? r[1] : kind == kWaterPressureHead ? r[2] : r[2] * unit_weight;
            if (!std::isfinite(value)) {
                result.points.clear();
                result.message = "Could not read file \"" + results_file.string() + "\": line " +
                                 std::to_string(results.number) + " gives a value that is not a finite number.";
                return result;
            }
            if (!add_point(result.points, m[1], m[2], value)) {
                refuse_too_many(result);
                return result;
            }
        }
        if (result.points.empty()) result.message = kNoPoints;
    } catch (const ReadFailure&) {
        result.message = kReadFailure;
        // Nodes that do not match the results give no values at all.
        result.points.clear();
    }
    return result;
}

WaterPressureImport ImportWaterPressurePoints(const std::filesystem::path& path, int kind, double unit_weight) {
    const std::string ext = plat::lower_ascii(path.extension().string());
    if (ext == ".pwp") return ReadWaterPressureFile(path);
    if (ext == ".kgw") return ReadSiblingGroundwaterModel(path, kind, unit_weight);
    return ReadDelimitedPointFile(path);
}

bool WriteWaterPressureFile(const std::filesystem::path& path, const std::vector<CWaterPressurePoint>& points,
                            std::string& error) {
    GKT_TextFile file;
    if (!file.open_write(path, error)) return false;
    // One line buffer for all points.
    std::string line;
    for (const CWaterPressurePoint& p : points) {
        line.clear();
        line += FormatRoundTrip(p.x, kPositionDigits);
        line += ' ';
        line += FormatRoundTrip(p.y, kPositionDigits);
        line += ' ';
        line += FormatRoundTrip(p.value, kPositionDigits);
        file.write_line(line);
    }
    return file.commit(error, GKT_WriteKind::user_save);
}
