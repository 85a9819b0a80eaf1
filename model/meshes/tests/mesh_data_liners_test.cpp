/*
 * Lays liners, moments and hinges on one mesh, captures them, meshes the model again and checks
 * what is put back on the new mesh. Each liner case is a table row holding the outline before, the
 * laying function, the outline after, the stage counts and the stretches expected to be lined. The
 * steps depend on their order: data is captured from the old mesh before its boundary is replaced,
 * and applied only once the new mesh exists. Expected stretches are then read back by position,
 * since node and liner numbers mean nothing across two meshes.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/tests/transfer_fixture.h"

namespace {

using transfer_test::NodeAt;
using transfer_test::NodesAlong;
using transfer_test::TransferModel;

// The four outlines enclose the same 20 by 10 box. The split ones add a vertex at (8, 0) on the
// bottom side, and the other-way ones list the corners in reverse, so only the segments and their
// direction differ.
const std::vector<DPoint> kBox{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
const std::vector<DPoint> kBoxSplit{{0, 0}, {8, 0}, {20, 0}, {20, 10}, {0, 10}};
const std::vector<DPoint> kBoxSplitOtherWay{{0, 10}, {20, 10}, {20, 0}, {8, 0}, {0, 0}};
const std::vector<DPoint> kBoxOtherWay{{0, 10}, {20, 10}, {20, 0}, {0, 0}};

// Fills every stage with rest, then overwrites the leading ones: Presence({1, 1, 1}, 0) is present
// in stages 0 to 2 and absent from stage 3 on. The copy has no bound of its own, so first may hold
// at most kStageCount values.
std::array<std::uint8_t, kStageCount> Presence(std::vector<std::uint8_t> first, std::uint8_t rest) {
    std::array<std::uint8_t, kStageCount> p;
    p.fill(rest);
    std::copy(first.begin(), first.end(), p.begin());
    return p;
}

// What the liners from a to b look like: every one with the same property,
// direction and presence, or none at all.
struct LinersSeen {
    int count = 0;
    int property = 0;
    bool forward = true;
    std::vector<std::uint8_t> presence;
    // Stays true when no liner or a single one is found, so it means something only together with
    // count.
    bool uniform = true;
};

// A liner belongs to the stretch only when both its end nodes lie on it. One on the neighbouring
// side that merely touches the corner is left out.
LinersSeen LinersAlong(const QXMesh& mesh, const DPoint& a, const DPoint& b, int stages) {
    LinersSeen seen;
    for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
        const CMeshLinerElement& liner = *mesh.GetLinerElement(i);
        const CMeshNode& p = *mesh.GetNode(liner.first_node);
        const CMeshNode& q = *mesh.GetNode(liner.last_node);
        if (!IsPointOnSegment({p.x(), p.y()}, a, b, nullptr, 0.0) ||
            !IsPointOnSegment({q.x(), q.y()}, a, b, nullptr, 0.0)) {
            continue;
        }
        // The sign of the dot product gives the direction. A liner from (10, 0) to (0, 0) against
        // the stretch (0, 0) to (20, 0) gives -10 * 20 = -200, so it runs backwards.
        const bool forward = (q.x() - p.x()) * (b.x - a.x) + (q.y() - p.y()) * (b.y - a.y) > 0.0;
        // Only the first stages are kept, so what a liner holds after them does not affect the
        // comparison.
        const std::vector<std::uint8_t> presence(liner.presence.begin(), liner.presence.begin() + stages);
        // The first liner found sets the reference values and the later ones are compared with it.
        if (seen.count++ == 0) {
            seen.property = liner.property;
            seen.forward = forward;
            seen.presence = presence;
        } else {
            seen.uniform = seen.uniform && seen.property == liner.property && seen.forward == forward &&
                           seen.presence == presence;
        }
    }
    return seen;
}

// The number of mesh edges from a to b.
int EdgesAlong(const QXMesh& mesh, const DPoint& a, const DPoint& b) {
    // Midside nodes of quadratic elements lie on an edge without dividing it, so only corners
    // count: three corners and two midside nodes make two edges. With no nodes at all the result
    // is -1.
    int corners = 0;
    for (const int node : NodesAlong(mesh, a, b)) corners += mesh.GetNode(node)->midside ? 0 : 1;
    return corners - 1;
}

struct Expected {
    DPoint a, b;
    // 0: no liner there.
    int property;
    // Relative to the run from a to b, not to the order in which the boundary was drawn.
    bool forward;
    // Compared as a whole vector, so it needs exactly as many entries as the case has stages.
    std::vector<std::uint8_t> presence;
};

struct LinerCase {
    const char* name;
    std::vector<DPoint> before;
    std::function<void(TransferModel&, QXMesh&)> lay;
    std::vector<DPoint> after;
    // The first is the number of stages captured from the old mesh, the second the number applied
    // to the new one.
    int captured_stages, stages;
    std::vector<Expected> expected;
    int not_placed;
};

void RunLinerCase(const LinerCase& c, const DPoint& origin, bool quadratic) {
    TransferModel model(origin);
    CEntity* external = &model.Draw<CBound_External>(c.before);
    const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2, quadratic);
    c.lay(model, *old_mesh);
    // A failed assertion inside the laying function leaves only that function, so this check stops
    // a case that has nothing to transfer.
    ASSERT_GT(old_mesh->GetLinerElementCount(), 0);
    ASSERT_TRUE(model.transfer.Capture(*old_mesh, c.captured_stages));
    model.Remove(*external);
    model.Draw<CBound_External>(c.after);
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(3, quadratic);
    const CMeshTransferReport report = model.transfer.Apply(*mesh, c.stages);
    // Counts captured liners that found no place. A segment lined on only some of its edges is not
    // among them: that case expects no liner and a count of 0.
    EXPECT_EQ(report.liners, c.not_placed);
    int laid = 0;
    for (const Expected& e : c.expected) {
        SCOPED_TRACE(::testing::Message() << "from " << e.a.x << "," << e.a.y << " to " << e.b.x << "," << e.b.y);
        const LinersSeen seen = LinersAlong(*mesh, model.At(e.a), model.At(e.b), c.stages);
        if (e.property == 0) {
            EXPECT_EQ(seen.count, 0);
            continue;
        }
        laid += seen.count;
        EXPECT_EQ(seen.count, EdgesAlong(*mesh, model.At(e.a), model.At(e.b)));
        EXPECT_TRUE(seen.uniform);
        EXPECT_EQ(seen.property, e.property);
        EXPECT_EQ(seen.forward, e.forward);
        EXPECT_EQ(seen.presence, e.presence);
    }
    // The expected stretches do not overlap, so an equal total means that no liner lies anywhere
    // else. Where none is expected, laid stays 0.
    EXPECT_EQ(mesh->GetLinerElementCount(), laid);
}

// A liner along the stretch from a to b, as the liner command lays it.
std::function<void(TransferModel&, QXMesh&)> Lay(
    std::vector<std::pair<DPoint, DPoint>> stretches, int property,
    std::array<std::uint8_t, kStageCount> presence = Presence({}, 1), bool reversed = false) {
    // Captured by value because the function runs after the arguments of Lay are gone;
    // presence.data() points into its own copy.
    return [=](TransferModel& m, QXMesh& mesh) {
        for (const auto& s : stretches) {
            ASSERT_TRUE(mesh.AddLinerAlongPath(m.At(s.first), m.At(s.second), property, presence.data(), reversed));
        }
    };
}

TEST(MeshDataLiners, EverySegmentGetsItsLinerBackOnAllItsNewEdges) {
    const std::vector<std::uint8_t> all{1, 1, 1};
    const auto bottom = std::vector<std::pair<DPoint, DPoint>>{{{0, 0}, {20, 0}}};
    // Stages beyond the captured ones repeat the last of them: 1 1 1 0 0 applied with 8 stages
    // becomes 1 1 1 0 0 0 0 0. Where joined segments carried different liners, neither is chosen
    // and both count as not placed, hence the 2.
    const LinerCase cases[] = {
        {"every edge, finer", kBox, Lay(bottom, 2), kBox, 3, 3, {{{0, 0}, {20, 0}, 2, true, all}}, 0},
        {"the first edges only: none", kBox, Lay({{{0, 0}, {10, 0}}}, 2), kBox, 3, 3, {{{0, 0}, {20, 0}, 0, true, {}}},
         0},
        {"removed at stage 3, more stages later", kBox, Lay(bottom, 4, Presence({1, 1, 1}, 0)), kBox, 5, 8,
         {{{0, 0}, {20, 0}, 4, true, {1, 1, 1, 0, 0, 0, 0, 0}}}, 0},
        {"installed at stage 2, the last captured stage repeated", kBox, Lay(bottom, 4, Presence({0, 0}, 1)), kBox, 3,
         6, {{{0, 0}, {20, 0}, 4, true, {0, 0, 1, 1, 1, 1}}}, 0},
        {"a composite liner", kBox, Lay(bottom, 23), kBox, 3, 3, {{{0, 0}, {20, 0}, 23, true, all}}, 0},
        {"redrawn the other way round: the same direction", kBox, Lay(bottom, 2), kBoxOtherWay, 3, 3,
         {{{0, 0}, {20, 0}, 2, true, all}}, 0},
        {"split", kBox, Lay(bottom, 2), kBoxSplit, 3, 3,
         {{{0, 0}, {8, 0}, 2, true, all}, {{8, 0}, {20, 0}, 2, true, all}}, 0},
        {"a liner laid backwards, split the other way round", kBox, Lay(bottom, 2, Presence({}, 1), true),
         kBoxSplitOtherWay, 3, 3, {{{0, 0}, {8, 0}, 2, false, all}, {{8, 0}, {20, 0}, 2, false, all}}, 0},
        {"joined", kBoxSplit, Lay(bottom, 2), kBox, 3, 3, {{{0, 0}, {20, 0}, 2, true, all}}, 0},
        {"joined the other way round", kBoxSplit, Lay(bottom, 2, Presence({}, 1), true), kBoxOtherWay, 3, 3,
         {{{0, 0}, {20, 0}, 2, false, all}}, 0},
        {"joined from different liners: none", kBoxSplit,
         [](TransferModel& m, QXMesh& mesh) {
             Lay({{{0, 0}, {8, 0}}}, 2)(m, mesh);
             Lay({{{8, 0}, {20, 0}}}, 3)(m, mesh);
         },
         kBox, 3, 3, {{{0, 0}, {20, 0}, 0, true, {}}}, 2},
        {"joined from a plain and a composite liner: none", kBoxSplit,
         [](TransferModel& m, QXMesh& mesh) {
             Lay({{{0, 0}, {8, 0}}}, 2)(m, mesh);
             Lay({{{8, 0}, {20, 0}}}, 22)(m, mesh);
         },
         kBox, 3, 3, {{{0, 0}, {20, 0}, 0, true, {}}}, 2},
    };
    // The far origin repeats each case where neighbouring doubles are about 1e-9 apart, so
    // position matching has to cope with rounding.
    for (const DPoint& origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        for (const bool quadratic : {false, true}) {
            for (const LinerCase& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.name << " at " << origin.x << (quadratic ? ", T6" : ", T3"));
                RunLinerCase(c, origin, quadratic);
            }
        }
    }
}

TEST(MeshDataLiners, MomentsAndHingesGoBackOnLinerEndsWithinTheModelsStages) {
    for (const DPoint& origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        SCOPED_TRACE(origin.x);
        TransferModel model(origin);
        model.Draw<CBound_External>(kBox);
        const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2);
        Lay({{{0, 0}, {20, 0}}, {{20, 0}, {20, 10}}}, 1)(model, *old_mesh);
        CLinerMoment moment;
        moment.moment = 12.5;
        moment.staged = 1;
        // The 9.0 left in stages 3 and later marks values that were not captured. If one turned up
        // on the new mesh, the transfer would have read past its three stages.
        moment.factors.fill(9.0);
        moment.factors[0] = 1.0, moment.factors[1] = 0.5, moment.factors[2] = 0.25;
        ASSERT_TRUE(old_mesh->AddLinerMomentAtPoint(model.At(20, 0), moment, true));
        // A liner end on the old mesh only.
        ASSERT_TRUE(old_mesh->AddLinerMomentAtPoint(model.At(10, 0), moment, true));
        CLinerHinge late;
        // Stage 4 does not exist in a model of three stages, so this hinge is captured but not
        // placed, and it is the one the report counts.
        late.install_stage = 4;
        ASSERT_TRUE(old_mesh->AddLinerHingeAtPoint(model.At(0, 0), late, true));
        CLinerHinge removed;
        removed.install_stage = 1;
        removed.is_removed = 1;
        // The removal lies beyond the last stage while the installation does not, so the hinge is
        // placed and its removal dropped.
        removed.remove_stage = 6;
        ASSERT_TRUE(old_mesh->AddLinerHingeAtPoint(model.At(20, 10), removed, true));
        ASSERT_TRUE(model.transfer.Capture(*old_mesh, 3));
        ASSERT_EQ(model.transfer.GetLinerMoments().size(), 2u);
        ASSERT_EQ(model.transfer.GetLinerHinges().size(), 2u);

        const std::unique_ptr<CStageMesh> mesh = model.Mesh(3);
        const CMeshTransferReport report = model.transfer.Apply(*mesh, 3);
        EXPECT_EQ(report.liners, 0);
        EXPECT_EQ(report.moments, 1);
        EXPECT_EQ(report.hinges, 1);
        EXPECT_EQ(report.Total(), 2);

        std::vector<CLinerMoment> moments;
        ASSERT_EQ(mesh->CopyLinerMoments(moments), 1);
        EXPECT_EQ(moments[0].node, NodeAt(*mesh, model.At(20, 0)));
        EXPECT_EQ(moments[0].moment, 12.5);
        EXPECT_EQ(moments[0].factors[2], 0.25);
        // Stage 2 is the last one captured, so its 0.25 holds from there to the last stage.
        EXPECT_EQ(moments[0].factors[3], 0.25);
        EXPECT_EQ(moments[0].factors[kLastStage], 0.25);
        std::vector<CLinerHinge> hinges;
        ASSERT_EQ(mesh->CopyLinerHinges(hinges), 1);
        EXPECT_EQ(hinges[0].node, NodeAt(*mesh, model.At(20, 10)));
        EXPECT_EQ(hinges[0].install_stage, 1);
        EXPECT_EQ(hinges[0].is_removed, 0);
        // The records stay, as changed, for the next mesh.
        EXPECT_EQ(model.transfer.GetLinerMoments().size(), 2u);
        // Index 1 is the hinge at (20, 10), the second one added. Applying changed the captured
        // record itself, not just the hinge on the mesh.
        EXPECT_EQ(model.transfer.GetLinerHinges()[1].hinge.is_removed, 0);
    }
}

}  // namespace
