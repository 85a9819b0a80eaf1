#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/random_models.h"
#include "mesh/generator/tests/sample_models.h"
#include "tests/fixtures/mesh_point_sets.h"

namespace {

using mesh_checks::DividedEvery;
using random_models::Model;

// FNV-1a over everything a mesh gives its callers in order: each node's
// coordinates (their bits) and flags, each element in ring order with its
// corners, midside nodes, pairing and marks, and each edge in queue order.
class Checksum {
public:
    void Add(const void* data, std::size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001B3ull;
    }
    void Add(int v) { Add(&v, sizeof v); }
    void Add(double v) { Add(&v, sizeof v); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t MeshChecksum(const QXMesh& mesh) {
    Checksum sum;
    sum.Add(mesh.GetNodeCount());
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode* n = mesh.GetNode(i);
        sum.Add(n->x());
        sum.Add(n->y());
        sum.Add(int(n->boundary) | int(n->midside) << 1 | int(n->duplicate) << 2);
    }
    sum.Add(mesh.GetTriangleCount());
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        for (int k = 0; k < 3; ++k) {
            sum.Add(e->corners[std::size_t(k)]);
            sum.Add(e->midsides[std::size_t(k)]);
        }
        sum.Add(int(e->pairing) | int(e->outside) << 8 | int(e->inside_excavation) << 9 | int(e->joint_flag) << 10);
    }
    sum.Add(mesh.GetEdgeCount());
    // The queue is circular; it is taken from its head towards the previous.
    if (const CMeshEdge* head = mesh.GetQueueHead()) {
        const CMeshEdge* e = head;
        do {
            sum.Add(e->tail);
            sum.Add(e->head);
            sum.Add(e->midside);
            e = e->queue_prev;
        } while (e != head);
    }
    sum.Add(mesh.GetElementType());
    sum.Add(mesh.GetJointElementCount());
    return sum.value();
}

struct Entry {
    const char* name;
    std::function<Model()> model;
    int mesh_type;
    int quadrilateral;
    bool midside;
    DPoint at;
    std::uint64_t checksum;
};

using sample_models::Tunnel;

// The line's ends are vertices of the outline.
Model TunnelWithMaterialLine(double s) {
    Model m = Tunnel(s);
    m.external = DividedEvery({{0, 0}, {100, 0}, {100, 45}, {100, 60}, {0, 60}, {0, 45}}, 2.0);
    m.lines.push_back({DividedEvery({{0, 45}, {100, 45}}, s, false), kLineKindMaterial});
    return m;
}

Model Box(double s) { return sample_models::BoxWithExcavation(s); }

Model Slope(double s) {
    Model m = sample_models::SlopeWithThreeMaterialLines(s);
    m.lines.pop_back();
    return m;
}

// An open joint across and a closed one that crosses it.
Model Jointed(double s) {
    Model m = sample_models::Jointed(s);
    m.lines.push_back({DividedEvery({{2, 1}, {8, 5}}, s, false), kLineKindJointClosed});
    return m;
}

// A circular opening of radius 10 with many vertices in a 60-wide square:
// the graded grid refines far down around the circle.
Model FineCircle(int vertices) {
    return {DividedEvery({{-30, -30}, {30, -30}, {30, 30}, {-30, 30}}, 6.0),
            {mesh_point_sets::Circle(0, 0, 10, vertices)},
            {}};
}

Model CircleOnly(int vertices) { return {{}, {mesh_point_sets::Circle(0, 0, 3, vertices)}, {}}; }

const DPoint kOrigin{0, 0};
const DPoint kFar{500000, 4500000};

}  // namespace

// The same input gives the same nodes, elements and numbering as the
// generator gave when these sums were taken: a change meant to make the
// generator quicker or smaller must leave every one of them as it is.
TEST(MeshChecksum, GenerationGivesTheMeshesItAlwaysGave) {
    const Entry entries[] = {
        {"tunnel T3", [] { return Tunnel(0.5); }, kMeshTypeGraded, 0, false, kOrigin, 0xfd31b67becd533b6ull},
        {"tunnel T3 far", [] { return Tunnel(0.5); }, kMeshTypeGraded, 0, false, kFar, 0xcabe878b6624565cull},
        {"tunnel T6", [] { return Tunnel(0.7); }, kMeshTypeGraded, 0, true, kOrigin, 0x1ab530a4aa918abdull},
        {"tunnel Q4", [] { return Tunnel(0.7); }, kMeshTypeGraded, 1, false, kOrigin, 0xa691f63e79ca614eull},
        {"tunnel Q8 far", [] { return Tunnel(0.7); }, kMeshTypeGraded, 1, true, kFar, 0xa739c4c893b78f4aull},
        {"tunnel with line T3", [] { return TunnelWithMaterialLine(0.6); }, kMeshTypeGraded, 0, false, kOrigin,
         0x780ca6d60b629586ull},
        {"box uniform T3", [] { return Box(0.05); }, kMeshTypeUniform, 0, false, kOrigin, 0xf4f399b32884c067ull},
        {"box uniform Q4 far", [] { return Box(0.05); }, kMeshTypeUniform, 1, false, kFar, 0x45a5221006e0d2c3ull},
        {"slope T6", [] { return Slope(0.25); }, kMeshTypeGraded, 0, true, kOrigin, 0x1428ac958e36b79aull},
        {"slope Q4", [] { return Slope(0.25); }, kMeshTypeGraded, 1, false, kOrigin, 0xa5025d375aeaca12ull},
        {"jointed T3", [] { return Jointed(0.25); }, kMeshTypeGraded, 0, false, kOrigin, 0x86e3b511323dee8bull},
        // Once refused with quadrilaterals: it came out as triangles.
        {"jointed Q8 far", [] { return Jointed(0.25); }, kMeshTypeGraded, 1, true, kFar, 0x73b68e766ac451b9ull},
        {"fine circle T3", [] { return FineCircle(3000); }, kMeshTypeGraded, 0, false, kOrigin,
         0x1331685b7b856bc2ull},
        {"radial T3", [] { return CircleOnly(48); }, kMeshTypeRadial, 0, false, kOrigin, 0xb25a4415aea48365ull},
        {"radial Q4 far", [] { return CircleOnly(48); }, kMeshTypeRadial, 1, false, kFar, 0x0024521bb9ec95c9ull},
        {"no interior nodes", [] { return Slope(0.5); }, kMeshTypeNone, 0, false, kOrigin, 0x2fc52e525ef3337aull},
        {"outline 1 T3", [] { return random_models::Outline(1); }, kMeshTypeGraded, 0, false, kOrigin,
         0x70b4f46f2704def3ull},
        {"outline 2 T6 far", [] { return random_models::Outline(2); }, kMeshTypeGraded, 0, true, kFar,
         0x815bebd57455d105ull},
        {"outline 3 Q4", [] { return random_models::Outline(3); }, kMeshTypeGraded, 1, false, kOrigin,
         0x3190a0e0658119feull},
        {"outline 4 uniform T3", [] { return random_models::Outline(4); }, kMeshTypeUniform, 0, false, kOrigin,
         0x4c712d46a7df0c0bull},
        {"layered 1 T3", [] { return random_models::Layered(1); }, kMeshTypeGraded, 0, false, kOrigin,
         0x7293d417ff024b42ull},
        {"layered 2 Q4 far", [] { return random_models::Layered(2); }, kMeshTypeGraded, 1, false, kFar,
         0x45f3a3addee0a0c4ull},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        QXMesh mesh;
        ASSERT_TRUE(random_models::Generate(mesh, entry.model(), entry.at, entry.mesh_type, entry.quadrilateral,
                                            entry.midside))
            << mesh.GetErrorText();
        mesh_checks::ExpectConsistent(mesh);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxull", (unsigned long long)MeshChecksum(mesh));
        EXPECT_EQ(MeshChecksum(mesh), entry.checksum) << "the mesh's checksum is now " << text;
    }
}
