#include "ui/properties/standard_sections.h"

#include <cassert>
#include <vector>

#include "plat/types.h"

namespace {

std::vector<CStandardSection>& sections() {
    static std::vector<CStandardSection> table;
    return table;
}

std::vector<CStandardRebar>& rebars() {
    static std::vector<CStandardRebar> table;
    return table;
}

struct MetricBar {
    const char* size;
    double diameter_mm, diameter_in, area_mm2, area_in2;
};

constexpr MetricBar kMetricBars[] = {
    {"10", 11.3, 0.445, 100, 0.16}, {"15", 16, 0.63, 200, 0.31},   {"20", 19.5, 0.768, 300, 0.47},
    {"25", 25.2, 0.992, 500, 0.78}, {"30", 29.9, 1.177, 700, 1.09}, {"35", 35.7, 1.406, 1000, 1.55},
    {"45", 43.7, 1.71, 1500, 2.33}, {"55", 56.4, 2.22, 2500, 3.88},
};

constexpr MetricBar kUsBars[] = {
    {"#3", 9.53, 0.375, 71, 0.11},     {"#4", 12.7, 0.5, 129, 0.2},       {"#5", 15.88, 0.625, 200, 0.31},
    {"#6", 19.05, 0.75, 284, 0.44},    {"#7", 22.23, 0.875, 387, 0.6},    {"#8", 25.4, 1, 510, 0.79},
    {"#9", 28.58, 1.128, 645, 1},      {"#10", 31.75, 1.27, 819, 1.27},   {"#11", 34.93, 1.41, 1006, 1.56},
    {"#14", 43, 1.693, 1452, 2.25},    {"#18", 57.33, 2.257, 2581, 4},
};

// The W shapes whose published nominal dimensions the table holds, in the
// order of the full list: depth falling by group, series of similar flange
// width by falling mass. The other shapes of the list wait for a published
// table in millimetres.
struct Shape {
    const char* metric;
    const char* imperial;
    double depth, flange_width, flange_thickness, web_thickness;
};

constexpr Shape kShapes[] = {
    {"W1100x499", "W44x335", 1118, 405, 45, 25.9},  {"W920x1188", "W36x798", 1066, 457, 109, 60.5},
    {"W610x551", "W24x370", 711, 347, 69.1, 38.6},  {"W360x1086", "W14x730", 569, 454, 125, 78},
    {"W360x134", "W14x90", 356, 369, 18, 11.2},     {"W360x122", "W14x82", 363, 257, 21.7, 13},
    {"W250x167", "W10x112", 289, 265, 31.8, 19.2},  {"W150x13", "W6x8.5", 148, 100, 4.9, 4.3},
    {"W100x19", "W4x13", 106, 103, 8.8, 7.1},
};

}  // namespace

void BuildStandardTables() {
    if (!sections().empty()) return;
    for (const Shape& s : kShapes)
        AddStandardSection(s.metric, s.depth, s.flange_width, s.flange_thickness, s.web_thickness, s.imperial);
    for (const char* suffix : {" (metric)", "M (metric)"})
        for (const MetricBar& b : kMetricBars)
            AddStandardRebar(std::string(b.size) + suffix, b.diameter_mm, b.diameter_in, b.area_mm2, b.area_in2);
    for (const MetricBar& b : kUsBars)
        AddStandardRebar(std::string(b.size) + " (U.S. standard)", b.diameter_mm, b.diameter_in, b.area_mm2,
                         b.area_in2);
}

int GetStandardSectionCount() {
    BuildStandardTables();
    return int(sections().size());
}

const CStandardSection& GetStandardSection(int i) {
    BuildStandardTables();
    assert(i >= 0 && i < int(sections().size()));
    return sections()[std::size_t(i)];
}

int GetStandardRebarCount() {
    BuildStandardTables();
    return int(rebars().size());
}

const CStandardRebar& GetStandardRebar(int i) {
    BuildStandardTables();
    assert(i >= 0 && i < int(rebars().size()));
    return rebars()[std::size_t(i)];
}

void AddStandardSection(const std::string& metric, double depth, double flange_width, double flange_thickness,
                        double web_thickness, const std::string& imperial) {
    sections().push_back({metric, imperial, depth, flange_width, flange_thickness, web_thickness});
}

void AddStandardRebar(const std::string& designation, double diameter_mm, double diameter_in, double area_mm2,
                      double area_in2) {
    rebars().push_back({designation, diameter_mm, diameter_in, area_mm2, area_in2});
}

int FindStandardSection(const std::string& metric) {
    for (int i = 0; i < GetStandardSectionCount(); ++i)
        if (GetStandardSection(i).metric == metric) return i;
    return -1;
}

int FindStandardRebar(const std::string& designation) {
    for (int i = 0; i < GetStandardRebarCount(); ++i)
        if (GetStandardRebar(i).designation == designation) return i;
    return -1;
}

CLinerSteelSection SectionOfStandard(const CStandardSection& standard) {
    CLinerSteelSection s;
    s.d = standard.depth;
    s.b_top = s.b_bottom = standard.flange_width;
    s.t_top = s.t_bottom = standard.flange_thickness;
    s.w = standard.web_thickness;
    return s;
}

CSteelSectionShape::CSteelSectionShape() {
    BuildStandardTables();
    set_closed(true);
    set_line_colour(plat::rgb(128, 0, 0));
    set_type_code(kSteelSectionEntityType);
    set_draw_order(kSteelSectionDrawOrder);
    // An outline to look at, not to edit: no vertex markers.
    set_show_vertex_markers(false);
}

void CSteelSectionShape::BuildShape(const CLinerSteelSection& s, const DPoint& centre) {
    const double h = (s.b_top - s.w) / 2;     // overhang of the top flange
    const double m = (s.b_bottom - s.w) / 2;  // overhang of the bottom flange
    const double l = s.d - (s.t_top + s.t_bottom);
    double x = centre.x - s.b_bottom / 2, y = centre.y - s.d / 2;
    remove_all_vertices();
    const auto append = [this](double vx, double vy) {
        CPolyVertex v;
        v.x = vx;
        v.y = vy;
        v.set_flag_word(kVertexFlagsFromPoint);
        v.data_index = -1;
        append_vertex(v);
    };
    append(x, y);
    const double steps[][2] = {{s.b_bottom, 0}, {0, s.t_bottom}, {-m, 0},        {0, l},  {h, 0},
                               {0, s.t_top},    {-s.b_top, 0},   {0, -s.t_top},  {h, 0},  {0, -l},
                               {-m, 0},         {0, -s.t_bottom}};
    for (const auto& step : steps) {
        x += step[0];
        y += step[1];
        append(x, y);
    }
}
