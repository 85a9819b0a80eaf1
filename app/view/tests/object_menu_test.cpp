// The idle view's right click: what it picks on the object under the mouse,
// which pop-up of the object menu the object, the pick and the model's state
// choose, what the user then sees and chooses; and the data tips by mode.
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/picked_model_fixture.h"
#include "framework/cad/view/view_cad.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/ssr_search_area.h"
#include "model/objects/tools/image_tool.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;
constexpr int V = CQuarvelView::kPickVertex, S = CQuarvelView::kPickSegment, W = CQuarvelView::kPickWhole;

class ObjectMenuTest : public PickedModelFixture {
protected:
    ObjectMenuTest() : PickedModelFixture("object_menus") {}

    // The state of a column of the menu table.
    void enter_state(int column) {
        switch (column) {
        case 0: break;
        case 1: settings().SetDiscretized(true); break;
        case 2:
            // Only a model not yet discretized is meshed by the command.
            settings().SetDiscretized(false);
            mesh_model();
            // A load whose path follows no boundary does not outlive the commit.
            Add<CQuarvel_TractionGroup>(manager(), at({{40, 40}, {80, 40}}));
            break;
        case 3:
            settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
            view().options().groundwater_conditions = true;
            break;
        }
    }
    CEntity* first_of(int type) const {
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type) return e;
        return nullptr;
    }
    // The context object picked as the right click would pick it.
    void pick(CEntity& entity, int kind, bool end_vertex) {
        escape();
        make_context_object(entity);
        auto* line = dynamic_cast<CPolyLine*>(&entity);
        if (!line) return;
        if (kind == V) line->get_vertex_ptr(end_vertex ? 0 : 1)->selected = 1;
        if (kind == S) line->set_segment_marked(1, 1);
    }
};

// Each object kind, each pick and each state of the model against the
// pop-up's name; the names are exactly the pop-ups of the object menu.
TEST_F(ObjectMenuTest, ThePopUpIsChosenByTypePickAndModelState) {
    add_model();
    Add<CBound_Stage>(manager(), at({{0, 10}, {200, 10}}));
    Add<CPiezometricLineEntity>(manager(), at({{0, 110}, {200, 110}}));
    Add<CDischargeSection>(manager(), at({{10, 10}, {10, 30}}));
    Add<CEnt_SSRzone>(manager(), at({{5, 5}, {30, 5}, {30, 30}, {5, 30}}));
    Add<CQuarvel_TractionGroup>(manager(), at({{40, 40}, {80, 40}}));
    struct Row {
        int type;
        int pick;
        bool end_vertex;
        // Not discretized; discretized; meshed; meshed in the groundwater view.
        std::array<const char*, 4> names;
        bool taken;
    };
    const char* const vertex_names[4] = {"EEMSJ_boundaries_vertex_nomesh", "", "EEMSJ_boundaries_vertseg_stress_bcs",
                                         "EEMSJ_boundaries_vertex_gw_bcs"};
    const auto same = [](const char* name) { return std::array<const char*, 4>{name, name, name, name}; };
    const auto vertex = [&](const char* first) {
        return std::array<const char*, 4>{first, vertex_names[1], vertex_names[2], vertex_names[3]};
    };
    const Row rows[] = {
        {kTypeExcavation, V, false, vertex(vertex_names[0]), false},
        {kTypeExcavation, S, false,
         {"", "EEMSJ_boundaries_segment_disc", "EEMSJ_boundaries_vertseg_stress_bcs", "EEMSJ_boundaries_segment_gw_bcs"},
         false},
        {kTypeExcavation, W, false, same("ExcavationBoundary_whole"), false},
        {kTypeExternal, V, false, vertex(vertex_names[0]), false},
        {kTypeExternal, W, false, same("ExternalBoundary_whole"), false},
        {kTypeStage, W, false, same("MaterialStageBoundary_whole"), false},
        {kTypeMaterial, W, false, same("MaterialStageBoundary_whole"), false},
        {kTypeStructuralInterface, V, true, vertex("GeoSupport_end_vertex_nomesh"), false},
        {kTypeStructuralInterface, V, false, vertex(vertex_names[0]), false},
        {kTypeStructuralInterface, S, false,
         {"", "EEMSJ_boundaries_segment_disc", "EEMSJ_boundaries_segment_gw_bcs", "EEMSJ_boundaries_segment_gw_bcs"},
         false},
        {kTypeStructuralInterface, W, false,
         {"GeoSupport_nomesh", "GeoSupport_nomesh", "GeoSupport_mesh", "GeoSupport_mesh"}, true},
        {kTypeJoint, V, true, vertex("Joint_end_vertex_nomesh"), false},
        {kTypeJoint, V, false, vertex(vertex_names[0]), false},
        {kTypeJoint, W, false,
         {"JointBoundary_nomesh", "JointBoundary_nomesh", "JointBoundary_mesh", "JointBoundary_mesh"}, true},
        {kTypeMaterialMesh, V, false, same("MaterialsMesh"), true},
        {kTypeMaterialMesh, W, false, same("MaterialsMesh"), true},
        {kTypeBolt, V, false, same("Bolt_vertex"), false},
        {kTypeBolt, S, false, same(""), false},
        {kTypeBolt, W, false, same("Bolt_whole"), true},
        {kTypePiezometricLine, V, false, same("Piezoline_vertex"), false},
        {kTypePiezometricLine, W, false, same("Piezoline_whole"), false},
        {CEnt_StressBlock::kTypeCode, W, false, same("StressBlock"), false},
        {kTypeTractionGroup, S, false, same("TractionGroup"), false},
        {CQuarvelDoc::kTypeTraceImage, W, false, same("TraceImage"), false},
        {kTypeDischargeSection, V, false, same("DischargeSection_vertex"), false},
        {kTypeDischargeSection, W, false, same("DischargeSection_whole"), false},
        {kTypeSSRSearchArea, V, false, same("SSRzone_vertex"), false},
        {kTypeSSRSearchArea, W, false, same("SSRzone_whole"), false},
        {kTypeStageMesh, W, false, {"", "", "", ""}, false},
    };
    std::set<std::string> named{"Liners_on_segment"};
    for (int column = 0; column < 4; ++column) {
        enter_state(column);
        for (const Row& row : rows) {
            // A commit may give the model new objects in place of the old.
            CEntity* entity = first_of(row.type);
            if (!entity && row.type == kTypeStageMesh && column < 2) continue;
            SCOPED_TRACE(std::to_string(row.type) + " pick " + std::to_string(row.pick) +
                         (row.end_vertex ? " at an end" : "") + " state " + std::to_string(column));
            ASSERT_NE(entity, nullptr);
            pick(*entity, row.pick, row.end_vertex);
            GKT_QXContextMenu menu(view().resources());
            ASSERT_TRUE(menu.LoadMenu(QV_IDR_CONTEXT_MENU));
            QXMenu* popup = nullptr;
            std::string name = "unset";
            view().ChooseObjectMenu(menu.menu(), row.pick, popup, name);
            EXPECT_EQ(name, row.names[std::size_t(column)]);
            EXPECT_EQ(popup != nullptr, row.taken && !name.empty());
            if (popup) EXPECT_EQ(popup, menu.menu().FindPopupByText(name));
            if (!name.empty()) {
                EXPECT_NE(menu.menu().FindPopupByText(name), nullptr) << "a pop-up of the object menu";
                named.insert(name);
            }
        }
    }
    GKT_QXContextMenu menu(view().resources());
    ASSERT_TRUE(menu.LoadMenu(QV_IDR_CONTEXT_MENU));
    std::set<std::string> popups;
    for (int i = 0; i < menu.menu().GetMenuItemCount(); ++i) {
        std::string text;
        menu.menu().GetMenuText(unsigned(i), text, plat::MF_BYPOSITION);
        popups.insert(text);
    }
    EXPECT_EQ(popups.size(), 27u);
    EXPECT_EQ(named, popups);
    // Without a context object nothing is chosen.
    escape();
    QXMenu* popup = nullptr;
    std::string name = "unset";
    view().ChooseObjectMenu(menu.menu(), W, popup, name);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(popup, nullptr);
}

// A structural interface's right click in each state of the model: picked
// whole, its menu holds the structural properties, each with a swatch of
// its colour, and More Properties, greyed while there is no Assign
// Properties roll-up; discretized it picks the segment; in the groundwater
// view its segments and vertices offer the groundwater conditions. The item
// chosen acts on the right-clicked interface.
TEST_F(ObjectMenuTest, AStructuralInterfaceMenuOffersWhatItsStateAllows) {
    add_model();
    settings().analysis().SetNumStages(2);
    tables().structural_properties[2].SetName("Sheet pile");
    tables().structural_properties[2].colour = plat::rgb(10, 200, 30);
    const std::vector<std::string> whole = {"&Assign Property", "&Delete Boundary", "&Move Boundary", "&Scale",
                                            "&Rotate", "&Copy Boundary", "&Move Vertices", "&Delete Vertices",
                                            "&Edit Coordinates..."};
    const std::vector<std::string> meshed = {"&Structural Interface Properties...", "&Assign Property",
                                             "&Install At This Stage", "&Reverse Orientation"};
    const std::vector<std::string> discretized = {"&Custom Discretize..."};
    const std::vector<std::string> segment_conditions = {
        "Set Total &Head (H)...",          "Set Zero &Pressure (P=0)",          "Set &Unknown (P=0 or Q=0)",
        "Set &Normal Infiltration (q)...", "Set &Vertical Infiltration (q)...", "&Remove Boundary Condition"};
    const std::vector<std::string> vertex_conditions = {"Set Total &Head (H)...", "Set Zero &Pressure (P=0)",
                                                        "Set &Unknown (P=0 or Q=0)", "Set Nodal &Flow (Q)...",
                                                        "&Remove Boundary Condition"};
    struct Row {
        const char* name;
        int state;  // a column of the menu table
        DPoint where;
        const std::vector<std::string>& shown;
        bool properties;  // the Assign Property pop-up filled
        unsigned choose;  // 0: dismissed
        const char* step;  // the edit the choice makes; null: none
        Mode mode;
    };
    const Row rows[] = {
        {"not discretized: the whole", 0, {110, 90}, whole, true, QV_CMD_STRUCTURAL_PROPERTY_FIRST + 2,
         "Assign 'Sheet pile' structural property", Mode::Idle},
        {"discretized: the segment", 1, {110, 90}, discretized, false, 0, nullptr, Mode::Idle},
        {"meshed: the whole", 2, {110, 90}, meshed, true, QV_CMD_INSTALL_STRUCTURAL_HERE,
         "Install structural interface(s) at stage 2", Mode::Idle},
        {"groundwater view: a segment", 3, {110, 90}, segment_conditions, false, QV_CMD_SET_TOTAL_HEAD, nullptr,
         Mode::GroundwaterConditionValue},
        {"groundwater view: a vertex", 3, {120, 90}, vertex_conditions, false, 0, nullptr, Mode::Idle},
    };
    int state = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        while (state < row.state) enter_state(++state);
        window().SetStage(1);
        escape();
        const int before = steps();
        const plat::Menu menu = right_click(row.where.x, row.where.y, int(row.choose));
        EXPECT_EQ(texts(menu), row.shown);
        const plat::Menu* records = menu.find_popup_by_text("&Assign Property");
        ASSERT_EQ(records != nullptr, row.properties);
        if (records) {
            ASSERT_EQ(records->item_count(), 6);
            for (int i = 0; i < 5; ++i) {
                const plat::MenuItem& item = *records->item_at(i);
                const CCompositeProperty& property = tables().structural_properties[std::size_t(i)];
                EXPECT_EQ(item.id, QV_CMD_STRUCTURAL_PROPERTY_FIRST + unsigned(i));
                EXPECT_EQ(item.text, "&" + std::to_string(i + 1) + ". " + property.GetName());
                EXPECT_TRUE(item.is_enabled());
                ASSERT_NE(item.image, nullptr);
                EXPECT_EQ(item.image->pixel(item.image->width() / 2, item.image->height() / 2),
                          PlainColour(property.colour));
            }
            EXPECT_EQ(records->item_at(5)->text, "&More Properties...");
            EXPECT_FALSE(records->item_at(5)->is_enabled()) << "no Assign Properties roll-up yet";
        }
        for (const unsigned id : {QV_CMD_INSTALL_STRUCTURAL_HERE, QV_CMD_REVERSE_INTERFACE_HERE})
            if (const plat::MenuItem* item = menu.find_command(id)) EXPECT_TRUE(item->is_enabled()) << id;
        if (const plat::MenuItem* item = menu.find_command(QV_CMD_STRUCTURAL_PROPERTIES_HERE))
            EXPECT_FALSE(item->is_enabled()) << "no Define Structural Interface dialog yet";
        EXPECT_EQ(steps(), before + (row.step ? 1 : 0));
        if (row.step) EXPECT_EQ(last_step(), row.step);
        EXPECT_EQ(view().GetMode(), row.mode);
    }
    refind();
    ASSERT_NE(structural, nullptr);
    EXPECT_EQ(structural->GetSegmentProperty(1), 2);
    EXPECT_EQ(structural->GetInstallStage(), 1);
}

// What a right click selects on its object, by the object and the state:
// a vertex near it, else the segment, else the whole; a discretized model
// picks boundary segments only.
TEST_F(ObjectMenuTest, TheRightClickPicksWhatTheObjectsMenuActsOn) {
    add_model();
    auto* traction = Add<CQuarvel_TractionGroup>(manager(), at({{40, 40}, {60, 40}, {80, 40}}));
    struct Case {
        const char* name;
        bool discretized;
        std::function<CEntity*()> entity;
        DPoint where;
        int pick;
        int vertices, segments;
        bool whole;
    };
    const auto ex = [this] { return excavation; };
    const Case cases[] = {
        {"excavation vertex", false, ex, {40, 40}, V, 1, 0, false},
        {"excavation side", false, ex, {60, 40}, W, 0, 0, true},
        {"discretized: the side at the vertex", true, ex, {40, 40}, S, 0, 1, false},
        {"discretized: the side", true, ex, {60, 40.5}, S, 0, 1, false},
        {"discretized: away from the sides", true, ex, {60, 60}, CQuarvelView::kPickNothing, 0, 0, false},
        {"joint end", false, [this] { return joint; }, {100, 20}, V, 1, 0, false},
        {"discretized joint", true, [this] { return joint; }, {115, 20}, S, 0, 1, false},
        {"bolt end", true, [this] { return bolts[0]; }, {170, 80}, V, 1, 0, false},
        {"bolt middle", true, [this] { return bolts[0]; }, {160, 70}, W, 0, 0, true},
        {"load", false, [traction] { return traction; }, {60, 40}, W, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        escape();
        settings().SetDiscretized(c.discretized);
        CEntity* entity = c.entity();
        EXPECT_EQ(view().PickForContextMenu(*entity, device(c.where.x, c.where.y)), c.pick);
        EXPECT_EQ(entity->count_selected_vertices(), c.vertices);
        EXPECT_EQ(entity->count_marked_segments(), c.segments);
        EXPECT_EQ(selected(entity), c.whole);
    }
    // The load is picked whole through the data of its vertices after the first.
    EXPECT_NE(traction->get_vertex_ptr(0)->data_index, 1);
    EXPECT_EQ(traction->get_vertex_ptr(1)->data_index, 1);
    EXPECT_EQ(traction->get_vertex_ptr(2)->data_index, 1);
    // The region's menu acts where the click fell.
    escape();
    CMaterialMesh* regions = doc().GetMaterialMesh();
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(view().PickForContextMenu(*regions, device(20, 110)), W);
    EXPECT_NEAR(regions->GetCursorPoint().x, kX0 + 20, 0.32);
    EXPECT_NEAR(regions->GetCursorPoint().y, kY0 + 110, 0.32);
}

// The user's right click on the excavation's vertex, before the model is
// discretized: the vertex menu; Move To and a click move the vertex. After
// discretizing, the same place shows the segment's menu.
TEST_F(ObjectMenuTest, AVertexMenuMovesTheRightClickedVertex) {
    add_model();
    const plat::Menu menu = right_click(40, 40, QV_CMD_MOVE_TO);
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"Move &To", "Move &Relative", "Move by &Dist. && Angle",
                                                     "Delete &Vertex"}));
    EXPECT_EQ(view().GetMode(), Mode::MoveVertices);
    EXPECT_EQ(view().GetMoveOrigin().x, kX0 + 40);
    EXPECT_EQ(view().GetMoveOrigin().y, kY0 + 40);
    click_at(device(30, 20));
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    refind();
    const DPoint moved = excavation->get_vertex_point(0);
    EXPECT_NEAR(moved.x, kX0 + 30, 0.32);
    EXPECT_NEAR(moved.y, kY0 + 20, 0.32);
    EXPECT_EQ(last_step(), "Move Excavation boundary vertex");

    settings().SetDiscretized(true);
    EXPECT_EQ(texts(right_click(80, 60)), std::vector<std::string>{"&Custom Discretize..."});
}

// Dismissing a menu leaves nothing picked; empty space shows the mode
// menu's "Default" pop-up, a running mode its own pop-up.
TEST_F(ObjectMenuTest, DismissingEmptySpaceAndRunningModesFallBackAsTheUserExpects) {
    add_model();
    EXPECT_FALSE(texts(right_click(40, 40)).empty());
    EXPECT_EQ(view().GetContextObject(), nullptr);
    EXPECT_EQ(manager().count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup), 0);
    EXPECT_EQ(manager().count_marked(kStateSelected), 0);

    GKT_QXContextMenu modes(view().resources());
    const plat::Menu* fallback = view().DefaultPopup(modes);
    ASSERT_NE(fallback, nullptr);
    // The object menus show the keys of their commands.
    std::vector<std::string> keyed = texts(*fallback);
    keyed.at(4) += "\tF9";
    keyed.at(5) += "\tF8";
    keyed.at(6) += "\tF3";
    EXPECT_EQ(texts(right_click(230, -30)), keyed);
    EXPECT_EQ(view().GetContextObject(), nullptr);

    run(QV_CMD_DELETE_BOUNDARIES);
    GKT_QXContextMenu selection(view().resources());
    ASSERT_TRUE(selection.LoadMenu(kModeMenu));
    const plat::Menu* own = selection.FindPopupByText("Selection_All");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(texts(right_click(60, 40)), texts(*own));
    EXPECT_EQ(view().GetMode(), Mode::DeleteBoundaries) << "the mode's menu leaves the mode running";
}

// Right clicks on what has no menu of its own: a hidden boundary is passed
// over, a load without a boundary and a joint of one segment get theirs.
TEST_F(ObjectMenuTest, ObjectsWithoutTheirUsualPartsGetTheFallbacks) {
    add_model();
    excavation->set_visible(false);
    const plat::Menu over_hidden = right_click(40, 40);
    EXPECT_NE(texts(over_hidden), texts(right_click(100, 20)));
    EXPECT_EQ(excavation->count_selected_vertices(), 0);
    excavation->set_visible(true);

    auto* empty = Add<CQuarvel_TractionGroup>(manager(), {});
    escape();
    make_context_object(*empty);
    EXPECT_EQ(view().PickForContextMenu(*empty, device(60, 60)), W);
    GKT_QXContextMenu menu(view().resources());
    ASSERT_TRUE(menu.LoadMenu(QV_IDR_CONTEXT_MENU));
    QXMenu* popup = nullptr;
    std::string name;
    view().ChooseObjectMenu(menu.menu(), W, popup, name);
    EXPECT_EQ(name, "TractionGroup");

    escape();
    Add<CBound_Joint>(manager(), at({{20, 60}, {30, 60}}));
    const plat::Menu ends = right_click(30, 60);
    EXPECT_EQ(texts(ends).back(), "&Open Joint End");
}

// Tips over objects in the idle view, over boundaries only while custom
// discretizing, never in other modes or with tips off; the three levels
// are radio items.
TEST_F(ObjectMenuTest, DataTipsFollowTheModeAndTheLevel) {
    add_model();
    settings().SetDiscretized(true);
    std::string text;
    struct Case {
        const char* name;
        Mode mode;
        DPoint where;
        bool tip;
    };
    const Case cases[] = {
        {"idle over the excavation", Mode::Idle, {60, 40}, true},
        {"idle over a bolt", Mode::Idle, {160, 70}, true},
        {"custom discretizing over the excavation", Mode::CustomDiscretize, {60, 40}, true},
        {"custom discretizing over a bolt", Mode::CustomDiscretize, {160, 70}, false},
        {"deleting over the excavation", Mode::DeleteBoundaries, {60, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().mode = static_cast<int>(c.mode);
        EXPECT_EQ(view().GetDataTip(text, device(c.where.x, c.where.y)), c.tip);
        EXPECT_EQ(text.empty(), !c.tip);
    }
    doc().mode = 0;
    struct Level {
        unsigned id;
        int mode;
        bool tip;
    };
    const Level levels[] = {{QV_CMD_DATA_TIPS_MINIMUM, kDataTipMin, true},
                            {QV_CMD_DATA_TIPS_NONE, kDataTipOff, false},
                            {QV_CMD_DATA_TIPS_MAXIMUM, kDataTipMax, true}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.id);
        ASSERT_TRUE(state(level.id).enabled());
        run(level.id);
        EXPECT_EQ(manager().get_data_tip_mode(), level.mode);
        for (const Level& other : levels) EXPECT_EQ(state(other.id).radio(), other.id == level.id);
        EXPECT_EQ(view().GetDataTip(text, device(60, 40)), level.tip);
    }
}

}  // namespace
