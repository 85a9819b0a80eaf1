#pragma once

#include <string>
#include <vector>

#include "framework/core/info_document.h"

class CEntity;
class CInfoViewer;
class CRtfPrintReport;
class GKT_Doc;
class GKT_EntityManager;
class GKT_Units;
struct CGKT_ListDataArray;
namespace plat {
class RegistryStore;
}

// Which boundary coordinates a report lists: the Preferences' "All",
// "Visible Only" and "None".
enum : int { kInfoCoordinatesAll = 0, kInfoCoordinatesVisible = 1, kInfoCoordinatesNone = 2 };

// The one path of report lines to a target: the Info Viewer, or a property
// dialog's printable rich-text report. Each line kind gets the size and style
// of its target; a kind a target does not show writes nothing there. None of
// the objects it is given is owned.
class CInfoReportWriter {
public:
    CInfoReportWriter();
    virtual ~CInfoReportWriter();
    CInfoReportWriter(const CInfoReportWriter&) = delete;
    CInfoReportWriter& operator=(const CInfoReportWriter&) = delete;

    // Whether an entity's coordinates belong in the report; none do here.
    virtual bool IsReportedEntityKind(const CEntity& entity) const;

    void SetEntityManager(GKT_EntityManager* entities) { entities_ = entities; }
    void SetViewer(CInfoViewer* viewer) { viewer_ = viewer; }
    void SetDocument(GKT_Doc* document) { document_ = document; }
    void SetRtfReport(CRtfPrintReport* report) { rtf_ = report; }
    void SetUnits(const GKT_Units* units) { units_ = units; }
    // One coordinate's printf conversion ("%.3f"); empty: the shortest text
    // that reads back as the same number.
    void SetNumberFormat(const std::string& format) { number_format_ = format; }
    void SetCoordinatesMode(int mode) { coordinates_mode_ = mode; }
    // Every line as the writer is given it (kind, indent level, text), beside
    // the other targets; null: none. Reports are compared line by line so.
    void SetRecorder(std::vector<GKT_InfoLine>* lines) { recorder_ = lines; }

    GKT_EntityManager* GetEntityManager() const { return entities_; }
    CInfoViewer* GetViewer() const { return viewer_; }
    GKT_Doc* GetDocument() const { return document_; }
    CRtfPrintReport* GetRtfReport() const { return rtf_; }
    const GKT_Units* GetUnits() const { return units_; }
    const std::string& GetNumberFormat() const { return number_format_; }
    int GetCoordinatesMode() const { return coordinates_mode_; }

    // One line: to the rich-text report when there is one (at level 0), else
    // to the viewer as a run or a paragraph of its own. Without a target
    // nothing is written.
    void WriteLine(const std::string& text, GKT_InfoLineKind kind);
    void AddLine(std::string text, GKT_InfoLineKind kind) { WriteLine(text, kind); }
    // One paragraph at an indent level: to the viewer when there is one,
    // else to the rich-text report.
    void WriteIndentedLine(const std::string& text, GKT_InfoLineKind kind, int indent_level);
    // Each line of a multi-line text (ForEachInfoLine) through WriteLine or
    // WriteIndentedLine.
    void AddTextLines(const std::string& text, GKT_InfoLineKind kind);
    void AddTextLinesIndented(const std::string& text, GKT_InfoLineKind kind, int indent_level);

    // The sections of a report in id order, each followed by a blank line.
    // A section whose id the filter lists with its shown flag cleared is
    // left out (the first item with the id decides). Nothing without a
    // report or a filter.
    void WriteEntityInfo(const GKT_InfoDocument* document, const CGKT_ListDataArray* filter);
    // The vertices of the reported boundaries that are active and visible
    // (in mode 1 only of those that show their coordinates), under
    // "List of All Coordinates" or "List of Visible Coordinates" and each
    // boundary's type name. Nothing at all when no vertex qualifies.
    void WriteCoordinates();

private:
    // A line of level 0 to the viewer, as a run or a paragraph of its own.
    void WriteViewerLine(const std::string& text, GKT_InfoLineKind kind);
    std::string format_coordinate(double value) const;

    GKT_EntityManager* entities_ = nullptr;
    CInfoViewer* viewer_ = nullptr;
    GKT_Doc* document_ = nullptr;
    CRtfPrintReport* rtf_ = nullptr;
    const GKT_Units* units_ = nullptr;
    std::string number_format_;
    int coordinates_mode_ = kInfoCoordinatesAll;
    std::vector<GKT_InfoLine>* recorder_ = nullptr;
};

// One value line of a stage-dependent property: format (a double, then the
// unit label's "%s") filled with value times the factor in force. When the
// factor differs from the reference, the line starts with the prefix and ", "
// (the format's leading blanks dropped), ends with " (factor = %g)", and is
// appended to the collector after a line feed. Collector and prefix may be null.
std::string FormatWithStageFactor(std::string* collector, const std::string& format, double value, double factor,
                                  double reference, const std::string& unit_label, const std::string* prefix);

// The same for a position or an elevation: the format's first conversion is
// "%s", filled with the shortest text that reads back as the same double.
std::string FormatPositionWithStageFactor(std::string* collector, const std::string& format, double value,
                                          double factor, double reference, const std::string& unit_label,
                                          const std::string* prefix);

// Appends a line to a multi-line text: a line feed first unless the text is empty.
void AppendLine(const std::string& line, std::string& text);

// Reads (storing false) or writes the report's coordinates mode as the value
// "coordinates in infoviewer" of the key under HKEY_CURRENT_USER. A read
// starts from mode 0 (all), which a missing key or value, a value of another
// type or size, or a mode outside 0 to 2 leave. Only a write creates the key;
// false when it could not be written.
bool ExchangeInfoViewerCoordinatesSetting(const plat::RegistryStore& store, const std::string& key, bool storing,
                                          int& mode);
