#include "framework/cad/view/info_report_writer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/tests/test_document.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/print/rich_text_ctrl.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/rtf_print_report.h"
#include "framework/core/info_document.h"
#include "framework/core/number_formats.h"
#include "framework/core/registry.h"
#include "framework/core/units.h"
#include "framework/entities/hook_table.h"
#include "framework/entities/poly_line.h"

namespace {

using Kind = GKT_InfoLineKind;
using Paragraph = CRichTextCtrl::Paragraph;

// The paragraphs of a text without the blanks around each run.
std::vector<std::string> lines_of(const CRichTextCtrl& ctrl) {
    std::vector<std::string> lines;
    for (const Paragraph& p : ctrl.paragraphs()) {
        std::string text;
        for (const CRichTextCtrl::Run& r : p.runs) text += r.text;
        const std::size_t b = text.find_first_not_of(' ');
        lines.push_back(b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1));
    }
    return lines;
}

// How a line came out: its size in points, whether it began a paragraph of
// its own after the line before it, its styles; "-" when it was not written.
std::string shown_as(const std::vector<Paragraph>& paragraphs, const std::string& word) {
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        for (const CRichTextCtrl::Run& r : paragraphs[i].runs) {
            if (r.text.find(word) == std::string::npos) continue;
            bool joined = false;
            for (const CRichTextCtrl::Run& other : paragraphs[i].runs) joined |= other.text.find("before") != std::string::npos;
            std::string out = std::to_string(r.format.half_points / 2) + (joined ? " run" : " paragraph");
            if (r.format.bold) out += " bold";
            if (r.format.italic) out += " italic";
            if (r.format.underline) out += " underlined";
            return out;
        }
    return "-";
}

TEST(InfoReportWriter, GivesEachKindTheSizeAndStyleOfItsTarget) {
    struct Case {
        int kind;
        const char* viewer_line;
        const char* viewer_indented;
        const char* report_line;
    };
    const Case cases[] = {
        {1, "10 run", "10 paragraph", "10 paragraph"},
        {2, "10 paragraph", "10 paragraph", "10 paragraph"},
        {3, "18 paragraph bold italic", "18 paragraph bold italic", "18 paragraph bold italic"},
        {4, "12 paragraph bold underlined", "12 paragraph bold underlined", "12 paragraph bold underlined"},
        {5, "10 paragraph underlined", "10 paragraph underlined", "10 paragraph underlined"},
        {6, "10 paragraph bold", "10 paragraph bold", "10 paragraph bold"},
        {7, "-", "8 paragraph", "8 paragraph"},
        {8, "-", "-", "8 paragraph underlined"},
        {0, "-", "-", "-"},
        {9, "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Kind kind = static_cast<Kind>(c.kind);
        CInfoViewer viewer;
        CInfoReportWriter to_viewer;
        to_viewer.SetViewer(&viewer);
        viewer.BeginRtf(false);
        to_viewer.WriteLine("before", Kind::text);
        to_viewer.WriteLine("line", kind);
        to_viewer.WriteIndentedLine("indented", kind, 0);
        viewer.EndRtf();
        const std::vector<Paragraph> shown = ReadRtf(viewer.GetRtf());
        EXPECT_EQ(shown_as(shown, "line"), c.viewer_line);
        EXPECT_EQ(shown_as(shown, "indented"), c.viewer_indented);

        // The rich-text report takes every line at level 0 as a paragraph.
        CRtfPrintReport report;
        CInfoReportWriter to_report;
        to_report.SetRtfReport(&report);
        report.BeginDocument();
        to_report.WriteLine("before", Kind::text);
        to_report.WriteLine("line", kind);
        report.LoadText();
        EXPECT_EQ(shown_as(report.paragraphs(), "line"), c.report_line);
    }
}

TEST(InfoReportWriter, WritesNothingWithoutATarget) {
    CInfoReportWriter writer;
    writer.WriteLine("lost", Kind::text);
    writer.WriteIndentedLine("lost", Kind::text, 1);
    writer.AddTextLines("a\nb", Kind::text);
    writer.WriteCoordinates();
    SUCCEED();
}

TEST(InfoReportWriter, SplitsTextsIntoTheirLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one\ntwo\nthree", {"one", "two", "three"}},
        {"\nword\n", {"word"}},
        {"a\n\nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRtfPrintReport report;
        report.BeginDocument();
        CInfoReportWriter writer;
        writer.SetRtfReport(&report);
        writer.AddTextLines(c.text, Kind::small_text);
        report.LoadText();
        std::vector<std::string> lines = lines_of(report);
        lines.erase(lines.begin());  // the empty paragraph before the first \par
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(InfoReportWriter, BuildsTheReportsRunsAsTheyAreStored) {
    CRtfPrintReport report;
    report.BeginDocument();
    EXPECT_EQ(report.GetRtf(), "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\farial Arial;}}\n"
                               "{\\colortbl\\red0\\green0\\blue0;}\n\\deflang1033");
    const std::size_t begun = report.GetRtf().size();
    report.AddText("abc", 10, 0, false, false, false, true);
    EXPECT_EQ(report.GetRtf().substr(begun), "\n\\par\\plain\\f3\\fs14     \\plain\\f3\\fs20 abc ");
    const std::size_t second = report.GetRtf().size();
    report.AddText("T", 8, -1, true, true, true, false);
    EXPECT_EQ(report.GetRtf().substr(second), "\\plain\\f3\\fs16\\b\\i\\ul T \\b0\\i0\\ul0");

    // Loaded, the runs show in the table's Arial; the string stays open for more.
    report.LoadText();
    EXPECT_EQ(report.GetRtf().back(), '0');
    ASSERT_GE(report.paragraphs().size(), 2u);
    for (const CRichTextCtrl::Run& run : report.paragraphs()[1].runs) EXPECT_EQ(run.format.face, "Arial");
    report.AddText("more", 10, 0, false, false, false, true);
    report.LoadText();
    EXPECT_EQ(lines_of(report), (std::vector<std::string>{"", "abc T", "more"}));
}

TEST(InfoViewer, IndentsItsParagraphsFiveBlanksALevel) {
    struct Case {
        int level;
        std::string blanks;
    };
    const Case cases[] = {{-1, ""}, {0, "     "}, {1, "          "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        CInfoViewer viewer;
        viewer.BeginRtf(true);
        const std::size_t begun = viewer.GetRtf().size();
        viewer.AddIndentedLine("x", 10, c.level, false, false, false);
        EXPECT_EQ(viewer.GetRtf().substr(begun), "\n\\par\\plain\\f3\\fs14" + c.blanks + "\\plain\\f3\\fs20 x ");
    }
    CInfoViewer viewer;
    viewer.BeginRtf(true);
    EXPECT_NE(viewer.GetRtf().find("{\\fonttbl{\\f0\\fcourier Courier New;}}"), std::string::npos);
    viewer.AddIndentedLine("fixed", 10, 0, false, false, false);
    viewer.EndRtf();
    EXPECT_EQ(viewer.GetRtf().substr(viewer.GetRtf().size() - 7), "\n\\par }");
    EXPECT_EQ(viewer.rich_edit().paragraphs()[1].runs.front().format.face, "Courier New")
        << "an undeclared font number shows in the table's font";
}

TEST(InfoReportWriter, WritesNamesWithBracesBackslashesAndAccentsAsTheyAre) {
    const std::string name = "Material: a{b}\\c \xC3\xA9";
    CInfoViewer viewer;
    CInfoReportWriter writer;
    writer.SetViewer(&viewer);
    viewer.BeginRtf(false);
    writer.WriteLine(name, Kind::bold_line);
    writer.WriteLine("after", Kind::text);
    viewer.EndRtf();
    EXPECT_EQ(lines_of(viewer.rich_edit()), (std::vector<std::string>{"", name, "after"}));
    for (const char c : viewer.GetRtf()) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(InfoReportWriter, FormatsAValueWithTheFactorInForce) {
    const std::string prefix = "Stage 2";
    struct Case {
        const char* name;
        std::string format;
        double factor;
        double reference;
        const std::string* prefix;
        bool collect;
        std::string line;
    };
    const Case cases[] = {
        {"equal factors", "Thickness: %g %s", 0.5, 0.5, &prefix, true, "Thickness: 5 m"},
        {"changed, no prefix", "Thickness: %g %s", 0.5, 1.0, nullptr, true, "Thickness: 5 m (factor = 0.5)"},
        {"changed, a prefix drops the format's blanks", "   Thickness: %g %s", 0.5, 1.0, &prefix, false,
         "Stage 2, Thickness: 5 m (factor = 0.5)"},
        {"within the smallest normal float is no change", "%g %s", 1e-39, 0.0, nullptr, true, "1e-38 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string collector = "Properties";
        const std::string line =
            FormatWithStageFactor(c.collect ? &collector : nullptr, c.format, 10.0, c.factor, c.reference, "m", c.prefix);
        EXPECT_EQ(line, c.line);
        const bool changed = line.find("factor") != std::string::npos;
        EXPECT_EQ(collector, changed && c.collect ? "Properties\n" + line : "Properties");
    }
}

TEST(InfoReportWriter, AppendsLinesWithOneLineFeedBetween) {
    std::string text;
    AppendLine("first", text);
    EXPECT_EQ(text, "first");
    AppendLine("second", text);
    EXPECT_EQ(text, "first\nsecond");
}

// A writer that reports polylines: the boundaries of these tests.
class PolylineReport : public CInfoReportWriter {
public:
    bool IsReportedEntityKind(const CEntity& entity) const override {
        return dynamic_cast<const CPolyLine*>(&entity) != nullptr;
    }
};

class NamedPolyline : public CPolyLine {
public:
    explicit NamedPolyline(std::string name) : name_(std::move(name)) {}
    std::string get_type_name(bool) const override { return name_; }

private:
    std::string name_;
};

class InfoReportCoordinatesTest : public ::testing::Test {
protected:
    NamedPolyline* add(const std::string& name, std::vector<DPoint> points, bool closed) {
        auto* line = new NamedPolyline(name);
        for (const DPoint& p : points) line->append_point(p.x, p.y);
        line->set_closed(closed);
        entities.add_entity(line, false);
        return line;
    }
    std::vector<std::string> report(int mode, const std::string& format = "%.3f") {
        CRtfPrintReport target;
        target.BeginDocument();
        PolylineReport writer;
        writer.SetRtfReport(&target);
        writer.SetEntityManager(&entities);
        writer.SetNumberFormat(format);
        writer.SetCoordinatesMode(mode);
        writer.WriteCoordinates();
        target.LoadText();
        std::vector<std::string> lines = lines_of(target);
        lines.erase(lines.begin());
        return lines;
    }
    GKT_EntityManager entities;
};

TEST_F(InfoReportCoordinatesTest, ListsTheVerticesOfTheReportedBoundariesByMode) {
    NamedPolyline* excavation = add("Excavation boundary", {{1.5, -2}, {4, -2}, {4, 1}}, true);
    excavation->set_show_vertex_numbers(true);
    add("Material boundary", {{0, 0}, {10, 0}}, false);
    const std::vector<std::string> all = {"",
                                          "List of All Coordinates",
                                          "",
                                          "Excavation boundary",
                                          "0,    1.500\t-2.000",
                                          "1,    4.000\t-2.000",
                                          "2,    4.000\t1.000",
                                          "",
                                          "Material boundary",
                                          "0.000\t0.000",
                                          "10.000\t0.000"};
    EXPECT_EQ(report(kInfoCoordinatesAll), all);
    EXPECT_TRUE(report(kInfoCoordinatesVisible).empty()) << "no boundary shows its coordinates: not even the heading";
    EXPECT_TRUE(report(kInfoCoordinatesNone).empty());

    excavation->set_show_vertex_coords(true);
    const std::vector<std::string> visible = {"", "List of Visible Coordinates", "", "Excavation boundary",
                                              "0,    1.500\t-2.000", "1,    4.000\t-2.000", "2,    4.000\t1.000"};
    EXPECT_EQ(report(kInfoCoordinatesVisible), visible);
    excavation->hide();
    EXPECT_TRUE(report(kInfoCoordinatesVisible).empty()) << "a hidden boundary is not listed";
}

TEST_F(InfoReportCoordinatesTest, WritesFarCoordinatesInFullWithoutAFormat) {
    add("External boundary", {{500000.125, 4500000.5}, {500100, 4500000.5}}, false);
    EXPECT_EQ(report(kInfoCoordinatesAll, ""),
              (std::vector<std::string>{"", "List of All Coordinates", "", "External boundary", "500000.125\t4500000.5",
                                        "500100\t4500000.5"}));
}

// Three sections (ids 0, 1 and 2), each of one line.
class InfoReportSectionsTest : public ::testing::Test {
protected:
    InfoReportSectionsTest() : units(2), document(units, formats) {
        for (int id : {0, 1, 2}) {
            GKT_InfoSection* section = document.insert_section(std::make_unique<GKT_InfoSection>(id));
            section->add_line(Kind::text, "section " + std::to_string(id));
        }
    }
    std::vector<std::string> written(const CGKT_ListDataArray* filter, const GKT_InfoDocument* report) {
        CInfoViewer viewer;
        CInfoReportWriter writer;
        writer.SetViewer(&viewer);
        viewer.BeginRtf(false);
        writer.WriteEntityInfo(report, filter);
        viewer.EndRtf();
        std::vector<std::string> lines;
        for (const std::string& line : lines_of(viewer.rich_edit()))
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
    GKT_Units units;
    GKT_NumberFormats formats;
    GKT_InfoDocument document;
};

TEST_F(InfoReportSectionsTest, LeavesOutTheSectionsTheFilterHides) {
    struct Case {
        const char* name;
        std::vector<CGKT_ListData> items;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"an empty filter writes every section", {}, {"section 0", "section 1", "section 2"}},
        {"a hidden section is skipped", {{"one", 1, false, false}}, {"section 0", "section 2"}},
        {"listed and shown is written", {{"one", 1, true, false}}, {"section 0", "section 1", "section 2"}},
        {"the first item of an id decides", {{"two", 2, false, false}, {"two again", 2, true, false}},
         {"section 0", "section 1"}},
        {"ids of no section change nothing", {{"seven", 7, false, false}}, {"section 0", "section 1", "section 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGKT_ListDataArray filter;
        filter.items = c.items;
        EXPECT_EQ(written(&filter, &document), c.lines);
    }
    const CGKT_ListDataArray none;
    EXPECT_TRUE(written(nullptr, &document).empty()) << "no filter";
    EXPECT_TRUE(written(&none, nullptr).empty()) << "no report";
    const GKT_InfoDocument empty(units, formats);
    EXPECT_TRUE(written(&none, &empty).empty());
}

TEST(InfoReportWriter, KeepsTheCoordinatesSettingOnlyWhenItIsOneOfTheThree) {
    cad_test::ScratchUser user;
    const std::string key = "Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences";
    struct Case {
        const char* name;
        std::function<void(GKT_Registry&)> store;
        int mode;
    };
    const Case cases[] = {
        {"visible only", [](GKT_Registry& r) { r.write_long("coordinates in infoviewer", 1); }, 1},
        {"none", [](GKT_Registry& r) { r.write_long("coordinates in infoviewer", 2); }, 2},
        {"a mode outside the three", [](GKT_Registry& r) { r.write_long("coordinates in infoviewer", 7); }, 0},
        {"a negative mode", [](GKT_Registry& r) { r.write_long("coordinates in infoviewer", -1); }, 0},
        {"a text", [](GKT_Registry& r) { r.write_string("coordinates in infoviewer", "2"); }, 0},
        {"eight bytes", [](GKT_Registry& r) { r.write_double("coordinates in infoviewer", 2.0); }, 0},
        {"no value", [](GKT_Registry& r) { r.delete_value("coordinates in infoviewer"); }, 0},
    };
    GKT_Registry registry(*user.store);
    int mode = 2;
    EXPECT_FALSE(ExchangeInfoViewerCoordinatesSetting(*user.store, key, false, mode)) << "no key";
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(registry.key_exists(key)) << "reading makes no key";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(registry.open_key(key, true, plat::KEY_ALL_ACCESS));
        c.store(registry);
        mode = c.mode == 2 ? 1 : 2;
        ExchangeInfoViewerCoordinatesSetting(*user.store, key, false, mode);
        EXPECT_EQ(mode, c.mode);
    }
    int visible = 1;
    EXPECT_TRUE(ExchangeInfoViewerCoordinatesSetting(*user.store, key, true, visible));
    mode = 0;
    ExchangeInfoViewerCoordinatesSetting(*user.store, key, false, mode);
    EXPECT_EQ(mode, 1) << "as written";
}

}  // namespace
