/*
 * Checks that groundwater conditions on mesh nodes and edges survive being written as section text
 * and read back, and that damaged text is refused as a whole. A fixture mesh is given conditions
 * and Write turns it into text; the text, often edited by Replace, goes through Read into a newly
 * built mesh. Writing that mesh again and comparing the texts stands in for comparing the meshes.
 * This needs source and target to be built alike, so that a node id in the text means the same
 * node in both.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/groundwater_fixtures.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using namespace groundwater_fixtures;

constexpr const char* kSection = "groundwater boundary conditions";

// Joins the section's lines into plain text that tests can compare and edit. The section is made
// with false for writing, where Read passes true. A failed write is reported, but the text is
// still returned.
std::string Write(QXMesh& mesh, int stages) {
    GKT_FileSection section(false, kSection);
    EXPECT_TRUE(mesh.SerializeGroundwaterBCs(section, stages));
    std::string text;
    for (const std::string& line : section.lines()) text += line + "\n";
    return text;
}

// Appends the section's closing line, so that even a text cut off in the middle ends as a section
// and the error found is the open block inside it. The result is returned, not expected, because
// some tests want a refusal.
bool Read(QXMesh& mesh, const std::string& text, int stages) {
    GKT_TextFile file;
    file.open_text(text + kSection + " end\n");
    GKT_FileSection section(true, kSection);
    section.exchange_with_file(file);
    return mesh.SerializeGroundwaterBCs(section, stages);
}

std::string Fixture(const char* name) {
    std::ifstream in(std::string(QUARVEL_SOURCE_DIR) + "/mesh/generator/tests/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with the first occurrence of from, at or after the anchor, replaced.
std::string Replace(std::string text, const std::string& anchor, const std::string& from, const std::string& to) {
    // A missing anchor makes the inner find return npos, and a search from there finds nothing, so
    // a wrong anchor fails the expectation just as a wrong from does.
    const std::size_t at = text.find(from, text.find(anchor));
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Conditions on the strip's nodes and edges over three stages.
void AddConditions(Strip& s) {
    // Stages count from 0 here but from 1 in the text. b0 and b3 are set from stage #1 and t1 from
    // stage #2, which gives the counts of 2 and 1 changed nodes that later tests search for.
    s.mesh.GetNode(s.b[0])->EditGroundwater().SetAll(Head(10, kHeadInterpolationElevation));
    s.mesh.GetNode(s.b[0])->EditGroundwater().Set(2, true, Head(12.5, kHeadInterpolationElevation));
    s.mesh.GetNode(s.t[1])->EditGroundwater().Set(1, true, {kGroundwaterNodalFlow, -0.25, 1, 0});
    s.mesh.GetNode(s.b[3])->EditGroundwater().SetAll({kGroundwaterZeroPressure, 0, 0, 0});
    // Only boundary nodes are written.
    const int inside = s.mesh.AddNode(1.5, 0.5, false, false);
    s.mesh.GetNode(inside)->EditGroundwater().SetAll(Head(1));
    // b0 -> b1 runs from the lower index, b2 -> b1 from the higher.
    s.Edge(s.b[0], s.b[1])->EditGroundwater().SetAll(Normal(-1));
    s.Edge(s.b[1], s.b[2])->EditGroundwater().SetAll(Normal(2));
    // This edge gains a condition at stage #2 and loses it at stage #3, so the end of a condition
    // has to be written as a change too.
    s.Edge(s.b[2], s.b[3])->EditGroundwater().Set(1, true, Vertical(0.5));
    s.Edge(s.b[2], s.b[3])->EditGroundwater().Set(2, false, kNone);
}

TEST(MeshGroundwaterText, SectionIsWrittenStageByStageAndReadsBackToTheSameText) {
    Strip written;
    AddConditions(written);
    const std::string text = Write(written.mesh, 3);
    // The stored file pins the exact layout. The round trip below could not notice a change made
    // alike in writer and reader.
    EXPECT_EQ(text, Fixture("groundwater_three_stages.txt"));

    Strip read;
    plat::fake::MessageBoxRecorder boxes;
    ASSERT_TRUE(Read(read.mesh, text, 3));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Write(read.mesh, 3), text);
    EXPECT_EQ(read.Edge(read.b[0], read.b[1])->GetGroundwater(0).value, -1.0);
    EXPECT_EQ(read.Edge(read.b[1], read.b[2])->GetGroundwater(2).value, 2.0);
    EXPECT_EQ(read.Edge(read.b[2], read.b[3])->GetGroundwater(2).type, kGroundwaterNone);
    // Index 304 lies far past the three stages read: the last change, made at index 2, goes on
    // holding.
    EXPECT_TRUE(Same(read.mesh.GetNode(read.b[0])->GetGroundwater(304), Head(12.5, kHeadInterpolationElevation)));
}

TEST(MeshGroundwaterText, StagesWithoutChangesListNothing) {
    Strip s;
    AddConditions(s);
    // Nothing changes after stage 1 but the flow at t1.
    s.mesh.GetNode(s.t[1])->EditGroundwater().SetAll({kGroundwaterNodalFlow, -0.25, 1, 0});
    s.mesh.GetNode(s.b[0])->EditGroundwater().SetAll(Head(10));
    s.Edge(s.b[2], s.b[3])->EditGroundwater().SetAll(Vertical(0.5));
    const std::string text = Write(s.mesh, 300);
    EXPECT_EQ(Count(text, "num nodes changed: 0"), 299u);
    EXPECT_EQ(Count(text, "num edges changed: 0"), 299u);
    EXPECT_NE(text.find("stage #1 start:\n      num nodes changed: 3"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("stage #300 start"), std::string::npos);
    EXPECT_EQ(text.find("stage #301 start"), std::string::npos);

    Strip read;
    ASSERT_TRUE(Read(read.mesh, text, 300));
    EXPECT_EQ(Write(read.mesh, 300), text);
}

TEST(MeshGroundwaterText, CopiesOfJointNodesAreWrittenAsTheirMastersAndFoundAgain) {
    mesh_checks::JointCrossedSquare written, read;
    ASSERT_TRUE(written.made && read.made);
    ASSERT_GT(written.mesh.GetJointFlag(), 0);
    // Infiltration on every external edge, normal on the right side, which
    // the joint's end node splits.
    const std::vector<DPoint> ring = mesh_checks::SquareOutline();
    int with_copies = 0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const DPoint& p = ring[k];
        const DPoint& q = ring[(k + 1) % ring.size()];
        int a = written.mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1);
        int b = written.mesh.FindNodeAt(q.x, q.y, kFirstMeshNode, -1);
        CMeshEdge* edge = nullptr;
        ASSERT_TRUE(written.mesh.FindEdgeBetweenNodes(a, b, &edge)) << k;
        if (written.mesh.GetNode(edge->tail)->duplicate || written.mesh.GetNode(edge->head)->duplicate) ++with_copies;
        // The value k differs from edge to edge, so a condition read onto the wrong edge is
        // noticed. The type depends on the start point p alone, and the check after reading
        // repeats this expression, so the two must change together.
        edge->EditGroundwater().SetAll(p.x == 10 ? Normal(double(k)) : Vertical(double(k)));
    }
    // Without an edge that ends at a copy, the test would pass and prove nothing about copies.
    ASSERT_GT(with_copies, 0);
    const std::string text = Write(written.mesh, 2);
    ASSERT_TRUE(Read(read.mesh, text, 2));
    EXPECT_EQ(Write(read.mesh, 2), text);
    for (std::size_t k = 0; k < ring.size(); ++k) {
        SCOPED_TRACE(k);
        const DPoint& p = ring[k];
        const DPoint& q = ring[(k + 1) % ring.size()];
        int a = read.mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1);
        int b = read.mesh.FindNodeAt(q.x, q.y, kFirstMeshNode, -1);
        CMeshEdge* edge = nullptr;
        ASSERT_TRUE(read.mesh.FindEdgeBetweenNodes(a, b, &edge));
        EXPECT_TRUE(Same(edge->GetGroundwater(1), p.x == 10 ? Normal(double(k)) : Vertical(double(k))));
    }
}

TEST(MeshGroundwaterText, DamagedSectionIsRefusedWithItsMessageAndChangesNothing) {
    Strip source;
    AddConditions(source);
    const std::string good = Write(source.mesh, 3);
    const std::string node1 = "node 1 start";
    const std::string edges = "edge GWBCs start";

    struct Case {
        const char* name;
        std::string text;
        const char* shown;
    };
    // Each case damages one spot of a good text, so the message can be tied to it. The truncated
    // case cuts inside a node record, which leaves the blocks around it open.
    const Case cases[] = {
        {"forged node id", Replace(good, node1, "id: 7", "id: 99999"), "\"id\" 99999 is not a node of the mesh"},
        {"bounding node id", Replace(good, node1, "id: 7", "id: 3"), "\"id\" 3"},
        // Nodes the writer leaves out: not on a boundary, or a copy of a joint node.
        {"interior node", Replace(good, node1, "id: 7", "id: 12"), "\"id\" 12 is not a boundary node"},
        {"copy of a joint node", Replace(good, node1, "id: 7", "id: 11"), "\"id\" 11 is a copy of a joint node"},
        {"negative node id", Replace(good, node1, "id: 7", "id: -7"), "\"id\" -7"},
        {"forged edge node", Replace(good, edges, "node tail: 5", "node tail: 400"), "\"node tail\" 400"},
        {"no edge between the nodes", Replace(good, edges, "node tail: 5", "node tail: 11"),
         "no edge of the mesh joins nodes 4 and 11"},
        {"unknown condition", Replace(good, node1, "type: \"elev head\"", "type: \"flood\""), "\"flood\""},
        {"unknown interpolation", Replace(good, "", "vth: \"vert\"", "vth: \"up\""), "\"up\""},
        {"value not a number", Replace(good, node1, "val: 0", "val: much"), "val: much"},
        {"infinite value", Replace(good, node1, "val: 0", "val: inf"), "\"val\" is not a finite number"},
        {"missing value", Replace(good, node1, "seep: no", "leak: no"), "seep"},
        {"negative count", Replace(good, "stage #2", "num nodes changed: 1", "num nodes changed: -1"),
         "\"num nodes changed\" is -1"},
        {"node without its end", Replace(good, "", "      node 1 end:\n", ""), "\"node 1\" has no end"},
        {"stage without its end", Replace(good, edges, "stage #2 end", "stage #9 end"), "\"stage #2\" has no end"},
        {"truncated", good.substr(0, good.find("seep", good.find(node1))), "\"nodal GWBCs\" has no end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip mesh;
        // b1 gets a condition of its own, so a reader that cleared the mesh before failing would
        // be noticed as well. The mark on t3 serves the case that names node 11 as a copy.
        mesh.mesh.GetNode(mesh.b[1])->EditGroundwater().SetAll(Head(3));
        mesh.mesh.GetNode(mesh.t[3])->duplicate = 1;
        const std::string before = Write(mesh.mesh, 3);

        plat::fake::MessageBoxRecorder boxes;
        EXPECT_FALSE(Read(mesh.mesh, c.text, 3));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& shown = boxes.boxes()[0].text;
        const std::string heading = "Error occurred while reading file in section:\ngroundwater boundary conditions start";
        // rfind from position 0 can match only at the start, so the heading has to come first.
        EXPECT_EQ(shown.rfind(heading, 0), 0u) << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        // The good records before the bad one were not applied either.
        EXPECT_EQ(Write(mesh.mesh, 3), before);
    }
    // A forged stage count.
    Strip mesh;
    plat::fake::MessageBoxRecorder boxes;
    // The text is good and holds three stages; only the count passed in is wrong. Both calls share
    // one recorder, hence two messages.
    EXPECT_FALSE(Read(mesh.mesh, good, 306));
    EXPECT_FALSE(Read(mesh.mesh, good, 0));
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(mesh.mesh.GetNode(mesh.b[0])->GetGroundwaterList(), nullptr);
}

TEST(MeshGroundwaterText, MissingStagesAndBlocksAreSkippedAndCountsDriveNothing) {
    Strip source;
    AddConditions(source);
    const std::string good = Write(source.mesh, 3);
    // Without the nodes' section of stage 3.
    const std::size_t from = good.find("stage #3 start"), to = good.find("stage #3 end", from);
    // Widens the cut to whole lines, from the indent before the start line to the newline after
    // the end line. Nodes are written before edges, so the first match is theirs and the edges'
    // stage #3 stays.
    const std::size_t line_end = good.find('\n', to) + 1;
    const std::size_t line_start = good.rfind('\n', from) + 1;
    const std::string without_stage = good.substr(0, line_start) + good.substr(line_end);
    plat::fake::MessageBoxRecorder boxes;
    // The blocks present decide what is read: a count of 2000000000 over two blocks must give the
    // same mesh as the true count.
    for (const std::string& text :
         {good, Replace(good, "stage #1", "num nodes changed: 2", "num nodes changed: 2000000000")}) {
        // Read into a model of more stages than were written.
        Strip read;
        ASSERT_TRUE(Read(read.mesh, text, 300));
        EXPECT_EQ(Write(read.mesh, 3), good);
    }
    Strip read_without;
    ASSERT_TRUE(Read(read_without.mesh, without_stage, 3));
    // With the nodes' stage #3 gone, b0 keeps its head of 10 instead of changing to 12.5. The edge
    // still loses its condition, because its own stage #3 was read.
    const CGroundwaterBC head = read_without.mesh.GetNode(read_without.b[0])->GetGroundwater(2);
    EXPECT_TRUE(Same(head, Head(10, kHeadInterpolationElevation)));
    EXPECT_EQ(read_without.Edge(read_without.b[2], read_without.b[3])->GetGroundwater(2).type, kGroundwaterNone);
    EXPECT_TRUE(boxes.boxes().empty());

    // A count below the blocks reads the first ones only.
    Strip read;
    // Stage #1 lists b0 and then b3. With the count at 1, the block of b3 is passed over without a
    // refusal and b3 gets no list.
    ASSERT_TRUE(Read(read.mesh, Replace(good, "stage #1", "num nodes changed: 2", "num nodes changed: 1"), 3));
    EXPECT_EQ(read.mesh.GetNode(read.b[0])->GetGroundwater(0).type, kGroundwaterTotalHead);
    EXPECT_EQ(read.mesh.GetNode(read.b[3])->GetGroundwaterList(), nullptr);
}

}  // namespace
