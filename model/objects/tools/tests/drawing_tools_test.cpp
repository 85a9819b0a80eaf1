// All fifteen annotation tools together: saved through the document's tool
// list, rebuilt by type name, and drawn side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/sectioned_file.h"
#include "model/objects/tools/box_tools.h"
#include "model/objects/tools/dimension_tools.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/tools/measure.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "model/objects/tools/text_tool.h"
#include "platform/testing/message_box_recorder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 5;
constexpr int kRows = 3;
constexpr int kTile = 200;

const fs::path kPicture = fs::path(QUARVEL_SOURCE_DIR) / "platform/tests/data/pictures/quad_24bit.bmp";

class ToolFile : public GKT_SectionedFile {
protected:
    bool exchange_header(bool, GKT_FileSection&) override { return true; }
};

// Each tool with control points inside the 0..20 world of one tile.
std::unique_ptr<CEntity> make_tool(int index) {
    const char* type = GKT_DrawingToolList::tool_type_name(index);
    GKT_DrawingToolFactory factory = GKT_DrawingToolList::find_factory(type);
    if (!factory) return nullptr;
    std::unique_ptr<CEntity> entity = factory();
    auto* tool = dynamic_cast<CMeasure*>(entity.get());
    if (!tool) return nullptr;
    tool->SetFirstPoint(3, 4);
    tool->SetSecondPoint(16, 14);
    CPointList more;
    more.append({15, 4});
    more.append({6, 16});
    tool->SetExtraPoints(more, true, true, tool->GetDimensionStyle());
    tool->SetText("Tool " + std::to_string(index + 1));
    if (auto* image = dynamic_cast<CMeasure_Image*>(tool)) {
        EXPECT_TRUE(image->LoadImageFile(true, kPicture.string())) << image->GetLoadError();
    }
    tool->recalc_extents();
    return entity;
}

std::vector<std::string> record_of(CEntity& tool) { return tool_test::write_record(tool); }

// Each tool kind with every value it takes set away from its default, at
// real-world coordinates: what the golden records hold.
std::unique_ptr<CEntity> make_golden_tool(int index) {
    GKT_DrawingToolFactory factory = GKT_DrawingToolList::find_factory(GKT_DrawingToolList::tool_type_name(index));
    if (!factory) return nullptr;
    std::unique_ptr<CEntity> entity = factory();
    auto* tool = dynamic_cast<CMeasure*>(entity.get());
    if (!tool) return nullptr;
    const std::string face = "Liberation Serif";
    const std::string text = "B\xC3\xB6schung " + std::to_string(index + 1) + ": \"wet\" clay";
    CMeasureProperties p;
    p.arc_begin = 30.0;
    p.arc_end = 300.5;
    p.is_arc = 1;
    p.arrow_at_head = 1;
    p.axis_left = 1;
    p.axis_bottom = 1;
    p.axis_global_coords = 0;
    p.is_hatched_interior = 1;
    p.hatch_style_index = 4;
    p.is_filled = 1;
    p.line_weight = 3;
    p.fill_colour = plat::rgb(200, 100, 50);
    p.line_colour = plat::rgb(0, 128, 0);
    p.first_point = {512340.5, 4512350.25};
    p.second_point = {512365.125, 4512362.0};
    p.font_points = 14;
    p.font_weight = 700;
    p.italic = 1;
    p.face_name = &face;
    p.text = &text;
    tool->ApplyProperties(p);
    tool->SetFirstPoint(p.first_point.x, p.first_point.y);
    tool->SetSecondPoint(p.second_point.x, p.second_point.y);
    CPointList more;
    more.append({512362.75, 4512341.5});
    more.append({512344.0, 4512366.875});
    tool->SetExtraPoints(more, true, true, tool->GetDimensionStyle());
    tool->SetText(text);
    tool->SetTextStyle(2, 0, plat::rgb(10, 20, 30));
    tool->SetDimTextFlag(kDimValueThenText);
    tool->SetNumDecimalPlaces(3);
    tool->SetAxisSpacing(2.5, 0.125, true);
    tool->SetLabelOptions(15, true, false);
    if (dynamic_cast<CMeasure_Image*>(tool)) {
        // No picture is there to load: the settings stand all the same.
        plat::fake::MessageBoxRecorder boxes;
        tool->ApplyImageSettings({"site plan.bmp", "plans", kImageScaleSecond, true, true, true,
                                  plat::rgb(255, 0, 255), 60, true});
    }
    return entity;
}

std::string without_cr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the manager's tools as the drawing-tools part of a file.
void write_tools(GKT_EntityManager& manager, const fs::path& path) {
    GKT_DrawingToolList list;
    list.set_entity_manager(&manager);
    ToolFile file;
    file.clear_sections(false);
    list.register_section(file, false);
    EXPECT_TRUE(file.write(path)) << file.get_error_text();
}

// Adds the tools of a file's drawing-tools part to the manager; what the list left out.
std::vector<std::string> read_tools(GKT_EntityManager& manager, const fs::path& path) {
    GKT_DrawingToolList list;
    list.set_entity_manager(&manager);
    ToolFile file;
    file.clear_sections(true);
    list.register_section(file, true);
    // An image whose picture is not there says so in a message box.
    plat::fake::MessageBoxRecorder boxes;
    EXPECT_TRUE(file.read(path)) << file.get_error_text();
    return list.get_read_messages();
}

}  // namespace

TEST(DrawingTools, EveryToolIsSavedAndRebuiltByItsTypeName) {
    GKT_EntityManager written;
    written.set_filter_slot_kind(GKT_DrawingToolList::kToolSlot, kMeasureEntityType);
    std::vector<CEntity*> tools;
    for (int i = 0; i < GKT_DrawingToolList::kToolTypeCount; ++i) {
        SCOPED_TRACE(GKT_DrawingToolList::tool_type_name(i));
        std::unique_ptr<CEntity> tool = make_tool(i);
        ASSERT_NE(tool, nullptr) << "no factory or not a tool";
        tools.push_back(tool.get());
        written.add_entity(tool.release(), false);
    }

    const fs::path path = fs::path(::testing::TempDir()) / ("all_tools_" + std::to_string(::getpid()) + ".txt");
    write_tools(written, path);

    GKT_EntityManager read;
    read.set_filter_slot_kind(GKT_DrawingToolList::kToolSlot, kMeasureEntityType);
    EXPECT_TRUE(read_tools(read, path).empty());

    ASSERT_EQ(read.filter_list_count(GKT_DrawingToolList::kToolSlot), GKT_DrawingToolList::kToolTypeCount);
    int i = 0;
    for (CEntity* tool = read.filter_list_first(GKT_DrawingToolList::kToolSlot); tool;
         tool = read.filter_list_next(GKT_DrawingToolList::kToolSlot), ++i) {
        SCOPED_TRACE(GKT_DrawingToolList::tool_type_name(i));
        EXPECT_STREQ(tool->GetRuntimeClass()->name, tools[std::size_t(i)]->GetRuntimeClass()->name);
        EXPECT_EQ(record_of(*tool), record_of(*tools[std::size_t(i)]));
    }
    fs::remove(path);
}

// The order of the keys of a tool record is the file format (a repeated key is
// told apart by its place), so one record of each tool kind is pinned byte for
// byte, and reading it back must give the same record. QUARVEL_UPDATE_FIXTURES=1
// writes the fixture anew, for review.
TEST(DrawingTools, ToolRecordsMatchTheGoldenFile) {
    GKT_EntityManager tools;
    tools.set_filter_slot_kind(GKT_DrawingToolList::kToolSlot, kMeasureEntityType);
    for (int i = 0; i < GKT_DrawingToolList::kToolTypeCount; ++i) {
        std::unique_ptr<CEntity> tool = make_golden_tool(i);
        ASSERT_NE(tool, nullptr) << GKT_DrawingToolList::tool_type_name(i);
        tools.add_entity(tool.release(), false);
    }
    const fs::path path = fs::path(::testing::TempDir()) / ("golden_tools_" + std::to_string(::getpid()) + ".txt");
    write_tools(tools, path);
    const std::string written = without_cr(read_text(path));

    const fs::path fixture = fs::path(QUARVEL_TEST_DATA) / "tool_records.txt";
    if (const char* update = std::getenv("QUARVEL_UPDATE_FIXTURES"); update && *update == '1') {
        std::ofstream(fixture, std::ios::binary) << written;
        fs::remove(path);
        return;
    }
    const std::string golden = read_text(fixture);
    ASSERT_FALSE(golden.empty()) << fixture;
    EXPECT_EQ(written, golden);

    GKT_EntityManager read;
    read.set_filter_slot_kind(GKT_DrawingToolList::kToolSlot, kMeasureEntityType);
    EXPECT_TRUE(read_tools(read, fixture).empty());
    ASSERT_EQ(read.filter_list_count(GKT_DrawingToolList::kToolSlot), GKT_DrawingToolList::kToolTypeCount);
    write_tools(read, path);
    EXPECT_EQ(without_cr(read_text(path)), golden);
    fs::remove(path);
}

// The fixture shows every tool kind as a person sees it.
TEST(DrawingTools, EveryToolDrawsAsTheReviewedPicture) {
    plat::Image scene(kColumns * kTile, kRows * kTile, plat::rgb(255, 255, 255));
    for (int i = 0; i < GKT_DrawingToolList::kToolTypeCount; ++i) {
        SCOPED_TRACE(GKT_DrawingToolList::tool_type_name(i));
        std::unique_ptr<CEntity> tool = make_tool(i);
        ASSERT_NE(tool, nullptr);
        tool_test::Canvas canvas;
        // The entity manager draws each tool in the pass of its draw order; an
        // image above the geometry takes part in the pass of its second one.
        const auto* image = dynamic_cast<const CMeasure_Image*>(tool.get());
        canvas.mapper.set_draw_layer(image ? image->GetSecondDrawOrder() : tool->get_draw_order());
        tool->draw(canvas.dc, &canvas.mapper);
        EXPECT_GT(canvas.not_white(canvas.image.bounds()), 0) << "draws nothing";
        scene.blit((i % kColumns) * kTile, (i / kColumns) * kTile, canvas.image);
    }
    for (int x = kTile; x < kColumns * kTile; x += kTile) scene.fill_rect({x, 0, x + 1, kRows * kTile}, plat::rgb(200, 200, 200));
    for (int y = kTile; y < kRows * kTile; y += kTile) scene.fill_rect({0, y, kColumns * kTile, y + 1}, plat::rgb(200, 200, 200));

    std::vector<plat::Rect> tiles;
    for (int i = 0; i < GKT_DrawingToolList::kToolTypeCount; ++i)
        tiles.push_back({(i % kColumns) * kTile + 1, (i / kColumns) * kTile + 1, (i % kColumns + 1) * kTile,
                         (i / kColumns + 1) * kTile});
    tool_test::expect_like_reviewed_picture(scene, "all_tools.png", tiles);
}
