/*
 * Tests moments and hinges placed on the boundary nodes of a mesh, both through the calls that add
 * and remove them and through the text blocks that store them. The fixture takes a meshed square,
 * lays a two-element liner on its bottom edge and finds one interior node to be refused. Its
 * helpers write both blocks into one text and read them back, moments before hinges, because a
 * hinge is checked against the moments already present. Later tests damage such a text and check
 * that the mesh stays as it was and that one message is shown.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/layered_square.h"
#include "mesh/generator/tests/section_text.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using section_text::Replace;

// The block names are also matched in the error message, which gives the section as the name
// followed by " start".
constexpr const char* kMomentBlock = "liner moment bcs";
constexpr const char* kHingeBlock = "liner hinge bcs";

CLinerMoment MomentAt(int node, double value) {
    CLinerMoment m;
    m.node = node;
    m.moment = value;
    return m;
}

// A negative remove stage means the hinge is never removed: (1, 4) sets is_removed to 1, while (2,
// -1) leaves it 0 and keeps -1 as the stage.
CLinerHinge HingeAt(int node, int install, int remove) {
    CLinerHinge h;
    h.node = node;
    h.install_stage = install;
    h.is_removed = remove >= 0 ? 1 : 0;
    h.remove_stage = remove;
    return h;
}

// The 10 x 10 square with a material line at y = 5 and a liner along the
// bottom from (2, 0) to (4, 0).
class MeshLinerMomentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(model.made);
        // Always() returns a temporary, so the pointer is valid just for the duration of this
        // call.
        ASSERT_TRUE(mesh.AddLinerAlongPath({2, 0}, {4, 0}, 3, Always().data(), false));
        ASSERT_EQ(mesh.GetLinerElementCount(), 2);
        // Stops at the first node that is not on a boundary; the negative start value of interior
        // is what keeps the search going.
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount() && interior < 0; ++n) {
            if (!mesh.IsBoundaryNode(n)) interior = n;
        }
        ASSERT_GE(interior, 0);
    }
    static std::array<std::uint8_t, kStageCount> Always() {
        std::array<std::uint8_t, kStageCount> presence;
        presence.fill(1);
        return presence;
    }
    // Writes the fixture's mesh unless another is given. The "--" line between the blocks lets
    // Read and the damage test split the text again.
    std::string Write(int stages, QXMesh* from = nullptr) {
        QXMesh& m = from ? *from : mesh;
        auto moments = [&](GKT_FileSection& s) { return m.SerializeLinerMoments(s, stages); };
        auto hinges = [&](GKT_FileSection& s) { return m.SerializeLinerHinges(s, stages); };
        return section_text::Written(kMomentBlock, moments) + "--\n" + section_text::Written(kHingeBlock, hinges);
    }
    // Both blocks of a text made by Write.
    static bool Read(QXMesh& into, const std::string& text, int stages) {
        const std::size_t cut = text.find("--\n");
        const bool moments = section_text::ReadBack(kMomentBlock, text.substr(0, cut), [&](GKT_FileSection& s) {
            return into.SerializeLinerMoments(s, stages);
        });
        // Runs even if the moments failed, since both results are taken before they are combined.
        // The 3 skips the separator "--" and its line break.
        const bool hinges = section_text::ReadBack(kHingeBlock, text.substr(cut + 3), [&](GKT_FileSection& s) {
            return into.SerializeLinerHinges(s, stages);
        });
        return moments && hinges;
    }
    mesh_checks::LayeredSquare model;
    // Bound to the model's mesh, so model must stay declared before it.
    QXMesh& mesh = model.mesh;
    int interior = -1;
};

// A node holds at most one record, either a moment or a hinge: adding one drops whatever was
// there, of either kind.
TEST_F(MeshLinerMomentsTest, AMomentAndAHingeReplaceEachOtherAndThemselves) {
    const int end = model.At(2, 0);
    ASSERT_TRUE(mesh.AddLinerHinge(HingeAt(end, 1, 4), true));
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(end, 5.0), true));
    EXPECT_FALSE(mesh.HasLinerHinges());
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(end, -7.5), true));
    std::vector<CLinerMoment> moments;
    ASSERT_EQ(mesh.CopyLinerMoments(moments), 1);
    EXPECT_EQ(moments[0].moment, -7.5);
    ASSERT_TRUE(mesh.AddLinerHinge(HingeAt(end, 2, -1), true));
    EXPECT_FALSE(mesh.HasLinerMoments());
    std::vector<CLinerHinge> hinges;
    ASSERT_EQ(mesh.CopyLinerHinges(hinges), 1);
    EXPECT_EQ(hinges[0].install_stage, 2);

    // Other nodes keep their records, in the order they were added.
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(model.At(4, 0), 1.0), true));
    // The node comes from the point, so the record's own node is left at -1. The point (7, 0) is
    // off the liner, hence false for the liner-end condition.
    ASSERT_TRUE(mesh.AddLinerMomentAtPoint({7, 0}, MomentAt(-1, 2.0), false));
    // Replacing keeps the record's place: (4, 0) stays first, now with 3.0, and (7, 0) stays
    // second.
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(model.At(4, 0), 3.0), true));
    ASSERT_EQ(mesh.CopyLinerMoments(moments), 2);
    EXPECT_EQ(moments[0].node, model.At(4, 0));
    EXPECT_EQ(moments[0].moment, 3.0);
    EXPECT_EQ(moments[1].node, model.At(7, 0));
    EXPECT_TRUE(mesh.RemoveLinerMoment(model.At(7, 0)));
    // Removing reports whether something was there, so the second call returns false.
    EXPECT_FALSE(mesh.RemoveLinerMoment(model.At(7, 0)));
    EXPECT_TRUE(mesh.RemoveLinerHinge(end));
    EXPECT_FALSE(mesh.RemoveLinerHinge(end));
}

// Each refused node is tried with a moment and with a hinge, and neither may leave a record
// behind.
TEST_F(MeshLinerMomentsTest, NodesThatCannotCarryThemAreRefused) {
    const int copy = model.At(8, 0);
    mesh.GetNode(copy)->duplicate = 1;
    struct Case {
        const char* name;
        DPoint point;
        // The value -2 selects the calls that take a point; other values go straight to the calls
        // that take a node.
        int node;
        bool only_at_liner_end;
    };
    // The point (7, 0) is refused solely for the liner-end condition; without that condition a
    // moment is accepted there. The node count is the first index past the array.
    const Case cases[] = {
        {"no node at the point", {2.5, 0.1}, -2, false},
        {"interior node", {}, interior, false},
        {"duplicate of a group", {}, copy, false},
        {"no liner end there", {7, 0}, -2, true},
        {"node outside the array", {}, mesh.GetNodeCount(), false},
        {"bounding node", {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.node == -2) {
            EXPECT_FALSE(mesh.AddLinerMomentAtPoint(c.point, MomentAt(-1, 1.0), c.only_at_liner_end));
            EXPECT_FALSE(mesh.AddLinerHingeAtPoint(c.point, HingeAt(-1, 0, -1), c.only_at_liner_end));
        } else {
            EXPECT_FALSE(mesh.AddLinerMoment(MomentAt(c.node, 1.0), c.only_at_liner_end));
            EXPECT_FALSE(mesh.AddLinerHinge(HingeAt(c.node, 0, -1), c.only_at_liner_end));
        }
        EXPECT_FALSE(mesh.HasLinerMoments());
        EXPECT_FALSE(mesh.HasLinerHinges());
    }
    // Bad values and stages.
    CLinerMoment bad = MomentAt(model.At(2, 0), 1.0);
    // One bad factor is enough for refusal, even though this moment is not staged and its factors
    // would not be written.
    bad.factors[100] = std::nan("");
    EXPECT_FALSE(mesh.AddLinerMoment(bad, true));
    EXPECT_FALSE(mesh.AddLinerHinge(HingeAt(model.At(2, 0), kStageCount, -1), true));
    // Installed at stage 5 but removed at stage 4, so the order of the stages is wrong.
    EXPECT_FALSE(mesh.AddLinerHinge(HingeAt(model.At(2, 0), 5, 4), true));

    // A liner on the face of a joint ends nowhere for them.
    int end = -1;
    ASSERT_TRUE(mesh.FindLinerEndNode(model.At(2, 0), end));
    EXPECT_EQ(end, model.At(2, 0));
    // The first liner runs from (2, 0) to (3, 0). Once it is attached to a joint, (2, 0) ends no
    // liner that counts, while (3, 0) still ends the second one.
    mesh.EditLinerElement(0)->joint_attached = 1;
    EXPECT_FALSE(mesh.AddLinerMomentAtPoint({2, 0}, MomentAt(-1, 1.0), true));
    EXPECT_TRUE(mesh.AddLinerMomentAtPoint({3, 0}, MomentAt(-1, 1.0), true));  // the second liner ends there
    EXPECT_FALSE(mesh.FindLinerEndNode(mesh.GetNodeCount(), end));
}

// Checks the exact text written for a 3-stage model, then reads it into a second mesh and expects
// the same text from there.
TEST_F(MeshLinerMomentsTest, BothBlocksReadBackToTheSameText) {
    CLinerMoment staged = MomentAt(model.At(2, 0), 12.5);
    staged.staged = 1;
    staged.factors[0] = 0.0;
    staged.factors[1] = 0.5;
    staged.factors[2] = 2.0;
    ASSERT_TRUE(mesh.AddLinerMoment(staged, true));
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(model.At(4, 0), -3.0), true));
    ASSERT_TRUE(mesh.AddLinerHinge(HingeAt(model.At(3, 0), 1, 2), true));
    ASSERT_TRUE(mesh.AddLinerHinge(HingeAt(model.At(6, 0), 0, -1), false));
    const std::string text = Write(3);
    auto id = [&](double x) { return std::to_string(model.At(x, 0)); };
    // Factors appear just for the staged moment, and only the first 3 of its array, one per stage
    // of the model.
    EXPECT_EQ(text, "  num beam moments: 2\n"
                    "  node 0 start:\n    id: " + id(2) + "\n    moment: 12.5\n    staged: yes\n"
                    "    factors start:\n      num: 3\n      0: 0\n      1: 0.5\n      2: 2\n    factors end:\n"
                    "  node 0 end:\n"
                    "  node 1 start:\n    id: " + id(4) + "\n    moment: -3\n    staged: no\n  node 1 end:\n"
                    "--\n"
                    "  num beam hinges: 2\n"
                    "  node 0 start:\n    id: " + id(3) +
                    "\n    install stage: 1\n    is removed: yes\n    remove stage: 2\n  node 0 end:\n"
                    "  node 1 start:\n    id: " + id(6) +
                    "\n    install stage: 0\n    is removed: no\n    remove stage: -1\n  node 1 end:\n");

    // Built the same way, so the node ids in the text fit it. No liner is added here, which shows
    // that reading does not require the nodes to be liner ends.
    mesh_checks::LayeredSquare other;
    plat::fake::MessageBoxRecorder boxes;
    ASSERT_TRUE(Read(other.mesh, text, 3));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Write(3, &other.mesh), text);
    std::vector<CLinerMoment> moments;
    ASSERT_EQ(other.mesh.CopyLinerMoments(moments), 2);
    // Three factors in a 3-stage model: the third holds for every later stage.
    EXPECT_EQ(moments[0].factors[1], 0.5);
    EXPECT_TRUE(
        std::all_of(moments[0].factors.begin() + 2, moments[0].factors.end(), [](double f) { return f == 2.0; }));
    // Not staged: no factors written, and 1.0 read.
    EXPECT_TRUE(std::all_of(moments[1].factors.begin(), moments[1].factors.end(), [](double f) { return f == 1.0; }));
}

// Reads lists shorter and longer than the model's 5 stages and checks the first stage, the model's
// last stage and a far later one.
TEST_F(MeshLinerMomentsTest, ShorterFactorListsHoldTheirLastValue) {
    const int node = model.At(2, 0);
    // The headings are written here without the colon that the writer puts after them; the reader
    // takes both forms.
    auto block = [&](const std::string& factors) {
        return "num beam moments: 1\nnode 0 start\n  id: " + std::to_string(node) +
               "\n  moment: 1\n  staged: yes\n  factors start\n" + factors + "  factors end\nnode 0 end\n";
    };
    struct Case {
        const char* name;
        std::string factors;
        double at0, at4, at304;
    };
    // With 2 factors, stages from 1 on hold 4. With none, the factor is 1 throughout. With 7, the
    // first 5 are kept, so the fifth value, 5, is held and 6 and 7 are dropped.
    const Case cases[] = {
        {"two of five stages", "    num: 2\n    0: 0.25\n    1: 4\n", 0.25, 4.0, 4.0},
        {"none", "    num: 0\n", 1.0, 1.0, 1.0},
        {"more than the model's stages",
         "    num: 7\n    0: 3\n    1: 3\n    2: 3\n    3: 3\n    4: 5\n    5: 6\n    6: 7\n",
         3.0, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::fake::MessageBoxRecorder boxes;
        ASSERT_TRUE(section_text::ReadBack(kMomentBlock, block(c.factors),
                                           [&](GKT_FileSection& s) { return mesh.SerializeLinerMoments(s, 5); }));
        std::vector<CLinerMoment> moments;
        // Still one moment although the cases share a mesh and a node: a read replaces the stored
        // moments instead of adding to them.
        ASSERT_EQ(mesh.CopyLinerMoments(moments), 1);
        EXPECT_EQ(moments[0].factors[0], c.at0);
        EXPECT_EQ(moments[0].factors[4], c.at4);
        EXPECT_EQ(moments[0].factors[304], c.at304);
    }
}

// Damages one spot of a valid text per case and reads it into a mesh that already has records, so
// that a partial read would show up as a difference.
TEST_F(MeshLinerMomentsTest, DamagedBlocksAreRefusedWithTheirMessageAndChangeNothing) {
    CLinerMoment staged = MomentAt(model.At(2, 0), 12.5);
    staged.staged = 1;
    ASSERT_TRUE(mesh.AddLinerMoment(staged, true));
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(model.At(4, 0), -3.0), true));
    ASSERT_TRUE(mesh.AddLinerHinge(HingeAt(model.At(3, 0), 1, 2), true));
    const std::string good = Write(3);
    // These anchors direct a replacement to the hinge block or to the second moment, as similar
    // lines occur in more than one record.
    const std::string hinges = "num beam hinges";
    const std::string moment1 = "node 1 start";
    const std::string id4 = "id: " + std::to_string(model.At(4, 0));
    const std::string id3 = "id: " + std::to_string(model.At(3, 0));
    // All entries from 0 to 305 are present, so the refusal has to come from the count of 306 and
    // not from a missing entry.
    std::string many = "num: 306\n";
    for (int i = 0; i < 306; ++i) many += "    " + std::to_string(i) + ": 1\n";
    struct Case {
        const char* name;
        std::string text;
        const char* block;
        std::string shown;
    };
    // Repeated nodes are treated differently here than in the add calls: AddLinerMoment replaces
    // an earlier record, but a block that names a node twice, or a hinge on a node with a moment,
    // is refused.
    const Case cases[] = {
        {"forged id", Replace(good, moment1, id4, "id: 99999"), kMomentBlock, "id: 99999"},
        {"negative id", Replace(good, moment1, id4, "id: -4"), kMomentBlock, "id: -4"},
        {"interior node", Replace(good, moment1, id4, "id: " + std::to_string(interior)), kMomentBlock,
         "is not a boundary node"},
        {"the same node twice", Replace(good, moment1, id4, "id: " + std::to_string(model.At(2, 0))), kMomentBlock,
         "holds a moment or a hinge already"},
        {"a hinge where a moment is", Replace(good, hinges, id3, "id: " + std::to_string(model.At(4, 0))),
         kHingeBlock, "holds a hinge or a moment already"},
        {"forged hinge id", Replace(good, hinges, id3, "id: 4000000"), kHingeBlock, "id: 4000000"},
        {"negative count", Replace(good, "", "num beam moments: 2", "num beam moments: -2"), kMomentBlock,
         "num beam moments"},
        {"missing key", Replace(good, moment1, "moment: -3", "momentum: -3"), kMomentBlock, "moment"},
        {"wrong type", Replace(good, moment1, "staged: no", "staged: maybe"), kMomentBlock, "staged: maybe"},
        {"staged without factors", Replace(good, moment1, "staged: no", "staged: yes"), kMomentBlock, "factors"},
        {"more factors than stages", Replace(good, "", "num: 3\n", many), kMomentBlock, "306"},
        {"forged factor count", Replace(good, "", "num: 3\n", "num: 3000000\n"), kMomentBlock, "num: 3000000"},
        {"factor not a number", Replace(good, "", "1: 1\n", "1: nan\n"), kMomentBlock, "finite"},
        {"truncated", good.substr(0, good.find("moment: -3")), kMomentBlock, "node 1"},
        {"remove before install", Replace(good, hinges, "remove stage: 2", "remove stage: 0"), kHingeBlock,
         "stages 1 to 0"},
        {"install past the stages", Replace(good, hinges, "install stage: 1", "install stage: 305"), kHingeBlock,
         "stages 305"},
        {"hinge key missing", Replace(good, hinges, "is removed: yes", "removed: yes"), kHingeBlock, "is removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh_checks::LayeredSquare fresh;
        QXMesh& into = fresh.mesh;
        // What the fresh mesh held before: one moment and one hinge of its own.
        ASSERT_TRUE(into.AddLinerMoment(MomentAt(fresh.At(9, 0), 1.0), false));
        ASSERT_TRUE(into.AddLinerHinge(HingeAt(fresh.At(0, 3), 0, -1), false));
        const std::string before = Write(3, &into);
        const bool moments_block = std::string(c.block) == kMomentBlock;
        const std::size_t cut = c.text.find("--\n");
        // The truncated text ends before the separator; cut is then npos and substr takes all of
        // it. The hinge cases keep their separator, so cut + 3 is the start of their block.
        const std::string body = moments_block ? c.text.substr(0, cut) : c.text.substr(cut + 3);
        if (!moments_block) {
            // The moments of the good text come first, as the file gives them.
            auto moments = [&](GKT_FileSection& s) { return into.SerializeLinerMoments(s, 3); };
            // Needed for the hinge case that reuses node (4, 0): it is a conflict only once the
            // moment there has been read.
            ASSERT_TRUE(section_text::ReadBack(kMomentBlock, good.substr(0, good.find("--\n")), moments));
        }
        // Taken after the valid moments went in, so for hinge cases the later comparison covers
        // the refused read alone.
        const std::string ready = Write(3, &into);
        plat::fake::MessageBoxRecorder boxes;
        EXPECT_FALSE(section_text::ReadBack(c.block, body, [&](GKT_FileSection& s) {
            return moments_block ? into.SerializeLinerMoments(s, 3) : into.SerializeLinerHinges(s, 3);
        }));
        // Exactly one message per refusal; this has to stop the test on failure because the first
        // box is indexed next.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& shown = boxes.boxes()[0].text;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // message's opening words.
        EXPECT_EQ(shown.rfind(std::string("Error occurred while reading file in section:\n") + c.block + " start", 0),
                  0u)
            << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        // A refused block must leave both kinds of record untouched, including records read before
        // the damaged one.
        EXPECT_EQ(Write(3, &into), ready);
        if (moments_block) {
            EXPECT_EQ(ready, before);
        }
    }
}

// The count in the text is not relied on: with 2000000000 announced and one record present, that
// record is read without a message, and writing again gives the true count of 1.
TEST_F(MeshLinerMomentsTest, ACountBeyondTheBlocksReadsThoseThatArePresent) {
    ASSERT_TRUE(mesh.AddLinerMoment(MomentAt(model.At(2, 0), 1.0), true));
    ASSERT_TRUE(mesh.AddLinerHinge(HingeAt(model.At(3, 0), 0, -1), true));
    const std::string good = Write(3);
    const std::string forged =
        Replace(Replace(good, "", "num beam moments: 1", "num beam moments: 2000000000"), "", "num beam hinges: 1",
                "num beam hinges: 2000000000");
    mesh_checks::LayeredSquare other;
    plat::fake::MessageBoxRecorder boxes;
    ASSERT_TRUE(Read(other.mesh, forged, 3));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Write(3, &other.mesh), good);
    // The writer refuses a stage count the model cannot have.
    EXPECT_FALSE(section_text::ReadBack(kMomentBlock, "num beam moments: 0\n",
                                        [&](GKT_FileSection& s) { return mesh.SerializeLinerMoments(s, 306); }));
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

}  // namespace
