/*
 * Checks how CKessaGwMeshReader turns the text of a groundwater mesh into a QXMesh and lists of
 * conditions. Many cases change one place in the text of a small square with Replace and hand it
 * to Read, which writes a temporary file, runs the reader and keeps its result and messages. A
 * good file is judged by the mesh and the lists, and by the mesh again once ApplyToMesh has put
 * the conditions on it. A bad one is judged by the text of its message, with LineOf finding the
 * line number to expect. The last test reads back what CGroundwaterInputWriter wrote.
 */
#include "exchange/kessa/kessa_gw_mesh_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/element_array_scope.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/file/groundwater_input_writer.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace {

// A unit square of two triangles, a head on node 4 and an unknown condition on node 5.
const std::string kSquare =
    "model description:\n"
    "  title: \"square\"\n"
    "\nnodes:\n"
    "4 x: 0 y: 0\n"
    "5 x: 1 y: 0\n"
    "6 x: 1 y: 1\n"
    "7 x: 0 y: 1\n"
    "\ngroundwaters:\n"
    "1 type: cst_elementw nodes: [4,5,6] material: water1\n"
    "2 type: cst_elementw nodes: [4,6,7] material: water2\n"
    "\nrestraints:\n"
    "n: 4  tx: 5.5\n"
    "n: 5  f: 0\n"
    "\nquit\n";

// Expected messages are put together from this and the next two helpers: the file name without its
// folder, then the section, then the line. Messages are compared whole, so a case that expects
// FailedAt alone also proves that no line was named.
std::string Prefix(const char* name = "model.kgw") {
    return std::string("Could not read \"") + name + "\" file:\n\n";
}

std::string FailedAt(const char* section) { return Prefix() + "Failed at \"" + section + ":\" header"; }

std::string Refers(int line) {
    return "\n\nLine " + std::to_string(line) + " refers to a node or element that the file does not define.";
}

// One read of a text written to model.kgw, with the messages it gave.
struct Read {
    explicit Read(const std::string& text, bool add_midside_nodes = false, QXMesh* into = nullptr) {
        {
            // The inner block closes the stream, so the text is in the file before the reader
            // opens it. Binary mode keeps bytes such as a carriage return or the stop marker as
            // they stand.
            std::ofstream out(folder / "model.kgw", std::ios::binary);
            out << text;
        }
        QXMesh* target = into ? into : &mesh;
        reader = std::make_unique<CKessaGwMeshReader>(target, add_midside_nodes);
        ok = reader->Read(folder / "model.kgw");
        for (const auto& box : boxes.boxes()) messages.push_back(box.text);
    }
    // Gives the text when there was exactly one box. With none or several it gives a count in
    // brackets, which equals no expected message, so comparing the text also checks the number of
    // boxes.
    std::string message() const { return messages.size() == 1 ? messages[0] : "(" + std::to_string(messages.size()) + " messages)"; }

    // Members are destroyed from last to first, so the reader, which was given the address of
    // mesh, goes before mesh does. The recorder is made before the constructor's body runs, in
    // time for the messages of the read.
    TempFolder folder;
    plat::fake::MessageBoxRecorder boxes;
    QXMesh mesh;
    std::unique_ptr<CKessaGwMeshReader> reader;
    bool ok = false;
    std::vector<std::string> messages;
};

// The line of the text that begins with the given text, 1-based.
int LineOf(const std::string& text, const std::string& begins) {
    int number = 1;
    for (std::size_t at = 0; at < text.size(); ++number) {
        if (text.compare(at, begins.size(), begins) == 0) return number;
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return -1;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Changes the first occurrence only, so the text to replace must be unique or come first. When
    // it is missing, the check fails the test and the text goes back unchanged. ASSERT_NE would
    // not compile here, because it needs a function that returns void.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(KessaGwMeshReader, ReadsNodesElementsAndConditions) {
    Read read(kSquare);
    ASSERT_TRUE(read.ok) << read.message();
    EXPECT_TRUE(read.messages.empty());
    // Node indices start at 4 in the mesh, so four nodes give a count of 8, and node 6 of the file
    // is found at index 6.
    EXPECT_EQ(read.mesh.GetNodeCount(), 8);
    EXPECT_EQ(read.mesh.GetTriangleCount(), 2);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(read.mesh.GetNodeXY(6, x, y));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
    const auto& nodal = read.reader->GetNodalConditions();
    ASSERT_EQ(nodal.size(), 2u);
    EXPECT_EQ(nodal[0].addressing, 1);
    EXPECT_EQ(nodal[0].node, 4);
    EXPECT_EQ(nodal[0].condition.type, kGroundwaterTotalHead);
    EXPECT_EQ(nodal[0].condition.value, 5.5);
    // "f:" takes the previous restraint's value.
    EXPECT_EQ(nodal[1].node, 5);
    EXPECT_EQ(nodal[1].condition.type, kGroundwaterUnknown);
    EXPECT_EQ(nodal[1].condition.value, 5.5);
    EXPECT_FALSE(read.reader->HasQuadraticElements());

    {
        // Elements count from 0 here, so element 1 is the line "2 type" with corners 4, 6, 7 and
        // water2. The block ends the scope before ApplyToMesh works on the mesh.
        CElementArrayScope elements(read.mesh);
        ASSERT_EQ(elements.GetCount(), 2);
        int material = 0, nodes[8];
        ASSERT_EQ(read.mesh.GetElementNodes(1, 0, material, nodes, false), 3);
        EXPECT_EQ(material, 2);
        EXPECT_EQ(nodes[0], 4);
        EXPECT_EQ(nodes[1], 6);
        EXPECT_EQ(nodes[2], 7);
    }
    read.reader->ApplyToMesh();
    EXPECT_EQ(read.mesh.GetNode(4)->GetGroundwater(0).type, kGroundwaterTotalHead);
    EXPECT_EQ(read.mesh.GetNode(4)->GetGroundwater(304).value, 5.5);
    EXPECT_EQ(read.mesh.GetNode(5)->GetGroundwater(0).type, kGroundwaterUnknown);
    EXPECT_EQ(read.mesh.GetNode(6)->GetGroundwater(0).type, kGroundwaterNone);
}

TEST(KessaGwMeshReader, LayoutCases) {
    // Node lines without numbers are counted, here from 4 to 16. An element line goes round the
    // element, corner and midside node in turn: the second has corners 5, 12, 13, 6 and midside
    // nodes 14, 15, 16, 9, and shares 9 with the first on side 5-6. It gives no type, so it is
    // read as the same kind as the line before.
    const std::string quad8 =
        "model description\n"
        "nodes\n"
        "x: 0 y: 0\nx: 2 y: 0\nx: 2 y: 2\nx: 0 y: 2\n"
        "x: 1 y: 0\nx: 2 y: 1\nx: 1 y: 2\nx: 0 y: 1\n"
        "x: 4 y: 0\nx: 4 y: 2\nx: 3 y: 0\nx: 4 y: 1\nx: 3 y: 2\n"
        "groundwaters:\n"
        "type: qsq_elementw nodes: [4,8,5,9,6,10,7,11]\n"
        "nodes: [5,14,12,15,13,16,6,9] material: water3\n"
        "\nquit\n";
    struct Case {
        const char* name;
        std::string text;
        int nodes;
        int elements;  // finished ones
        int quadrilaterals_type;
    };
    // In the suction case "x: 9 y: 9" has the look of a node line, so a count of 9 would show that
    // the block had been read as nodes. In the last case the restraint on node 99 would fail the
    // read if the text past the marker were used.
    const Case cases[] = {
        {"header after other lines, nodes without a colon, a heading that ends the nodes, a kind kept from the line "
         "before",
         "written by hand\nnodes: not yet\n" + quad8, 4 + 13, 2, kMeshElementQ8},
        {"suction lines passed over",
         Replace(kSquare, "\ngroundwaters:", "\nsuction:\n  negative pressure head: 0\nx: 9 y: 9\n\ngroundwaters:"), 8,
         2, kMeshElementT3},
        {"stop marker ends the file",
         Replace(kSquare, "\nrestraints:", "\n\x1a\nrestraints:\nn: 99 tx: 1\n"), 8, 2, kMeshElementT3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read(c.text);
        ASSERT_TRUE(read.ok) << read.message();
        EXPECT_EQ(read.mesh.GetNodeCount(), c.nodes);
        CElementArrayScope elements(read.mesh);
        EXPECT_EQ(elements.GetCount(), c.elements);
        EXPECT_EQ(read.mesh.GetElementType(), c.quadrilaterals_type);
    }
    // The second line of the quadrilateral case is an eight-noded one with its material.
    Read read(quad8);
    ASSERT_TRUE(read.ok) << read.message();
    EXPECT_TRUE(read.reader->HasQuadraticElements());
    CElementArrayScope elements(read.mesh);
    int material = 0, nodes[8];
    ASSERT_EQ(read.mesh.GetElementNodes(1, 0, material, nodes, false), 8);
    EXPECT_EQ(material, 3);
    EXPECT_EQ(read.mesh.GetNode(14)->midside, 1);
    EXPECT_EQ(read.mesh.GetNode(12)->midside, 0);
}

TEST(KessaGwMeshReader, TractionsAndForces) {
    // These sections come after the "quit" line of kSquare and are read all the same: that line
    // does not end the reading.
    const std::string text = kSquare + "tractions:\n"
                                       "e: 1 side: 0 qx1: 1 qy1: 1 qn1: 1\n"
                                       "e: 2 side: 3 qx1: 0.5 qy1: -0.25 qn1: 0.75 elevCheck: 1\n"
                                       "e: 1 side: 1 qn1: 2\n"
                                       "\nforces:\n"
                                       "n: 6  fx: 0.001  elevCheck: 1\n"
                                       "n: 7  fx: -2\n"
                                       "\nheads at p0:\n"
                                       "n: 7\n"
                                       "\n";
    Read read(text);
    ASSERT_TRUE(read.ok) << read.message();
    // The side-0 line is ignored and the section goes on.
    const auto& edges = read.reader->GetEdgeConditions();
    ASSERT_EQ(edges.size(), 2u);
    // The file counts elements from 1, the list from 0, while sides stay as written. Side 1 joins
    // the first two corners, so side 3 of [4,6,7] is the edge 7-4 and side 1 of [4,5,6] is 4-5,
    // the two edges looked up further down.
    EXPECT_EQ(edges[0].element, 1);
    EXPECT_EQ(edges[0].side, 3);
    EXPECT_EQ(edges[0].seep, 1);
    EXPECT_EQ(edges[0].qx, 0.5);
    EXPECT_EQ(edges[0].qy, -0.25);
    EXPECT_EQ(edges[0].qn, 0.75);
    EXPECT_EQ(edges[1].element, 0);
    // A rate that is not given is 0, not the 0.5 of the line before, and nodal[3] shows the same
    // for elevCheck. This differs from an "f:" restraint, which takes over the value before it.
    EXPECT_EQ(edges[1].qx, 0.0);
    EXPECT_EQ(edges[1].qn, 2.0);
    const auto& nodal = read.reader->GetNodalConditions();
    ASSERT_EQ(nodal.size(), 5u);
    EXPECT_EQ(nodal[2].condition.type, kGroundwaterNodalFlow);
    EXPECT_EQ(nodal[2].condition.value, 0.001);
    EXPECT_EQ(nodal[2].condition.seep, 1);
    EXPECT_EQ(nodal[3].condition.seep, 0);
    EXPECT_EQ(nodal[4].node, 7);
    EXPECT_EQ(nodal[4].condition.type, kGroundwaterZeroPressure);

    // The mesh's rule: a non-zero qx makes normal infiltration of qn, otherwise
    // vertical infiltration of qy, even with a non-zero qn.
    read.reader->ApplyToMesh();
    const CGroundwaterBC normal = read.mesh.FindEdge(7, 4)->GetGroundwater(0);
    EXPECT_EQ(normal.type, kGroundwaterNormalInfiltration);
    EXPECT_EQ(normal.value, -0.75);  // the rate along the inward normal, signed by the edge's direction
    const CGroundwaterBC vertical = read.mesh.FindEdge(4, 5)->GetGroundwater(0);
    EXPECT_EQ(vertical.type, kGroundwaterVerticalInfiltration);
    EXPECT_EQ(vertical.value, 0.0);
    // The last condition of a node wins.
    EXPECT_EQ(read.mesh.GetNode(7)->GetGroundwater(0).type, kGroundwaterZeroPressure);
}

TEST(KessaGwMeshReader, MidsideNodesOnlyForALinearMeshWhenAsked) {
    const std::string quadratic =
        "model description:\nnodes:\n"
        "x: 0 y: 0\nx: 1 y: 0\nx: 0 y: 1\nx: 0.5 y: 0\nx: 0.5 y: 0.5\nx: 0 y: 0.5\n\n"
        "groundwaters:\ntype: lst_elementw nodes: [4,7,5,8,6,9]\n\n"
        "restraints:\nn: 8 tx: 1\n\nquit\n";
    struct Case {
        const char* name;
        std::string text;
        bool add;
        int nodes_after;
    };
    // The square has four outer sides and one diagonal, so five midside nodes join its count of 8.
    // The quadratic triangle already has its three midside nodes and stays at 4 + 6 = 10, even
    // when midside nodes are asked for.
    const Case cases[] = {
        {"linear, asked", kSquare, true, 8 + 5},
        {"linear, not asked", kSquare, false, 8},
        {"quadratic, asked", quadratic, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read(c.text, c.add);
        ASSERT_TRUE(read.ok) << read.message();
        read.reader->ApplyToMesh();
        EXPECT_EQ(read.mesh.GetNodeCount(), c.nodes_after);
        EXPECT_EQ(read.mesh.IsQuadratic(), c.add || c.nodes_after == 10);
    }
    // The heads stay on their nodes through the midside nodes' making.
    Read read(kSquare, true);
    ASSERT_TRUE(read.ok);
    read.reader->ApplyToMesh();
    EXPECT_EQ(read.mesh.GetNode(4)->GetGroundwater(0).value, 5.5);
    EXPECT_EQ(read.mesh.GetNode(5)->GetGroundwater(0).type, kGroundwaterUnknown);
}

TEST(KessaGwMeshReader, NumberedNodesAreKeyedByTheirNumbers) {
    // Node 5 is a gap: its neighbours take the mesh indices 4, 5 and 6.
    const std::string gaps =
        "model description:\nnodes:\n"
        "4 x: 0 y: 0\n6 x: 1 y: 0\n9 x: 0 y: 1\n\n"
        "groundwaters:\n1 type: cst_elementw nodes: [4,6,9] material: water1\n\n"
        "restraints:\nn: 9 tx: 2\n\nquit\n";
    Read read(gaps);
    ASSERT_TRUE(read.ok) << read.message();
    // Three nodes from index 4 on make a count of 7: the mesh has no hole where the file's numbers
    // have one. File number 9 becomes index 6, in the restraint and in the element alike.
    EXPECT_EQ(read.mesh.GetNodeCount(), 7);
    ASSERT_EQ(read.reader->GetNodalConditions().size(), 1u);
    EXPECT_EQ(read.reader->GetNodalConditions()[0].node, 6);
    CElementArrayScope elements(read.mesh);
    int material = 0, nodes[8];
    ASSERT_EQ(read.mesh.GetElementNodes(0, 0, material, nodes, false), 3);
    EXPECT_EQ(nodes[2], 6);

    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string order = Replace(gaps, "9 x: 0 y: 1", "x: 0 y: 1");
    // In the gap case 5 is a valid mesh index, that of file node 6, so the reference has to be
    // checked against the file's numbers and not the mesh's. The change keeps the number of lines,
    // so the line found in gaps holds for the changed text too.
    const Case cases[] = {
        {"a gap", Replace(gaps, "[4,6,9]", "[4,5,9]"), FailedAt("groundwaters") + Refers(LineOf(gaps, "1 type"))},
        {"a repeated number", Replace(gaps, "9 x:", "6 x:"),
         FailedAt("nodes") + "\n\nLine 5 repeats node number 6."},
        // One line without a number: all are taken by order, so 9 is past them.
        {"by order", order, FailedAt("groundwaters") + Refers(LineOf(order, "1 type"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read bad(c.text);
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(bad.message(), c.message);
    }
}

TEST(KessaGwMeshReader, UndefinedReferencesFailTheRead) {
    struct Case {
        const char* name;
        std::string from, to;
        const char* section;
        const char* line;
    };
    // The square defines nodes 4 to 7 and elements 1 and 2, and several cases stand just outside:
    // nodes 3 and 8, elements 0 and 3. Materials 0 and 41 are refused with the same message as a
    // missing node.
    const Case cases[] = {
        {"node below the first", "[4,5,6]", "[3,5,6]", "groundwaters", "1 type"},
        {"node past those read", "[4,6,7]", "[4,6,8]", "groundwaters", "2 type"},
        {"material 0", "water2", "water0", "groundwaters", "2 type"},
        {"material 41", "water1", "water41", "groundwaters", "1 type"},
        {"restraint of a missing node", "n: 5  f: 0", "n: 8  f: 0", "restraints", "n: 8"},
        {"infiltration of a missing element", "\nquit", "\ntractions:\ne: 3 side: 1 qy1: 1\n", "tractions", "e: 3"},
        {"infiltration of element 0", "\nquit", "\ntractions:\ne: 0 side: 1 qy1: 1\n", "tractions", "e: 0"},
        {"flow of a missing node", "\nquit", "\nforces:\nn: 2 fx: 1\n", "forces", "n: 2"},
        {"zero pressure of a missing node", "\nquit", "\nheads at p0:\nn: 100000\n", "heads at p0", "n: 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Replace(kSquare, c.from, c.to);
        Read read(text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message(), FailedAt(c.section) + Refers(LineOf(text, c.line)));
    }
}

TEST(KessaGwMeshReader, BadFilesSayWhy) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string long_line(CKessaGwMeshReader::kMaxLineLength + 1, 'x');
    // Values that are no finite number, such as nan, inf or 1e999, which is past the largest
    // double, give a message that names the section alone. The clockwise triangle is readable and
    // is refused for its shape, so its line is named. Changing [4,5,6] to [4,6,5] turns the
    // corners round without changing which nodes are used.
    const Case cases[] = {
        {"no header", "nodes:\nx: 0 y: 0\n",
         Prefix() + "Cannot find file header. Is this a valid kgw file?"},
        {"ends after the last node line", "model description:\nnodes:\nx: 0 y: 0\nx: 1 y: 0", FailedAt("nodes")},
        {"a line too long", Replace(kSquare, "\nquit", "\n" + long_line), Prefix() + "Line 18 is too long."},
        {"a line too long before the header", long_line + "\n" + kSquare, Prefix() + "Line 1 is too long."},
        {"a coordinate not a number", Replace(kSquare, "x: 1 y: 1", "x: nan y: 1"), FailedAt("nodes")},
        {"an infinite coordinate", Replace(kSquare, "x: 1 y: 1", "x: 1 y: -inf"), FailedAt("nodes")},
        {"an infinite head", Replace(kSquare, "tx: 5.5", "tx: inf"), FailedAt("restraints")},
        {"an infinite rate", Replace(kSquare, "\nquit", "\ntractions:\ne: 1 side: 1 qy1: 1e999\n"),
         FailedAt("tractions")},
        {"an infinite flow", Replace(kSquare, "\nquit", "\nforces:\nn: 4 fx: inf\n"), FailedAt("forces")},
        {"an unknown element kind", Replace(kSquare, "1 type: cst_elementw", "1 type: brick"),
         FailedAt("groundwaters")},
        {"a short node list", Replace(kSquare, "[4,5,6]", "[4,5]"), FailedAt("groundwaters")},
        {"a clockwise triangle", Replace(kSquare, "[4,5,6]", "[4,6,5]"),
         FailedAt("groundwaters") + "\n\nLine " + std::to_string(LineOf(kSquare, "1 type")) +
             " gives an element without area or with its corners clockwise."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message(), c.message);
    }

    // The file name is what follows the last separator, of either kind.
    TempFolder folder;
    plat::fake::MessageBoxRecorder boxes;
    QXMesh mesh;
    {
        std::ofstream out(folder / "a\\b.kgw");
        out << "nothing\n";
    }
    CKessaGwMeshReader reader(&mesh, false);
    EXPECT_FALSE(reader.Read(folder / "a\\b.kgw"));
    EXPECT_FALSE(reader.Read(folder / "missing.kgw"));
    // One message for each failed read, in order. A file that cannot be opened gives the system's
    // error, without the prefix that the other messages share.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, Prefix("b.kgw") + "Cannot find file header. Is this a valid kgw file?");
    EXPECT_EQ(boxes.boxes()[1].text,
              "The system returned the following error while trying to open file:\n\nNo such file or directory\n\n"
              "System Error Code:  2\n");
}

TEST(KessaGwMeshReader, FileCutAtAnyLineFailsInsideASection) {
    const std::string text = kSquare + "tractions:\ne: 1 side: 1 qn1: 1\n\nforces:\nn: 6 fx: 1\n\n";
    std::size_t at = 0;
    while ((at = text.find('\n', at)) != std::string::npos) {
        ++at;
        const std::string cut = text.substr(0, at);
        SCOPED_TRACE(cut);
        Read read(cut);
        // Cut inside a section (after one of its lines): that section's message.
        const std::string last = cut.substr(cut.rfind('\n', cut.size() - 2) + 1);
        // Data lines hold a colon followed by a space; the headings and "quit" do not, and the
        // title line is left out by name. After a data line no blank line or heading has closed
        // the section yet, so the end of the text must be an error. Elsewhere either result is
        // accepted, but a read that succeeds must give no message.
        const bool inside = last.find(": ") != std::string::npos && last.find("title") == std::string::npos &&
                            last != "model description:\n";
        if (inside) {
            EXPECT_FALSE(read.ok);
            EXPECT_EQ(read.message().rfind(Prefix() + "Failed at \"", 0), 0u);
        } else if (read.ok) {
            EXPECT_TRUE(read.messages.empty());
        }
    }
}

// A file cut at a blank line between sections reads, up to there, as a
// whole file would: what a groundwater mesh cannot lack is asked for, and
// a file without its closing line was cut short.
TEST(KessaGwMeshReader, AFileCutBetweenSectionsIsRefused) {
    // The six blank lines follow the title, nodes, groundwaters, restraints, forces and tractions.
    // The first cut has no nodes, the second no groundwaters, and the other four lack the closing
    // line. Counting the cuts at the end shows if a change to the text made the loop check fewer.
    const std::string full = Replace(kSquare, "\nquit", "\nforces:\nn: 6 fx: 1\n\ntractions:\ne: 1 side: 1 qn1: 1\n\nquit");
    const std::string cut_short = "The file ends before its \"solve\" or \"quit\" line: it may have been cut short.";
    std::size_t at = 0;
    int cuts = 0;
    while ((at = full.find("\n\n", at)) != std::string::npos) {
        at += 2;
        const std::string cut = full.substr(0, at);
        SCOPED_TRACE(cut);
        Read read(cut);
        EXPECT_FALSE(read.ok);
        const std::string expected = cut.find("nodes:") == std::string::npos ? "The file has no \"nodes:\" section."
                                     : cut.find("groundwaters:") == std::string::npos
                                         ? "The file has no \"groundwaters:\" section."
                                         : cut_short;
        EXPECT_EQ(read.message(), Prefix() + expected);
        ++cuts;
    }
    EXPECT_EQ(cuts, 6);
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The first case lacks nodes and also has an empty groundwaters section: the missing nodes are
    // what is reported. In the second the heading is there but its lines are gone, which gives
    // another message than a missing heading does.
    const Case cases[] = {
        {"no nodes", "model description:\n\ngroundwaters:\n\nquit\n", "The file has no \"nodes:\" section."},
        {"no element", Replace(kSquare, "1 type: cst_elementw nodes: [4,5,6] material: water1\n2 type: cst_elementw nodes: [4,6,7] material: water2\n", ""),
         "The file's \"groundwaters:\" section holds no element."},
        {"nothing after the header", "model description:\n", "The file has no \"nodes:\" section."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message(), Prefix() + c.message);
    }
    // "solve" closes a stage as "quit" does; the stop marker ends a file whole.
    for (const char* end : {"\nsolve\n", "\n\x1a\n"}) {
        Read read(Replace(kSquare, "\nquit\n", end));
        EXPECT_TRUE(read.ok) << read.message();
    }
}

// Inside a section a line of another form ends it only when it is blank
// or heads the next section; any other is refused with its number, and a
// value is read whole or not at all.
TEST(KessaGwMeshReader, ALineOfNoFormOfItsSectionIsRefusedWithItsNumber) {
    struct Case {
        const char* name;
        std::string from, to;
        const char* section;
        const char* line;  // the refused line's start; null: no line named
        const char* detail;
    };
    // Two kinds of refusal are told apart. A line whose form is not recognised, or that refers to
    // something undefined, is named by its number; a recognised line with an unreadable value
    // names the section alone, shown here by a null line. So 99999999999, too large for a 32-bit
    // int, gives no line, while 2147483647 fits, is read as a node number and is refused as
    // undefined, with its line.
    const Case cases[] = {
        {"\"nodes;\" for \"nodes:\"", "1 type: cst_elementw nodes:", "1 type: cst_elementw nodes;", "groundwaters",
         "1 type", " is not an element line; a blank line ends the section."},
        {"a node line without its x", "5 x: 1 y: 0", "5 x; 1 y: 0", "nodes", "5 x", " is not a node line; a blank line ends the section."},
        {"a restraint line without its n", "n: 5  f: 0", "n; 5  f: 0", "restraints", "n; 5",
         " is not a restraint line; a blank line ends the section."},
        {"a carriage return inside a coordinate", "x: 1 y: 1", "x: 1\r5 y: 1", "nodes", nullptr, ""},
        {"a node number with text after it", "n: 4  tx: 5.5", "n: 4x  tx: 5.5", "restraints", nullptr, ""},
        {"an unreadable flow node", "\nquit", "\nforces:\nn: four fx: 1\n\nquit", "forces", nullptr, ""},
        {"an unreadable element of an infiltration", "\nquit", "\ntractions:\ne: one side: 1 qy1: 1\n\nquit",
         "tractions", nullptr, ""},
        {"an unreadable side", "\nquit", "\ntractions:\ne: 1 side: 2x qy1: 1\n\nquit", "tractions", nullptr, ""},
        {"an unreadable rate", "\nquit", "\ntractions:\ne: 1 side: 2 qy1: fast\n\nquit", "tractions", nullptr, ""},
        {"a lone UTF-8 byte for a digit", "x: 1 y: 1", "x: 1 y: \xC3", "nodes", nullptr, ""},
        {"a node number past any int", "[4,5,6]", "[4,5,99999999999]", "groundwaters", nullptr, ""},
        {"a node number of the largest int", "[4,5,6]", "[4,5,2147483647]", "groundwaters", "1 type",
         " refers to a node or element that the file does not define."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Replace(kSquare, c.from, c.to);
        Read read(text);
        EXPECT_FALSE(read.ok);
        std::string expected = FailedAt(c.section);
        if (c.line) expected += "\n\nLine " + std::to_string(LineOf(text, c.line)) + c.detail;
        EXPECT_EQ(read.message(), expected);
    }
    // A heading straight after a section's last line is read, not passed over.
    Read read(Replace(kSquare, "\n\ngroundwaters:", "\ngroundwaters:"));
    ASSERT_TRUE(read.ok) << read.message();
    EXPECT_EQ(read.mesh.GetTriangleCount(), 2);
}

// The mesh takes midside nodes as the file gives them: one that is also a
// corner, or that of another side, would tangle its rings of edges (and
// hang the next walk around them).
TEST(KessaGwMeshReader, MidsideNodesThatAreCornersOrOnAnotherSideAreRefused) {
    const std::string six =
        "model description:\nnodes:\n"
        "4 x: 0 y: 0\n5 x: 2 y: 0\n6 x: 2 y: 2\n7 x: 0 y: 2\n"
        "8 x: 1 y: 0\n9 x: 2 y: 1\n10 x: 1 y: 1\n11 x: 1 y: 2\n12 x: 0 y: 1\n\n"
        "groundwaters:\n"
        "1 type: lst_elementw nodes: [4,8,5,9,6,10]\n"
        "2 type: lst_elementw nodes: [4,10,6,11,7,12]\n\nquit\n";
    // The unchanged text must read, otherwise the cases below could fail for a reason other than
    // their one change.
    ASSERT_TRUE(Read(six).ok);
    struct Case {
        const char* name;
        std::string from, to;
        const char* detail;
    };
    // In the unchanged text element 1 has corners 4, 5, 6 with midside nodes 8 on 4-5, 9 on 5-6
    // and 10 on 6-4; element 2 shares side 4-6 and its node 10. The changes are made to the second
    // line, so the first four conflict with what element 1 has set. The last one conflicts within
    // the line itself, which gives 10 to two sides.
    const Case cases[] = {
        {"a corner as a midside node", "[4,10,6,11,7,12]", "[4,10,6,11,7,5]", "midside node 5 is a corner of an element before"},
        {"a midside node as a corner", "[4,10,6,11,7,12]", "[8,10,6,11,7,12]", "corner 8 is the midside node of side 4-5"},
        {"another side's midside node", "[4,10,6,11,7,12]", "[4,10,6,9,7,12]", "midside node 9 is that of side 5-6"},
        {"a side's second midside node", "[4,10,6,11,7,12]", "[4,12,6,11,7,10]",
         "side 4-6 has midside node 10 in an element before"},
        {"a node twice", "[4,10,6,11,7,12]", "[4,10,6,11,7,10]", "node 10 is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Replace(six, c.from, c.to);
        Read read(text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message(), FailedAt("groundwaters") + "\n\nLine " + std::to_string(LineOf(text, "2 type")) +
                                      ": " + c.detail + ".");
    }
}

TEST(KessaGwMeshReader, MappedRegionsAndTheSectionsAfterThem) {
    const std::string text = Replace(kSquare, "\nrestraints:", "\nmapped meshing regions:\n0\n\nrestraints:");
    Read read(text);
    ASSERT_TRUE(read.ok) << read.message();
    EXPECT_EQ(read.mesh.GetMappedRegionCount(), 0);
    EXPECT_EQ(read.reader->GetNodalConditions().size(), 2u);
    // Lines are still counted right after the block.
    const std::string bad = Replace(text, "n: 5  f: 0", "n: 55  f: 0");
    Read after(bad);
    EXPECT_EQ(after.message(), FailedAt("restraints") + Refers(LineOf(bad, "n: 55")));
}

// Two quadrilaterals side by side with sloping tops, split into triangles
// or not, with or without midside nodes, and an open joint between them
// along x = 1: the right one's nodes on it duplicate the left one's, so the
// writer leaves gaps in the node numbers. Zero pressure, a total head, a
// flow and an unknown condition on nodes; normal and vertical infiltration
// on the two sloping tops.
struct JointedModel {
    JointedModel(int type, double x0, double y0) : kX(x0), kY(y0) {
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(1);
        settings->groundwater().method = CGroundwaterSettings::kFiniteElement;

        mesh = std::make_unique<CStageMesh>(&manager);
        // The coordinates, and the middles of the sides, are multiples of 1/8, which a double
        // holds exactly even at 4500000. That lets the test ask for the same coordinates to the
        // bit.
        const std::pair<double, double> corners[] = {{0, 0}, {1, 0}, {1, 1.25}, {0, 1},
                                                     {1, 0}, {2, 0}, {2, 1.5},  {1, 1.25}};
        for (const auto& [x, y] : corners) mesh->AddNode(kX + x, kY + y, true, false);  // 4 to 11
        const bool quadratic = type == kMeshElementT6 || type == kMeshElementQ8;
        // Gives the midside node of a side, made on first use, or -1 for a linear element type.
        // The key is the same in both directions, so the two triangles of a quadrilateral get one
        // node on their diagonal. The joint's faces 5-6 and 11-8 have different corner numbers, so
        // they get a node each, at the same place.
        const auto mid = [&](int a, int b) {
            if (!quadratic) return -1;
            const auto key = std::minmax(a, b);
            const auto found = midsides.find(key);
            if (found != midsides.end()) return found->second;
            const CMeshNode* p = mesh->GetNode(a);
            const CMeshNode* q = mesh->GetNode(b);
            const int node = mesh->AddNode((p->x() + q->x()) / 2, (p->y() + q->y()) / 2, true, true);
            midsides[key] = node;
            return node;
        };
        const int quads[2][5] = {{4, 5, 6, 7, 1}, {8, 9, 10, 11, 2}};
        for (const auto& q : quads) {
            const int a = q[0], b = q[1], c = q[2], d = q[3], m = q[4];
            switch (type) {
            case kMeshElementT3:
                mesh->AddTriangle3(a, b, c, m, false);
                mesh->AddTriangle3(a, c, d, m, false);
                break;
            case kMeshElementT6:
                // mid makes nodes as it is called, and C++ does not fix the order in which
                // arguments are evaluated, so the numbers of midside nodes are not known
                // beforehand. Code that needs one must ask mid for it, as the head on side 4-5
                // below does.
                mesh->AddTriangle6(a, b, c, mid(a, b), mid(b, c), mid(c, a), m, false);
                mesh->AddTriangle6(a, c, d, mid(a, c), mid(c, d), mid(d, a), m, false);
                break;
            case kMeshElementQ4: mesh->AddQuad4(a, b, c, d, m); break;
            default: mesh->AddQuad8(a, b, c, d, mid(a, b), mid(b, c), mid(c, d), mid(d, a), m); break;
            }
        }
        // The joint goes up the left face, 5 to 6, and down the right one, 11 to 8. The groups
        // then tie the nodes that share a place: 5 with 8, 6 with 11, and the two midside nodes
        // when there are such.
        mesh->AddJointElement(0, 0, 5, 6, 11, 8, mid(5, 6), mid(11, 8));
        mesh->AddToCoincidentGroup(5, 8, -1);
        mesh->AddToCoincidentGroup(6, 11, -1);
        if (quadratic) mesh->AddToCoincidentGroup(mid(5, 6), mid(11, 8), -1);

        materials = std::make_unique<CMaterialMesh>();
        // The material mesh has one node at each place, so its numbers part from the stage mesh's:
        // 8 is (2, 0) here, but the joint's second node at (1, 0) there.
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.25}, {0.0, 1.0}, {2.0, 0.0}, {2.0, 1.5}})
            materials->AddNode(kX + x, kY + y, true, false);
        materials->AddTriangle3(4, 5, 6, 1, false);
        materials->AddTriangle3(4, 6, 7, 1, false);
        materials->AddTriangle3(5, 8, 9, 2, false);
        materials->AddTriangle3(5, 9, 6, 2, false);

        mesh->GetNode(4)->EditGroundwater().SetAll({kGroundwaterZeroPressure, 0.0, 0, 0});
        // A total head is measured from the same zero as y, so it has to move with kY: node 7 lies
        // at kY + 1, and a head of kY + 2.5 leaves a pressure head of 1.5.
        mesh->GetNode(7)->EditGroundwater().SetAll({kGroundwaterTotalHead, kY + 2.5, 0, 0});
        mesh->GetNode(9)->EditGroundwater().SetAll({kGroundwaterNodalFlow, 0.001, 1, 0});
        mesh->GetNode(10)->EditGroundwater().SetAll({kGroundwaterUnknown, 0.0, 0, 0});
        if (quadratic) mesh->GetNode(mid(4, 5))->EditGroundwater().SetAll({kGroundwaterTotalHead, kY + 3.25, 0, 0});
        mesh->FindEdge(6, 7)->EditGroundwater().SetAll({kGroundwaterNormalInfiltration, 0.002, 0, 0});
        mesh->FindEdge(10, 11)->EditGroundwater().SetAll({kGroundwaterVerticalInfiltration, 0.003, 1, 0});
    }

    double kX, kY;
    // mesh is given the address of manager, so manager is declared first and outlives it.
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::unique_ptr<CStageMesh> mesh;
    std::unique_ptr<CMaterialMesh> materials;
    std::map<std::pair<int, int>, int> midsides;
};

TEST(KessaGwMeshReader, ReadsBackWhatTheGroundwaterInputWriterWrote) {
    const std::pair<int, const char*> types[] = {
        {kMeshElementT3, "T3"}, {kMeshElementT6, "T6"}, {kMeshElementQ4, "Q4"}, {kMeshElementQ8, "Q8"}};
    for (const auto& [type, type_name] : types) {
        for (const auto& [x0, y0] : {std::pair{0.0, 0.0}, {500000.0, 4500000.0}}) {
            SCOPED_TRACE(std::string(type_name) + (x0 == 0.0 ? " at the origin" : " far out"));
            JointedModel model(type, x0, y0);
            ASSERT_EQ(model.mesh->GetElementType(), type);
            TempFolder folder;
            CGroundwaterInputWriter writer;
            writer.SetMeshes(model.mesh.get(), model.materials.get());
            writer.SetProjectSettings(model.settings);
            ASSERT_TRUE(writer.Write(folder / "model.kgw")) << writer.GetErrorText();

            plat::fake::MessageBoxRecorder boxes;
            QXMesh back;
            CKessaGwMeshReader reader(&back, false);
            ASSERT_TRUE(reader.Read(folder / "model.kgw"));
            reader.ApplyToMesh();
            EXPECT_TRUE(boxes.boxes().empty());
            QXMesh& original = *model.mesh;

            // Nodes: every one but the joint's duplicates, in order, to the bit.
            std::vector<int> written;
            // Ties the reader's numbers to the original ones: the i-th node without a duplicate
            // mark must come back at index kFirstMeshNode + i. With three-noded triangles the
            // joint's two duplicates drop out of the eight nodes, so six come back.
            for (int n = kFirstMeshNode; n < original.GetNodeCount(); ++n)
                if (original.GetNode(n)->duplicate == 0) written.push_back(n);
            ASSERT_LT(int(written.size()), original.GetNodeCount() - kFirstMeshNode);
            ASSERT_EQ(back.GetNodeCount(), kFirstMeshNode + int(written.size()));
            for (std::size_t i = 0; i < written.size(); ++i) {
                const CMeshNode* a = original.GetNode(written[i]);
                const CMeshNode* b = back.GetNode(kFirstMeshNode + int(i));
                EXPECT_EQ(a->x(), b->x());
                EXPECT_EQ(a->y(), b->y());
                EXPECT_EQ(a->midside, b->midside) << written[i];
                // Conditions: zero pressure comes back as the head of the node's elevation.
                CGroundwaterBC expected = a->GetGroundwater(0);
                if (expected.type == kGroundwaterZeroPressure) expected = {kGroundwaterTotalHead, a->y(), 0, 0};
                // An unknown condition holds no value.
                const CGroundwaterBC got = b->GetGroundwater(0);
                EXPECT_EQ(got.type, expected.type) << written[i];
                EXPECT_TRUE(got.IsSame(expected)) << written[i];
            }

            // Elements: the same corners in the same order, with their materials.
            CElementArrayScope elements_a(original), elements_b(back);
            ASSERT_EQ(elements_a.GetCount(), elements_b.GetCount());
            EXPECT_EQ(back.GetElementType(), type);
            for (int e = 0; e < elements_a.GetCount(); ++e) {
                int ma = 0, mb = 0, na[8], nb[8];
                const int count = original.GetElementNodes(e, 0, ma, na, true);
                ASSERT_EQ(back.GetElementNodes(e, 0, mb, nb, false), count);
                EXPECT_EQ(ma, mb);
                // Nodes are compared by place, not by number: the two meshes number them
                // differently, and the right quadrilateral's nodes on the joint come back as those
                // of the left one, at the same coordinates.
                for (int k = 0; k < count; ++k) {
                    EXPECT_EQ(original.GetNode(na[k])->x(), back.GetNode(nb[k])->x());
                    EXPECT_EQ(original.GetNode(na[k])->y(), back.GetNode(nb[k])->y());
                }
            }

            // Infiltrations: the same sides with the same rates.
            std::vector<CInfiltrationSide> sides_a, sides_b;
            original.CollectGroundwaterBCs(0, sides_a);
            back.CollectGroundwaterBCs(0, sides_b);
            ASSERT_EQ(sides_a.size(), 2u);
            ASSERT_EQ(sides_b.size(), sides_a.size());
            for (std::size_t i = 0; i < sides_a.size(); ++i) {
                EXPECT_EQ(sides_a[i].element, sides_b[i].element);
                EXPECT_EQ(sides_a[i].side, sides_b[i].side);
                EXPECT_EQ(sides_a[i].seep, sides_b[i].seep);
                EXPECT_DOUBLE_EQ(sides_a[i].qx, sides_b[i].qx);
                EXPECT_DOUBLE_EQ(sides_a[i].qy, sides_b[i].qy);
                EXPECT_DOUBLE_EQ(sides_a[i].qn, sides_b[i].qn);
            }
            // Looks an edge up by its end points, since the node numbers have changed. A type of
            // -1 stands for no edge, so a missing one fails the checks below instead of being read
            // through a null pointer.
            const auto edge = [&back](double x1, double y1, double x2, double y2) {
                const int a = back.FindNodeAt(x1, y1, kFirstMeshNode, -1.0);
                const int b = back.FindNodeAt(x2, y2, kFirstMeshNode, -1.0);
                const CMeshEdge* found = back.FindEdge(a, b);
                return found ? found->GetGroundwater(0) : CGroundwaterBC{-1, 0.0, 0, 0};
            };
            const CGroundwaterBC normal = edge(x0 + 1, y0 + 1.25, x0, y0 + 1);
            EXPECT_EQ(normal.type, kGroundwaterNormalInfiltration);
            EXPECT_DOUBLE_EQ(normal.value, 0.002);
            const CGroundwaterBC vertical = edge(x0 + 2, y0 + 1.5, x0 + 1, y0 + 1.25);
            EXPECT_EQ(vertical.type, kGroundwaterVerticalInfiltration);
            EXPECT_DOUBLE_EQ(vertical.value, 0.003);
            EXPECT_EQ(vertical.seep, 1);
        }
    }
}

}  // namespace
