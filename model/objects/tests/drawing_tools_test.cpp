// All fifteen annotation tools together: saved through the document's tool
// list, rebuilt by type name, and drawn side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/sectioned_file.h"
#include "model/objects/box_tools.h"
#include "model/objects/dimension_tools.h"
#include "model/objects/image_tool.h"
#include "model/objects/line_tools.h"
#include "model/objects/measure.h"
#include "model/objects/tests/tool_canvas.h"
#include "model/objects/text_tool.h"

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

int not_white(const plat::Image& image, const plat::Rect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += image.pixel(x, y) != plat::rgb(255, 255, 255);
    return n;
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
    GKT_DrawingToolList out_list;
    out_list.set_entity_manager(&written);
    ToolFile out;
    out.clear_sections(false);
    out_list.register_section(out, false);
    ASSERT_TRUE(out.write(path)) << out.get_error_text();

    GKT_EntityManager read;
    read.set_filter_slot_kind(GKT_DrawingToolList::kToolSlot, kMeasureEntityType);
    GKT_DrawingToolList in_list;
    in_list.set_entity_manager(&read);
    ToolFile in;
    in.clear_sections(true);
    in_list.register_section(in, true);
    ASSERT_TRUE(in.read(path)) << in.get_error_text();
    EXPECT_TRUE(in_list.get_read_messages().empty());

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

// The fixture shows every tool kind as a person sees it; the test compares how
// much each tile draws, so that a tool that stops drawing, or draws something
// else, is caught without asking for identical bytes. QUARVEL_UPDATE_FIXTURES=1
// writes the fixture anew.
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

    const fs::path fixture = fs::path(QUARVEL_TEST_DATA) / "all_tools.png";
    scene.write_png(fs::path(QUARVEL_BINARY_DIR) / "all_tools.png");
    if (const char* update = std::getenv("QUARVEL_UPDATE_FIXTURES"); update && *update == '1') {
        ASSERT_TRUE(scene.write_png(fixture));
        return;
    }
    std::string error;
    const std::optional<plat::Image> expected = plat::Image::read_png(fixture, &error);
    ASSERT_TRUE(expected) << error;
    ASSERT_EQ(expected->width(), scene.width());
    ASSERT_EQ(expected->height(), scene.height());
    for (int i = 0; i < GKT_DrawingToolList::kToolTypeCount; ++i) {
        SCOPED_TRACE(GKT_DrawingToolList::tool_type_name(i));
        const plat::Rect tile{(i % kColumns) * kTile + 1, (i / kColumns) * kTile + 1,
                              (i % kColumns + 1) * kTile, (i / kColumns + 1) * kTile};
        const int want = not_white(*expected, tile);
        const int got = not_white(scene, tile);
        EXPECT_NEAR(got, want, 20 + want / 10);
    }
}
