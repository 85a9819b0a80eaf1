#include "mesh/generator/mesh.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/file_section.h"
#include "platform/testing/message_box_recorder.h"

namespace {

constexpr const char* kSection = "staged restraints";

// A counter-clockwise 10 x 5 rectangle as the external boundary, with a node
// in the middle of its bottom and of its right side, and one node inside.
struct Rectangle {
    QXMesh mesh;
    int lower_left, bottom_middle, lower_right, right_middle, upper_right, upper_left, inside;
    Rectangle() {
        const std::vector<DPoint> points = {{0, 0}, {5, 0}, {10, 0}, {10, 2.5}, {10, 5}, {0, 5}};
        mesh.SetExternalBoundaryPoints(points, false);
        lower_left = mesh.FindNodeAt(0, 0, kFirstMeshNode, -1);
        bottom_middle = mesh.FindNodeAt(5, 0, kFirstMeshNode, -1);
        lower_right = mesh.FindNodeAt(10, 0, kFirstMeshNode, -1);
        right_middle = mesh.FindNodeAt(10, 2.5, kFirstMeshNode, -1);
        upper_right = mesh.FindNodeAt(10, 5, kFirstMeshNode, -1);
        upper_left = mesh.FindNodeAt(0, 5, kFirstMeshNode, -1);
        inside = mesh.AddNode(5, 2, false, false);
    }
};

std::string Write(QXMesh& mesh, int stages) {
    GKT_FileSection section(false, kSection);
    EXPECT_TRUE(mesh.SerializeStagedRestraints(section, stages));
    std::string text;
    for (const std::string& line : section.lines()) text += line + "\n";
    return text;
}

bool Read(QXMesh& mesh, const std::string& text) {
    GKT_TextFile file;
    file.open_text(text + kSection + " end:\n");
    GKT_FileSection section(true, kSection);
    section.exchange_with_file(file);
    return mesh.SerializeStagedRestraints(section, 300);
}

// Nodes 4 to 11 with two staged restraints (nodes 5 and 9), an unstaged one
// (node 6) and a staged duplicate (node 10), none of which but the staged
// masters is written.
void AddStagedNodes(QXMesh& mesh) {
    for (int i = 0; i < 8; ++i) mesh.AddNode(i, 0.5 * i, false, false);
    CStagedRestraint a;
    a.factor1.SetAll(1.0);
    a.factor1.Set(3, true, 0.25);
    a.factor1.Set(120, true, -2.5e-7);
    a.free1.Set(7, false, 1);
    a.staged = 1;
    EXPECT_TRUE(mesh.SetNodeRestraintStaged(5, kRestraintX, 0.125, 9.0, a));
    CStagedRestraint b;
    b.use_both = 1;
    b.factor2.Set(299, true, 3.0);
    b.free2.Set(0, true, 1);
    b.free2.Set(150, true, 0);
    b.staged = 1;
    EXPECT_TRUE(mesh.SetNodeRestraintStaged(9, kRestraintXY, -0.5, 0.75, b));
    EXPECT_TRUE(mesh.SetNodeRestraint(6, kRestraintY, 0.0, 0.3, 2, false));
    mesh.GetNode(10)->duplicate = 1;
    EXPECT_TRUE(mesh.SetNodeRestraintStaged(10, kRestraintY, 0.0, 0.5, a));
}

// The text with the first occurrence of from, at or after the anchor, replaced.
std::string Replace(std::string text, const std::string& anchor, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from, text.find(anchor));
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MeshRestraints, SegmentDirectionCountsDiagonalsAsVertical) {
    struct Case {
        double dx, dy;
        int code;
    };
    const Case cases[] = {
        {1, 0, 0},  {0, 1, 1}, {-1, 0, 2}, {0, -1, 3}, {1, 1, 1},   {-1, 1, 1}, {-1, -1, 3},
        {1, -1, 3}, {2, 1, 0}, {-2, 1, 2}, {2, -1, 0}, {-2, -1, 2}, {0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        EXPECT_EQ(QXMesh::SegmentDirection(1e6, 2e6, 1e6 + c.dx, 2e6 + c.dy), c.code);
    }
}

TEST(MeshRestraints, SideFollowsTheExternalBoundaryThroughTheNode) {
    Rectangle r;
    struct Case {
        const char* name;
        int node;
        int sides[5];
    };  // for types 0 to 4
    const Case cases[] = {
        {"lower left: along -y, then +x", r.lower_left, {0, 3, 0, 0, 3}},
        {"upper right: along +y, then -x", r.upper_right, {0, 1, 2, 2, 1}},
        {"bottom middle: +x on both sides", r.bottom_middle, {0, 1, 0, 0, 0}},
        {"right middle: +y on both sides", r.right_middle, {0, 1, 0, 1, 1}},
        {"inside the model", r.inside, {0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int type = 0; type <= 4; ++type) {
            SCOPED_TRACE(type);
            EXPECT_EQ(r.mesh.ComputeRestraintSide(c.node, type), c.sides[type]);
        }
    }
}

TEST(MeshRestraints, SideFollowsAChangedExternalBoundary) {
    Rectangle r;
    ASSERT_EQ(r.mesh.ComputeRestraintSide(r.lower_left, kRestraintX), 3);
    ASSERT_EQ(r.mesh.ComputeRestraintSide(r.right_middle, kRestraintXY), 1);
    const int nodes = r.mesh.GetNodeCount();
    // The same nodes clockwise: the lower-left corner now arrives along -x and leaves along +y.
    r.mesh.SetExternalBoundaryPoints({{0, 5}, {10, 5}, {10, 2.5}, {10, 0}, {5, 0}, {0, 0}}, false);
    EXPECT_EQ(r.mesh.ComputeRestraintSide(r.lower_left, kRestraintX), 1);
    // The corners only: the middle of the right side is off the boundary.
    r.mesh.SetExternalBoundaryPoints({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, false);
    EXPECT_EQ(r.mesh.ComputeRestraintSide(r.right_middle, kRestraintXY), 0);
    EXPECT_EQ(r.mesh.GetNodeCount(), nodes);
}

TEST(MeshRestraints, SettersKeepOnlyTheRestrainedDisplacements) {
    Rectangle r;
    struct Case {
        int type;
        double dx, dy;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0.02}, {3, 0.01, 0.02}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(r.mesh.SetNodeRestraint(r.lower_left, c.type, 0.01, 0.02, 99, false));
        double dx = -1, dy = -1;
        EXPECT_EQ(r.mesh.GetNodeRestraint(r.lower_left, dx, dy), c.type);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        const int side = r.mesh.ComputeRestraintSide(r.lower_left, c.type);
        EXPECT_EQ(r.mesh.GetRestraintSide(r.lower_left), side);
        EXPECT_EQ(r.mesh.GetNode(r.lower_left)->restraint, side * 256 + c.type);
    }
    // A side that is given is kept; fixing is type 3 with both displacements.
    ASSERT_TRUE(r.mesh.SetNodeRestraint(r.inside, kRestraintX, 1, 1, 2, false));
    EXPECT_EQ(r.mesh.GetRestraintSide(r.inside), 2);
    ASSERT_TRUE(r.mesh.SetNodeFixed(r.upper_right, 0.5, -0.5, 7));
    double dx, dy;
    EXPECT_EQ(r.mesh.GetNodeRestraint(r.upper_right, dx, dy), kRestraintXY);
    EXPECT_EQ(dx, 0.5);
    EXPECT_EQ(dy, -0.5);
    EXPECT_EQ(r.mesh.GetRestraintSide(r.upper_right), 2);
    EXPECT_FALSE(r.mesh.GetNode(r.upper_right)->GetStaging().staged);
}

TEST(MeshRestraints, RefusesBadNodesAndTypes) {
    Rectangle r;
    const int past = r.mesh.GetNodeCount();
    CStagedRestraint staging;
    for (const int node : {-1, -1000, past}) {
        SCOPED_TRACE(node);
        EXPECT_FALSE(r.mesh.SetNodeRestraint(node, kRestraintX, 0, 0, 9, true));
        EXPECT_FALSE(r.mesh.SetNodeFixed(node, 0, 0, 9));
        EXPECT_FALSE(r.mesh.SetNodeRestraintStaged(node, kRestraintX, 1, 0, staging));
        double dx, dy;
        EXPECT_EQ(r.mesh.GetNodeRestraint(node, dx, dy), -1);
        EXPECT_EQ(r.mesh.GetRestraintType(node), -1);
        EXPECT_EQ(r.mesh.GetRestraintSide(node), -1);
        EXPECT_FALSE(r.mesh.GetNodeRestraintStaging(node, staging));
    }
    EXPECT_FALSE(r.mesh.SetNodeRestraint(r.inside, 5, 0, 0, 9, false));
    EXPECT_FALSE(r.mesh.SetNodeRestraint(r.inside, -1, 0, 0, 9, false));

    // Staged restraints: node 0, types other than 1 to 3, and use both
    // without both directions change nothing.
    ASSERT_TRUE(r.mesh.SetNodeRestraint(r.inside, kRestraintX, 0.5, 0, 9, false));
    CStagedRestraint both;
    both.use_both = 1;
    both.staged = 1;
    struct Case {
        const char* name;
        int node;
        int type;
        const CStagedRestraint* staging;
    };
    const Case refused[] = {
        {"node 0", 0, kRestraintX, &staging},
        {"free", r.inside, kRestraintFree, &staging},
        {"infinite", r.inside, kRestraintInfinite, &staging},
        {"y with use both", r.inside, kRestraintY, &both},
        {"x with use both", r.inside, kRestraintX, &both},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(r.mesh.SetNodeRestraintStaged(c.node, c.type, 0.1, 0.2, *c.staging));
        double dx, dy;
        EXPECT_EQ(r.mesh.GetNodeRestraint(r.inside, dx, dy), kRestraintX);
        EXPECT_EQ(dx, 0.5);
        EXPECT_FALSE(r.mesh.GetNode(r.inside)->GetStaging().staged);
    }
    EXPECT_TRUE(r.mesh.SetNodeRestraintStaged(r.inside, kRestraintXY, 0.1, 0.2, both));
    EXPECT_TRUE(r.mesh.GetNodeRestraintStaging(r.inside, staging));
    EXPECT_TRUE(staging.use_both);
}

TEST(MeshRestraints, GroupMasterPassesItsRestraintOn) {
    QXMesh mesh;
    const int master = mesh.AddNode(1, 1, true, false);
    const int first = mesh.AddNode(1, 1, true, false);
    const int second = mesh.AddNode(1, 1, true, false);
    mesh.GetNode(master)->group_master = 1;
    mesh.GetNode(master)->EditGroup() = {master, first, second};
    for (const int d : {first, second}) {
        mesh.GetNode(d)->duplicate = 1;
        mesh.GetNode(d)->master = master;
    }

    ASSERT_TRUE(mesh.SetNodeRestraint(master, kRestraintY, 0.3, 0.4, 1, false));
    EXPECT_EQ(mesh.GetRestraintType(master), kRestraintY);
    EXPECT_EQ(mesh.GetRestraintType(first), kRestraintFree);

    ASSERT_TRUE(mesh.SetNodeRestraint(master, kRestraintY, 0.3, 0.4, 1, true));
    for (const int n : {master, first, second}) {
        SCOPED_TRACE(n);
        double dx, dy;
        EXPECT_EQ(mesh.GetNodeRestraint(n, dx, dy), kRestraintY);
        EXPECT_EQ(dy, 0.4);
        EXPECT_EQ(mesh.GetNode(n)->restraint, 256 + kRestraintY);
    }

    ASSERT_TRUE(mesh.SetNodeRestraint(first, kRestraintX, 0.1, 0, 3, true));
    EXPECT_EQ(mesh.GetRestraintType(first), kRestraintX);
    EXPECT_EQ(mesh.GetRestraintType(master), kRestraintY);
    EXPECT_EQ(mesh.GetRestraintType(second), kRestraintY);

    // Staged: a master always passes it on; a duplicate changes alone.
    CStagedRestraint staging;
    staging.factor1.Set(2, true, 0.5);
    staging.staged = 1;
    ASSERT_TRUE(mesh.SetNodeRestraintStaged(master, kRestraintX, 0.2, 0, staging));
    for (const int n : {master, first, second}) {
        SCOPED_TRACE(n);
        CStagedRestraint got;
        ASSERT_TRUE(mesh.GetNodeRestraintStaging(n, got));
        EXPECT_EQ(*got.factor1.GetAt(1), 1.0);
        EXPECT_EQ(*got.factor1.GetAt(2), 0.5);
    }
    ASSERT_TRUE(mesh.SetNodeRestraintStaged(second, kRestraintXY, 0.7, 0.7, staging));
    EXPECT_EQ(mesh.GetRestraintType(second), kRestraintXY);
    EXPECT_EQ(mesh.GetRestraintType(master), kRestraintX);
}

TEST(MeshRestraints, SectionWithThreeHundredStagesReadsBackToTheSameText) {
    QXMesh written;
    AddStagedNodes(written);
    const std::string text = Write(written, 300);

    EXPECT_NE(text.find("num staged nodes: 2"), std::string::npos);
    EXPECT_NE(text.find("node 0 start"), std::string::npos);
    EXPECT_NE(text.find("id: 5"), std::string::npos);
    EXPECT_NE(text.find("id: 9"), std::string::npos);
    EXPECT_EQ(text.find("node 2 start"), std::string::npos);
    for (const char* key : {"restraint: 1", "drawing side: 1", "ux: 0.125", "uy: 0", "use both: no", "restraint: 3",
                            "ux: -0.5", "uy: 0.75", "use both: yes"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    std::size_t arrays = 0;
    for (std::size_t at = text.find("num: 300"); at != std::string::npos; at = text.find("num: 300", at + 1)) ++arrays;
    EXPECT_EQ(arrays, 8u);
    EXPECT_NE(text.find("299: 3"), std::string::npos);
    EXPECT_EQ(text.find("300: "), std::string::npos);

    QXMesh read;
    for (int i = 0; i < 8; ++i) read.AddNode(i, 0.5 * i, false, false);
    plat::fake::MessageBoxRecorder boxes;
    ASSERT_TRUE(Read(read, text));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Write(read, 300), text);
    CStagedRestraint staging;
    ASSERT_TRUE(read.GetNodeRestraintStaging(5, staging));
    EXPECT_EQ(*staging.factor1.GetAt(2), 1.0);
    EXPECT_EQ(*staging.factor1.GetAt(3), 0.25);
    EXPECT_EQ(*staging.factor1.GetAt(304), -2.5e-7);
    EXPECT_EQ(*staging.free1.GetAt(7), 1);
    EXPECT_EQ(*staging.free1.GetAt(8), 0);
}

TEST(MeshRestraints, ArraysOutsideOneToAllStagesAreWrittenEmptyAndKeepTheLists) {
    QXMesh written;
    AddStagedNodes(written);
    for (const int stages : {0, 306, -4}) {
        SCOPED_TRACE(stages);
        const std::string text = Write(written, stages);
        EXPECT_EQ(text.find("num: 1"), std::string::npos);
        EXPECT_NE(text.find("num: 0"), std::string::npos);

        // Reading an empty array keeps the node's list as it was.
        QXMesh read;
        for (int i = 0; i < 8; ++i) read.AddNode(i, 0.5 * i, false, false);
        CStagedRestraint before;
        before.free1.Set(40, true, 1);
        before.staged = 1;
        ASSERT_TRUE(read.SetNodeRestraintStaged(5, kRestraintX, 1.0, 0, before));
        ASSERT_TRUE(Read(read, text));
        CStagedRestraint staging;
        ASSERT_TRUE(read.GetNodeRestraintStaging(5, staging));
        EXPECT_EQ(*staging.free1.GetAt(39), 0);
        EXPECT_EQ(*staging.free1.GetAt(40), 1);
        EXPECT_EQ(read.GetNode(5)->dx, 0.125);
    }
}

TEST(MeshRestraints, DamagedSectionIsRefusedWithItsMessageAndChangesNothing) {
    QXMesh source;
    AddStagedNodes(source);
    const std::string good = Write(source, 300);
    const std::string node0 = "node 0 start", node1 = "node 1 start";

    struct Case {
        const char* name;
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"forged id", Replace(good, node1, "id: 9", "id: 99999"), "id: 99999"},
        {"bounding node id", Replace(good, node1, "id: 9", "id: 2"), "id: 2"},
        {"negative id", Replace(good, node1, "id: 9", "id: -9"), "id: -9"},
        {"truncated", good.substr(0, good.find("Free 1 start", good.find(node1))), "node 1"},
        {"array without its end", Replace(good, node1, "Free 2 end", "Free 3 end"), "Free 2"},
        {"missing key", Replace(good, node1, "uy: 0.75", "vy: 0.75"), "uy"},
        {"wrong type", Replace(good, node1, "ux: -0.5", "ux: left"), "ux: left"},
        {"infinite displacement", Replace(good, node1, "ux: -0.5", "ux: inf"), "ux: inf"},
        {"restraint type", Replace(good, node1, "restraint: 3", "restraint: 300"), "restraint: 300"},
        {"drawing side", Replace(good, node1, "drawing side: 0", "drawing side: 4"), "drawing side: 4"},
        {"negative count", Replace(good, "", "num staged nodes: 2", "num staged nodes: -2"), "num staged nodes"},
        {"forged array count", Replace(good, node1, "num: 300", "num: 3000000"), "num: 3000000"},
        // What the staged setter would refuse or mask, and nodes the writer
        // leaves out: a save could not give them back.
        {"no displacement", Replace(good, node0, "ux: 0.125", "ux: 0"), "no prescribed displacement"},
        {"a free node", Replace(good, node0, "restraint: 1", "restraint: 0"),
         "\"restraint\" 0 is not a staged restraint"},
        {"a node of infinite elements", Replace(good, node0, "restraint: 1", "restraint: 4"), "\"restraint\" 4"},
        {"uy on a restraint in x", Replace(good, node0, "uy: 0", "uy: 0.5"),
         "\"uy\" 0.5 is given for a restraint in x"},
        {"ux on a restraint in y",
         Replace(Replace(good, node0, "restraint: 1", "restraint: 2"), node0, "uy: 0", "uy: 1"),
         "\"ux\" 0.125 is given for a restraint in y"},
        {"both directions of a restraint in x", Replace(good, node0, "use both: no", "use both: yes"),
         "\"use both\" is set for a restraint in one"},
        {"a copy of a joint node", Replace(good, node0, "id: 5", "id: 10"), "\"id\" 10 is a copy of a joint node"},
        {"a node twice", Replace(good, node1, "id: 9", "id: 5"), "\"id\" 5 is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        for (int i = 0; i < 8; ++i) mesh.AddNode(i, 0.5 * i, false, false);
        mesh.GetNode(10)->duplicate = 1;
        ASSERT_TRUE(mesh.SetNodeRestraint(5, kRestraintY, 0, 0.5, 3, false));
        const std::string before = Write(mesh, 300);
        const std::uint16_t code = mesh.GetNode(5)->restraint;

        plat::fake::MessageBoxRecorder boxes;
        EXPECT_FALSE(Read(mesh, c.text));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& shown = boxes.boxes()[0].text;
        EXPECT_EQ(shown.rfind("Error occurred while reading file in section:\nstaged restraints start", 0), 0u)
            << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;

        // Nothing of the file was applied, not even its good node.
        EXPECT_EQ(mesh.GetNode(5)->restraint, code);
        EXPECT_EQ(mesh.GetNode(5)->dy, 0.5);
        for (int n : {5, 9}) EXPECT_FALSE(mesh.GetNode(n)->GetStaging().staged) << n;
        EXPECT_EQ(Write(mesh, 300), before);
    }
}

// Read on a group master, a staged restraint reaches its copies, as the
// staged setter gives it to them; writing lists the master alone again.
TEST(MeshRestraints, AMasterReadPassesItsStagingToTheGroup) {
    auto grouped = [](QXMesh& mesh) {
        const int master = mesh.AddNode(1, 1, true, false);
        const int copy = mesh.AddNode(1, 1, true, false);
        mesh.GetNode(master)->group_master = 1;
        mesh.GetNode(master)->EditGroup() = {master, copy};
        mesh.GetNode(copy)->duplicate = 1;
        mesh.GetNode(copy)->master = master;
    };
    QXMesh source, read;
    grouped(source);
    grouped(read);
    CStagedRestraint staging;
    staging.factor1.Set(4, true, 0.5);
    staging.staged = 1;
    ASSERT_TRUE(source.SetNodeRestraintStaged(4, kRestraintY, 0, 0.25, staging));
    const std::string text = Write(source, 10);
    ASSERT_TRUE(Read(read, text));
    EXPECT_EQ(Write(read, 10), text);
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        CStagedRestraint got;
        ASSERT_TRUE(read.GetNodeRestraintStaging(n, got));
        EXPECT_EQ(read.GetNode(n)->restraint, source.GetNode(n)->restraint);
        EXPECT_EQ(read.GetNode(n)->dy, 0.25);
        EXPECT_EQ(*got.factor1.GetAt(4), 0.5);
    }
}

TEST(MeshRestraints, CountBeyondTheBlocksReadsThoseThatArePresent) {
    QXMesh source;
    AddStagedNodes(source);
    const std::string good = Write(source, 300);
    for (const char* count : {"num staged nodes: 2000000000", "num staged nodes: 7"}) {
        SCOPED_TRACE(count);
        QXMesh mesh;
        for (int i = 0; i < 8; ++i) mesh.AddNode(i, 0.5 * i, false, false);
        plat::fake::MessageBoxRecorder boxes;
        ASSERT_TRUE(Read(mesh, Replace(good, "", "num staged nodes: 2", count)));
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(Write(mesh, 300), good);
    }
    // A count below the blocks reads only the first ones.
    QXMesh mesh;
    for (int i = 0; i < 8; ++i) mesh.AddNode(i, 0.5 * i, false, false);
    ASSERT_TRUE(Read(mesh, Replace(good, "", "num staged nodes: 2", "num staged nodes: 1")));
    EXPECT_TRUE(mesh.GetNode(5)->GetStaging().staged);
    EXPECT_FALSE(mesh.GetNode(9)->GetStaging().staged);
}

}  // namespace
