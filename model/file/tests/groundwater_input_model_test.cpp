#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "model/file/groundwater_input_writer.h"
#include "model/file/tests/kgw_reader.h"
#include "mesh/generator/groundwater_bc.h"
#include "model/meshes/element_array_scope.h"
#include "model/meshes/tests/model_mesh_fixture.h"
#include "model/objects/groundwater/discharge_section.h"

namespace {

using model_mesh_test::TunnelModel;

constexpr double kHead = 40.0;          // above the model's base
constexpr double kInfiltration = 1e-6;  // on the top, from the second stage
constexpr double kFlow = 2.5e-4;        // at one node of the base, first stage only

// The drawn tunnel model of three stages with six-noded triangles, for the
// finite-element groundwater analysis: a total head on the left side, an
// elevation head on the right, a flow at a node of the base, infiltration on
// the top, and two discharge sections: one upright at x = 25 and one across
// at y = 30 with a vertex at the excavation's centre, numbered for the
// results program in the other order.
struct FiniteElementModel : TunnelModel {
    FiniteElementModel() : TunnelModel({500000.0, 4500000.0}, 3, kSettingsElementT6) {}

    bool Build(std::string& error) {
        if (!TunnelModel::Build(error) || !AssignThreeStages()) return false;
        mesh->CopyMaterialsFrom(materials.get());
        settings->groundwater().method = CGroundwaterSettings::kFiniteElement;
        settings->groundwater().unit_weight_of_water = 9.81;
        const CGroundwaterBC head{kGroundwaterTotalHead, origin.y + kHead, 0, 0};
        const CGroundwaterBC zero{kGroundwaterZeroPressure, 0.0, 0, 0};
        const CGroundwaterBC rain{kGroundwaterNormalInfiltration, kInfiltration, 1, 0};
        const CGroundwaterBC flow{kGroundwaterNodalFlow, kFlow, 0, 0};
        if (!Along(At(0, 0), At(0, 60), head, 0, true) || !Along(At(100, 0), At(100, 60), zero, 0, true) ||
            !Along(At(0, 60), At(100, 60), rain, 1, true)) {
            error = "a boundary condition was refused";
            return false;
        }
        // The base node nearest x = 50.
        for (int n = kFirstMeshNode; n < mesh->GetNodeCount(); ++n) {
            const CMeshNode* node = mesh->GetNode(n);
            if (node->y() == origin.y && !node->midside &&
                (flow_node < 0 || std::fabs(node->x() - At(50, 0).x) <
                                      std::fabs(mesh->GetNode(flow_node)->x() - At(50, 0).x))) {
                flow_node = n;
            }
        }
        CGroundwaterBCCommand command;
        command.nodes_resolved = 1;
        command.first_node = flow_node;
        command.condition = &flow;
        command.from_stage_on = 0;
        if (flow_node < 0 || !mesh->ApplyNodalGroundwaterBC(command)) {
            error = "the flow node was refused";
            return false;
        }
        AddSection({At(25, -5), At(25, 65)}, 1);
        AddSection({At(-5, 30), At(50, 30), At(105, 30)}, 0);
        return true;
    }

    bool Along(const DPoint& a, const DPoint& b, const CGroundwaterBC& condition, int stage, bool from_on) {
        CGroundwaterBCCommand command;
        command.x1 = a.x, command.y1 = a.y, command.x2 = b.x, command.y2 = b.y;
        command.condition = &condition;
        command.stage = stage;
        command.from_stage_on = from_on ? 1 : 0;
        return mesh->ApplyGroundwaterBCAlongPath(command);
    }

    void AddSection(const CPointList& points, int id) {
        auto* section = new CDischargeSection;
        section->set_vertex_list(points);
        section->SetInterpreterId(id);
        manager.add_entity(section, false);
    }

    std::string Write() {
        GKT_TextFile file;
        file.open_memory_write();
        CGroundwaterInputWriter writer;
        writer.SetMeshes(mesh.get(), materials.get());
        writer.SetProjectSettings(settings);
        writer.SetEntityManager(&manager);
        EXPECT_TRUE(writer.WriteTo(file)) << writer.GetErrorText();
        return file.written_text();
    }

    int flow_node = -1;
};

// The node a written element refers to for a mesh node: a duplicate's master.
int Written(const QXMesh& mesh, int node) {
    const CMeshNode* n = mesh.GetNode(node);
    return mesh.GetJointElementCount() > 0 && n->duplicate && mesh.GetNode(n->master) ? n->master : node;
}

// What a reader of the file rebuilds equals the model: nodes, elements with
// their materials in every stage, the materials defined, the heads, flows
// and infiltration of every stage and the discharge crossings. A second
// write of the unchanged model gives the same bytes.
TEST(GroundwaterInputModel, ReaderRebuildsTheMeshesFromTheFile) {
    FiniteElementModel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    const std::string text = model.Write();
    kgw_test::Model file;
    ASSERT_TRUE(kgw_test::Read(text, file, error)) << error;
    EXPECT_EQ(model.Write(), text);

    CStageMesh& mesh = *model.mesh;
    const CElementArrayScope array(mesh);
    const int elements = array.GetCount();
    ASSERT_GT(elements, 100);
    ASSERT_EQ(file.stage_count, 3);

    // Nodes: every node past the bounding ones at its exact place.
    ASSERT_EQ(int(file.nodes.size()), mesh.GetNodeCount() - kFirstMeshNode);
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        ASSERT_EQ(file.nodes.count(n), 1u) << n;
        EXPECT_EQ(file.nodes[n].first, mesh.GetNode(n)->x());
        EXPECT_EQ(file.nodes[n].second, mesh.GetNode(n)->y());
    }

    // Elements: six-noded, corners and midside nodes interleaved, material
    // by stage, absent where excavated.
    ASSERT_EQ(int(file.elements.size()), elements);
    for (int e = 0; e < elements; ++e) {
        const kgw_test::Element& element = file.elements[e + 1];
        int slots[8], material = 0;
        ASSERT_EQ(mesh.GetElementNodesRaw(e, 0, material, slots), 6);
        EXPECT_EQ(element.type, "lst_elementw");
        const std::vector<int> expected = {Written(mesh, slots[0]), Written(mesh, slots[3]), Written(mesh, slots[1]),
                                           Written(mesh, slots[4]), Written(mesh, slots[2]), Written(mesh, slots[5])};
        EXPECT_EQ(element.nodes, expected) << "element " << e + 1;
        for (int s = 0; s < 3; ++s) {
            ASSERT_TRUE(mesh.GetElementMaterial(s, e, material));
            const std::map<int, int>& written = file.stages[std::size_t(s)].materials;
            if (material > 0) {
                EXPECT_EQ(written.count(e + 1) ? written.at(e + 1) : -1, material) << e + 1 << " stage " << s;
            } else {
                EXPECT_EQ(written.count(e + 1), 0u) << e + 1 << " stage " << s;
            }
        }
    }
    // The materials defined are those of the material mesh, by scanning it.
    std::set<int> used;
    for (int m = 1; m <= CPropertyTables::kMaterialCount; ++m) {
        for (int s = 0; s < 3; ++s) {
            if (model.materials->IsMaterialUsed(m, s)) used.insert(m);
        }
    }
    EXPECT_EQ(file.defined_materials, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(file.defined_materials, used);

    // Heads on the left side, elevation heads (the node's y) on the right.
    const double top = model.origin.y + 60.0;
    int left = 0, right = 0;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        const CMeshNode* node = mesh.GetNode(n);
        const bool on_left = node->x() == model.origin.x, on_right = node->x() == model.origin.x + 100.0;
        left += on_left;
        right += on_right;
        for (std::size_t s = 0; s < file.stages.size(); ++s) {
            const kgw_test::Stage& stage = file.stages[s];
            if (s > 0 && node->y() == top) {
                // The infiltration on the top takes over its corners.
                EXPECT_EQ(stage.heads.count(n), 0u) << n;
            } else if (on_left) {
                EXPECT_EQ(stage.heads.count(n) ? stage.heads.at(n) : -1.0, model.origin.y + kHead) << n;
            } else if (on_right) {
                EXPECT_EQ(stage.heads.count(n) ? stage.heads.at(n) : -1.0, node->y()) << n;
            } else {
                EXPECT_EQ(stage.heads.count(n), 0u) << n;
            }
            EXPECT_TRUE(stage.unknown.empty());
        }
    }
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
    EXPECT_EQ(file.stages[0].heads.size(), std::size_t(left + right));
    EXPECT_EQ(file.stages[1].heads.size(), std::size_t(left + right - 2));
    EXPECT_EQ(file.stages[2].heads.size(), std::size_t(left + right - 2));

    // The flow in the first stage only.
    EXPECT_EQ(file.stages[0].flows, (std::map<int, std::pair<double, int>>{{model.flow_node, {kFlow, 0}}}));
    EXPECT_TRUE(file.stages[1].flows.empty());
    EXPECT_TRUE(file.stages[2].flows.empty());

    // Infiltration from the second stage on every element side on the top,
    // inward (downward) against the side.
    int top_edges = 0;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        if (mesh.GetNode(n)->y() == top && !mesh.GetNode(n)->midside) ++top_edges;
    }
    --top_edges;
    EXPECT_TRUE(file.stages[0].tractions.empty());
    for (int s = 1; s < 3; ++s) {
        const std::vector<kgw_test::Traction>& tractions = file.stages[std::size_t(s)].tractions;
        EXPECT_EQ(int(tractions.size()), top_edges) << "stage " << s;
        for (const kgw_test::Traction& t : tractions) {
            const std::vector<int>& nodes = file.elements[t.element].nodes;
            ASSERT_TRUE(t.side >= 1 && t.side <= 3);
            // Corners are at even places; the side runs from corner side to the next.
            const int a = nodes[std::size_t(2 * (t.side - 1))], b = nodes[std::size_t(2 * (t.side % 3))];
            EXPECT_EQ(file.nodes[a].second, top);
            EXPECT_EQ(file.nodes[b].second, top);
            EXPECT_NEAR(t.qx, 0.0, 1e-18);
            EXPECT_NEAR(std::fabs(t.qy), kInfiltration, 1e-18);
            EXPECT_NEAR(std::fabs(t.qn), kInfiltration, 1e-18);
            EXPECT_EQ(t.elevation_check, 1);
        }
    }

    // Discharge crossings: the across section first (id 0), a discharge
    // per segment; each piece on its section's line, the pieces of a
    // segment covering its length inside the model. The mesh takes an
    // element corner within its snap distance (1e-9 of the coordinates) of
    // a crossing for the crossing.
    const double snap = 1e-9 * (model.origin.y + 100.0);
    ASSERT_FALSE(file.crossings.empty());
    std::map<int, double> lengths;
    std::map<int, int> group_of;
    int n_expected = 0, last_discharge = 0;
    for (const kgw_test::Crossing& c : file.crossings) {
        if (c.discharge != last_discharge) n_expected = 0;
        last_discharge = c.discharge;
        EXPECT_EQ(c.n, n_expected++);
        ASSERT_TRUE(c.element >= 1 && c.element <= elements);
        group_of[c.discharge] = c.group;
        if (c.group == 1) {
            EXPECT_NEAR(c.y1, model.origin.y + 30.0, snap);
            EXPECT_NEAR(c.y2, model.origin.y + 30.0, snap);
            EXPECT_LE(c.x1, c.x2);
        } else {
            EXPECT_NEAR(c.x1, model.origin.x + 25.0, snap);
            EXPECT_NEAR(c.x2, model.origin.x + 25.0, snap);
            EXPECT_LE(c.y1, c.y2);
        }
        lengths[c.discharge] += std::hypot(c.x2 - c.x1, c.y2 - c.y1);
    }
    EXPECT_EQ(group_of, (std::map<int, int>{{1, 1}, {2, 1}, {3, 2}}));
    EXPECT_NEAR(lengths[1], 50.0, 10 * snap);
    EXPECT_NEAR(lengths[2], 50.0, 10 * snap);
    EXPECT_NEAR(lengths[3], 60.0, 10 * snap);
}

}  // namespace
