#pragma once

// The tunnel model with what a user puts on its analysis mesh before
// looking at it (supports, a prescribed displacement, loads, a spring, a
// liner round the tunnel with a moment and a hinge, groundwater conditions),
// and a view of it: a mapper onto an image with the display record in hook 0
// and the settings in hook 1, drawn through the document's drawing layer.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/tests/model_mesh_fixture.h"
#include "model/objects/settings/display_options.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace model_mesh_test {

// The node of the mesh at the model point; -1 when none is there.
inline int NodeAt(const TunnelModel& model, double x, double y) {
    const DPoint at = model.At(x, y);
    return model.mesh->FindNodeAt(at.x, at.y, kFirstMeshNode, -1.0);
}

// The external boundary's nodes with its midside nodes, in its order, whose
// model point passes the test.
template <class Test>
std::vector<int> ExternalNodes(const TunnelModel& model, Test&& test) {
    std::vector<int> all, picked;
    model.mesh->GetExternalBoundaryNodesWithMidsides(all);
    for (const int n : all) {
        const CMeshNode* node = model.mesh->GetNode(n);
        if (test(node->x() - model.origin.x, node->y() - model.origin.y)) picked.push_back(n);
    }
    return picked;
}

struct DrawnConditions {
    int displaced_node = -1;
    int spring_node = -1;
    int moment_node = -1;
    int hinge_node = -1;
    std::vector<int> loaded_edges;  // tail nodes of the stress-loaded edges
};

// On a built model of three stages with its materials copied in.
inline DrawnConditions AddDrawnConditions(TunnelModel& model) {
    CStageMesh& mesh = *model.mesh;
    DrawnConditions drawn;
    const auto near = [](double v, double w) { return std::fabs(v - w) < 1e-6; };
    // Rollers on the sides, the top free; the bottom stays fixed. The
    // displaced node and the loads take the top's corner nodes.
    for (const int n : ExternalNodes(model, [&](double x, double y) {
             return (near(x, 0) || near(x, 100)) && y > 1e-6 && !near(y, 60);
         })) {
        mesh.SetNodeRestraint(n, kRestraintX, 0.0, 0.0, 99, false);
    }
    for (const int n : ExternalNodes(model, [&](double, double y) { return near(y, 60); })) {
        mesh.SetNodeRestraint(n, kRestraintFree, 0.0, 0.0, 0, false);
    }
    std::vector<int> top;
    for (const int n : ExternalNodes(model, [&](double, double y) { return near(y, 60); })) {
        if (!mesh.GetNode(n)->midside) top.push_back(n);
    }
    std::sort(top.begin(), top.end(), [&](int a, int b) { return mesh.GetNode(a)->x() < mesh.GetNode(b)->x(); });

    // A settlement at the top's middle, staged.
    drawn.displaced_node = top[top.size() / 2];
    CStagedRestraint staging;
    staging.staged = 1;
    mesh.SetNodeRestraintStaged(drawn.displaced_node, kRestraintY, 0.0, -0.05, staging);

    // A stress load on the left of the top, a groundwater load on its right,
    // the whole from the first stage.
    const int stages = model.settings->analysis().GetStageCount();
    const CStagedValues<double> ones(1.0);
    for (std::size_t k = 0; k + 1 < top.size(); ++k) {
        const double x = mesh.GetNode(top[k])->x() - model.origin.x;
        if (x < 30.0) {
            mesh.SetEdgeLoads(top[k], top[k + 1], ones, ones, 0.0, -100.0, stages, false);
            drawn.loaded_edges.push_back(top[k]);
        } else if (x >= 62.0 && x < 80.0) {
            mesh.SetEdgeLoads(top[k], top[k + 1], ones, ones, 0.0, -50.0, stages, true);
        }
    }
    model.settings->SetHasLoads(true);
    // A point load near the top's right end.
    const int pushed = top[top.size() - 3];
    for (int s = 0; s < stages; ++s) mesh.SetNodalForce(pushed, s, -20.0, -40.0);
    // A spring on the right side.
    const std::vector<int> right = ExternalNodes(model, [&](double x, double y) { return near(x, 100) && y > 15; });
    drawn.spring_node = right.front();
    mesh.SetNodalSpring(drawn.spring_node, 5000.0, 2000.0, 10.0, 0.0, 0, kStageCount, 1);

    // A liner round the tunnel from the second stage, when it is dug out,
    // with a moment and a hinge on it.
    std::vector<int> ring;
    mesh.GetExcavationBoundaryNodes(0, ring);
    for (std::size_t k = 0; k < ring.size(); ++k) {
        mesh.SetLinerElement(ring[k], ring[(k + 1) % ring.size()], 1, 1, -1, false);
    }
    drawn.moment_node = ring[0];
    drawn.hinge_node = ring[ring.size() / 2];
    CLinerMoment moment;
    moment.node = drawn.moment_node;
    moment.moment = 25.0;
    mesh.AddLinerMoment(moment, false);
    CLinerHinge hinge;
    hinge.node = drawn.hinge_node;
    hinge.install_stage = 1;
    mesh.AddLinerHinge(hinge, false);

    // Groundwater: a total head along the top, a seepage face low on the
    // left side, an infiltration on the top's left half.
    CGroundwaterBC head{kGroundwaterTotalHead, 58.0, 0, kHeadInterpolationNone};
    for (const int n : top) {
        CGroundwaterBCCommand command;
        command.nodes_resolved = 1;
        command.first_node = n;
        command.condition = &head;
        if (mesh.GetNode(n)->x() - model.origin.x > 50.0) mesh.ApplyNodalGroundwaterBC(command);
    }
    CGroundwaterBC seepage{kGroundwaterUnknown, 0.0, 1, kHeadInterpolationNone};
    for (const int n : ExternalNodes(model, [&](double x, double y) { return near(x, 0) && y > 0 && y < 20; })) {
        CGroundwaterBCCommand command;
        command.nodes_resolved = 1;
        command.first_node = n;
        command.condition = &seepage;
        mesh.ApplyNodalGroundwaterBC(command);
    }
    CGroundwaterBC rain{kGroundwaterNormalInfiltration, 0.002, 0, kHeadInterpolationNone};
    CGroundwaterBCCommand along;
    along.nodes_resolved = 1;
    along.first_node = top.front();
    along.second_node = top[top.size() / 3];
    along.condition = &rain;
    mesh.ApplyGroundwaterBCAlongPath(along);
    return drawn;
}

// The settings a document's hook 1 hands out.
class SettingsOfModel : public CProjectSettingsHook {
public:
    explicit SettingsOfModel(CProjectSettings* settings) : settings_(settings) {}
    CProjectSettings* GetProjectSettings() const override { return settings_; }

private:
    CProjectSettings* settings_;
};

// A view of the world box on an image of the size and resolution, printing
// or not, with the view's display record and the model's settings hooked in.
struct MeshView {
    MeshView(CProjectSettings* settings, plat::Size size, int dpi, bool printing, const DPoint& top_left,
             double world_width, double world_height)
        : image(size.cx, size.cy, plat::rgb(255, 255, 255)), dc(image, dpi), hook(settings) {
        dc.set_printing(printing);
        mapper.attach(nullptr, &units, nullptr, nullptr, "Test");
        mapper.set_world_origin(top_left.x, top_left.y);
        mapper.set_world_size(world_width, world_height);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(size.cx, size.cy);
        mapper.set_hook(&options, 0, true);
        mapper.set_hook(&hook, 1, true);
    }

    // Both of the mesh's passes through the drawing layer, as the document
    // draws its entities.
    void Draw(CFEMesh& mesh) {
        GKT_EntityManager manager;
        manager.add_entity(&mesh, false);
        manager.draw_pass(dc, &mapper, kPassAll);
        manager.detach_entity(&mesh);
    }

    plat::Image image;
    plat::CairoDc dc;
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;
    CModelDisplayOptions options;
    SettingsOfModel hook;
};

}  // namespace model_mesh_test
