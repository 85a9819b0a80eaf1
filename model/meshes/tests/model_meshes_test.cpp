/*
 * Builds a tunnel model, saves its meshes to files in a temporary folder, reads them back and
 * compares them with the meshes in memory. AddConditions first gives the analysis mesh restraints,
 * infinite elements and pore pressures, so that its file has more to carry than nodes and
 * elements. The tests then load into fresh mesh objects, into a model with more stages than were
 * saved, and through the before-edit file with its flag. Build must succeed before the model's
 * mesh pointers are used, so it stands under ASSERT_TRUE.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mesh/generator/tests/mesh_checks.h"
#include "model/meshes/mesh_files.h"
#include "model/meshes/tests/mesh_compare.h"
#include "model/meshes/tests/model_mesh_fixture.h"
#include "platform/testing/temp_folder.h"

namespace {

using mesh_compare::FileBytes;
using model_mesh_test::TunnelModel;

// The buffer has room for kStageCount materials, however few stages the model has. It starts at
// zero, so a failed lookup records the failure and still returns defined values.
std::array<int, 3> FirstStages(const QXMesh& mesh, const DPoint& at) {
    std::array<int, kStageCount> m{};
    EXPECT_TRUE(mesh.GetMaterialsAtPoint(at.x, at.y, m.data())) << at.x << "," << at.y;
    return {m[0], m[1], m[2]};
}

// What the document adds before it saves a snapshot: a staged restraint in
// one direction, the infinite elements, the pore pressures of every stage.
void AddConditions(TunnelModel& model) {
    // The ASSERT below leaves only this function: the calling test is marked failed but carries
    // on.
    CStageMesh& mesh = *model.mesh;
    // Comes first, so that the node count that sizes the pore pressures is read after it.
    mesh.SetInfiniteElements(1);
    CStagedRestraint staging;
    std::vector<double> factors(kStageCount, 1.0);
    // The first three stages get the factors 1, 0.5 and 0, all different, so stages swapped or
    // lost in the file would show.
    factors[1] = 0.5;
    factors[2] = 0.0;
    staging.factor1.SetFromArray(factors);
    staging.staged = 1;
    // The first vertex of the excavation circle, 50 + 6 cos 0 and 30 + 6 sin 0, so the mesh has a
    // node exactly here.
    const DPoint at = model.At(56, 30);
    const int node = mesh.FindNodeAt(at.x, at.y, kFirstMeshNode, -1.0);
    ASSERT_TRUE(mesh.SetNodeRestraintStaged(node, kRestraintX, 0.01, 0.0, staging));
    for (int s = 0; s < model.settings->analysis().GetStageCount(); ++s) {
        // Indexed by node number, so the slots below kFirstMeshNode exist too and stay zero.
        std::vector<double> values(std::size_t(mesh.GetNodeCount()));
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
            // Grows with depth below the model's top at y = 60 and differs by stage: at the bottom
            // 588.6 / 3 = 196.2 in the first stage and 588.6 / 4 = 147.15 in the second.
            values[std::size_t(n)] = 9.81 * (model.origin.y + 60.0 - mesh.GetNode(n)->y()) / (3.0 + s);
        }
        mesh.SetNodalPorePressures(s, values);
    }
}

TEST(ModelMeshes, AModelsMeshesComeBackFromTheirSnapshotFilesAsTheyWereSaved) {
    TempFolder folder;
    TunnelModel model({500000.0, 4500000.0}, 3);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    ASSERT_TRUE(model.AssignThreeStages());
    CStageMesh& mesh = *model.mesh;
    mesh.CopyMaterialsFrom(model.materials.get());
    EXPECT_EQ(FirstStages(mesh, model.InLower()), (std::array<int, 3>{1, 1, 1}));
    // An assignment holds from its stage on: material 2 from the first stage, overwritten by 3
    // from the third, reads 2, 2, 3.
    EXPECT_EQ(FirstStages(mesh, model.InUpper()), (std::array<int, 3>{2, 2, 3}));
    EXPECT_EQ(FirstStages(mesh, model.InExcavation()), (std::array<int, 3>{2, 0, 0}));
    AddConditions(model);
    ASSERT_GT(mesh.GetInfiniteElementCount(), 0);

    const std::filesystem::path base = MeshFilesBase(folder / "model.qvl");
    EXPECT_EQ(base, folder / "model");
    ASSERT_TRUE(mesh.SaveMesh(AnalysisMeshFile(base))) << mesh.GetFileError();
    ASSERT_TRUE(model.materials->SaveMesh(MaterialMeshFile(base))) << model.materials->GetFileError();
    // The mesh before the running edit, and that there is one.
    ASSERT_TRUE(model.materials->SaveMesh(BeforeEditMeshFile(base)));
    // The flag goes into a file that must already exist, so this follows the save.
    ASSERT_TRUE(WriteMeshExists(BeforeEditMeshFile(base), true));
    const std::vector<char> bin = FileBytes(AnalysisMeshFile(base));
    const std::vector<char> mmm = FileBytes(MaterialMeshFile(base));

    CStageMesh loaded(&model.manager);
    ASSERT_TRUE(loaded.LoadMesh(AnalysisMeshFile(base))) << loaded.GetFileError();
    // The analysis mesh is compared over the model's three stages, the material mesh further down
    // over all kStageCount.
    mesh_compare::ExpectSameMesh(mesh, loaded, 3);
    mesh_compare::ExpectSamePorePressures(mesh, loaded, 3);
    mesh_checks::ExpectConsistent(loaded);
    CMaterialMesh materials;
    materials.SetEntityManager(&model.manager);
    ASSERT_TRUE(materials.LoadMesh(MaterialMeshFile(base))) << materials.GetFileError();
    mesh_compare::ExpectSameMesh(*model.materials, materials, kStageCount);
    ASSERT_TRUE(ReadMeshExists(BeforeEditMeshFile(base)));
    CMaterialMesh before;
    // Loads with the flag already written to the file, so the flag must not disturb the mesh data.
    ASSERT_TRUE(before.LoadMesh(BeforeEditMeshFile(base))) << before.GetFileError();
    mesh_compare::ExpectSameMesh(*model.materials, before, kStageCount);

    // Saved again, byte for byte the same files.
    ASSERT_TRUE(loaded.SaveMesh(folder / "again.bin"));
    ASSERT_TRUE(materials.SaveMesh(folder / "again.mmm"));
    EXPECT_EQ(FileBytes(folder / "again.bin"), bin);
    EXPECT_EQ(FileBytes(folder / "again.mmm"), mmm);

    // Handed the boundaries again, the read material mesh has its regions
    // and gives a new analysis mesh the same materials.
    AddBoundariesToMesh(model.manager, materials, false);
    std::vector<CMeshRegion> regions;
    materials.FindRegions(regions);
    // Below the material boundary, above it, and the excavation.
    EXPECT_EQ(regions.size(), 3u);
    CStageMesh remeshed(&model.manager);
    ASSERT_TRUE(remeshed.LoadMesh(AnalysisMeshFile(base)));
    // The file already brought the right materials. Overwriting them with 5 from the first stage
    // on means the comparison can pass only through the copy.
    for (int e = 0; e < remeshed.GetElementCount(); ++e) remeshed.SetTriangleMaterialFromStage(e, 5, 0);
    remeshed.CopyMaterialsFrom(&materials);
    mesh_compare::ExpectSameElements(mesh, remeshed, 3);
}

TEST(ModelMeshes, AMeshOfThreeStagesReadIntoAModelOfFiveKeepsTheLastTwo) {
    TempFolder folder;
    TunnelModel model({0.0, 0.0}, 3, kSettingsElementT6);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    AddConditions(model);
    ASSERT_TRUE(model.mesh->SaveMesh(folder / "model.bin")) << model.mesh->GetFileError();

    // Never built: only its entity manager, with five stages, is needed.
    TunnelModel five({0.0, 0.0}, 5);
    CStageMesh loaded(&five.manager);
    // Lengths 9 and 3 are unrelated to the node count, so a load that resized or cleared these
    // stages would be noticed.
    const std::vector<double> fourth(9, 4.0), fifth(3, -5.0);
    // Set before the load, which must replace the first three stages and leave these two.
    loaded.SetNodalPorePressures(3, fourth);
    loaded.SetNodalPorePressures(4, fifth);
    ASSERT_TRUE(loaded.LoadMesh(folder / "model.bin")) << loaded.GetFileError();
    mesh_compare::ExpectSamePorePressures(*model.mesh, loaded, 3);
    EXPECT_EQ(loaded.GetNodalPorePressures(3), fourth);
    EXPECT_EQ(loaded.GetNodalPorePressures(4), fifth);
    mesh_compare::ExpectSameMesh(*model.mesh, loaded, 3);
}

TEST(ModelMeshes, TheBeforeEditFileSaysWhetherThereIsAMeshBeforeTheEdit) {
    TempFolder folder;
    const std::filesystem::path base = MeshFilesBase(folder / "model.qvl");
    struct Case {
        const char* name;
        bool saved;
        bool exists;
        bool written;
        bool read;
    } cases[] = {
        {"a mesh before the edit", true, true, true, true},
        {"a file that says none", true, false, true, false},
        // No before-edit mesh, no file: nothing to append to.
        {"no file", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path; a file left by the case before would give the "no file" case
        // something to append to.
        std::filesystem::remove(BeforeEditMeshFile(base));
        if (c.saved) {
            CFEMesh mesh;
            mesh.AddNode(1.0, 1.0, false, false);
            ASSERT_TRUE(mesh.SaveMesh(BeforeEditMeshFile(base)));
        }
        EXPECT_EQ(WriteMeshExists(BeforeEditMeshFile(base), c.exists), c.written);
        // False both for a file that says none and for no file at all; the check after it tells
        // the two apart.
        EXPECT_EQ(ReadMeshExists(BeforeEditMeshFile(base)), c.read);
        // Writing the flag must not create a file where none was saved.
        EXPECT_EQ(std::filesystem::exists(BeforeEditMeshFile(base)), c.saved);
    }
    // The base: the project's path less a point and three characters.
    struct Name {
        const char* path;
        const char* base;
    } names[] = {{"/a/model.qvl", "/a/model"}, {"/a/model.x", "/a/model.x"}, {"/a/m.y.abc", "/a/m.y"}, {"abc", "abc"}};
    // Four characters go only when the first of them is a point: "/a/model.x" ends in "el.x" and
    // stays whole, "/a/m.y.abc" loses ".abc" alone, and "abc" is too short to cut.
    for (const Name& n : names) EXPECT_EQ(MeshFilesBase(n.path), std::filesystem::path(n.base)) << n.path;
    EXPECT_EQ(AnalysisMeshFile("/a/model"), std::filesystem::path("/a/model.bin"));
    EXPECT_EQ(MaterialMeshFile("/a/model"), std::filesystem::path("/a/model.mmm"));
    EXPECT_EQ(BeforeEditMeshFile("/a/model"), std::filesystem::path("/a/model.bmm"));
}

}  // namespace
