/*
 * Checks how meshes are written to sectioned token files and read back, and how damaged files are
 * refused. The round trips save a mesh, load it into a fresh one, compare the two and then compare
 * the bytes of a second save. The refusal tests save a good mesh, find the place to damage through
 * the file's own directory, write the altered bytes and expect an error text and a mesh left
 * empty. The byte offsets used here follow the record layout, so a change to the layout has to be
 * carried into them and into the hand-counted sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/token_file.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/model/fe_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "mesh/model/tests/jointed_square.h"
#include "mesh/model/tests/mesh_compare.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"
#include "platform/testing/temp_folder.h"

namespace {

using mesh_compare::FileBytes;

// Replaces whatever the file held, so one name can serve every case of a loop. The stream closes
// on return, which puts the bytes in place before a mesh is asked to load them.
void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Copies the bytes because fields need not be aligned: the directory's offset stands at byte 11.
// There is no range check, so the caller must leave 4 bytes from that position.
std::int32_t IntAt(const std::vector<char>& bytes, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The type decides how many bytes are overwritten. Callers name std::int32_t to write 4 bytes,
// while a double writes 8. The vector is never enlarged, so the whole value must fit within it.
template <class T>
void Put(std::vector<char>& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The payload of each section, from the token file's directory: where it
// starts and how long it runs (the last one up to the directory).
std::map<std::string, std::pair<std::size_t, std::size_t>> Sections(const std::vector<char>& bytes) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> out;
    // Byte 11 holds the position of the directory. There stands the number of entries, and then
    // for each entry the section's offset, the length of its name and the name itself without a
    // terminator, so an entry takes 8 bytes plus its name.
    const std::size_t directory = std::size_t(IntAt(bytes, 11));
    const int count = IntAt(bytes, directory);
    std::vector<std::pair<std::size_t, std::string>> entries;
    std::size_t at = directory + 4;
    for (int i = 0; i < count; ++i) {
        const std::size_t offset = std::size_t(IntAt(bytes, at));
        const std::size_t length = std::size_t(IntAt(bytes, at + 4));
        entries.push_back({offset, std::string(bytes.data() + at + 8, length)});
        at += 8 + length;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // No length is stored for a section, so it is taken to run up to the next entry's offset.
        // This needs the entries to stand in the order of their sections in the file.
        const std::size_t end = i + 1 < entries.size() ? entries[i + 1].first : directory;
        out[entries[i].second] = {entries[i].first, end - entries[i].first};
    }
    return out;
}

// The 10 x 10 square divided at 1 from the corner, meshed with the settings' element type.
bool MakeSquare(QXMesh& mesh, int element_type, DPoint corner) {
    CMeshGenerationOptions options;
    // Returns false when the settings' element type has no matching generator options, before the
    // mesh is touched. Callers therefore check the result before using the mesh.
    if (!MeshOptionsFromSettings(kSettingsMeshGraded, element_type, options)) return false;
    std::vector<DPoint> ring = mesh_checks::SquareOutline();
    for (DPoint& p : ring) p = {p.x + corner.x, p.y + corner.y};
    mesh.SetExternalBoundaryPoints(ring, true);
    return mesh.GenerateMesh(options.mesh_type, options.quadrilateral, 1.0, options.midside);
}

// Builds a staging whose values change along the stages, so that a shifted or shortened array does
// not compare equal by luck.
CStagedRestraint Staging(bool use_both) {
    CStagedRestraint staging;
    std::vector<double> factors(kStageCount, 1.0);
    std::vector<std::uint8_t> free(kStageCount, 0);
    // Stages 3, 10, 17 and so on get a tenth of their number: 0.3 at stage 3 and 1.7 at stage 17.
    // The others keep 1.0.
    for (int s = 3; s < kStageCount; s += 7) factors[std::size_t(s)] = 0.1 * s;
    for (int s = 50; s < 60; ++s) free[std::size_t(s)] = 1;
    staging.factor1.SetFromArray(factors);
    staging.free1.SetFromArray(free);
    if (use_both) {
        // The second direction gets the same factors back to front, so the two arrays differ and a
        // swap of them would be noticed.
        std::reverse(factors.begin(), factors.end());
        staging.factor2.SetFromArray(factors);
    }
    staging.use_both = use_both ? 1 : 0;
    staging.staged = 1;
    return staging;
}

// Per-stage materials, node values and staged restraints of both kinds.
void Decorate(QXMesh& mesh, DPoint corner) {
    // Every third element gets three materials along the stages. Element 3 has 4 from stage 0,
    // none from stage 5 and 40 from stage 200. The calls go from the earliest stage to the latest,
    // so that a later one does not wipe out an earlier one.
    for (int e = 0; e < mesh.GetElementCount(); e += 3) {
        mesh.SetTriangleMaterialFromStage(e, 1 + e % 5, 0);
        mesh.SetTriangleMaterialFromStage(e, 0, 2 + e % 11);
        mesh.SetTriangleMaterialFromStage(e, 40, 200);
    }
    // Most of these values, such as 2 / 3 for node 4, have no exact binary form, so a file that
    // kept fewer digits than a double would not give them back.
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); n += 5) mesh.GetNode(n)->value = std::sqrt(double(n)) / 3.0;
    // The middles of the top and right sides. The outline is divided at 1, so a node stands at
    // each of them.
    const int both = mesh.FindNodeAt(corner.x + 5, corner.y + 10, kFirstMeshNode, -1.0);
    const int one = mesh.FindNodeAt(corner.x + 10, corner.y + 5, kFirstMeshNode, -1.0);
    // A failed ASSERT leaves this function only; the test that called it goes on.
    ASSERT_TRUE(mesh.SetNodeRestraintStaged(both, kRestraintXY, 0.001, -0.002, Staging(true)));
    // Staged in one direction only: the staging must survive on its own.
    ASSERT_TRUE(mesh.SetNodeRestraintStaged(one, kRestraintX, 0.003, 0.0, Staging(false)));
}

struct RoundTrip {
    std::vector<char> first, second;
};

// Saves, loads into a fresh mesh of the same kind, saves that again.
template <class Mesh, class Make>
void ExpectRoundTrip(Mesh& saved, Make&& make, const std::filesystem::path& file, int stages) {
    // The bytes are read before the second save, which goes to the same file and replaces them.
    // Comparing the meshes finds what was lost in reading, and comparing the bytes finds what the
    // mesh comparison does not look at.
    ASSERT_TRUE(saved.SaveMesh(file)) << saved.GetFileError();
    const std::vector<char> first = FileBytes(file);
    // A mesh that already holds something refuses to load, so make must return a new empty one on
    // each call.
    auto loaded = make();
    ASSERT_TRUE(loaded->LoadMesh(file)) << loaded->GetFileError();
    mesh_compare::ExpectSameMesh(saved, *loaded, stages);
    mesh_checks::ExpectConsistent(*loaded);
    ASSERT_TRUE(loaded->SaveMesh(file)) << loaded->GetFileError();
    EXPECT_EQ(FileBytes(file), first);
}

TEST(MeshSections, SmallMeshesOfEveryElementTypeComeBackAsTheyWereSaved) {
    TempFolder folder;
    const struct {
        const char* name;
        int element_type;
    } types[] = {{"T3", kSettingsElementT3}, {"T6", kSettingsElementT6}, {"Q4", kSettingsElementQ4},
                 {"Q8", kSettingsElementQ8}};
    for (const DPoint corner : {DPoint{0, 0}, DPoint{500000.0, 4500000.0}}) {
        for (const auto& type : types) {
            SCOPED_TRACE(std::string(type.name) + " at " + std::to_string(corner.x));
            CFEMesh mesh;
            ASSERT_TRUE(MakeSquare(mesh, type.element_type, corner)) << mesh.GetErrorText();
            Decorate(mesh, corner);
            // The four types and both corners share one file name, so each save also has to
            // replace a complete file from the pass before.
            ExpectRoundTrip(mesh, [] { return std::make_unique<CFEMesh>(); }, folder / "square.mmm", kStageCount);
        }
    }
}

TEST(MeshSections, AJointsCoincidentCopiesComeBackWithTheirRingsInOrder) {
    TempFolder folder;
    CFEMesh mesh;
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(mesh));
    ASSERT_GT(mesh.GetJointElementCount(), 0);
    // The copies are what makes the rings hard to rebuild.
    std::vector<int> group;
    // At (5, 5) the joint gives at least two nodes with the same coordinates, so position alone
    // cannot tell them apart when the file is read.
    ASSERT_GE(mesh.GetCoincidentNodes(mesh.FindNodeAt(5, 5, kFirstMeshNode, -1.0), group), 2);
    // Checked before saving as well, so that a fault found after loading can be put down to the
    // file and not to the generator.
    mesh_checks::ExpectConsistent(mesh);
    ExpectRoundTrip(mesh, [] { return std::make_unique<CFEMesh>(); }, folder / "joint.mmm", kStageCount);
}

TEST(MeshSections, RecordsHaveTheirHandCountedSizes) {
    // Writes a single section into a file of its own and returns the length of its payload,
    // leaving out the file's header and directory.
    const auto payload = [](const std::function<void(CTokenFile&)>& write) {
        TempFolder folder;
        CTokenFile file;
        // ASSERT cannot be used here, as it returns without a value and the lambda has to return a
        // size.
        EXPECT_TRUE(file.open(folder / "x.bin", CTokenFile::mode_create));
        write(file);
        EXPECT_TRUE(file.close());
        const std::vector<char> bytes = FileBytes(folder / "x.bin");
        // The file holds one section, so the first entry of the map is the one just written,
        // whatever its name.
        return Sections(bytes).begin()->second.second;
    };
    CFEMesh triangles, quads;
    ASSERT_TRUE(MakeSquare(triangles, kSettingsElementT6, {0, 0}));
    ASSERT_TRUE(MakeSquare(quads, kSettingsElementQ8, {0, 0}));
    const std::size_t t = std::size_t(triangles.GetElementCount()), q = std::size_t(quads.GetElementCount());
    for (const int stages : {0, 10, 305}) {
        SCOPED_TRACE(stages);
        const std::size_t s = std::size_t(stages);
        // 4 bytes hold the stage count and the last 4 the closing -1. A six-noded record has 8
        // bytes ahead of its nodes and 6 * 4 for them, which makes 32, plus 4 for each stage: 72
        // bytes at 10 stages and 1252 at 305.
        EXPECT_EQ(payload([&](CTokenFile& f) { triangles.WriteElements(f, stages); }), 4 + t * (32 + 4 * s) + 4);
        // The same record with eight nodes: 8 + 8 * 4 = 40.
        EXPECT_EQ(payload([&](CTokenFile& f) { quads.WriteElements(f, stages); }), 4 + q * (40 + 4 * s) + 4);
    }
    // The bounding nodes have no records, although the count at the start includes them. The
    // records are therefore counted from kFirstMeshNode on.
    EXPECT_EQ(payload([&](CTokenFile& f) { triangles.WriteNodes(f); }),
              4 + 26 * std::size_t(triangles.GetNodeCount() - kFirstMeshNode));

    // One restraint of each kind: the plain record, and the staged one with
    // 5491 bytes after its staging byte.
    CFEMesh restrained;
    ASSERT_TRUE(MakeSquare(restrained, kSettingsElementT3, {0, 0}));
    // Frees every node first, so that the section holds just the two restraints set below and the
    // sum does not depend on what meshing assigned.
    for (int n = kFirstMeshNode; n < restrained.GetNodeCount(); ++n) restrained.SetNodeRestraint(n, kRestraintFree, 0, 0, 0, false);
    const int plain = restrained.FindNodeAt(0, 0, kFirstMeshNode, -1.0);
    const int staged = restrained.FindNodeAt(10, 5, kFirstMeshNode, -1.0);
    ASSERT_TRUE(restrained.SetNodeRestraint(plain, kRestraintY, 7.0, 0.5, -1, false));
    ASSERT_TRUE(restrained.SetNodeRestraintStaged(staged, kRestraintX, 0.25, 0.0, Staging(false)));
    // A plain record is 23 bytes and the staged one 23 + 5491 = 5514. With the closing 4 bytes the
    // section comes to 5541.
    EXPECT_EQ(payload([&](CTokenFile& f) { restrained.WriteRestraints(f); }),
              (4 + 2 + 8 + 8 + 1) + (4 + 2 + 8 + 8 + 1 + 5491) + 4);
}

TEST(MeshSections, AFileOfOnlyTheBoundingNodesReadsBackWithoutNodes) {
    TempFolder folder;
    CTokenFile file;
    ASSERT_TRUE(file.open(folder / "empty.mmm", CTokenFile::mode_create));
    file.begin_section("Nodes");
    // The count says 4 and no record follows, since it includes the bounding nodes.
    file.write_int(4);
    file.begin_section("Elements");
    file.write_int(305);
    file.write_int(-1);
    file.begin_section("MappedRegions");
    file.write_int(0);
    file.begin_section("Restraints");
    file.write_int(-1);
    ASSERT_TRUE(file.close());
    CFEMesh mesh;
    ASSERT_TRUE(mesh.LoadMesh(folder / "empty.mmm")) << mesh.GetFileError();
    EXPECT_EQ(mesh.GetNodeCount(), 0);
    EXPECT_EQ(mesh.GetFirstElement(), nullptr);
    // A mesh's count includes the bounding nodes: one node makes five.
    ASSERT_TRUE(mesh.SaveMesh(folder / "saved.mmm"));
    // An empty mesh is saved with the count 0, not with the 4 of the file it was read from.
    EXPECT_EQ(IntAt(FileBytes(folder / "saved.mmm"), Sections(FileBytes(folder / "saved.mmm"))["Nodes"].first), 0);
    CFEMesh one;
    one.AddNode(1.0, 2.0, false, false);
    ASSERT_TRUE(one.SaveMesh(folder / "one.mmm"));
    const std::vector<char> bytes = FileBytes(folder / "one.mmm");
    EXPECT_EQ(IntAt(bytes, Sections(bytes)["Nodes"].first), 5);
}

// A damaged file may give a midside node as a corner, or one side's midside
// node to another side: the mesh would take it, and its rings of edges
// would no longer close (a walk around them did not end). Such a record is
// refused with its number and the nodes; the mesh read into stays empty.
TEST(MeshSections, MidsideNodesThatTangleTheRingsAreRefused) {
    TempFolder folder;
    CFEMesh mesh;
    ASSERT_TRUE(MakeSquare(mesh, kSettingsElementT6, {500000.0, 4500000.0}));
    ASSERT_TRUE(mesh.SaveMesh(folder / "six.mmm"));
    const std::vector<char> bytes = FileBytes(folder / "six.mmm");
    // Skips the stage count, so that first is where element record 0 begins.
    const std::size_t first = Sections(bytes).at("Elements").first + 4;
    const std::size_t record = 32 + 4 * std::size_t(CFEMesh::kSavedStageCount);
    // Slot k of element record r: corners 0 to 2, midside nodes 3 to 5.
    const auto slot = [&](int r, int k) { return first + std::size_t(r) * record + 8 + 4 * std::size_t(k); };
    // A record after the first whose corners and sides share none of the first's.
    int other = -1;
    // Looks for a record with no node in common with record 0, comparing all 36 pairs of slots.
    // With a shared node the forged record could be wrong in some other way, and the message would
    // not be the one expected.
    for (int r = 1; r * record + first < bytes.size() && other < 0; ++r) {
        bool apart = true;
        for (int k = 0; k < 6; ++k)
            for (int j = 0; j < 6; ++j) apart = apart && IntAt(bytes, slot(r, k)) != IntAt(bytes, slot(0, j));
        if (apart) other = r;
    }
    ASSERT_GT(other, 0);
    struct Case {
        const char* name;
        int k;
        int from;  // the first record's slot put there
        const char* said;
    } cases[] = {
        {"a midside node as a corner", 0, 3, "is the midside node of side"},
        {"a corner as a midside node", 3, 0, "is a corner of an element before"},
        {"another side's midside node", 3, 4, "is that of side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> forged = bytes;
        // Overwrites one slot of the later record with a node that record 0 already uses in
        // another role. Record 0 comes first and is good, so the refusal has to name the later
        // one.
        Put<std::int32_t>(forged, slot(other, c.k), IntAt(bytes, slot(0, c.from)));
        WriteBytes(folder / "forged.mmm", forged);
        CFEMesh loaded;
        EXPECT_FALSE(loaded.LoadMesh(folder / "forged.mmm"));
        const std::string& error = loaded.GetFileError();
        // Records are numbered from 0 in the message, the same as r in the search above.
        EXPECT_NE(error.find(plat::format_c("section \"Elements\": element record %d: ", other)), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        // The file's nodes are unharmed, so a count of 0 shows that they were dropped along with
        // the bad element.
        EXPECT_EQ(loaded.GetNodeCount(), 0);
    }
}

// An analysis mesh of a 3-stage model with infinite elements, restraints and
// pore pressures, saved as the snapshot's ".bin".
struct SavedAnalysisMesh {
    // The mesh keeps to this manager, so the manager is declared before it and destroyed after it.
    // In the same way folder stands before file, whose initialiser uses it.
    GKT_EntityManager manager;
    std::unique_ptr<CStageMesh> mesh;
    TempFolder folder;
    std::filesystem::path file = folder / "model.bin";
    std::vector<char> bytes;

    // A constructor cannot use ASSERT, so a failure shows as bytes left empty. The test must check
    // that before it looks for sections.
    SavedAnalysisMesh() {
        SetUpModelFilterSlots(manager);
        auto* settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(3);
        mesh = std::make_unique<CStageMesh>(&manager);
        if (!MakeSquare(*mesh, kSettingsElementT3, {0, 0})) return;
        // Comes before the pore pressures, whose arrays are sized by the node count read after it.
        mesh->SetInfiniteElements(1);
        for (int s = 0; s < 3; ++s) {
            std::vector<double> values(std::size_t(mesh->GetNodeCount()));
            // The values depend on both node and stage, so arrays that changed places would
            // differ: entry 7 is 0.07, 0.14 and 0.21 in the three stages.
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.01 * double(i) * (s + 1);
            mesh->SetNodalPorePressures(s, values);
        }
        if (mesh->SaveMesh(file)) bytes = FileBytes(file);
    }
};

TEST(MeshSections, ForgedAndTruncatedFilesAreRefusedAndTheHeldMeshesStayAsTheyWere) {
    SavedAnalysisMesh saved;
    ASSERT_FALSE(saved.bytes.empty());
    // Without infinite elements the cases that damage their sections would have nothing to damage.
    ASSERT_GT(saved.mesh->GetInfiniteElementCount(), 0);
    auto sections = Sections(saved.bytes);
    // Offsets into the good file. They hold for every case because the bytes are overwritten in
    // place and never moved.
    const std::size_t nodes = sections["Nodes"].first, elements = sections["Elements"].first;
    const std::size_t infinite_nodes = sections["Infinite Nodes"].first;
    const auto infinite_elements = sections["Infinite Elements"];
    const std::size_t pressures = sections["Pore Pressure Arrays"].first;
    const std::size_t restraints = sections["Restraints"].first;
    // An empty list in said leaves only the common start of the message to check. The offsets
    // count from the section's start: nodes + 4 is the first coordinate after the count, elements
    // + 8 the kind of the first element and elements + 12 its first corner. Some counts are so
    // large that their size in bytes passes 32 bits: 2^28 records of 24 bytes are 6442450944
    // bytes.
    struct Case {
        const char* name;
        std::function<void(std::vector<char>&)> forge;
        std::vector<std::string> said;
    } cases[] = {
        {"a foreign file", [](std::vector<char>& b) { b[0] = 'X'; }, {}},
        {"the directory past the end", [](std::vector<char>& b) { Put<std::int32_t>(b, 11, 1 << 30); }, {}},
        {"truncated", [](std::vector<char>& b) { b.resize(b.size() / 2); }, {}},
        {"a node count past the section", [&](std::vector<char>& b) { Put<std::int32_t>(b, nodes, 1000000000); },
         {"section \"Nodes\"", "node records"}},
        {"a node not finite",
         [&](std::vector<char>& b) { Put(b, nodes + 4, std::numeric_limits<double>::quiet_NaN()); },
         {"section \"Nodes\"", "finite"}},
        {"400 stages of elements", [&](std::vector<char>& b) { Put<std::int32_t>(b, elements, 400); },
         {"section \"Elements\"", "the stage count is 400; expected 0 to 305"}},
        {"an element's node of 10^9", [&](std::vector<char>& b) { Put<std::int32_t>(b, elements + 12, 1000000000); },
         {"section \"Elements\"", "corner 1 is 1000000000; expected a node read"}},
        {"an element of kind 5", [&](std::vector<char>& b) { Put<std::int32_t>(b, elements + 8, 5); },
         {"section \"Elements\"", "kind 5"}},
        {"a restraint of a node not read", [&](std::vector<char>& b) { Put<std::int32_t>(b, restraints, 1 << 20); },
         {"section \"Restraints\"", "expected a node read"}},
        {"infinite nodes past the section",
         [&](std::vector<char>& b) { Put<std::int32_t>(b, infinite_nodes, 1 << 28); },
         {"section \"Infinite Nodes\"", "records of 24 bytes"}},
        {"infinite elements said not made",
         [&](std::vector<char>& b) { Put<std::int32_t>(b, infinite_elements.first + infinite_elements.second - 4, 0); },
         {"section \"Infinite Elements\"", "none were made"}},
        {"400 stages of pore pressures", [&](std::vector<char>& b) { Put<std::int32_t>(b, pressures, 400); },
         {"section \"Pore Pressure Arrays\"", "the stage count is 400; expected 0 to 305"}},
        {"a section missing",
         [&](std::vector<char>& b) {
             // The directory's name of the pore pressures, spelt otherwise.
             const std::string name = "Pore Pressure Arrays";
             // The search starts at the directory, so only the name listed there is altered.
             // Changing one letter keeps its length, and the entries after it stay readable.
             auto at = std::search(b.begin() + IntAt(b, 11), b.end(), name.begin(), name.end());
             *at = 'Q';
         },
         {"section \"Pore Pressure Arrays\"", "missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so no damage carries over to the next.
        std::vector<char> bytes = saved.bytes;
        c.forge(bytes);
        const std::filesystem::path forged = saved.folder / "forged.bin";
        WriteBytes(forged, bytes);
        CStageMesh loaded(&saved.manager);
        // Seven values of 2.5 resemble nothing in the file. A load that put its stage 1 array in
        // place before failing would replace them.
        const std::vector<double> kept(7, 2.5);
        loaded.SetNodalPorePressures(1, kept);
        EXPECT_FALSE(loaded.LoadMesh(forged));
        const std::string& error = loaded.GetFileError();
        // A result of 0 from rfind with start 0 means that the text begins with this. The path
        // must be in it whatever the damage was.
        EXPECT_EQ(error.rfind("Cannot read mesh file \"" + forged.string() + "\": ", 0), 0u) << error;
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
        // Discarded whole: nothing of the file stays in the mesh.
        EXPECT_EQ(loaded.GetNodeCount(), 0);
        EXPECT_EQ(loaded.GetFirstElement(), nullptr);
        EXPECT_EQ(loaded.GetInfiniteNodeCount(), 0);
        EXPECT_EQ(loaded.GetNodalPorePressures(1), kept);
        // The file has pressures for stage 0 too, so an empty array here shows that they were not
        // taken over.
        EXPECT_TRUE(loaded.GetNodalPorePressures(0).empty());
    }
    // The mesh that was saved is as it was.
    ASSERT_TRUE(saved.mesh->SaveMesh(saved.folder / "again.bin"));
    // The refused meshes shared the manager with the saved one. Equal bytes show that their
    // loading changed nothing in it that this mesh writes out.
    EXPECT_EQ(FileBytes(saved.folder / "again.bin"), saved.bytes);
}

TEST(MeshSections, ATruncatedMaterialMeshFileIsRefusedWithItsName) {
    TempFolder folder;
    CFEMesh mesh;
    ASSERT_TRUE(MakeSquare(mesh, kSettingsElementT3, {0, 0}));
    ASSERT_TRUE(mesh.SaveMesh(folder / "model.mmm"));
    std::vector<char> bytes = FileBytes(folder / "model.mmm");
    const auto sections = Sections(bytes);
    // The first cut leaves the header pointing to a directory beyond the end of the file. The
    // second keeps the 4 bytes of the directory's count and loses the entries it announces. The
    // unsigned 4u matters: a signed sum would be a narrowing conversion to size_t, which braces do
    // not allow.
    struct Case {
        const char* name;
        std::size_t size;
        const char* said;
    } cases[] = {
        {"cut in the elements", sections.at("Elements").first + 100, "Cannot read mesh file"},
        {"cut before the directory", IntAt(bytes, 11) + 4u, "Cannot read mesh file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.size));
        WriteBytes(folder / "cut.mmm", cut);
        CFEMesh loaded;
        EXPECT_FALSE(loaded.LoadMesh(folder / "cut.mmm"));
        EXPECT_NE(loaded.GetFileError().find((folder / "cut.mmm").string()), std::string::npos)
            << loaded.GetFileError();
        EXPECT_NE(loaded.GetFileError().find(c.said), std::string::npos) << loaded.GetFileError();
        EXPECT_EQ(loaded.GetNodeCount(), 0);
    }
    // A mesh not empty is not read into.
    EXPECT_FALSE(mesh.LoadMesh(folder / "model.mmm"));
    EXPECT_NE(mesh.GetFileError().find("not empty"), std::string::npos);
}

}  // namespace
