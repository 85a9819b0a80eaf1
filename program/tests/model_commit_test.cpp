// The commit that ends every edit of the model: the rebuilds its flags name,
// one undo step under the edit's name, and on a failed validation the
// message, the offender selected and the boundaries put back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "model/meshes/material_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/ssr_search_area.h"
#include "model/objects/tools/image_tool.h"

namespace {

// A 100 x 60 model at real-world coordinates with a material boundary
// across it at y = 45: two regions, three stages.
class CommitTest : public ModelDocFixture {
protected:
    CommitTest() : ModelDocFixture("commit") {}

    DPoint at(double x, double y) const { return {500000.0 + x, 4500000.0 + y}; }

    void start_model() {
        start();
        doc().GetSettings()->analysis().SetNumStages(3);
        EnterBoundary(manager(), std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        EnterBoundary(manager(), std::make_unique<CBound_Material>(), {at(0, 45), at(100, 45)});
        commit_geometry("Add External Boundary");
        ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    }

    bool commit_geometry(const std::string& name) {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        return doc().CommitEdit(name);
    }

    CSupport_Bolts& add_bolt(double x, int install, int remove) {
        return AddBolt(manager(), at(x, 10), at(x, 30), install, remove);
    }

    // The lower region's material at the stage and every later one.
    void set_lower(int material, int stage) {
        const DPoint p = at(20, 15);
        ASSERT_TRUE(doc().GetMaterialMesh()->AssignMaterialToRegions(p.x - 0.01, p.y + 0.01, p.x + 0.01, p.y - 0.01,
                                                                     true, material, stage, true));
    }

    int steps() const { return doc().get_undo_manager().entry_count(); }
    std::string last_step() const { return doc().get_undo_manager().entry(steps() - 1).action_name; }

    std::vector<CEntity*> of_kind(int type) const {
        std::vector<CEntity*> out;
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type) out.push_back(e);
        return out;
    }
};

// Each flag set runs its steps and no others; every commit records one step.
TEST_F(CommitTest, RunsTheStepsItsFlagsName) {
    start_model();
    struct Case {
        const char* name;
        std::function<void(CDocChangeFlags&)> mark;
        bool regions_rebuilt;
        bool bolts_evaluated;
    };
    const Case cases[] = {
        {"no flag: the undo step alone", [](CDocChangeFlags&) {}, false, false},
        {"validate alone also evaluates bolts", [](CDocChangeFlags& f) { f.validate = 1; }, false, true},
        {"bolts", [](CDocChangeFlags& f) { f.bolts = 1; }, false, true},
        {"material colours", [](CDocChangeFlags& f) { f.materialColours = 1; }, false, false},
        {"geometry edited", [](CDocChangeFlags& f) { f.MarkGeometryEdited(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed and removed at the same stage: evaluation uninstalls it.
        CSupport_Bolts& bolt = add_bolt(20, 2, 2);
        const CMaterialMesh* regions = doc().GetMaterialMesh();
        const int before = steps();
        doc().GetChangeFlags().Clear();
        c.mark(doc().GetChangeFlags());
        ASSERT_TRUE(doc().CommitEdit(c.name));
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), c.name);
        EXPECT_TRUE(doc().IsModified());
        EXPECT_FALSE(doc().GetChangeFlags().Any());
        EXPECT_EQ(doc().GetMaterialMesh() != regions, c.regions_rebuilt);
        EXPECT_EQ(bolt.GetInstallStage(), c.bolts_evaluated ? CSupport_Bolts::kNoStage : 2);
        EXPECT_EQ(bolt.GetRemoveStage(), c.bolts_evaluated ? int(CSupport_Bolts::kNeverRemoved) : 2);
        manager().remove_entity(&bolt, false);
    }
}

// A bolt keeps the stages in which every element it crosses is filled.
TEST_F(CommitTest, BoltsFollowTheExcavationOfWhatTheyCross) {
    start_model();
    set_lower(0, 1);
    struct Case {
        const char* name;
        int install, remove;
        int want_install, want_remove;
    };
    const Case cases[] = {
        {"installed before the dig: removed by it", 0, 305, 0, 1},
        {"installed in the dug region: not installed", 1, 305, -1, 305},
        {"removed before the dig: kept", 0, 1, 0, 1},
        {"not installed: left alone", -1, 305, -1, 305},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSupport_Bolts& bolt = add_bolt(20, c.install, c.remove);
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().bolts = 1;
        ASSERT_TRUE(doc().CommitEdit("Install Bolts"));
        EXPECT_EQ(bolt.GetInstallStage(), c.want_install);
        EXPECT_EQ(bolt.GetRemoveStage(), c.want_remove);
        manager().remove_entity(&bolt, false);
    }
}

// A boundary that fails its rule: the message while the offender shows
// selected, the boundaries, bolts and all as the command found them, the
// flags kept for the user's next try, no undo step.
TEST_F(CommitTest, AFailedValidationSaysWhySelectsAndPutsEverythingBack) {
    start_model();
    add_bolt(20, 0, 305);
    ASSERT_TRUE(doc().CommitEdit("Add Bolt"));
    const int before = steps();
    const std::vector<CEntity*> externals = of_kind(kTypeExternal);
    const std::vector<DPoint> outline = VerticesOf(*dynamic_cast<CPolyLine*>(externals.at(0)));

    doc().TakeBoundarySnapshot();
    // A crossed excavation of no area, and a bolt added in the same command.
    CEntity& bow_tie = EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                                     {at(40, 10), at(60, 30), at(60, 10), at(40, 30)});
    add_bolt(70, 0, 305);
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().MarkGeometryEdited();
    const CDocChangeFlags marked = doc().GetChangeFlags();
    bool offender_selected = false;
    boxes.while_shown([&](const auto&) { offender_selected = bow_tie.test_state_flag(kStateSelected); });

    EXPECT_FALSE(doc().CommitEdit("Add Excavation"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Excavation boundary must have area greater than zero.");
    EXPECT_TRUE(offender_selected);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(doc().GetChangeFlags(), marked);
    EXPECT_TRUE(of_kind(kTypeExcavation).empty());
    ASSERT_EQ(of_kind(kTypeBolt).size(), 1u);
    ASSERT_EQ(of_kind(kTypeExternal).size(), 1u);
    EXPECT_TRUE(Same(VerticesOf(*dynamic_cast<CPolyLine*>(of_kind(kTypeExternal)[0])), outline));
    EXPECT_FALSE(doc().HasBoundarySnapshot());

    // The caller that asks for the message gets it and nothing is shown.
    boxes.clear();
    EnterBoundary(manager(), std::make_unique<CBound_Excavation>(), {at(40, 10), at(60, 30), at(60, 10), at(40, 30)});
    std::string message;
    EXPECT_FALSE(doc().CommitChanges(true, &message));
    EXPECT_EQ(message, "Excavation boundary must have area greater than zero.");
    EXPECT_TRUE(boxes.boxes().empty());
}

// Escape restores the snapshot every time, also when no command took one.
TEST_F(CommitTest, RestoringWithoutASnapshotPutsNothingBack) {
    start_model();
    const std::vector<CEntity*> before = manager().entities();
    doc().RestoreBoundarySnapshot();
    EXPECT_EQ(manager().entities(), before);
    EXPECT_EQ(of_kind(kTypeExternal).size(), 1u);
}

// Materials come from the mesh they were last assigned on: the first
// rebuild keeps the mesh it replaces, later ones leave that one alone,
// and an assignment's commit lets it go.
TEST_F(CommitTest, RegionsTakeTheirMaterialsFromTheMeshLastAssigned) {
    start_model();
    set_lower(2, 0);
    CMaterialMesh* assigned = doc().GetMaterialMesh();
    ASSERT_TRUE(commit_geometry("Move Vertex"));
    EXPECT_EQ(doc().GetPreviousMaterialMesh(), assigned);
    // The first rebuild's mesh is marked: a new mesh may take the freed
    // one's address, never its mark.
    constexpr const char* kFirstRebuild = "the first rebuild's mesh";
    doc().GetMaterialMesh()->set_name(kFirstRebuild);
    // Not an assignment: the next rebuild carries the assigned material.
    set_lower(3, 0);
    ASSERT_TRUE(commit_geometry("Move Vertex"));
    EXPECT_EQ(doc().GetPreviousMaterialMesh(), assigned);
    ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    EXPECT_NE(doc().GetMaterialMesh()->get_name(), kFirstRebuild) << "the material mesh was rebuilt";
    int material = 0;
    CMaterialMesh& now = *doc().GetMaterialMesh();
    now.BuildElementArray();
    // Every element of the lower region carries the material assigned.
    std::vector<int> crossed;
    std::vector<DPoint> points;
    ASSERT_GT(now.FindElementsAlongSegment(at(20, 5).x, at(20, 5).y, at(20, 40).x, at(20, 40).y, crossed, points), 0);
    for (const int element : crossed) {
        ASSERT_TRUE(now.GetElementMaterial(0, element, material));
        EXPECT_EQ(material, 2);
    }
    now.FreeElementArray();

    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().dropPreviousRegions = 1;
    ASSERT_TRUE(doc().CommitEdit("Assign Material"));
    EXPECT_EQ(doc().GetPreviousMaterialMesh(), nullptr);
}

// A search area of no width is stored as the user left it and goes.
TEST_F(CommitTest, ADegenerateSearchAreaIsStoredAndRemoved) {
    start_model();
    CAnalysisSettings& analysis = doc().GetSettings()->analysis();
    analysis.SetStrengthReduction(true);
    analysis.SetHasSearchArea(true);
    auto area = std::make_unique<CEnt_SSRzone>();
    for (const DPoint& p : {at(30, 20), at(30, 20), at(30, 50), at(30, 50)}) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        area->append_vertex(v);
    }
    manager().add_entity(area.release(), false);
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().searchArea = 1;
    ASSERT_TRUE(doc().CommitEdit("Resize SSR Search Area"));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    analysis.GetSearchArea(x1, y1, x2, y2);
    EXPECT_EQ(x1, at(30, 20).x);
    EXPECT_EQ(x2, at(30, 20).x);
    EXPECT_EQ(y1, at(30, 20).y);
    EXPECT_EQ(y2, at(30, 50).y);
    EXPECT_TRUE(of_kind(kTypeSSRSearchArea).empty());
}

// Stages the model does not have: a joint installed beyond the last stage
// goes to the first; an imported bolt stays to the model's end.
TEST_F(CommitTest, StagingFitsTheModelsStages) {
    start_model();
    struct Case {
        int install;
        int want;
    };
    const Case cases[] = {{7, 0}, {-1, 0}, {2, 2}, {0, 0}};
    std::vector<CBound_Joint*> joints;
    for (const Case& c : cases) {
        auto& joint = dynamic_cast<CBound_Joint&>(
            EnterBoundary(manager(), std::make_unique<CBound_Joint>(), {at(10, 20), at(30, 20)}));
        joint.SetInstallStage(c.install);
        joints.push_back(&joint);
    }
    doc().ClampInstallStages();
    for (std::size_t i = 0; i < joints.size(); ++i) EXPECT_EQ(joints[i]->GetInstallStage(), cases[i].want) << i;

    CSupport_Bolts& bolt = add_bolt(20, 0, 305);
    doc().InitEntityStages(bolt, 1);
    EXPECT_EQ(bolt.GetInstallStage(), 1);
    EXPECT_EQ(bolt.GetRemoveStage(), 3);
}

// Emptying the model before a snapshot is read back: the default entities
// anew, the trace image the same object, the kept region mesh gone.
TEST_F(CommitTest, ResettingKeepsTheTraceImageAndDropsTheKeptRegions) {
    start_model();
    ASSERT_TRUE(commit_geometry("Move Vertex"));
    ASSERT_NE(doc().GetPreviousMaterialMesh(), nullptr);
    const CMeasure_Image* trace = doc().GetTraceImage();
    const int defaults = 11;
    doc().ResetEntities();
    EXPECT_EQ(doc().GetPreviousMaterialMesh(), nullptr);
    EXPECT_EQ(doc().GetMaterialMesh(), nullptr);
    EXPECT_EQ(doc().GetExternalBoundary(), nullptr);
    EXPECT_EQ(manager().get_entity_count(), defaults);
    EXPECT_EQ(doc().GetTraceImage(), trace);
    int registered = 0;
    for (const CEntity* e : manager().entities()) registered += e == trace ? 1 : 0;
    EXPECT_EQ(registered, 1);
    ASSERT_NE(doc().GetSettings(), nullptr);
    EXPECT_EQ(doc().GetSettingsHook().GetProjectSettings(), doc().GetSettings());
}

// An undo reads its snapshot back over the model: every property record
// comes back as it was, the values a bolt row leaves out for its type (a
// Swellex bolt's borehole diameter, an end-anchored one's tributary area),
// the stage values past the model's stages and the colours' palette marks
// too; a redo gives back the edit.
TEST_F(CommitTest, UndoAndRedoGiveBackEveryPropertyRecord) {
    start();
    for (const int system : {kUnitsMetricMPa, kUnitsImperialKsi}) {
        SCOPED_TRACE(system);
        doc().SelectUnitSystem(system);
        CModelData& data = doc().GetSettings()->model_data();
        data.bolts[1].bolt_type = kBoltSwellex;
        // Stage values past the model's stages, which the file does not hold.
        data.materials[0].stage_factors[200].Factor(CMaterialStageFactors::kUnitWeight) = 2;
        data.liners[0].stage_factors[200].factors[CLinerStageFactors::kThickness] = 3;
        data.joints[0].stage_factors[200].factors[CJointStageFactors::kCohesion] = 4;
        ASSERT_TRUE(doc().CommitEdit("A"));
        const CPropertyTables before = doc().GetSettings()->model_data();
        doc().GetSettings()->model_data().liners[0].SetName("renamed");
        ASSERT_TRUE(doc().CommitEdit("B"));
        const CPropertyTables edited = doc().GetSettings()->model_data();
        doc().undo_redo(1, true);
        const CPropertyTables& undone = doc().GetSettings()->model_data();
        for (std::size_t i = 0; i < undone.bolts.size(); ++i) EXPECT_TRUE(undone.bolts[i] == before.bolts[i]) << i;
        EXPECT_TRUE(undone == before);
        doc().undo_redo(1, false);
        EXPECT_TRUE(static_cast<const CPropertyTables&>(doc().GetSettings()->model_data()) == edited);
    }
}

}  // namespace
