#include "ui/properties/liner_designer_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/cad/drawing/context.h"
#include "framework/core/units.h"
#include "model/objects/tools/box_tools.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/pick_standard_dialogs.h"
#include "ui/properties/standard_sections.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using D = CLinerDesignerDialog;
using PS = CPickSteelSectionDialog;
using PR = CPickRebarDialog;

namespace {

std::vector<DPoint> Vertices(const CPolyLine& line) {
    CPointList points;
    line.get_vertex_list(points);
    return std::vector<DPoint>(points.begin(), points.end());
}

bool Same(const DPoint& a, const DPoint& b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }

// The nominal depth a designation begins with: "W1100x499" -> 1100.
int NominalDepth(const std::string& designation) { return std::atoi(designation.c_str() + 1); }

TEST(StandardTables, HoldTheBarsAndTheGivenShapesInOrder) {
    ASSERT_EQ(GetStandardRebarCount(), 27);
    ASSERT_EQ(GetStandardSectionCount(), 9) << "the shapes whose published dimensions the table holds";
    EXPECT_EQ(GetStandardRebar(3).designation, "25 (metric)");
    EXPECT_EQ(GetStandardRebar(11).designation, "25M (metric)");
    for (const CStandardRebar* bar : {&GetStandardRebar(3), &GetStandardRebar(11)}) {
        EXPECT_EQ(bar->diameter_mm, 25.2);
        EXPECT_EQ(bar->diameter_in, 0.992);
        EXPECT_EQ(bar->area_mm2, 500);
        EXPECT_EQ(bar->area_in2, 0.78);
    }
    EXPECT_EQ(GetStandardRebar(16).designation, "#3 (U.S. standard)");
    EXPECT_EQ(GetStandardRebar(26).designation, "#18 (U.S. standard)");
    EXPECT_EQ(GetStandardRebar(26).diameter_mm, 57.33);

    const CStandardSection given[] = {
        {"W1100x499", "W44x335", 1118, 405, 45, 25.9}, {"W920x1188", "W36x798", 1066, 457, 109, 60.5},
        {"W610x551", "W24x370", 711, 347, 69.1, 38.6}, {"W360x1086", "W14x730", 569, 454, 125, 78},
        {"W360x134", "W14x90", 356, 369, 18, 11.2},    {"W360x122", "W14x82", 363, 257, 21.7, 13},
        {"W250x167", "W10x112", 289, 265, 31.8, 19.2}, {"W150x13", "W6x8.5", 148, 100, 4.9, 4.3},
        {"W100x19", "W4x13", 106, 103, 8.8, 7.1},
    };
    for (const CStandardSection& g : given) {
        SCOPED_TRACE(g.metric);
        const int i = FindStandardSection(g.metric);
        ASSERT_GE(i, 0);
        const CStandardSection& s = GetStandardSection(i);
        EXPECT_EQ(s.imperial, g.imperial);
        EXPECT_EQ(s.depth, g.depth);
        EXPECT_EQ(s.flange_width, g.flange_width);
        EXPECT_EQ(s.flange_thickness, g.flange_thickness);
        EXPECT_EQ(s.web_thickness, g.web_thickness);
    }
    std::set<std::string> metric, imperial, bars;
    for (int i = 0; i < GetStandardSectionCount(); ++i) {
        EXPECT_TRUE(metric.insert(GetStandardSection(i).metric).second) << GetStandardSection(i).metric;
        EXPECT_TRUE(imperial.insert(GetStandardSection(i).imperial).second) << GetStandardSection(i).imperial;
        if (i > 0)
            EXPECT_LE(NominalDepth(GetStandardSection(i).metric), NominalDepth(GetStandardSection(i - 1).metric))
                << "depth groups fall: " << GetStandardSection(i).metric;
    }
    for (int i = 0; i < GetStandardRebarCount(); ++i)
        EXPECT_TRUE(bars.insert(GetStandardRebar(i).designation).second) << GetStandardRebar(i).designation;
    EXPECT_EQ(FindStandardSection("W999x1"), -1);
    EXPECT_EQ(FindStandardRebar("#8"), -1) << "a designation is matched whole";
}

TEST(SteelSectionShape, OutlinesTheSectionCounterClockwiseFromBottomLeft) {
    CSteelSectionShape shape;
    EXPECT_TRUE(shape.is_closed());
    EXPECT_EQ(shape.get_type_code(), kSteelSectionEntityType);
    EXPECT_EQ(shape.get_draw_order(), kSteelSectionDrawOrder);
    EXPECT_EQ(shape.get_line_colour(), plat::rgb(128, 0, 0));
    CLinerSteelSection s;
    s.d = 200;
    s.b_top = s.b_bottom = 100;
    s.t_top = s.t_bottom = 10;
    s.w = 6;
    const std::vector<DPoint> expected = {{-50, -100}, {50, -100}, {50, -90}, {3, -90},   {3, 90},
                                          {50, 90},    {50, 100},  {-50, 100}, {-50, 90}, {-3, 90},
                                          {-3, -90},   {-50, -90}, {-50, -100}};
    for (const DPoint centre : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        SCOPED_TRACE(centre.x);
        shape.BuildShape(s, centre);
        const std::vector<DPoint> vertices = Vertices(shape);
        ASSERT_EQ(vertices.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(Same(vertices[i], {expected[i].x + centre.x, expected[i].y + centre.y})) << i;
            EXPECT_TRUE(shape.is_segment_visible(int(i)));
        }
    }
    // Unequal flanges: the top flange is centred on the web like the bottom one.
    s.b_top = 60;
    s.t_top = 20;
    shape.BuildShape(s, {0, 0});
    const std::vector<DPoint> v = Vertices(shape);
    EXPECT_TRUE(Same(v[6], {30, 100}) && Same(v[7], {-30, 100}) && Same(v[8], {-30, 80})) << "top flange";
    EXPECT_TRUE(Same(v[12], v[0]));
}

// Runs a picker; answers its result.
template <typename Dialog>
int RunPicker(Dialog& dialog, const std::function<void(DialogDriver&)>& script) {
    ScriptedDialogRunner runner;
    runner.expect(Dialog::IDD, script);
    return dialog.DoModal();
}

void ClickCell(DialogDriver& d, CGridCtrl& grid, int id, int row, int col) {
    grid.EnsureVisible(row, col);
    const plat::Rect cell = grid.CellRect(row, col);
    d.click_at(id, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
}

TEST(PickSteelSection, OpensOnTheFirstShapeWithItsPreview) {
    PS dialog(nullptr);
    std::vector<std::string> headers, first_row;
    std::string label;
    bool read_only = false;
    std::vector<DPoint> outline;
    EXPECT_EQ(RunPicker(dialog,
                        [&](DialogDriver& d) {
                            for (int c = 0; c < 7; ++c) headers.push_back(dialog.grid().GetItemText(0, c));
                            for (int c = 0; c < 7; ++c) first_row.push_back(dialog.grid().GetItemText(1, c));
                            read_only = !dialog.grid().IsCellEditable(1, 3);
                            label = d.item(PS::IDC_SELECTION)->GetWindowText();
                            outline = Vertices(*dialog.shape());
                            d.click(plat::IDOK);
                        }),
              plat::IDOK);
    EXPECT_EQ(headers, (std::vector<std::string>{"#", "Metric\nDesignation", "Depth", "Flange\nWidth",
                                                  "Flange\nHeight", "Web\nWidth", "Imperial\nDesignation"}));
    EXPECT_EQ(first_row, (std::vector<std::string>{"1", "W1100x499", "1118", "405", "45", "25.9", "W44x335"}));
    EXPECT_TRUE(read_only);
    EXPECT_EQ(label, "Selection:    W1100x499 (metric) W44x335 (imperial)");
    ASSERT_EQ(outline.size(), 13u);
    EXPECT_TRUE(Same(outline[0], {-202.5, -559})) << "centred at the origin";
    EXPECT_TRUE(Same(outline[7], {-202.5, 559})) << "equal flanges";
    EXPECT_EQ(dialog.m_selection, "W1100x499");
}

TEST(PickSteelSection, ARowKeepsItsRecordWhenSortedAndOkNeedsARow) {
    PS dialog(nullptr);
    MessageBoxRecorder boxes;
    std::string label;
    bool stayed = false;
    EXPECT_EQ(RunPicker(dialog,
                        [&](DialogDriver& d) {
                            // Sorted by depth the smallest shape comes first.
                            dialog.grid().SortByColumn(2, true);
                            ClickCell(d, dialog.grid(), PS::IDC_GRID, 1, 2);
                            label = d.item(PS::IDC_SELECTION)->GetWindowText();
                            dialog.grid().SetFocusCell(-1, -1);
                            d.click(plat::IDOK);
                            stayed = !d.dialog().ended();
                            ClickCell(d, dialog.grid(), PS::IDC_GRID, 1, 1);
                            d.click(plat::IDOK);
                        }),
              plat::IDOK);
    EXPECT_EQ(label, "Selection:    W100x19 (metric) W4x13 (imperial)");
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please select a row");
    EXPECT_EQ(dialog.m_selection, "W100x19");
}

TEST(PickRebar, ListsEachMetricSizeTwiceAndReturnsTheChosenBar) {
    PR dialog;
    std::vector<std::string> headers, designations;
    std::string label;
    EXPECT_EQ(RunPicker(dialog,
                        [&](DialogDriver& d) {
                            for (int c = 0; c < 6; ++c) headers.push_back(dialog.grid().GetItemText(0, c));
                            for (int r = 1; r < dialog.grid().GetRowCount(); ++r)
                                designations.push_back(dialog.grid().GetItemText(r, 1));
                            ClickCell(d, dialog.grid(), PR::IDC_GRID, 22, 3);
                            label = d.item(PR::IDC_SELECTION)->GetWindowText();
                            d.click(plat::IDOK);
                        }),
              plat::IDOK);
    EXPECT_EQ(headers, (std::vector<std::string>{"#", "Designation", "Area [mm2]", "Diameter [mm]", "Area [in2]",
                                                  "Diameter [in]"}));
    ASSERT_EQ(designations.size(), 27u);
    for (int i = 0; i < 8; ++i) {
        const std::string size = designations[std::size_t(i)].substr(0, designations[std::size_t(i)].find(' '));
        EXPECT_EQ(designations[std::size_t(i + 8)], size + "M (metric)");
    }
    EXPECT_EQ(label, "Selection:   #8 (U.S. standard)");
    EXPECT_EQ(dialog.m_selection, "#8 (U.S. standard)");
}

// The designer on a context of a unit system, scripted as the user.
class LinerDesignerTest : public ::testing::Test {
protected:
    explicit LinerDesignerTest(int system = kUnitsMetricMPa) : units(system) { context.set_units(&units); }

    void run(const std::function<void(DialogDriver&, D&)>& script,
             const std::function<void(ScriptedDialogRunner&)>& nested = {}) {
        D dialog(&context);
        ScriptedDialogRunner runner;
        runner.expect(D::IDD, [&](DialogDriver& d) { script(d, dialog); });
        if (nested) nested(runner);
        dialog.DoModal();
    }
    // The centres of the bar circles in the preview.
    static std::vector<DPoint> Circles(D& dialog) {
        std::vector<DPoint> centres;
        for (CEntity* e : dialog.preview().get_entity_manager().entities())
            if (auto* c = dynamic_cast<CMeasure_Circle*>(e)) {
                const DPoint a = c->GetFirstPoint(), b = c->GetSecondPoint();
                centres.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
            }
        return centres;
    }
    static std::vector<const CSteelSectionShape*> Shapes(D& dialog) {
        std::vector<const CSteelSectionShape*> shapes;
        for (CEntity* e : dialog.preview().get_entity_manager().entities())
            if (auto* s = dynamic_cast<CSteelSectionShape*>(e)) shapes.push_back(s);
        return shapes;
    }
    // A cell typed into, then the focus moved on as the user would.
    static void SetCell(DialogDriver& d, CGridCtrl& grid, int id, int row, int col, const std::string& text) {
        grid.SetItemText(row, col, text);
        grid.SetFocusCell(row, col);
        ClickCell(d, grid, id, row, col == 1 ? 2 : 1);
    }
    static void PickBar(ScriptedDialogRunner& runner, const std::string& designation) {
        runner.expect(PR::IDD, [designation](DialogDriver& d) {
            auto& picker = dynamic_cast<PR&>(d.dialog());
            for (int r = 1; r < picker.grid().GetRowCount(); ++r)
                if (picker.grid().GetItemText(r, 1) == designation) ClickCell(d, picker.grid(), PR::IDC_GRID, r, 1);
            d.click(plat::IDOK);
        });
    }
    static void PickSection(ScriptedDialogRunner& runner, const std::string& designation) {
        runner.expect(PS::IDD, [designation](DialogDriver& d) {
            auto& picker = dynamic_cast<PS&>(d.dialog());
            for (int r = 1; r < picker.grid().GetRowCount(); ++r)
                if (picker.grid().GetItemText(r, 1) == designation) ClickCell(d, picker.grid(), PS::IDC_GRID, r, 1);
            d.click(plat::IDOK);
        });
    }
    static std::vector<std::string> Row(CGridCtrl& grid, int row) {
        std::vector<std::string> texts;
        for (int c = 0; c < grid.GetColumnCount(); ++c) texts.push_back(grid.GetItemText(row, c));
        return texts;
    }

    GKT_Units units;
    GKT_Context context;
    MessageBoxRecorder boxes;
};

class ImperialLinerDesignerTest : public LinerDesignerTest {
protected:
    ImperialLinerDesignerTest() : LinerDesignerTest(kUnitsImperialKsf) {}
};

TEST_F(LinerDesignerTest, OpensOnTheDefaultSectionWithTenBars) {
    run([&](DialogDriver& d, D& dialog) {
        EXPECT_EQ(d.item(D::IDC_DEPTH)->GetWindowText(), "400");
        EXPECT_EQ(d.item(D::IDC_WIDTH)->GetWindowText(), "1500");
        EXPECT_EQ(d.item(D::IDC_DEPTH_UNIT)->GetWindowText(), "mm");
        EXPECT_EQ(d.item(D::IDC_PREVIEW_LABEL)->GetWindowText(), "Preview: (all dimensions in mm)");
        EXPECT_EQ(Row(dialog.bar_grid(), 0),
                  (std::vector<std::string>{" # ", "Quantity", "Diameter [mm]", "Height [mm]", "Spacing [mm]"}));
        EXPECT_EQ(Row(dialog.bar_grid(), 1), (std::vector<std::string>{"1", "5", "25.2", "99", "230"}));
        EXPECT_EQ(Row(dialog.bar_grid(), 2), (std::vector<std::string>{"2", "5", "25.2", "301", "230"}));
        EXPECT_EQ(Row(dialog.section_grid(), 0),
                  (std::vector<std::string>{" # ", "Offset, X", "    d  ", "b (top)", "b (bottom)", "t (top)",
                                            "t (bottom)", "    w  "}));
        EXPECT_EQ(dialog.section_grid().GetRowCount(), 1);
        std::vector<DPoint> expected;
        for (const double y : {99.0, 301.0})
            for (const double x : {345.0, 575.0, 805.0, 1035.0, 1265.0}) expected.push_back({x, y});
        const std::vector<DPoint> centres = Circles(dialog);
        ASSERT_EQ(centres.size(), expected.size());
        for (std::size_t i = 0; i < centres.size(); ++i) EXPECT_TRUE(Same(centres[i], expected[i])) << i;
        EXPECT_TRUE(d.item(D::IDC_DELETE_LAYER)->IsWindowEnabled());
        EXPECT_FALSE(d.item(D::IDC_DELETE_SECTION)->IsWindowEnabled());
        EXPECT_FALSE(d.item(D::IDC_PICK_SECTION)->IsWindowEnabled());
        d.click(plat::IDOK);
    });
}

TEST_F(LinerDesignerTest, TheDepthRedrawsOneSecondAfterTheLastKey) {
    struct Case {
        const char* text;
        bool redraws;
        double depth;
        const char* shown;
    };
    const Case cases[] = {
        {"500", true, 500, "500"}, {".5", true, 0.5, "0.5"}, {"12.", false, 400, "12."},
        {"", false, 400, ""},      {"-", true, 0, "-"},      {"1e999", false, 400, "1e999"},
        {"0", true, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        run([&](DialogDriver& d, D& dialog) {
            const int before = dialog.redraws();
            d.type(D::IDC_DEPTH, c.text);
            d.advance(999);
            EXPECT_EQ(dialog.redraws(), before) << "not before the second is over";
            d.advance(1);
            EXPECT_EQ(dialog.redraws(), before + (c.redraws ? 1 : 0));
            EXPECT_EQ(dialog.depth(), c.depth);
            EXPECT_EQ(d.item(D::IDC_DEPTH)->GetWindowText(), c.shown);
            // A section of no depth shows no outline or dimensions.
            for (CEntity* e : dialog.preview().get_entity_manager().entities())
                if (dynamic_cast<CMeasure*>(e) && !dynamic_cast<CMeasure_Circle*>(e))
                    EXPECT_EQ(e->is_visible(), dialog.depth() > 0);
            EXPECT_TRUE(boxes.boxes().empty());
            d.click(plat::IDOK);
            EXPECT_TRUE(d.dialog().ended()) << "OK reads nothing";
        });
    }
}

TEST_F(LinerDesignerTest, GridCellsReplaceTheListsOnlyWhenBothGridsRead) {
    struct Case {
        int grid;  // D::IDC_BARS or D::IDC_SECTIONS
        int col;
        const char* text;
        bool read;
    };
    const Case cases[] = {
        {D::IDC_BARS, 1, "2.7", true},  {D::IDC_BARS, 1, "0.5", false},  {D::IDC_BARS, 1, "x", false},
        {D::IDC_BARS, 2, "0", false},   {D::IDC_BARS, 2, "-1", false},   {D::IDC_BARS, 3, "0", true},
        {D::IDC_SECTIONS, 1, "-100", true}, {D::IDC_SECTIONS, 7, "0", false},
        {D::IDC_SECTIONS, 1, "abc", false}, {D::IDC_SECTIONS, 1, "1,5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grid) + " " + std::to_string(c.col) + " " + c.text);
        run(
            [&](DialogDriver& d, D& dialog) {
                d.click(D::IDC_ADD_SECTION);
                ASSERT_EQ(dialog.sections().size(), 1u);
                const std::vector<CLinerRebarLayer> layers = dialog.layers();
                const std::vector<CLinerSteelSection> sections = dialog.sections();
                CGridCtrl& grid = c.grid == D::IDC_BARS ? dialog.bar_grid() : dialog.section_grid();
                SetCell(d, grid, c.grid, 1, c.col, c.text);
                if (!c.read) {
                    EXPECT_EQ(dialog.layers().size(), layers.size());
                    EXPECT_EQ(dialog.layers()[0].quantity, layers[0].quantity);
                    EXPECT_EQ(dialog.sections()[0].w, sections[0].w);
                    EXPECT_EQ(dialog.sections()[0].offset_x, sections[0].offset_x);
                } else if (c.grid == D::IDC_BARS && c.col == 1) {
                    EXPECT_EQ(dialog.layers()[0].quantity, 2);
                    EXPECT_EQ(Circles(dialog).size(), 7u);
                } else if (c.grid == D::IDC_SECTIONS) {
                    ASSERT_EQ(Shapes(dialog).size(), 1u);
                    const std::vector<DPoint> v = Vertices(*Shapes(dialog)[0]);
                    // W360x134, 369 wide and 356 deep, around (750 - 100, 200).
                    EXPECT_TRUE(Same(v[0], {650 - 184.5, 200 - 178}));
                }
                EXPECT_TRUE(boxes.boxes().empty());
                d.click(plat::IDOK);
            },
            [](ScriptedDialogRunner& runner) { PickSection(runner, "W360x134"); });
    }
}

TEST_F(LinerDesignerTest, AddLayerGoesHalfwayToTheTopInWholeMillimetres) {
    run(
        [&](DialogDriver& d, D& dialog) {
            dialog.bar_grid().SetSelectedRange(2, 0, 2, 4);
            d.click(D::IDC_DELETE_LAYER);
            d.click(D::IDC_ADD_LAYER);
            EXPECT_EQ(Row(dialog.bar_grid(), 2), (std::vector<std::string>{"2", "5", "25.4", "250", "230"}));
            EXPECT_EQ(dialog.bar_grid().GetFocusCell(), (plat::CellId{2, 1}));
            ASSERT_EQ(dialog.layers().size(), 2u);
            EXPECT_EQ(dialog.layers()[1].diameter, 25.4);
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) { PickBar(runner, "#8 (U.S. standard)"); });
}

TEST_F(ImperialLinerDesignerTest, AddLayerAndSectionTakeInches) {
    run(
        [&](DialogDriver& d, D& dialog) {
            EXPECT_EQ(dialog.bar_grid().GetItemText(0, 2), "Diameter [in]");
            dialog.bar_grid().SetSelectedRange(2, 0, 2, 4);
            d.click(D::IDC_DELETE_LAYER);
            d.click(D::IDC_ADD_LAYER);
            EXPECT_EQ(Row(dialog.bar_grid(), 2), (std::vector<std::string>{"2", "5", "1", "249.5", "230"}));
            d.click(D::IDC_ADD_SECTION);
            EXPECT_EQ(Row(dialog.section_grid(), 1),
                      (std::vector<std::string>{"1", "0", "14.0157", "14.5276", "14.5276", "0.708661", "0.708661",
                                                "0.440945"}));
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            PickBar(runner, "#8 (U.S. standard)");
            PickSection(runner, "W360x134");
        });
}

TEST_F(LinerDesignerTest, AnEmptyBarGridStartsTheFirstLayerAtForty) {
    run(
        [&](DialogDriver& d, D& dialog) {
            dialog.bar_grid().SetSelectedRange(1, 0, 2, 4);
            d.click(D::IDC_DELETE_LAYER);
            EXPECT_EQ(dialog.bar_grid().GetRowCount(), 1);
            EXPECT_TRUE(Circles(dialog).empty());
            EXPECT_FALSE(d.item(D::IDC_DELETE_LAYER)->IsWindowEnabled());
            d.click(D::IDC_ADD_LAYER);
            EXPECT_EQ(Row(dialog.bar_grid(), 1), (std::vector<std::string>{"1", "5", "11.3", "40", "230"}));
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) { PickBar(runner, "10 (metric)"); });
}

TEST_F(LinerDesignerTest, DeleteLayerRenumbersAndSelectsTheRowAtThePlace) {
    run(
        [&](DialogDriver& d, D& dialog) {
            CGridCtrl& grid = dialog.bar_grid();
            grid.InsertRows(3, 2);
            for (int r = 3; r <= 4; ++r)
                for (int c = 0; c < 5; ++c) grid.SetItemText(r, c, grid.GetItemText(1, c));
            grid.SetItemText(3, 3, "150");
            grid.SetItemText(4, 3, "350");
            grid.SetSelectedRange(2, 0, 3, 4);
            d.click(D::IDC_DELETE_LAYER);
            ASSERT_EQ(grid.GetRowCount(), 3);
            EXPECT_EQ(Row(grid, 1), (std::vector<std::string>{"1", "5", "25.2", "99", "230"}));
            EXPECT_EQ(Row(grid, 2), (std::vector<std::string>{"2", "5", "25.2", "350", "230"}));
            EXPECT_EQ(grid.GetSelectedRange(), (plat::CellRange{2, 0, 2, 4}));
            ASSERT_EQ(dialog.layers().size(), 2u);
            EXPECT_EQ(dialog.layers()[1].height, 350);
            d.click(plat::IDOK);
        });
}

TEST_F(LinerDesignerTest, ThePickButtonsAndDeleteNeedARow) {
    run([&](DialogDriver& d, D& dialog) {
        dialog.bar_grid().ClearSelection();
        dialog.bar_grid().SetFocusCell(-1, -1);
        d.dialog().GetDlgItem(D::IDC_PICK_REBAR)->EnableWindow(true);
        d.dialog().GetDlgItem(D::IDC_DELETE_SECTION)->EnableWindow(true);
        d.dialog().GetDlgItem(D::IDC_PICK_SECTION)->EnableWindow(true);
        d.click(D::IDC_PICK_REBAR);
        d.click(D::IDC_DELETE_SECTION);
        d.click(D::IDC_PICK_SECTION);
        d.click(plat::IDOK);
    });
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Select a row in the\nReinforcing Bars grid",
                                               "Select row(s) in the\nSteel Sections grid",
                                               "Select a row in the\nSteel Sections grid"}));
}

TEST_F(LinerDesignerTest, APickedDesignationOutsideTheTableChangesNothing) {
    run(
        [&](DialogDriver& d, D& dialog) {
            d.click(D::IDC_ADD_LAYER);
            d.click(D::IDC_ADD_SECTION);
            EXPECT_EQ(dialog.bar_grid().GetRowCount(), 3);
            EXPECT_EQ(dialog.section_grid().GetRowCount(), 1);
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            runner.expect(PR::IDD, [](DialogDriver& d) {
                dynamic_cast<PR&>(d.dialog()).m_selection = "99 (metric)";
                d.dialog().EndDialog(plat::IDOK);
            });
            runner.expect(PS::IDD, [](DialogDriver& d) {
                dynamic_cast<PS&>(d.dialog()).m_selection = "W1x1";
                d.dialog().EndDialog(plat::IDOK);
            });
        });
}

TEST(LinerDesignerReach, DesignerOpensFromTheLinerDialogOnlyForDevelopers) {
    GKT_Units units(kUnitsMetricMPa);
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        CLinerPropertiesDialog dialog(units, 0);
        CLinerProperties liner;
        liner.ApplyUnitDefaults(units);
        dialog.m_liners = {liner};
        dialog.m_default_colours = {liner.colour};
        dialog.SetDeveloper(developer);
        bool shown = false, designer = false;
        ScriptedDialogRunner runner;
        runner.expect(CLinerPropertiesDialog::IDD, [&](DialogDriver& d) {
            shown = d.item(CLinerPropertiesDialog::IDC_DESIGNER)->IsWindowVisible();
            d.click(CLinerPropertiesDialog::IDC_DESIGNER);
            d.click(plat::IDCANCEL);
        });
        runner.expect(D::IDD, [&](DialogDriver& d) {
            designer = true;
            d.click(plat::IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, developer);
        EXPECT_EQ(designer, developer);
    }
}

}  // namespace
