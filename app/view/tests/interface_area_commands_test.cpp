// Structural interfaces given a property, installed and reversed; boundaries
// converted through their scripted dialogs; the strength-reduction search
// area defined, resized and deleted; the Show Coordinates roll-up's mode;
// and the linearly varied total head, through the view's commands and
// input, at the origin and at real-world coordinates.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/show_coordinates_window.h"
#include "app/view/mode_table.h"
#include "app/view/tests/placed_model_fixture.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/interaction/event.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/ssr_search_area.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

constexpr char kInvalidWindow[] =
    "Window points are not valid. Please make sure that\nX or Y coordinates of the two points are not the same";

class InterfaceAreaTest : public PlacedModelTest {
protected:
    InterfaceAreaTest() : PlacedModelTest("interface_area") {}
    CProjectSettings& settings() const { return *doc().GetSettings(); }

    // The box (0, 0) to (100, 100) with a structural interface across it at
    // y = 50 and a material boundary at y = 20.
    void add_boundaries() {
        settings().model_data().approximate_element_count = 300;
        Add<CBound_External>(manager(), square_at(0, 0, 100));
        Add<CEnt_StructuralInterface>(manager(), points({{10, 50}, {50, 50}, {90, 50}}));
        Add<CBound_Material>(manager(), points({{0, 20}, {100, 20}}));
        commit_boundaries();
        structural_ = first<CEnt_StructuralInterface>(kTypeStructuralInterface);
        material_ = first<CBound_Material>(kTypeMaterial);
    }
    template <class T>
    T* first(int kind) const {
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == kind) return dynamic_cast<T*>(e);
        return nullptr;
    }
    void press(plat::Point p) { mouse(plat::MouseInput::Kind::left_down, p, plat::MK_LBUTTON); }
    void release(plat::Point p) { mouse(plat::MouseInput::Kind::left_up, p, 0); }
    std::vector<DPoint> local(const CPolyLine& line) const {
        std::vector<DPoint> out = VerticesOf(line);
        for (DPoint& p : out) p = {p.x - x0(), p.y - y0()};
        return out;
    }
    static bool same(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a[i].is_equal(b[i])) return false;
        return true;
    }
    // The search area in use, with strength reduction.
    void use_search_area() {
        settings().analysis().SetStrengthReduction(true);
        settings().analysis().SetHasSearchArea(true);
    }
    struct Area {
        double x1, y1, x2, y2;
    };
    Area stored_area() const {
        Area a{};
        settings().analysis().GetSearchArea(a.x1, a.y1, a.x2, a.y2);
        return {a.x1 - x0(), a.y1 - y0(), a.x2 - x0(), a.y2 - y0()};
    }

    CEnt_StructuralInterface* structural_ = nullptr;
    CBound_Material* material_ = nullptr;
};

// The pop-up's five structural items name their property with a swatch of
// its colour; "3." on the picked interface assigns the third, and mode 28
// names that property in its prompt; Install At This Stage installs it at
// the view's stage. Each finishes at once.
TEST_P(InterfaceAreaTest, StructuralItemsAssignAndInstallOnThePickedInterface) {
    add_boundaries();
    settings().analysis().SetNumStages(3);
    settings().model_data().structural_properties[2].SetName("Sheet pile");
    settings().model_data().structural_properties[2].colour = plat::rgb(10, 200, 30);
    QXMenu menu;
    view().BuildStructuralPropertyMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu.GetMenuItemID(i), QV_CMD_STRUCTURAL_PROPERTY_FIRST + unsigned(i));
        ASSERT_NE(menu.ItemImage(i), nullptr);
    }
    EXPECT_EQ(menu.GetItem(2)->text, "&3. Sheet pile");
    // Ten by ten pixels of the property's colour in the item's image cell.
    const plat::Image& swatch = *menu.ItemImage(2);
    int coloured = 0;
    for (int y = 0; y < swatch.height(); ++y)
        for (int x = 0; x < swatch.width(); ++x) coloured += swatch.pixel(x, y) == plat::rgb(10, 200, 30);
    EXPECT_EQ(coloured, 100);
    EXPECT_EQ(state(QV_CMD_STRUCTURAL_PROPERTY_FIRST + 2).text(), "&3. Sheet pile");

    make_context_object(*structural_);
    const int before = steps();
    run(QV_CMD_STRUCTURAL_PROPERTY_FIRST + 2);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Assign 'Sheet pile' structural property");
    structural_ = first<CEnt_StructuralInterface>(kTypeStructuralInterface);
    for (const int segment : {1, 2}) EXPECT_EQ(structural_->GetSegmentProperty(segment), 2);
    doc().mode = int(Mode::SetStructuralProperty);
    EXPECT_EQ(ask(kModePrompt), "Select structural interfaces to set 'Sheet pile' property");
    doc().mode = int(Mode::SetStructuralSegmentProperty);
    EXPECT_EQ(ask(kModePrompt), "Select structural interface segments to set 'Sheet pile' property");
    doc().mode = 0;

    window().SetStage(2);
    make_context_object(*structural_);
    run(QV_CMD_INSTALL_STRUCTURAL_HERE);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(first<CEnt_StructuralInterface>(kTypeStructuralInterface)->GetInstallStage(), 2);
    EXPECT_EQ(last_step(), "Install structural interface(s) at stage 3");
    // On anything else it does nothing.
    const int installed = steps();
    make_context_object(*first<CBound_Material>(kTypeMaterial));
    run(QV_CMD_INSTALL_STRUCTURAL_HERE);
    EXPECT_EQ(steps(), installed);
    EXPECT_EQ(mode(), Mode::Idle);
}

// Reverse Structural Interface Orientation asks the mesh-reset question
// first (declining ends it), shows the orientations and reverses what Enter
// finds picked; the right-click form reverses the picked one at once.
TEST_P(InterfaceAreaTest, ReverseAsksTheResetFirstAndTurnsThePickedInterfaces) {
    EXPECT_FALSE(state(QV_CMD_REVERSE_INTERFACE_ORIENTATION).enabled()) << "no structural interface";
    add_boundaries();
    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    bool agree = false;
    int asked = 0;
    app->dialogs().analysis.reset_mesh = [&](const std::string&, bool&) {
        ++asked;
        return agree;
    };
    run(QV_CMD_REVERSE_INTERFACE_ORIENTATION);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mode(), Mode::Idle);
    ASSERT_NE(doc().GetStageMesh(), nullptr) << "declined: the mesh stays";

    agree = true;
    view().options().structural_orientations = false;
    run(QV_CMD_REVERSE_INTERFACE_ORIENTATION);
    ASSERT_EQ(mode(), Mode::ReverseStructural);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_TRUE(view().options().structural_orientations);
    EXPECT_EQ(state(QV_CMD_SHOW_INTERFACE_ORIENTATIONS).check(), plat::CmdUI::checked);
    EXPECT_EQ(ask(kModePrompt), "Select structural interface to reverse its direction");
    const int before = steps();
    enter();
    EXPECT_EQ(mode(), Mode::ReverseStructural) << "nothing picked: the mode waits";
    drag(5, 45, 95, 55);
    enter();
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Reverse Structural Interface Orientation");
    structural_ = first<CEnt_StructuralInterface>(kTypeStructuralInterface);
    EXPECT_TRUE(same(local(*structural_), {{90, 50}, {50, 50}, {10, 50}}));

    make_context_object(*structural_);
    run(QV_CMD_REVERSE_INTERFACE_HERE);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before + 2);
    structural_ = first<CEnt_StructuralInterface>(kTypeStructuralInterface);
    EXPECT_TRUE(same(local(*structural_), {{10, 50}, {50, 50}, {90, 50}}));
    run(QV_CMD_SHOW_INTERFACE_ORIENTATIONS);
    EXPECT_FALSE(view().options().structural_orientations);
}

// Convert Boundary asks its target; joints and structural interfaces then
// ask their Add dialog's values, and Cancel anywhere leaves the boundaries
// as they were. Greyed until the program has the Convert To dialog.
TEST_P(InterfaceAreaTest, ConvertingAsksTheTargetAndTheInterfacesValues) {
    add_boundaries();
    settings().analysis().SetNumStages(2);
    window().SetStage(1);
    EXPECT_FALSE(state(QV_CMD_CONVERT_BOUNDARY).enabled());
    int target = kTypeJoint;
    bool convert_ok = true, interface_ok = true;
    int last_offered = 0;
    app->dialogs().analysis.convert_to = [&](int& chosen) {
        last_offered = chosen;
        if (convert_ok) chosen = target;
        return convert_ok;
    };
    CPropertyDialogs::AddInterface<CJointProperties> joint_given;
    app->dialogs().properties.add_joint = [&](CPropertyDialogs::AddInterface<CJointProperties>& d) {
        joint_given = d;
        d.property_index = 3;
        d.end_condition = kEndsClosed;
        return interface_ok;
    };
    app->dialogs().properties.add_structural_interface =
        [&](CPropertyDialogs::AddInterface<CCompositeProperty>& d) {
            d.property_index = 4;
            d.install_stage = 0;
            return interface_ok;
        };
    ASSERT_TRUE(state(QV_CMD_CONVERT_BOUNDARY).enabled());
    struct Case {
        const char* name;
        bool convert_ok, interface_ok;
        int target;
        int converted;  // the kind the material boundary became; 0 none
    };
    const Case cases[] = {
        {"the target cancelled", false, true, kTypeJoint, 0},
        {"the joint's values cancelled", true, false, kTypeJoint, 0},
        {"to a joint", true, true, kTypeJoint, kTypeJoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convert_ok = c.convert_ok;
        interface_ok = c.interface_ok;
        target = c.target;
        const int before = steps();
        run(QV_CMD_CONVERT_BOUNDARY);
        ASSERT_EQ(mode(), Mode::ConvertBoundary);
        EXPECT_EQ(ask(kModePrompt), "Select a boundary(s) to convert");
        drag(-5, 15, 105, 25);
        enter();
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(steps(), before + (c.converted ? 1 : 0));
        EXPECT_EQ(count(kTypeMaterial), c.converted ? 0 : 1);
        if (!c.converted) continue;
        EXPECT_EQ(last_step(), "Convert to Joint boundary");
        const auto* joint = first<CBound_Joint>(kTypeJoint);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->GetSegmentProperty(1), 3);
        EXPECT_EQ(joint->GetEndCondition(), kEndsClosed);
        EXPECT_EQ(joint->GetInstallStage(), 1) << "the dialog's install stage started as the view's";
    }
    EXPECT_EQ(joint_given.stage_count, 2);
    EXPECT_EQ(joint_given.install_stage, 1);
    EXPECT_EQ(joint_given.properties, settings().model_data().joints);
    EXPECT_EQ(last_offered, kTypeJoint) << "the last target is offered first";
}

// The search area by a drag, two clicks or typed corners, stored ordered
// whichever way they came; a release within 12 pixels of the first corner
// waits for a second click; corners with equal x or y are refused and the
// mode waits for another second corner.
TEST_P(InterfaceAreaTest, TheSearchAreaTakesTwoCornersInAnyOrderAndForm) {
    add_boundaries();
    EXPECT_FALSE(state(QV_CMD_DEFINE_SEARCH_AREA).enabled()) << "strength reduction is off";
    use_search_area();
    ASSERT_TRUE(state(QV_CMD_DEFINE_SEARCH_AREA).enabled());
    EXPECT_FALSE(state(QV_CMD_RESIZE_SEARCH_AREA).enabled()) << "no area yet";
    struct Case {
        const char* name;
        std::function<void()> input;
        const char* message;  // null: accepted
    };
    const auto two_clicks = [&](double x1, double y1, double x2, double y2) {
        click(x1, y1);
        EXPECT_EQ(doc().mode_state, 11);
        EXPECT_EQ(ask(kModePrompt), "Pick second corner of the Search Area or enter as X,Y");
        click(x2, y2);
    };
    const Case cases[] = {
        {"dragged left to right", [&] { drag(20, 30, 80, 70); }, nullptr},
        {"dragged right to left, top to bottom", [&] { drag(80, 70, 20, 30); }, nullptr},
        {"two clicks", [&] { two_clicks(80, 30, 20, 70); }, nullptr},
        {"typed", [&] { enter(typed(20, 70)); enter(typed(80, 30) + ",5"); }, nullptr},
        {"the same point twice", [&] { two_clicks(50, 50, 50, 50); }, kInvalidWindow},
        {"equal y", [&] { drag(20, 30, 80, 30); }, kInvalidWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().analysis().SetSearchArea(0, 0, 0, 0);
        run(QV_CMD_DEFINE_SEARCH_AREA);
        ASSERT_EQ(mode(), Mode::DefineSSRArea);
        EXPECT_EQ(ask(kModePrompt), "Pick first corner of the Search Area or enter as X,Y");
        boxes.clear();
        const int before = steps();
        c.input();
        if (c.message) {
            EXPECT_EQ(boxes_shown(), std::vector<std::string>{c.message});
            EXPECT_EQ(mode(), Mode::DefineSSRArea);
            EXPECT_EQ(doc().mode_state, 11);
            EXPECT_EQ(steps(), before);
            escape();
            continue;
        }
        EXPECT_TRUE(boxes_shown().empty());
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), "Define SSR Search Area");
        const Area a = stored_area();
        EXPECT_NEAR(a.x1, 20, 0.25);
        EXPECT_NEAR(a.y1, 30, 0.25);
        EXPECT_NEAR(a.x2, 80, 0.25);
        EXPECT_NEAR(a.y2, 70, 0.25);
        EXPECT_NE(manager().filter_list_first(kSlotSSRSearchArea), nullptr);
    }

    // A release 11 pixels away was a click; 13 pixels a drag.
    run(QV_CMD_DEFINE_SEARCH_AREA);
    const plat::Point corner = device(20, 30);
    press(corner);
    release({corner.x + 11, corner.y - 11});
    EXPECT_EQ(mode(), Mode::DefineSSRArea);
    EXPECT_EQ(doc().mode_state, 11);
    // Chosen again, the definition starts from its first corner.
    run(QV_CMD_DEFINE_SEARCH_AREA);
    EXPECT_EQ(doc().mode_state, 10);
    press(corner);
    release({corner.x + 13, corner.y - 13});
    EXPECT_EQ(mode(), Mode::Idle);
    // Unreadable text is ignored.
    run(QV_CMD_DEFINE_SEARCH_AREA);
    boxes.clear();
    enter("@1,1");
    EXPECT_EQ(doc().mode_state, 10);
    EXPECT_TRUE(boxes_shown().empty());
    escape();
}

// The tolerance of equal corners is the corners' own: a metre wide area far
// from the origin is an area, a metre at a billion is not.
TEST_P(InterfaceAreaTest, EqualCornersAreJudgedByTheirOwnMagnitude) {
    use_search_area();
    struct Case {
        double x, y;
        bool accepted;
    };
    for (const Case& c : {Case{x0(), y0(), true}, Case{1e6, 1e6, true}, Case{1e9, 1e9, false}}) {
        SCOPED_TRACE(c.x);
        show({c.x, c.y});
        run(QV_CMD_DEFINE_SEARCH_AREA);
        boxes.clear();
        enter(typed(10, 10));
        enter(typed(11, 11));
        EXPECT_EQ(mode() == Mode::Idle, c.accepted);
        EXPECT_EQ(boxes_shown().empty(), c.accepted);
        if (c.accepted) {
            const Area a = stored_area();
            EXPECT_DOUBLE_EQ(a.x2 - a.x1, 1.0);
        }
        escape();
    }
}

// Resize moves a corner of the drawn area and the commit takes the area
// from it; Escape while dragging draws it again from the stored area;
// Delete takes it away as one step.
TEST_P(InterfaceAreaTest, ResizeAndDeleteTheDrawnArea) {
    add_boundaries();
    use_search_area();
    settings().analysis().SetSearchArea(at(20, 30).x, at(20, 30).y, at(80, 70).x, at(80, 70).y);
    RebuildSSRSearchArea(manager(), &settings());
    ASSERT_TRUE(state(QV_CMD_RESIZE_SEARCH_AREA).enabled());
    run(QV_CMD_RESIZE_SEARCH_AREA);
    ASSERT_EQ(mode(), Mode::MoveSSRCorner);
    EXPECT_EQ(ask(kModePrompt), "Select SSR Search Area corner to move [enter=done, esc=cancel]:");
    click(80, 70);
    enter();
    ASSERT_EQ(doc().mode_state, 3);
    click(80, 70);
    ASSERT_EQ(doc().mode_state, 4);
    mouse(plat::MouseInput::Kind::move, device(90, 90), 0);
    escape();
    EXPECT_EQ(mode(), Mode::Idle);
    const auto* area = dynamic_cast<const CPolyLine*>(manager().filter_list_first(kSlotSSRSearchArea));
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->get_right() - x0(), 80, 1e-6);
    EXPECT_NEAR(area->get_top() - y0(), 70, 1e-6);

    run(QV_CMD_RESIZE_SEARCH_AREA);
    click(80, 70);
    enter();
    click(80, 70);
    click(90, 90);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_NEAR(stored_area().x2, 90, 0.25);
    EXPECT_NEAR(stored_area().y2, 90, 0.25);

    const int before = steps();
    ASSERT_TRUE(state(QV_CMD_DELETE_SEARCH_AREA).enabled());
    run(QV_CMD_DELETE_SEARCH_AREA);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Delete SSR Search Area");
    EXPECT_EQ(manager().filter_list_first(kSlotSSRSearchArea), nullptr);
    EXPECT_FALSE(state(QV_CMD_DELETE_SEARCH_AREA).enabled());
}

// A scripted Show Coordinates roll-up: the mode hands it every event but the
// prompt's and Escape, which closes it; greyed until the program has it.
TEST_P(InterfaceAreaTest, ShowCoordinatesHandsTheRollupItsPicks) {
    EXPECT_FALSE(state(QV_CMD_SHOW_COORDINATES).enabled());
    struct Rollup : CShowCoordinatesWindow {
        explicit Rollup(std::vector<int>& seen) : seen(seen) {}
        void BringToFront() override {}
        void Destroy() override {}
        void CancelInput(bool) override {}
        bool HandlePick(GKT_Event& event, GKT_EntityManager&) override {
            seen.push_back(event.get_code());
            return true;
        }
        std::vector<int>& seen;
    };
    std::vector<int> seen;
    app->dialogs().analysis.show_coordinates = [&](CMainFrame&) { return std::make_unique<Rollup>(seen); };
    ASSERT_TRUE(state(QV_CMD_SHOW_COORDINATES).enabled());
    run(QV_CMD_SHOW_COORDINATES);
    ASSERT_EQ(mode(), Mode::ShowCoordinates);
    EXPECT_EQ(state(QV_CMD_SHOW_COORDINATES).check(), plat::CmdUI::checked);
    EXPECT_EQ(ask(kModePrompt), "Pick objects to display their coordinates");
    click(10, 10);
    EXPECT_EQ(seen, (std::vector<int>{kModeButtonDown, kModeButtonUp}));
    escape();
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(frame().rollup(RollupKind::show_coordinates), nullptr);
}

// The linearly varied total head through its scripted dialog: the tool
// joins the model for the mode, takes the start vertex, follows the
// boundary and writes the heads at the click on the end vertex as one
// step; Escape takes the tool away.
TEST_P(InterfaceAreaTest, LinearTotalHeadWritesTheHeadsBetweenTwoVertices) {
    add_boundaries();
    settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
    EXPECT_FALSE(state(QV_CMD_LINEAR_TOTAL_HEAD).enabled()) << "no mesh, no dialog";
    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_FALSE(state(QV_CMD_LINEAR_TOTAL_HEAD).enabled()) << "no dialog";
    bool ok = true;
    app->dialogs().analysis.linear_total_head = [&](CAnalysisDialogs::LinearTotalHead& d) {
        d.heads.start_head = 10.0;
        d.heads.end_head = 20.0;
        d.heads.vary_by_vertical_distance = 0;
        return ok;
    };
    ASSERT_TRUE(state(QV_CMD_LINEAR_TOTAL_HEAD).enabled());
    const int entities = int(manager().entities().size());
    run(QV_CMD_LINEAR_TOTAL_HEAD);
    ASSERT_EQ(mode(), Mode::LinearTotalHead);
    EXPECT_EQ(int(manager().entities().size()), entities + 1) << "the tool joins the model";
    EXPECT_TRUE(view().options().groundwater_conditions);
    escape();
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(int(manager().entities().size()), entities);

    ok = false;
    run(QV_CMD_LINEAR_TOTAL_HEAD);
    EXPECT_EQ(mode(), Mode::Idle) << "cancelled";
    ok = true;
    const int before = steps();
    run(QV_CMD_LINEAR_TOTAL_HEAD);
    click(0, 0);
    ASSERT_EQ(doc().mode_state, 9);
    EXPECT_EQ(ask(kModePrompt), "Pick ending vertex");
    mouse(plat::MouseInput::Kind::move, device(50, 1), 0);
    mouse(plat::MouseInput::Kind::move, device(100, 1), 0);
    click(100, 0);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Set Linearly Varied Total Head");
    EXPECT_EQ(int(manager().entities().size()), entities);
    CStageMesh& mesh = *doc().GetStageMesh();
    const int start = mesh.FindNodeAt(at(0, 0).x, at(0, 0).y, 0, -1.0);
    const int end = mesh.FindNodeAt(at(100, 0).x, at(100, 0).y, 0, -1.0);
    ASSERT_GE(start, 0);
    ASSERT_GE(end, 0);
    EXPECT_EQ(mesh.GetNode(start)->GetGroundwater(0).value, 10.0);
    EXPECT_EQ(mesh.GetNode(end)->GetGroundwater(0).value, 20.0);
}

// Close Joint End is offered while the picked joint ends are open.
TEST_P(InterfaceAreaTest, CloseJointEndWhileThePickedEndsAreOpen) {
    add_boundaries();
    structural_->SetEndCondition(kEndsOpen);
    structural_->set_vertex_flags(0, 1, 0);
    for (const unsigned id : {QV_CMD_CLOSE_JOINT_END, QV_CMD_CLOSE_END}) EXPECT_TRUE(state(id).enabled()) << id;
    run(QV_CMD_CLOSE_END);
    EXPECT_EQ(structural_->GetEndCondition(), kEndFirstClosedLastOpen);
    for (const unsigned id : {QV_CMD_CLOSE_JOINT_END, QV_CMD_CLOSE_END}) EXPECT_FALSE(state(id).enabled()) << id;
    manager().deselect_all_vertices();
    EXPECT_FALSE(state(QV_CMD_CLOSE_JOINT_END).enabled()) << "no end picked";
}

// Add Joint and Add Structural Interface ask for the property, the end
// condition and the install stage, then the line drawn takes them; the
// command again ends its drawing, Cancel starts none, and a joint has no
// place in an axisymmetric model.
TEST_P(InterfaceAreaTest, AddInterfaceAsksThenTheDrawnLineTakesTheChoice) {
    add_boundaries();
    settings().analysis().SetNumStages(3);
    window().SetStage(1);
    int asked = 0;
    bool answer = true;
    int given_stage = -1;
    app->dialogs().properties.add_joint = [&](CPropertyDialogs::AddInterface<CJointProperties>& d) {
        ++asked;
        given_stage = d.install_stage;
        d.property_index = 3;
        d.end_condition = 2;
        return answer;
    };
    app->dialogs().properties.add_structural_interface = [&](CPropertyDialogs::AddInterface<CCompositeProperty>& d) {
        ++asked;
        given_stage = d.install_stage;
        d.property_index = 4;
        d.end_condition = 3;
        d.install_stage = 2;
        return answer;
    };
    struct Case {
        unsigned id;
        Mode mode;
        int kind, property, end_condition, install_stage;
        double y;  // of the line drawn
    };
    for (const Case& c : {Case{QV_CMD_ADD_JOINT, Mode::AddJoint, kTypeJoint, 3, 2, 1, 70},
                          Case{QV_CMD_ADD_STRUCTURAL_INTERFACE, Mode::AddStructuralInterface,
                               kTypeStructuralInterface, 4, 3, 2, 85}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(state(c.id).enabled());
        const int lines = count(c.kind);
        asked = 0;
        answer = true;
        run(c.id);
        ASSERT_EQ(mode(), c.mode);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(given_stage, 1) << "the view's stage";
        click(10, c.y);
        click(60, c.y + 10);
        enter();
        EXPECT_EQ(mode(), Mode::Idle);
        ASSERT_EQ(count(c.kind), lines + 1) << last_step();
        CBound_Joint* drawn = nullptr;
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == c.kind) drawn = dynamic_cast<CBound_Joint*>(e);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->GetEndCondition(), c.end_condition);
        EXPECT_EQ(drawn->GetSegmentProperty(1), c.property);
        EXPECT_EQ(drawn->GetInstallStage(), c.install_stage);

        run(c.id);
        ASSERT_EQ(mode(), c.mode);
        run(c.id);
        EXPECT_EQ(mode(), Mode::Idle) << "the command again ends the drawing";
        EXPECT_EQ(asked, 2);
        answer = false;
        const int before = steps();
        run(c.id);
        EXPECT_EQ(mode(), Mode::Idle) << "Cancel";
        EXPECT_EQ(steps(), before);
    }
    settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    EXPECT_FALSE(state(QV_CMD_ADD_JOINT).enabled());
    EXPECT_TRUE(state(QV_CMD_ADD_STRUCTURAL_INTERFACE).enabled());
    settings().analysis().SetAnalysisType(CAnalysisSettings::kPlaneStrain);
    app->dialogs().properties.add_joint = nullptr;
    EXPECT_FALSE(state(QV_CMD_ADD_JOINT).enabled()) << "greyed without its dialog";
}

INSTANTIATE_TEST_SUITE_P(Places, InterfaceAreaTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

}  // namespace
