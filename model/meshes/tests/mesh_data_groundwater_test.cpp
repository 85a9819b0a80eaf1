/*
 * Tests that groundwater conditions taken from one mesh land in the same places on another, after
 * the external boundary was redrawn with other vertices or in the other direction. RunWaterCase
 * takes a table row through the whole path: mesh, set conditions, capture, redraw, mesh again,
 * apply, check. Conditions at nodes are compared as text, and infiltration as signed numbers along
 * a fixed direction, so the direction of drawing does not affect the expected results.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/tests/transfer_fixture.h"

namespace {

using transfer_test::NodeAt;
using transfer_test::NodesAlong;
using transfer_test::TransferModel;

CGroundwaterBC Water(int type, double value) {
    CGroundwaterBC bc;
    bc.type = type;
    bc.value = value;
    return bc;
}

const CGroundwaterBC kNone = Water(kGroundwaterNone, 0.0);

// A short text of a condition, for readable failures.
std::string Text(const CGroundwaterBC& bc) {
    // Indexed by the condition's type, so the order must follow the values of the groundwater type
    // constants, and a type must lie within 0 to 6.
    static const char* const kNames[] = {"none", "head", "zero", "unknown", "flow", "normal", "vertical"};
    // The value is left out here, so two conditions of this type compare equal whatever number
    // they hold. For the others std::to_string keeps six decimals, and smaller differences do not
    // show.
    if (bc.type == kGroundwaterNone) return "none";
    return std::string(kNames[bc.type]) + " " + std::to_string(bc.value);
}

// The condition at every node from a to b at the stage.
std::vector<std::string> NodesText(QXMesh& mesh, const DPoint& a, const DPoint& b, int stage) {
    std::vector<std::string> text;
    for (const int node : NodesAlong(mesh, a, b)) text.push_back(Text(mesh.GetNode(node)->GetGroundwater(stage)));
    return text;
}

// The text of count nodes in a row; a count of 4 gives first, between, between, last. The count
// must be at least 1, as both ends are written, and at least 3 for the middle condition to appear
// at all.
std::vector<std::string> Expected(const CGroundwaterBC& first, const CGroundwaterBC& between,
                                  const CGroundwaterBC& last, std::size_t count) {
    std::vector<std::string> text(count, Text(between));
    text.front() = Text(first);
    text.back() = Text(last);
    return text;
}

// The normal infiltration of every edge from a to b at the stage, signed as
// the mesh signs it along the direction a to b: the same numbers mean the
// same flow across the boundary.
std::vector<double> InfiltrationAlong(QXMesh& mesh, const DPoint& a, const DPoint& b, int stage) {
    std::vector<double> values;
    std::vector<int> nodes;
    for (const int node : NodesAlong(mesh, a, b)) {
        // FindEdge below is asked for pairs of corner nodes, so the midside nodes of 6-noded
        // elements are dropped to make neighbours in the list the two ends of one edge.
        if (!mesh.GetNode(node)->midside) nodes.push_back(node);
    }
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
        const CMeshEdge* edge = mesh.FindEdge(nodes[k], nodes[k + 1]);
        // A pair without an edge adds no value, so the result can be shorter than the number of
        // pairs.
        if (edge == nullptr) continue;
        const CGroundwaterBC bc = edge->GetGroundwater(stage);
        // The stored sign depends on which way the edge runs. An edge with its tail at nodes[k]
        // and the value 0.003 gives -0.003, and so does one running the other way with -0.003.
        values.push_back(edge->tail == nodes[k] ? -bc.value : bc.value);
    }
    return values;
}

// Sets conditions on a mesh at points given relative to the model's origin, which At adds.
struct WaterModel : TransferModel {
    using TransferModel::TransferModel;

    void SetAt(QXMesh& mesh, const DPoint& p, const CGroundwaterBC& bc, int stage = 0) {
        CGroundwaterBCCommand command;
        // The node is handed over by its index here, whereas Infiltrate below gives the
        // coordinates of a path.
        command.nodes_resolved = 1;
        command.first_node = NodeAt(mesh, At(p));
        // The command holds only a pointer, so the condition must live until the call has
        // returned.
        command.condition = &bc;
        command.stage = stage;
        ASSERT_TRUE(mesh.ApplyNodalGroundwaterBC(command));
    }
    // The nodes strictly between a and b.
    void SetBetween(QXMesh& mesh, const DPoint& a, const DPoint& b, const CGroundwaterBC& bc, int stage = 0) {
        const std::vector<int> nodes = NodesAlong(mesh, At(a), At(b));
        // Without a node between the ends the loop would set nothing, and the case would test less
        // than it claims.
        ASSERT_GE(nodes.size(), 3u);
        for (std::size_t k = 1; k + 1 < nodes.size(); ++k) {
            double x = 0.0, y = 0.0;
            mesh.GetNodeXY(nodes[k], x, y);
            // GetNodeXY answers with the origin included and SetAt adds it again, so it is
            // subtracted first.
            SetAt(mesh, {x - origin.x, y - origin.y}, bc, stage);
        }
    }
    void Infiltrate(QXMesh& mesh, const DPoint& a, const DPoint& b, double q) {
        const CGroundwaterBC bc = Water(kGroundwaterNormalInfiltration, q);
        CGroundwaterBCCommand command;
        const DPoint p = At(a), r = At(b);
        command.x1 = p.x, command.y1 = p.y, command.x2 = r.x, command.y2 = r.y;
        command.condition = &bc;
        ASSERT_TRUE(mesh.ApplyGroundwaterBCAlongPath(command));
    }
};

struct WaterCase {
    const char* name;
    std::vector<DPoint> before;
    std::function<void(WaterModel&, QXMesh&)> conditions;
    std::vector<DPoint> after;
    int stage_count;
    std::function<void(WaterModel&, QXMesh& before, QXMesh& after)> check;
    // The expected report.groundwater: 0 in each row but the one whose joined pieces disagree
    // within the captured stages, where it is 2.
    int not_placed;
};

void RunWaterCase(const WaterCase& c, const DPoint& origin, bool quadratic) {
    WaterModel model(origin);
    CEntity* external = &model.Draw<CBound_External>(c.before);
    const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2, quadratic);
    c.conditions(model, *old_mesh);
    // Must come before the boundary is removed, since segment records are taken along the drawn
    // boundaries.
    ASSERT_TRUE(model.transfer.Capture(*old_mesh, c.stage_count));
    model.Remove(*external);
    model.Draw<CBound_External>(c.after);
    // Three divisions instead of two give the sides other nodes than before, so the conditions
    // have to be placed by position and cannot be passed on node by node.
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(3, quadratic);
    const CMeshTransferReport report = model.transfer.Apply(*mesh, c.stage_count);
    EXPECT_EQ(report.groundwater, c.not_placed);
    c.check(model, *old_mesh, *mesh);
}

// The bottom runs from (0, 0) to (20, 0) in all four outlines. The split ones add a vertex at (8,
// 0), which makes pieces of 8 and 12, and the ones named OtherWay run clockwise.
const std::vector<DPoint> kBox{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
const std::vector<DPoint> kBoxSplit{{0, 0}, {8, 0}, {20, 0}, {20, 10}, {0, 10}};
const std::vector<DPoint> kBoxSplitOtherWay{{0, 10}, {20, 10}, {20, 0}, {8, 0}, {0, 0}};
const std::vector<DPoint> kBoxOtherWay{{0, 10}, {20, 10}, {20, 0}, {0, 0}};
const CGroundwaterBC kHead5 = Water(kGroundwaterTotalHead, 5.0);
const CGroundwaterBC kHead6 = Water(kGroundwaterTotalHead, 6.0);
const CGroundwaterBC kFlow = Water(kGroundwaterNodalFlow, 0.1);
const CGroundwaterBC kFlowLater = Water(kGroundwaterNodalFlow, 0.2);

// The bottom's ends and nodes between as the test expects them, at stages 0 and 2.
void ExpectBottom(WaterModel& m, QXMesh& mesh, const DPoint& a, const DPoint& b,
                  const std::vector<CGroundwaterBC>& stage0, const std::vector<CGroundwaterBC>& stage2) {
    // Stage 2 is the last of the three stages that the rows capture, and the one where the flow at
    // the bottom's end has changed.
    for (const int stage : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "stage " << stage << " from " << a.x << " to " << b.x);
        // Each list holds three conditions: at a, at the nodes between, and at b.
        const std::vector<CGroundwaterBC>& e = stage == 0 ? stage0 : stage2;
        const std::vector<std::string> got = NodesText(mesh, m.At(a), m.At(b), stage);
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got, Expected(e[0], e[1], e[2], got.size()));
    }
}

TEST(MeshDataGroundwater, ConditionsStayInPlaceAcrossSplitJoinedAndReversedSegments) {
    // A head at the bottom's start and along it, a flow at its end that
    // grows at stage 2, an infiltration over the bottom.
    const auto head_and_flow = [](WaterModel& m, QXMesh& mesh) {
        m.SetAt(mesh, {0, 0}, kHead5);
        m.SetBetween(mesh, {0, 0}, {20, 0}, kHead5);
        m.SetAt(mesh, {20, 0}, kFlow);
        m.SetAt(mesh, {20, 0}, kFlowLater, 2);
    };
    const auto kept = [](WaterModel& m, QXMesh&, QXMesh& mesh) {
        ExpectBottom(m, mesh, {0, 0}, {20, 0}, {kHead5, kHead5, kFlow}, {kHead5, kHead5, kFlowLater});
    };
    const auto split = [](WaterModel& m, QXMesh&, QXMesh& mesh) {
        // The new vertex (8, 0) falls inside the old bottom, so it must take the head that held
        // between the ends, both as the end of one piece and as the start of the next.
        ExpectBottom(m, mesh, {0, 0}, {8, 0}, {kHead5, kHead5, kHead5}, {kHead5, kHead5, kHead5});
        ExpectBottom(m, mesh, {8, 0}, {20, 0}, {kHead5, kHead5, kFlow}, {kHead5, kHead5, kFlowLater});
    };
    const auto infiltrated = [](WaterModel& m, QXMesh& mesh) { m.Infiltrate(mesh, {0, 0}, {20, 0}, 0.003); };
    const auto same_flow = [](WaterModel& m, QXMesh& before, QXMesh& mesh) {
        const std::vector<double> was = InfiltrationAlong(before, m.At(0, 0), m.At(20, 0), 0);
        // All old edges must carry one and the same flow, so that its first value can stand for
        // what each new edge should have.
        ASSERT_EQ(was, std::vector<double>(was.size(), was.front()));
        const std::vector<double> now = InfiltrationAlong(mesh, m.At(0, 0), m.At(20, 0), 0);
        ASSERT_GE(now.size(), 3u);
        EXPECT_EQ(now, std::vector<double>(now.size(), was.front()));
    };
    // Split at M, the pieces each with their own conditions at M.
    const auto pieces = [](const CGroundwaterBC& inner_a, const CGroundwaterBC& inner_b, int stage_b) {
        // Captures by value, so the function kept in the table has its own copies of the
        // conditions and does not depend on the arguments of pieces.
        return [=](WaterModel& m, QXMesh& mesh) {
            m.SetAt(mesh, {0, 0}, kFlow);
            m.SetBetween(mesh, {0, 0}, {8, 0}, inner_a);
            m.SetAt(mesh, {8, 0}, kHead5);
            m.SetBetween(mesh, {8, 0}, {20, 0}, kHead5);
            // Goes on top of the head just set from stage 0, so the order matters. With stage_b at
            // 1 the pieces differ at captured stages and cannot be joined; with 3 the change lies
            // after the last captured stage, 2, and must be ignored.
            m.SetBetween(mesh, {8, 0}, {20, 0}, inner_b, stage_b);
            m.SetAt(mesh, {20, 0}, kHead6);
        };
    };
    const auto joined = [](WaterModel& m, QXMesh&, QXMesh& mesh) {
        ExpectBottom(m, mesh, {0, 0}, {20, 0}, {kFlow, kHead5, kHead6}, {kFlow, kHead5, kHead6});
    };
    // The corners as the sides beside the bottom kept them.
    const auto nothing = [](WaterModel& m, QXMesh&, QXMesh& mesh) {
        ExpectBottom(m, mesh, {0, 0}, {20, 0}, {kFlow, kNone, kHead6}, {kFlow, kNone, kHead6});
    };
    const WaterCase cases[] = {
        {"kept, finer", kBox, head_and_flow, kBox, 3, kept, 0},
        {"kept, drawn the other way round", kBox, head_and_flow, kBoxOtherWay, 3, kept, 0},
        {"split", kBox, head_and_flow, kBoxSplit, 3, split, 0},
        {"split, drawn the other way round", kBox, head_and_flow, kBoxSplitOtherWay, 3, split, 0},
        {"joined, equal where they meet", kBoxSplit, pieces(kHead5, kHead5, 0), kBox, 3, joined, 0},
        {"joined the other way round", kBoxSplit, pieces(kHead5, kHead5, 0), kBoxOtherWay, 3, joined, 0},
        {"joined, different beyond the last stage only", kBoxSplit, pieces(kHead5, kHead6, 3), kBox, 3, joined, 0},
        {"joined, different interiors: nothing", kBoxSplit, pieces(kHead5, kHead6, 1), kBox, 3, nothing, 2},
        {"infiltration kept", kBox, infiltrated, kBox, 3, same_flow, 0},
        {"infiltration kept, drawn the other way round", kBox, infiltrated, kBoxOtherWay, 3, same_flow, 0},
        {"infiltration split, drawn the other way round", kBox, infiltrated, kBoxSplitOtherWay, 3, same_flow, 0},
        {"infiltration joined", kBoxSplit, infiltrated, kBox, 3, same_flow, 0},
        {"infiltration joined, drawn the other way round", kBoxSplit, infiltrated, kBoxOtherWay, 3, same_flow, 0},
    };
    for (const DPoint& origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        for (const bool quadratic : {false, true}) {
            for (const WaterCase& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.name << " at " << origin.x << (quadratic ? ", T6" : ", T3"));
                // Each call builds its own model and meshes, so no condition carries over between
                // rows, and an ASSERT that fails inside ends that row only.
                RunWaterCase(c, origin, quadratic);
            }
        }
    }
}

}  // namespace
