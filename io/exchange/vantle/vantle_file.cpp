/*
 * Moves a Vantle2D model between memory and a sectioned text file, using one Exchange path for
 * both directions: the same call fills a member when reading and writes it when saving. Open looks
 * at the first line and hands the file either to the sectioned reader or to the reader of the
 * older format. In the sectioned case each section id leads to the record that owns the data, and
 * numbered sub-sections hold the repeated records. A bad value throws deep inside a record, and
 * exchange_section turns that into a false return with a message. The Add methods build the same
 * records from plain numbers.
 */
#include "io/exchange/vantle/vantle_file.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "io/exchange/vantle/vantle_text.h"
#include "plat/text.h"

namespace {

// These values serve both as section ids and as row numbers of kSections, so a new section needs
// its value and its row at the same position.
enum Section : int {
    kProjectSettings = 0,
    kAnalysisData = 1,
    kExcavationData = 2,
    kGroundSurfaceData = 3,
    kStressGridData = 4,
    kToolsData = 5,
    kQueriesData = 6,
};

struct SectionName {
    const char* start;
    const char* end;
};

// Row n belongs to the Section value n, because register_sections passes the row number as the id.
// Swapping two rows would send one section's lines to the other's record.
constexpr SectionName kSections[] = {
    {"project settings start", "project settings end"}, {"analysis data start", "analysis data end"},
    {"excavation data start", "excavation data end"},   {"ground surface data start", "ground surface data end"},
    {"stress grid data start", "stress grid data end"}, {"tools data start", "tools data end"},
    {"queries data start", "queries data end"},
};

// A count key resizes its records. A sound file holds at least one line per
// record, so a count above the section's lines is damage, refused before any
// record is made.
template <class Record>
void ExchangeRecords(GKT_FileSection& section, const char* count_key, const char* sub_section,
                     std::vector<Record>& records) {
    // When writing, this size is what goes into the file; when reading, it is only a starting
    // value that the next call can replace.
    int count = static_cast<int>(records.size());
    section.exchange_int(count_key, count, true);
    if (section.is_reading()) {
        // With 12 lines in the section, a count of 13 is refused even though it may lie below
        // kVantleMaxCount. The throw ends in exchange_section, which reports it.
        if (count < 0 || count > kVantleMaxCount || static_cast<std::size_t>(count) > section.lines().size())
            section.throw_error(plat::format_c("\"%s\" out of range: %d", count_key, count));
        // Old records are dropped and replaced by default ones. A number whose sub-section is
        // absent, or whose begin() fails, therefore keeps its default record instead of shifting
        // the later ones down.
        records.assign(static_cast<std::size_t>(count), Record{});
        for (const int number : section.present_numbered_sub_sections(std::string(sub_section) + " %d", count)) {
            GKT_FileSubSection sub(section, std::string(sub_section) + " %d", number);
            if (!sub.begin()) continue;
            // Sub-sections count from 1 and the vector from 0: "excavation 3" fills records[2].
            records[static_cast<std::size_t>(number - 1)].Exchange(sub);
            sub.end();
        }
        return;
    }
    // Numbers run without gaps from 1, the same numbering that the reading branch turns back into
    // indexes.
    for (std::size_t i = 0; i < records.size(); ++i) {
        GKT_FileSubSection sub(section, std::string(sub_section) + " %d", static_cast<int>(i + 1));
        sub.begin();
        records[i].Exchange(sub);
        sub.end();
    }
}

// A number read is finite: nothing of the model is made of "nan" or "inf".
void CheckFinite(const GKT_FileSection& section, const char* key, double value) {
    if (section.is_reading() && !std::isfinite(value))
        section.throw_error(plat::format_c("\"%s\" is not a finite number", key));
}

// A text value. Its carriage returns are written as they stand: only a line
// feed ends a line, so the reader gives them back. A line feed, which no
// line read can hold, is refused.
void ExchangeText(GKT_FileSection& section, const std::string& key, std::string& text) {
    if (section.is_reading()) {
        section.exchange_quoted_string(key, text, true);
        return;
    }
    // The check comes before anything of this value is written, so a refused text leaves no half
    // line behind.
    if (text.find('\n') != std::string::npos) section.throw_error(plat::format_c(kVantleLineFeedInText, key.c_str()));
    section.add_line("%s%s: \"%s\"", section.indent_text().c_str(), key.c_str(), text.c_str());
}

// Compares without tolerance. The form of std::equal with four iterators also returns false when
// the lengths differ, so neither list is read past its end.
bool SameVertices(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DPoint& p, const DPoint& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

bool CVantleExcavation::operator==(const CVantleExcavation& other) const {
    return SameVertices(vertices, other.vertices) && pressures == other.pressures;
}

bool CVantleGroundSurface::operator==(const CVantleGroundSurface& other) const {
    return SameVertices(vertices, other.vertices) && pressures == other.pressures;
}

bool CVantleStressGrid::operator==(const CVantleStressGrid& other) const {
    return SameVertices(vertices, other.vertices) && auto_grid == other.auto_grid && spacing_x == other.spacing_x &&
           spacing_y == other.spacing_y;
}

void CVantleAnalysisData::Exchange(GKT_FileSection& section) {
    // Pairs each key with the address of its member so that one loop can read or write them all.
    // The order here is the order of the lines when the section is written.
    const std::pair<const char*, double*> keys[] = {
        {"sigma1", &sigma1},
        {"sigma3", &sigma3},
        {"sigmaz", &sigmaz},
        {"angle", &angle},
        {"elevation", &elevation},
        {"unit_weight", &unit_weight},
        {"inplane_stress_ratio", &inplane_stress_ratio},
        {"outplane_stress_ratio", &outplane_stress_ratio},
        {"tunnel_trend", &tunnel_trend},
        {"tunnel_trend_gravity", &tunnel_trend_gravity},
        {"tunnel_plunge", &tunnel_plunge},
        {"cps_sigma1", &cps_sigma1},
        {"cps_sigma1_trend", &cps_sigma1_trend},
        {"cps_sigma1_plunge", &cps_sigma1_plunge},
        {"cps_sigma2", &cps_sigma2},
        {"cps_sigma3", &cps_sigma3},
        {"cps_sigma3_trend", &cps_sigma3_trend},
        {"cps_sigma3_plunge", &cps_sigma3_plunge},
        {"cps_elevation", &cps_elevation},
        {"cps_unit_weight", &cps_unit_weight},
        {"cps_major_hstress_trend", &cps_major_hstress_trend},
        {"cps_major_hstress_ratio", &cps_major_hstress_ratio},
        {"cps_minor_hstress_ratio", &cps_minor_hstress_ratio},
        {"Em", &Em},
        {"poisson_ratio", &poisson_ratio},
        {"Em1", &Em1},
        {"Em2", &Em2},
        {"G12", &G12},
        {"angle1X", &angle1X},
        {"pr1Z", &pr1Z},
        {"pr12", &pr12},
        {"sigt", &sigt},
        {"cohesion", &cohesion},
        {"phi", &phi},
        {"sigci_gsi", &sigci_gsi},
        {"GSI", &GSI},
        {"mi", &mi},
        {"D", &D},
        {"sigci_mb", &sigci_mb},
        {"mb", &mb},
        {"s", &s},
        {"a", &a},
    };
    // Stops the build when an entry is added or lost without this number being changed too, which
    // a missing key would otherwise not reveal.
    static_assert(sizeof(keys) / sizeof(keys[0]) == 42);
    // The finite check has to follow the exchange, since on reading the member holds the file's
    // value only after it.
    for (const auto& [key, value] : keys) {
        section.exchange_double(key, *value, true);
        CheckFinite(section, key, *value);
    }
}

void CVantleProjectInfo::Exchange(GKT_FileSection& section) {
    ExchangeText(section, "job title", job_title);
    ExchangeText(section, "analysis", analysis);
    ExchangeText(section, "author", author);
    ExchangeText(section, "company", company);
    ExchangeText(section, "date created", date_created);
    // The keys count from 1: comments[0] goes under "comments1" and comments[4] under "comments5".
    for (int i = 0; i < 5; ++i) ExchangeText(section, plat::format_c("comments%d", i + 1), comments[i]);
    section.exchange_int("analysis_type", analysis_type, true);
    section.exchange_int("strength_type", strength_type, true);
    section.exchange_int("stress_type", stress_type, true);
    section.exchange_int("elastic_type", elastic_type, true);
    section.exchange_int("element_type", element_type, true);
    section.exchange_int("solution_method", solution_method, true);
    section.exchange_int("default_elements", default_elements, true);
    section.exchange_bool("use_gsi", use_gsi, true);
}

void CVantleExcavation::Exchange(GKT_FileSection& section) {
    section.exchange_point_array("vertices", vertices, true);
    section.exchange_double_array("pressures", pressures, true);
    // A single bad entry rejects the whole section, and the message names the array but not the
    // position in it.
    for (const double p : pressures) CheckFinite(section, "pressures", p);
}

void CVantleGroundSurface::Exchange(GKT_FileSection& section) {
    section.exchange_point_array("vertices", vertices, true);
    section.exchange_double_array("pressures", pressures, true);
    for (const double p : pressures) CheckFinite(section, "pressures", p);
}

void CVantleStressGrid::Exchange(GKT_FileSection& section) {
    section.exchange_point_array("vertices", vertices, true);
    section.exchange_bool("auto grid", auto_grid, true);
    section.exchange_int("spacing x", spacing_x, true);
    section.exchange_int("spacing y", spacing_y, true);
}

CVantleFile::CVantleFile() {
    header_text_ = "Vantle2D File";
    // ExchangeRecords replaces its whole vector, so a second section of the same kind would
    // discard the records of the first.
    set_allow_repeated_sections(false);
}

CVantleFile::~CVantleFile() = default;

// Chooses the reader from the first line alone. Failures to open the file and overlong lines set
// the error text here; after that the chosen reader's result is returned as it is.
bool CVantleFile::Open(const std::filesystem::path& path) {
    std::string first;
    if (!ReadFirstLine(path, first)) {
        set_error_text(plat::format_c(kVantleCannotOpen, path.string().c_str()));
        return false;
    }
    // The match is exact, colon included. A first line that differs by one character goes to the
    // older format's reader.
    if (first != "Vantle2D File:") return ReadOldFormat(path);
    std::string long_line;
    // Runs over the file before the sectioned reader starts. On failure long_line holds the
    // message for the user, not the line count or a flag.
    if (!CheckVantleLineLengths(path, long_line)) {
        set_error_text(long_line);
        return false;
    }
    return read(path);
}

// The loop index becomes the id that ExchangeSection later switches on.
void CVantleFile::register_sections(bool reading) {
    for (int i = 0; i < static_cast<int>(std::size(kSections)); ++i)
        register_section(reading, kSections[i].start, kSections[i].end, nullptr, i);
}

bool CVantleFile::exchange_header(bool, GKT_FileSection& header) {
    header.exchange_double("version", version_number_, true);
    return true;
}

bool CVantleFile::exchange_section(bool reading, GKT_FileSection& section, std::string* error_text) {
    // The user is told the key and shown the line that failed, as well as
    // the section.
    try {
        // Exceptions of the section code stop here; the caller sees only false and the text.
        return ExchangeSection(reading, section);
    } catch (const GKT_FileSectionException& e) {
        const std::string detail = e.get_message(reading, true);
        // Reading gives the general message, a blank line and then the detailed one; writing gives
        // the detailed one alone. A caller may pass null for error_text and still gets the false
        // return.
        if (error_text) *error_text = reading ? e.get_message(reading, false) + "\n\n" + detail : detail;
        return false;
    }
}

bool CVantleFile::ExchangeSection(bool reading, GKT_FileSection& section) {
    switch (section.get_id()) {
        case kProjectSettings:
            project_info.Exchange(section);
            // Sets the default again first, so that a value left from earlier use of this object
            // cannot pass for one given by the file.
            if (reading) unit_system = 2;
            section.exchange_long("unit system", unit_system, true);
            // Codes 1 to 8 pass, while 0 and 9 throw. The importer hands the code on to the
            // document's units without another range test.
            if (reading && (unit_system < 1 || unit_system > 8))
                section.throw_error(plat::format_c("\"unit system\" out of range: %ld", unit_system));
            return true;
        case kAnalysisData:
            analysis_data.Exchange(section);
            return true;
        case kExcavationData:
            ExchangeRecords(section, "num excavations", "excavation", excavations);
            return true;
        case kGroundSurfaceData:
            ExchangeRecords(section, "num surfaces", "surface", ground_surfaces);
            return true;
        case kStressGridData:
            ExchangeRecords(section, "num grids", "grid", stress_grids);
            return true;
        // These two sections are accepted but none of their content is kept, and nothing is put
        // into them on writing. Returning true lets a file that has them go on loading.
        case kToolsData:
        case kQueriesData:
            return true;
        // An id outside the enum fails without an exception, so no error text is set for it.
        default:
            return false;
    }
}

// Takes the two lists as given without comparing their lengths. The importer later ignores the
// pressures unless there is one for each distinct vertex.
void CVantleFile::AddExcavation(const std::vector<DPoint>& points, const std::vector<double>& pressures) {
    excavations.push_back(CVantleExcavation{points, pressures});
}

void CVantleFile::AddGroundSurface(const std::vector<DPoint>& points, const std::vector<double>& pressures) {
    ground_surfaces.push_back(CVantleGroundSurface{points, pressures});
}

void CVantleFile::AddStressGrid(double x1, double y1, double x2, double y2, int spacing_x, int spacing_y) {
    CVantleStressGrid grid;
    // The corners go round the rectangle from (x1, y1), counter-clockwise when x1 < x2 and y1 <
    // y2. The first corner is not repeated at the end.
    grid.vertices = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    grid.spacing_x = spacing_x;
    grid.spacing_y = spacing_y;
    stress_grids.push_back(std::move(grid));
}

// Trend is measured from the e1 axis towards the e0 axis, and plunge is positive when e2 is
// negative. For (1, 0, -1), b is 1, so plunge is atan(1) = 45 and trend is atan2(1, 0) = 90.
void CVantleFile::DirectionToTrendPlunge(double e0, double e1, double e2, double& trend, double& plunge) {
    constexpr double kDegreesPerRadian = 57.29577951308232;
    const double b = std::sqrt(e0 * e0 + e1 * e1);
    // Below this horizontal length the division by b would be meaningless or by zero, so the
    // direction counts as vertical.
    if (std::fabs(b) >= 1e-7) {
        plunge = std::atan(-e2 / b) * kDegreesPerRadian;
        // atan2 gives -180 to 180, and the loops bring that into 0 to 360: (-1, 0, 0) gives -90
        // and ends as 270.
        trend = std::atan2(e0, e1) * kDegreesPerRadian;
        while (trend < 0.0) trend += 360.0;
        while (trend > 360.0) trend -= 360.0;
        // A tiny negative angle plus 360 can round to exactly 360.0, which neither loop changes,
        // so north would otherwise have two values.
        if (trend == 360.0) trend = 0.0;
        return;
    }
    // An upward direction gives -90 and a downward one 90. A zero vector also lands here and gives
    // -90.
    plunge = e2 >= 0.0 ? -90.0 : 90.0;
    trend = 0.0;
}
