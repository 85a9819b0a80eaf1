// The Discretize and Mesh and the Mesh commands under their progress: every
// phase reported in order with its count, a Cancel at any phase boundary
// leaving the model as it was before the command, and a mesh too large for
// the memory refused before anything changes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/mesh_command_progress.h"
#include "program/tests/model_doc_fixture.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/system.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// Notes each paint with the phase it came in, and presses Cancel at the
// first paint of the phase asked for (inside the generator: at its first
// step, after the phase's own paint), or at a later paint of it (the second
// of the snapshot's: the command's last look, after its commit). Every pump
// paints: the window's own pause between paints would let a quick build's
// generator finish before its first step is painted.
class RecordingProgress : public CMeshCommandProgress {
public:
    explicit RecordingProgress(std::optional<MeshCommandPhase> cancel_at = std::nullopt, int at_paint = 0)
        : cancel_at_(cancel_at), at_paint_(at_paint) {}
    int PumpMessages() override { return PumpNow(); }

    struct Paint {
        MeshCommandPhase phase;
        std::string text;
    };
    std::vector<Paint> paints;

protected:
    int PumpNow() override {
        paints.push_back({CurrentPhase(), GetStatusText()});
        const bool inside_generator = GetStatusText().find(": ") != std::string::npos;
        if (cancel_at_ && CurrentPhase() == *cancel_at_ &&
            (*cancel_at_ != MeshCommandPhase::generate || inside_generator) && paints_in_phase_++ == at_paint_)
            OnCancel();
        return CMeshCommandProgress::PumpNow();
    }

private:
    std::optional<MeshCommandPhase> cancel_at_;
    int at_paint_ = 0;
    int paints_in_phase_ = 0;
};

class MeshCommandTest : public ModelDocFixture {
protected:
    MeshCommandTest() : ModelDocFixture("mesh_command") {}

    DPoint at(double x, double y) const { return {kX0 + x, kY0 + y}; }

    // A 150 square with an opening and a material boundary across, its
    // opening excavated at stage 2, meshed once so that a restraint could
    // be put on a corner, and its mesh removed again: the record of the
    // restraint waits for the next mesh.
    void start_model() {
        start();
        CProjectSettings& settings = *doc().GetSettings();
        settings.analysis().SetNumStages(2);
        settings.model_data().approximate_element_count = 400;
        Add<CBound_External>(manager(), square(kX0, kY0, 150));
        Add<CBound_Excavation>(manager(), square(kX0 + 60, kY0 + 60, 20));
        Add<CBound_Material>(manager(), {at(0, 100), at(150, 100)});
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        RecordingProgress first;
        ASSERT_TRUE(doc().DiscretizeAndMeshModel(first)) << last_box();
        CPolyLine* external = dynamic_cast<CPolyLine*>(doc().GetExternalBoundary());
        ASSERT_NE(external, nullptr);
        ASSERT_TRUE(doc().ApplyRestraintAtVertex(*external, 0, true, 1, 0.0, 0.0, nullptr));
        ASSERT_TRUE(doc().CommitEdit("Restrain a corner"));
        ASSERT_TRUE(doc().ResetMeshAndDiscretization(false, true));
        ASSERT_TRUE(doc().CommitEdit("Reset mesh and discretizations"));
        ASSERT_FALSE(doc().GetMeshDataTransfer().IsEmpty());
    }

    std::string last_box() const { return boxes.boxes().empty() ? std::string() : boxes.boxes().back().text; }
    int steps() const { return doc().get_undo_manager().current_index(); }
    int corner_restraint() const {
        CStageMesh* mesh = doc().GetStageMesh();
        const int node = mesh ? mesh->FindNodeAt(kX0, kY0, kFirstMeshNode, -1.0) : -1;
        return node < 0 ? -1 : mesh->GetRestraintType(node);
    }
    // The model as its file has it, with the records of the last mesh beside it.
    std::string model_text() {
        const std::filesystem::path path = folder / "model_now.fea";
        EXPECT_TRUE(doc().WriteModelFile(path, true));
        std::ifstream in(path, std::ios::binary);
        const CMeshDataTransfer& kept = doc().GetMeshDataTransfer();
        return std::string(std::istreambuf_iterator<char>(in), {}) + "\nrecords " +
               std::to_string(kept.GetNodeRestraints().size() + kept.GetSegmentRestraints().size() +
                              kept.GetGroundwaterRecords().size());
    }
};

TEST_F(MeshCommandTest, EveryPhaseIsReportedInOrderWithItsCount) {
    start_model();
    const int before = steps();
    RecordingProgress progress;
    ASSERT_TRUE(doc().DiscretizeAndMeshModel(progress)) << last_box();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(doc().get_undo_manager().entry(steps()).action_name, "Discretize and mesh model");
    EXPECT_EQ(corner_restraint(), 1) << "the corner's restraint came back";
    ASSERT_FALSE(progress.paints.empty());
    std::vector<MeshCommandPhase> phases;
    for (const RecordingProgress::Paint& p : progress.paints) {
        if (phases.empty() || phases.back() != p.phase) phases.push_back(p.phase);
        EXPECT_NE(p.text.find(CMeshCommandProgress::PhaseText(p.phase, 0).substr(0, 6)), std::string::npos)
            << p.text;
    }
    for (std::size_t k = 1; k < phases.size(); ++k) EXPECT_LT(int(phases[k - 1]), int(phases[k])) << k;
    for (const MeshCommandPhase phase :
         {MeshCommandPhase::discretize, MeshCommandPhase::generate, MeshCommandPhase::materials,
          MeshCommandPhase::restraints, MeshCommandPhase::liners, MeshCommandPhase::load_groups,
          MeshCommandPhase::ponded_water, MeshCommandPhase::snapshot})
        EXPECT_NE(std::find(phases.begin(), phases.end(), phase), phases.end()) << CMeshCommandProgress::PhaseName(phase);
    // The counts: the boundaries, the elements asked for and made.
    EXPECT_EQ(progress.paints.front().text, "Discretizing 3 boundaries");
    EXPECT_EQ(progress.paints.back().text, CMeshCommandProgress::PhaseText(MeshCommandPhase::snapshot,
                                                                           progress.GetElementCount()));
    EXPECT_GT(progress.GetElementCount(), 100);
    EXPECT_FALSE(progress.IsRunning());
    EXPECT_FALSE(progress.IsOpen()) << "the window went once the command had committed";
    EXPECT_GT(progress.Seconds(MeshCommandPhase::generate), 0.0);
}

// Wherever the Cancel comes, the command ends at the next phase boundary and
// the model is what it was: the same file, the records of the last mesh
// kept, no mesh and no step; the next run meshes it as before.
TEST_F(MeshCommandTest, ACancelAtAnyPhaseLeavesTheModelAsItWas) {
    start_model();
    const std::string before = model_text();
    const int steps_before = steps();
    for (const MeshCommandPhase phase :
         {MeshCommandPhase::discretize, MeshCommandPhase::generate, MeshCommandPhase::materials,
          MeshCommandPhase::restraints, MeshCommandPhase::liners, MeshCommandPhase::loads,
          MeshCommandPhase::register_mesh, MeshCommandPhase::load_groups, MeshCommandPhase::ponded_water,
          MeshCommandPhase::snapshot}) {
        SCOPED_TRACE(CMeshCommandProgress::PhaseName(phase));
        boxes.clear();
        RecordingProgress cancelling(phase);
        EXPECT_FALSE(doc().DiscretizeAndMeshModel(cancelling));
        EXPECT_TRUE(cancelling.IsCancelled());
        EXPECT_EQ(cancelling.paints.back().phase, phase) << "no phase after the cancelled one";
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
        EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
        EXPECT_EQ(steps(), steps_before);
        EXPECT_TRUE(boxes.boxes().empty()) << "a cancel says nothing";
        EXPECT_EQ(model_text(), before);
    }
    // A Cancel pressed while the step was recorded, seen at the command's
    // last look: the step is taken back, the model read back from the one
    // before; the undo list is as it was, and Redo has nothing.
    {
        RecordingProgress late(MeshCommandPhase::snapshot, 1);
        EXPECT_FALSE(doc().DiscretizeAndMeshModel(late));
        EXPECT_TRUE(late.IsCancelled());
        EXPECT_EQ(std::count_if(late.paints.begin(), late.paints.end(),
                                [](const RecordingProgress::Paint& p) { return p.phase == MeshCommandPhase::snapshot; }),
                  2)
            << "the last look came after the snapshot's own paint";
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
        EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
        EXPECT_EQ(steps(), steps_before);
        EXPECT_EQ(doc().get_undo_manager().last_index(), steps_before);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(model_text(), before);
    }
    // Mesh, on the discretized model: the discretization stays.
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CommitEdit("Discretize all boundaries"));
    const std::string discretized = model_text();
    const int steps_discretized = steps();
    for (const MeshCommandPhase phase : {MeshCommandPhase::generate, MeshCommandPhase::liners,
                                         MeshCommandPhase::snapshot}) {
        SCOPED_TRACE(CMeshCommandProgress::PhaseName(phase));
        RecordingProgress cancelling(phase);
        EXPECT_FALSE(doc().MeshModel(cancelling));
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
        EXPECT_TRUE(doc().GetSettings()->IsDiscretized());
        EXPECT_EQ(steps(), steps_discretized);
        EXPECT_EQ(model_text(), discretized);
    }
    RecordingProgress plain;
    ASSERT_TRUE(doc().MeshModel(plain)) << last_box();
    EXPECT_EQ(doc().get_undo_manager().entry(steps()).action_name, "Mesh the model");
    EXPECT_EQ(corner_restraint(), 1);
}

// The generator's reason for a mesh it could not make, when it names a
// place, is led by the element type asked for and the material region there
// (at the first stage); a reason that names no place stands as it is.
TEST_F(MeshCommandTest, AFailureNamesTheElementTypeAndTheRegionWhereItFailed) {
    start_model();
    CModelData& setup = doc().GetSettings()->model_data();
    setup.materials[0].name = "Clay";
    setup.materials[1].name = "Rock";
    ASSERT_GT(doc().GetMaterialMesh()->AssignRegionMaterialAt(kX0 + 21.3, kY0 + 131.7, 2, 0, true), 0);
    const std::string segment = "The boundary segment from (500021.5, 4500131.25) to (500030, 4500131.25) could not be "
                                "made a mesh edge: it crosses a joint";
    struct Case {
        int element_type;
        std::string reason;
        std::string said;
    };
    const Case cases[] = {
        {kSettingsElementQ4, segment,
         "The model cannot be meshed with 4 Noded Quadrilaterals in the region of material 'Rock' near (500021.5, "
         "4500131.25):\n\n" + segment},
        {kSettingsElementT6, "Two joint lines overlap at (500010.125, 4500020).",
         "The model cannot be meshed with 6 Noded Triangles in the region of material 'Clay' near (500010.125, "
         "4500020):\n\nTwo joint lines overlap at (500010.125, 4500020)."},
        // Inside the opening, which holds the first material until it is dug out.
        {kSettingsElementQ8, "Corners at (500070, 4500070), (500071, 4500070) and (500070, 4500071).",
         "The model cannot be meshed with 8 Noded Quadrilaterals in the region of material 'Clay' near (500070, "
         "4500070):\n\nCorners at (500070, 4500070), (500071, 4500070) and (500070, 4500071)."},
        // Beyond the model: where, without a region.
        {kSettingsElementT3, "A node at (499000, 4500000) has no elements.",
         "The model cannot be meshed with 3 Noded Triangles near (499000, 4500000):\n\nA node at (499000, 4500000) "
         "has no elements."},
        {kSettingsElementQ4, "The midside nodes could not be made.", "The midside nodes could not be made."},
        {kSettingsElementQ4, "Unknown mesh type (7).", "Unknown mesh type (7)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        setup.element_type = c.element_type;
        EXPECT_EQ(doc().DescribeMeshFailure(c.reason), c.said);
    }
}

// The commit that ends the command rebuilds the load groups on their
// segments once, as it refits them: a second rebuild changes nothing.
TEST_F(MeshCommandTest, TheLoadGroupsTheCommandCommitsNeedNoSecondRebuild) {
    start_model();
    manager().clear_all_vertex_marks();
    for (CEntity* e : manager().entities()) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line || e->get_type_code() != kTypeExternal) continue;
        const int n = line->get_vertex_count();
        for (int i = 0; i < n; ++i) {
            const DPoint a = line->get_vertex_point(i == 0 ? n - 1 : i - 1), b = line->get_vertex_point(i);
            if (a.y == kY0 + 150 && b.y == kY0 + 150) line->set_segment_marked(i, 1);
        }
    }
    CDistributedLoad load;
    load.type = CDistributedLoad::kNormal;
    load.magnitude1 = 100.0;
    load.magnitude2 = 40.0;
    load.triangular = 1;
    ASSERT_EQ(AddUniformLoadToMarkedSegments(load, manager(), kSlotBoundariesExceptJoints, *doc().GetSettings(),
                                             nullptr),
              1);
    doc().GetChangeFlags().loads = 1;
    ASSERT_TRUE(doc().CommitEdit("Add Uniform Load"));
    RecordingProgress progress;
    ASSERT_TRUE(doc().DiscretizeAndMeshModel(progress)) << last_box();
    int groups = 0;
    for (CEntity* e : manager().entities()) groups += e->get_type_code() == kTypeTractionGroup;
    ASSERT_EQ(groups, 1);
    const std::string committed = model_text();
    doc().ApplyTractionsToMesh(true);
    EXPECT_EQ(model_text(), committed);
}

// A mesh the memory cannot hold is refused by an estimate from the count
// asked for, before the boundaries are discretized; a smaller one goes on.
TEST_F(MeshCommandTest, AMeshTooLargeForTheMemoryIsRefusedBeforeItStarts) {
    start_model();
    const plat::MemoryProbe real =
        plat::set_memory_probe([] { return std::optional<std::uint64_t>(std::uint64_t(64) << 20); });
    CModelData& setup = doc().GetSettings()->model_data();
    setup.mesh_type = kSettingsMeshUniform;
    setup.approximate_element_count = 200000;
    const std::string before = model_text();
    const int steps_before = steps();
    boxes.clear();
    RecordingProgress progress;
    EXPECT_FALSE(doc().DiscretizeAndMeshModel(progress));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string said = boxes.boxes()[0].text;
    EXPECT_EQ(said.rfind("A mesh of about 200000 elements needs about ", 0), 0u) << said;
    EXPECT_NE(said.find("Ask for fewer elements in Mesh Setup."), std::string::npos) << said;
    EXPECT_TRUE(progress.paints.empty()) << "nothing started";
    EXPECT_EQ(steps(), steps_before);
    EXPECT_EQ(model_text(), before);

    setup.approximate_element_count = 2000;
    boxes.clear();
    RecordingProgress smaller;
    EXPECT_TRUE(doc().DiscretizeAndMeshModel(smaller)) << last_box();
    EXPECT_TRUE(boxes.boxes().empty());
    plat::set_memory_probe(real);
}

// The memory is read before the command changes anything, and again before
// the generator only where the discretization changed the estimate (a graded
// mesh's count follows its boundaries' points): a graded mesh that the
// discretized boundaries make too large is still refused.
TEST_F(MeshCommandTest, TheMemoryIsReadAgainOnlyWhenTheDiscretizationChangesTheEstimate) {
    start_model();
    int reads = 0;
    std::uint64_t available = std::uint64_t(1) << 40;
    const plat::MemoryProbe real = plat::set_memory_probe([&] {
        ++reads;
        return std::optional<std::uint64_t>(available);
    });
    CModelData& setup = doc().GetSettings()->model_data();
    setup.mesh_type = kSettingsMeshUniform;
    setup.approximate_element_count = 2000;
    RecordingProgress uniform;
    EXPECT_TRUE(doc().DiscretizeAndMeshModel(uniform)) << last_box();
    EXPECT_EQ(reads, 1);

    setup.mesh_type = kSettingsMeshGraded;
    doc().ResetMeshAndDiscretization(false, true);
    reads = 0;
    RecordingProgress graded;
    EXPECT_TRUE(doc().DiscretizeAndMeshModel(graded)) << last_box();
    EXPECT_EQ(reads, 2);

    // The second read finds the memory gone: the generator does not start.
    doc().ResetMeshAndDiscretization(false, true);
    boxes.clear();
    reads = 0;
    plat::set_memory_probe(
        [&] { return std::optional<std::uint64_t>(++reads == 1 ? available : std::uint64_t(1) << 10); });
    RecordingProgress refused;
    EXPECT_FALSE(doc().DiscretizeAndMeshModel(refused));
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("A mesh of about ", 0), 0u) << boxes.boxes()[0].text;
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    plat::set_memory_probe(real);
}

}  // namespace
