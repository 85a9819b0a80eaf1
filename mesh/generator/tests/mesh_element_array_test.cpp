/*
 * Checks the numbered array that a mesh builds from its circular list of triangles: which elements
 * get an entry, what each entry answers about nodes and materials, and when the array stops being
 * valid. Each test makes its own meshes, adds elements, calls BuildElementArray and then queries
 * by entry number. That order matters, because before a build and after a change to the elements
 * the queries answer as for an empty array. The last two tests cover the nodes an element is drawn
 * with, and the nodes it uses on either side of a joint at a given stage.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace {

// Nodes on a 3 x 3 grid of spacing 1 (node (i, j) at x = i, y = j) and the
// midpoints a quadratic mesh needs.
struct Grid {
    QXMesh mesh;
    // Indexed column first, n[i][j], and filled with the numbers AddNode returns, so no test
    // depends on where the mesh starts numbering.
    int n[3][3];
    Grid() {
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) n[i][j] = mesh.AddNode(i, j, false, false);
        }
    }
    int Mid(double x, double y) { return mesh.AddNode(x, y, false, true); }
};

// The buffer starts as 99, a value no expectation contains, so a slot the call left unwritten
// would not pass for the -1 of an unused slot.
std::vector<int> Slots(const QXMesh& mesh, int entry, int stage, int& count) {
    std::vector<int> nodes(8, 99);
    int material = -7;
    count = mesh.GetElementNodesRaw(entry, stage, material, nodes.data());
    return nodes;
}

TEST(MeshElementArray, EntriesInRingOrderWithTheirNodeSlotsByElementType) {
    struct Case {
        const char* name;
        int entries;
        int count;  // nodes of entry 0
        std::vector<int> slots;
    };
    // Linear triangles, one outside the model.
    Grid t3;
    t3.mesh.AddTriangle3(t3.n[0][0], t3.n[1][0], t3.n[1][1], 1, false);
    // The mark is set before the build, so this triangle keeps its place in the ring but takes no
    // entry: three triangles give two entries.
    t3.mesh.AddTriangle3(t3.n[1][0], t3.n[2][0], t3.n[2][1], 2, false)->outside = 1;
    t3.mesh.AddTriangle3(t3.n[0][0], t3.n[1][1], t3.n[0][1], 3, false);
    // Quadrilaterals: (c, d, a) with +1 then (a, b, c) with -1.
    Grid q4;
    // Each quadrilateral adds two triangles to the ring, so these two and the single triangle make
    // five ring places but three entries.
    q4.mesh.AddQuad4(q4.n[0][0], q4.n[1][0], q4.n[1][1], q4.n[0][1], 1);
    q4.mesh.AddQuad4(q4.n[1][0], q4.n[2][0], q4.n[2][1], q4.n[1][1], 1);
    q4.mesh.AddTriangle3(q4.n[0][1], q4.n[1][1], q4.n[0][2], 1, false);
    Grid q8;
    const int ab = q8.Mid(0.5, 0), bc = q8.Mid(1, 0.5), cd = q8.Mid(0.5, 1), da = q8.Mid(0, 0.5);
    q8.mesh.AddQuad8(q8.n[0][0], q8.n[1][0], q8.n[1][1], q8.n[0][1], ab, bc, cd, da, 1);
    Grid t6;
    // Midsides go in edge order: first to second corner, second to third, third to first. Here m12
    // at (0.5, 0.5) halves the edge from (1, 0) to (0, 1).
    const int m01 = t6.Mid(0.5, 0), m12 = t6.Mid(0.5, 0.5), m20 = t6.Mid(0, 0.5);
    t6.mesh.AddTriangle6(t6.n[0][0], t6.n[1][0], t6.n[0][1], m01, m12, m20, 1, false);

    // Slots hold the corners first, then the midsides, then -1 up to eight. A quadrilateral's
    // entry joins both halves: a, b, c of one and d of the other.
    const Case cases[] = {
        {"three-noded triangles", 2, 3, {t3.n[0][0], t3.n[1][0], t3.n[1][1], -1, -1, -1, -1, -1}},
        {"four-noded quadrilaterals", 3, 4, {q4.n[0][0], q4.n[1][0], q4.n[1][1], q4.n[0][1], -1, -1, -1, -1}},
        {"eight-noded quadrilateral", 1, 8, {q8.n[0][0], q8.n[1][0], q8.n[1][1], q8.n[0][1], ab, bc, cd, da}},
        {"six-noded triangle", 1, 6, {t6.n[0][0], t6.n[1][0], t6.n[0][1], m01, m12, m20, -1, -1}},
    };
    // Must stay in the order of the cases, since both are read with the same index.
    QXMesh* meshes[] = {&t3.mesh, &q4.mesh, &q8.mesh, &t6.mesh};
    for (std::size_t k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        QXMesh& mesh = *meshes[k];
        EXPECT_EQ(mesh.BuildElementArray(), c.entries);
        EXPECT_EQ(mesh.GetElementArrayCount(), c.entries);
        EXPECT_EQ(mesh.GetElementCount(), c.entries);
        int count = 0;
        EXPECT_EQ(Slots(mesh, 0, 0, count), c.slots);
        EXPECT_EQ(count, c.count);
    }
    // Outside triangles and +1 halves get no entry; every triangle its ring place.
    std::vector<int> numbers, places;
    for (const QXMesh* mesh : {&t3.mesh, &q4.mesh}) {
        numbers.clear();
        places.clear();
        // The ring closes on itself, so the walk ends on meeting the head again. It needs at least
        // one element, which both meshes have.
        const CMeshElement* e = mesh->GetFirstElement();
        do {
            numbers.push_back(e->element_number);
            places.push_back(e->ring_position);
            e = e->next;
        } while (e != mesh->GetFirstElement());
        if (mesh == &t3.mesh) {
            // Entry numbers have no gaps: the outside triangle gets -1 and the one after it takes
            // 1, not 2.
            EXPECT_EQ(numbers, (std::vector<int>{0, -1, 1}));
        } else {
            // The two halves of the first quadrilateral give -1, 0, those of the second -1, 1, and
            // the triangle takes 2.
            EXPECT_EQ(numbers, (std::vector<int>{-1, 0, -1, 1, 2}));
        }
        for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], int(i));
    }
    // A triangle among quadrilaterals counts three nodes.
    int count = 0;
    EXPECT_EQ(Slots(q4.mesh, 2, 0, count)[3], -1);
    EXPECT_EQ(count, 3);
    // The half with pairing -1 is the record's first and carries the entry number, although the +1
    // half comes before it in the ring.
    const CMeshElementRecord* quad = q4.mesh.GetElementRecord(0);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->second, nullptr);
    EXPECT_EQ(quad->second->pairing, 1);
    EXPECT_EQ(quad->first->pairing, -1);
}

TEST(MeshElementArray, MaterialsMarksAndRefusedQueries) {
    Grid g;
    // Material 4 holds for stages 0 to 2, and 0 from stage 3 on.
    g.mesh.AddTriangle3(g.n[0][0], g.n[1][0], g.n[1][1], 4, false)->materials.SetFrom(3, 0);
    QXMesh empty;
    EXPECT_EQ(empty.BuildElementArray(), 0);
    // No element has material -7, so finding it afterwards shows that a refused query left the
    // output alone.
    int material = -7;
    int nodes[8];
    int stages[kStageCount];
    EXPECT_FALSE(empty.GetElementMaterial(0, 0, material));
    EXPECT_EQ(empty.GetElementNodesRaw(0, 0, material, nodes), 0);
    EXPECT_FALSE(g.mesh.GetElementMaterial(0, 0, material)) << "not built yet";

    ASSERT_EQ(g.mesh.BuildElementArray(), 1);
    struct Case {
        const char* name;
        int stage;
        bool found;
        int material;
    };
    // Material 0 at an excavated stage is still a successful answer with three nodes. A stage
    // equal to kStageCount is refused, while a negative one is read as 0.
    const Case cases[] = {
        {"stage 0", 0, true, 4}, {"excavated from 3", 3, true, 0}, {"negative stage reads stage 0", -2, true, 4},
        {"last stage", kLastStage, true, 0}, {"past the last stage", kStageCount, false, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        material = -7;
        // Stage comes before entry here, but entry before stage in GetElementNodesRaw. Both are
        // ints, so the compiler would not notice a swap.
        EXPECT_EQ(g.mesh.GetElementMaterial(c.stage, 0, material), c.found);
        EXPECT_EQ(material, c.material);
        material = -7;
        EXPECT_EQ(g.mesh.GetElementNodesRaw(0, c.stage, material, nodes), c.found ? 3 : 0);
        EXPECT_EQ(material, c.material);
    }
    // With one entry the valid number is 0, so 1 is the first past the end. Marking a number out
    // of range has no effect.
    for (int entry : {-1, 1, 1000}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(g.mesh.GetElementMaterial(0, entry, material));
        EXPECT_FALSE(g.mesh.GetElementStageMaterials(entry, stages));
        EXPECT_EQ(g.mesh.GetElementNodes(entry, 0, material, nodes, false), 0);
        EXPECT_EQ(g.mesh.GetElementNodes(entry, 0, material, nodes, true), 0);
        g.mesh.MarkElement(entry);
        EXPECT_FALSE(g.mesh.IsElementMarked(entry));
    }
    ASSERT_TRUE(g.mesh.GetElementStageMaterials(0, stages));
    EXPECT_EQ(stages[2], 4);
    EXPECT_EQ(stages[3], 0);
    EXPECT_FALSE(g.mesh.IsElementMarked(0));
    g.mesh.MarkElement(0);
    EXPECT_TRUE(g.mesh.IsElementMarked(0));
    // The entry keeps the materials it was built with.
    g.mesh.GetFirstElement()->materials.SetAll(9);
    ASSERT_TRUE(g.mesh.GetElementMaterial(0, 0, material));
    EXPECT_EQ(material, 4);
}

TEST(MeshElementArray, ChangingTheElementsRetiresTheArray) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. Each change gets a
        // fresh Grid with a built array.
        void (*change)(Grid&);
    };
    const Case cases[] = {
        {"a triangle added", [](Grid& g) { g.mesh.AddTriangle3(g.n[1][0], g.n[2][0], g.n[2][1], 1, false); }},
        {"a triangle added, the first left outside",
         [](Grid& g) {
             // Three triangles less the outside one leave two elements, as many as before, so
             // comparing counts alone would not reveal this change.
             g.mesh.AddTriangle3(g.n[1][0], g.n[2][0], g.n[2][1], 1, false);
             g.mesh.GetFirstElement()->outside = 1;
         }},
        {"a triangle deleted", [](Grid& g) { g.mesh.DeleteElement(g.mesh.GetFirstElement()); }},
        {"elements cleared", [](Grid& g) { g.mesh.ClearElements(); }},
        {"mesh cleared", [](Grid& g) { g.mesh.ClearMesh(); }},
        {"outside marks redone", [](Grid& g) { g.mesh.MarkOutsideElements(); }},
        {"array freed", [](Grid& g) { g.mesh.FreeElementArray(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        g.mesh.AddTriangle3(g.n[0][0], g.n[1][0], g.n[1][1], 1, false);
        g.mesh.AddTriangle3(g.n[0][0], g.n[1][1], g.n[0][1], 1, false);
        ASSERT_EQ(g.mesh.BuildElementArray(), 2);
        // Leaves a mark behind that would show up at entry 1 after the rebuild if marks outlived
        // their array.
        g.mesh.MarkElement(1);
        c.change(g);
        int material = 0;
        int nodes[8];
        EXPECT_EQ(g.mesh.GetElementArrayCount(), 0);
        EXPECT_EQ(g.mesh.GetElementRecord(0), nullptr);
        EXPECT_FALSE(g.mesh.GetElementMaterial(0, 0, material));
        EXPECT_EQ(g.mesh.GetElementNodes(0, 0, material, nodes, false), 0);
        // With no array there is nothing to mark, and the call must not leave a mark for the next
        // build.
        g.mesh.MarkElement(0);
        EXPECT_FALSE(g.mesh.IsElementMarked(0));
        // Building again answers for the elements as they are now: every
        // element of the ring numbered afresh, no number or mark of the
        // array before left over.
        const int entries = g.mesh.BuildElementArray();
        EXPECT_EQ(entries, g.mesh.GetElementCount());
        int ring = 0, entry = 0;
        // The clearing cases leave no head. The walk is then skipped and entry stays 0, matching a
        // build of 0 entries.
        if (const CMeshElement* const head = g.mesh.GetFirstElement()) {
            const CMeshElement* e = head;
            do {
                EXPECT_EQ(e->ring_position, ring++);
                // The expected numbers are worked out from each element's own flags, so the same
                // check serves every change, whatever outside marks it leaves.
                const bool finished = !e->outside && e->pairing != 1;
                EXPECT_EQ(e->element_number, finished ? entry : -1);
                if (finished) {
                    const CMeshElementRecord* record = g.mesh.GetElementRecord(entry++);
                    ASSERT_NE(record, nullptr);
                    EXPECT_EQ(record->first, e);
                }
                e = e->next;
            } while (e != head);
        }
        EXPECT_EQ(entry, entries);
        for (int k = 0; k < entries; ++k) EXPECT_FALSE(g.mesh.IsElementMarked(k)) << "entry " << k;
    }
}

TEST(MeshElementArray, DrawNodesComeFromTheTrianglesOwnElement) {
    Grid g;
    g.mesh.AddQuad4(g.n[0][0], g.n[1][0], g.n[1][1], g.n[0][1], 1);
    const CMeshElement* plus = g.mesh.GetFirstElement();
    const CMeshElement* minus = plus->next;
    int nodes[8];
    // The +1 half yields nothing and the -1 half all four corners, so a caller going through the
    // ring gets each quadrilateral once. No array has been built here.
    EXPECT_EQ(g.mesh.GetElementDrawNodes(plus, 0, nodes), 0);
    ASSERT_EQ(g.mesh.GetElementDrawNodes(minus, 0, nodes), 4);
    EXPECT_EQ((std::array<int, 4>{nodes[0], nodes[1], nodes[2], nodes[3]}),
              (std::array<int, 4>{g.n[0][0], g.n[1][0], g.n[1][1], g.n[0][1]}));
    EXPECT_EQ(g.mesh.GetElementDrawNodes(nullptr, 0, nodes), 0);
    // Links of -1 stand for no joint at any corner, so the node comes back unchanged.
    const int links[3] = {-1, -1, -1};
    EXPECT_EQ(g.mesh.GetStageNode(g.n[1][1], false, links, 2), g.n[1][1]) << "no joints";
}

TEST(MeshElementArray, JointSideNodesFollowTheStagesOfTheJoint) {
    // The joint installed at stage 3.
    mesh_checks::JointCrossedSquare model;
    ASSERT_TRUE(model.made) << model.mesh.GetErrorText();
    ASSERT_TRUE(model.mesh.InstallJointsOnBoundary(0, 3, true));
    // Without a joint element the checks below would have nothing to test.
    ASSERT_GT(model.mesh.GetJointElementCount(), 0);
    const int entries = model.mesh.BuildElementArray();
    ASSERT_GT(entries, 0);
    // Looks up each number in the mesh, so it may be given just the first count slots, not the
    // unused ones holding -1.
    auto duplicates = [&](const int* nodes, int count) {
        int n = 0;
        for (int k = 0; k < count; ++k) n += model.mesh.GetNode(nodes[k])->duplicate;
        return n;
    };
    struct Case {
        const char* name;
        int stage;
        bool master;
        bool some_duplicates;  // the lower face on its own nodes
    };
    const Case cases[] = {
        {"before the install stage the faces share the first nodes", 2, false, false},
        {"from the install stage each face has its own", 3, false, true},
        {"a later stage", 7, false, true},
        {"the master switch gives the group masters", 7, true, false},
        {"stage -1 reads the raw nodes", -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int found = 0;
        int joint_entries = 0;
        for (int entry = 0; entry < entries; ++entry) {
            int material = 0;
            int raw[8], nodes[8];
            const int count = model.mesh.GetElementNodesRaw(entry, c.stage, material, raw);
            ASSERT_EQ(model.mesh.GetElementNodes(entry, c.stage, material, nodes, c.master), count);
            // Nodes shared by several elements are counted once for each, so the total is compared
            // with zero and not with an exact number.
            found += duplicates(nodes, count);
            if (model.mesh.GetElementRecord(entry)->joint_flag) ++joint_entries;
            // Elements off the joint must match their raw nodes exactly. The master cases are left
            // out, as group masters may differ from the raw nodes.
            if (!model.mesh.GetElementRecord(entry)->joint_flag && !c.master) {
                EXPECT_TRUE(std::equal(raw, raw + count, nodes)) << "an element away from the joint keeps its nodes";
            }
        }
        EXPECT_GT(joint_entries, 0);
        EXPECT_EQ(found > 0, c.some_duplicates);
    }
    // A corner on the joint, one node at a time: its own node while the joint is present.
    for (int entry = 0; entry < entries; ++entry) {
        const CMeshElementRecord* r = model.mesh.GetElementRecord(entry);
        if (!r->joint_flag) continue;
        // The three corner slots have a side link each. Stage 5 lies after the install at stage 3,
        // so the joint is present.
        for (int k = 0; k < 3; ++k) {
            const int node = r->nodes[std::size_t(k)];
            EXPECT_EQ(model.mesh.GetStageNode(node, false, r->side_links.data(), 5), node);
        }
    }
    // Every corner node of a joint lists the joint.
    const CMeshJointElement* joint = model.mesh.GetJointRecord(0);
    ASSERT_NE(joint, nullptr);
    int c[4];
    // Stage -1 asks for the raw corner nodes, before any substitution by stage.
    joint->GetCornerNodes(-1, c[0], c[1], c[2], c[3]);
    for (int node : c) {
        const std::vector<int>& list = model.mesh.GetNode(node)->GetJointElements();
        // The lists hold joint record numbers, so the search is for 0, the record fetched above.
        EXPECT_NE(std::find(list.begin(), list.end(), 0), list.end()) << node;
    }
    // Restaging the joints retires the array and its lists.
    model.mesh.UpdateJointStageNodes();
    EXPECT_EQ(model.mesh.GetElementArrayCount(), 0);
}

}  // namespace
