#include "framework/cad/view/info_report_writer.h"

#include <cmath>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/rtf_print_report.h"
#include "framework/core/formatting.h"
#include "framework/core/registry.h"
#include "framework/entities/entity.h"
#include "framework/entities/hook_table.h"
#include "plat/registry_store.h"

namespace {

constexpr const char kCoordinatesValue[] = "coordinates in infoviewer";
// Factors closer than the smallest normal float are the same factor.
constexpr double kFactorChange = 1.1754943508222875e-38;

struct Style {
    int points = 0;  // 0: the target does not show the kind
    bool paragraph = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

int kind_index(GKT_InfoLineKind kind) { return static_cast<int>(kind); }

// What WriteLine gives the viewer, by kind 1 to 8.
Style viewer_line_style(GKT_InfoLineKind kind) {
    static const Style styles[] = {
        {},
        {10, false, false, false, false},  // run
        {10, true, false, false, false},   // text
        {18, true, true, true, false},     // title
        {12, true, true, false, true},     // heading
        {10, true, false, false, true},    // sub-heading
        {10, true, true, false, false},    // bold line
        {},                                // small text
        {},                                // small heading
    };
    const int i = kind_index(kind);
    return i >= 1 && i <= 8 ? styles[i] : Style{};
}

// What WriteIndentedLine gives either target, by kind 1 to 8; the viewer
// shows no small headings.
Style indented_style(GKT_InfoLineKind kind, bool viewer) {
    static const Style styles[] = {
        {},
        {10, true, false, false, false},  // run
        {10, true, false, false, false},  // text
        {18, true, true, true, false},    // title
        {12, true, true, false, true},    // heading
        {10, true, false, false, true},   // sub-heading
        {10, true, true, false, false},   // bold line
        {8, true, false, false, false},   // small text
        {8, true, false, false, true},    // small heading
    };
    const int i = kind_index(kind);
    if (i < 1 || i > 8 || (viewer && kind == GKT_InfoLineKind::small_heading)) return {};
    return styles[i];
}

}  // namespace

CInfoReportWriter::CInfoReportWriter() = default;

CInfoReportWriter::~CInfoReportWriter() = default;

bool CInfoReportWriter::IsReportedEntityKind(const CEntity&) const { return false; }

void CInfoReportWriter::WriteLine(const std::string& text, GKT_InfoLineKind kind) {
    if (rtf_) {
        WriteIndentedLine(text, kind, 0);
        return;
    }
    WriteViewerLine(text, kind);
}

void CInfoReportWriter::WriteViewerLine(const std::string& text, GKT_InfoLineKind kind) {
    if (recorder_) recorder_->push_back({kind, 0, text});
    const Style s = viewer_line_style(kind);
    if (viewer_ && s.points > 0) viewer_->AddLine(text, s.points, s.paragraph, s.bold, s.italic, s.underline);
}

void CInfoReportWriter::WriteIndentedLine(const std::string& text, GKT_InfoLineKind kind, int indent_level) {
    if (recorder_) recorder_->push_back({kind, indent_level, text});
    if (viewer_) {
        const Style s = indented_style(kind, true);
        if (s.points > 0) viewer_->AddIndentedLine(text, s.points, indent_level, s.bold, s.italic, s.underline);
    } else if (rtf_) {
        const Style s = indented_style(kind, false);
        if (s.points > 0) rtf_->AddText(text, s.points, indent_level, s.bold, s.italic, s.underline, true);
    }
}

void CInfoReportWriter::AddTextLines(const std::string& text, GKT_InfoLineKind kind) {
    ForEachInfoLine(text, [&](const std::string& line) { WriteLine(line, kind); });
}

void CInfoReportWriter::AddTextLinesIndented(const std::string& text, GKT_InfoLineKind kind, int indent_level) {
    ForEachInfoLine(text, [&](const std::string& line) { WriteIndentedLine(line, kind, indent_level); });
}

void CInfoReportWriter::WriteEntityInfo(const GKT_InfoDocument* document, const CGKT_ListDataArray* filter) {
    if (!document || !filter) return;
    for (int i = 0; i <= document->last_index(); ++i) {
        const GKT_InfoSection& section = *document->get_section(i);
        const CGKT_ListData* listed = nullptr;
        for (const CGKT_ListData& item : filter->items)
            if (item.value == section.get_id()) {
                listed = &item;
                break;
            }
        if (listed && !listed->checked) continue;
        for (int p = 0; p <= section.last_paragraph_index(); ++p)
            for (const GKT_InfoLine& line : section.get_paragraph(p)->lines())
                WriteIndentedLine(line.text, line.kind, line.indent_level);
        WriteIndentedLine(std::string(), GKT_InfoLineKind::text, 0);
    }
}

std::string CInfoReportWriter::format_coordinate(double value) const {
    return number_format_.empty() ? FormatRoundTrip(value, kShownDigits) : FormatWithSpec(number_format_, value);
}

void CInfoReportWriter::WriteCoordinates() {
    if (!entities_ || coordinates_mode_ == kInfoCoordinatesNone) return;
    // The entities as they are now, in the manager's order.
    const std::vector<CEntity*> entities = entities_->entities();
    bool heading = false;
    for (const CEntity* entity : entities) {
        if (!entity->is_active() || !entity->is_visible() || !IsReportedEntityKind(*entity)) continue;
        if (coordinates_mode_ == kInfoCoordinatesVisible && !entity->get_show_vertex_coords()) continue;
        CMeshGeometry geometry;
        if (!entity->get_mesh_geometry(geometry)) continue;
        bool named = false;
        const int count = std::min(int(geometry.points.get_count()), int(geometry.segment_flags.size()));
        for (int i = 0; i < count; ++i) {
            if (!geometry.segment_flags[std::size_t(i)]) continue;
            if (!heading) {
                WriteLine(std::string(), GKT_InfoLineKind::text);
                WriteLine(coordinates_mode_ == kInfoCoordinatesVisible ? "List of Visible Coordinates"
                                                                       : "List of All Coordinates",
                          GKT_InfoLineKind::heading);
                heading = true;
            }
            if (!named) {
                WriteLine(std::string(), GKT_InfoLineKind::text);
                WriteLine(entity->get_type_name(false), GKT_InfoLineKind::sub_heading);
                named = true;
            }
            const DPoint& p = geometry.points[std::size_t(i)];
            std::string line = entity->get_show_vertex_numbers() ? FormatString("%d, ", i) : std::string();
            line += "   " + format_coordinate(p.x) + "\t" + format_coordinate(p.y);
            WriteLine(line, GKT_InfoLineKind::text);
        }
    }
}

namespace {

// The line of a stage-dependent value; fill writes the value into the format
// (its leading blanks dropped for a changed line with a prefix).
template <class Fill>
std::string StageFactorLine(std::string* collector, const std::string& format, double factor, double reference,
                            const std::string* prefix, Fill fill) {
    const bool changed = std::fabs(factor - reference) > kFactorChange;
    std::string line;
    std::string spec = format;
    if (changed && prefix) {
        line = *prefix + ", ";
        spec.erase(0, spec.find_first_not_of(' '));
    }
    line += fill(spec);
    if (changed) {
        line += FormatString(" (factor = %g)", factor);
        if (collector) {
            *collector += '\n';
            *collector += line;
        }
    }
    return line;
}

}  // namespace

// The describers' formats are the program's own: a value and the label.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"

std::string FormatWithStageFactor(std::string* collector, const std::string& format, double value, double factor,
                                  double reference, const std::string& unit_label, const std::string* prefix) {
    return StageFactorLine(collector, format, factor, reference, prefix, [&](const std::string& spec) {
        return FormatString(spec.c_str(), value * factor, unit_label.c_str());
    });
}

std::string FormatPositionWithStageFactor(std::string* collector, const std::string& format, double value,
                                          double factor, double reference, const std::string& unit_label,
                                          const std::string* prefix) {
    return StageFactorLine(collector, format, factor, reference, prefix, [&](const std::string& spec) {
        return FormatString(spec.c_str(), FormatRoundTrip(value * factor, kShownDigits).c_str(), unit_label.c_str());
    });
}

#pragma clang diagnostic pop

void AppendLine(const std::string& line, std::string& text) {
    if (!text.empty()) text += '\n';
    text += line;
}

bool ExchangeInfoViewerCoordinatesSetting(const plat::RegistryStore& store, const std::string& key, bool storing,
                                          int& mode) {
    GKT_Registry registry(store);
    if (!storing) mode = kInfoCoordinatesAll;
    if (!registry.open_key(key, storing, plat::KEY_ALL_ACCESS)) return false;
    if (storing) return registry.write_long(kCoordinatesValue, mode);
    // Numbers are kept as binary values of their bytes; anything else is not ours.
    if (registry.value_type(kCoordinatesValue) != plat::REG_BINARY) return true;
    int stored = kInfoCoordinatesAll;
    registry.set_storing(false);
    registry.exchange_long(kCoordinatesValue, stored);
    if (stored >= kInfoCoordinatesAll && stored <= kInfoCoordinatesNone) mode = stored;
    return true;
}
