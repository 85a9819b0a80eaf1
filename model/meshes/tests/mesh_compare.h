/*
 * Checks that two meshes hold the same data and reports differences as gtest failures.
 * ExpectSameMesh runs the node, element and infinite element checks in turn. Each of these asserts
 * the counts its loops index by first, so a mismatch ends that check instead of reading past the
 * shorter mesh. An ASSERT leaves only the function it stands in, so later checks still run.
 * Coordinates, values and displacements are compared by their bits, so even a rounding difference
 * fails.
 */
#pragma once

// A comparison of two meshes through what the meshes answer about
// themselves, never through their files: the loaded mesh of a round trip
// against the saved one.

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/infinite_element.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/stage_mesh.h"

namespace mesh_compare {

// Differs from == in two ways: 0.0 and -0.0 do not match here, while a NaN matches a NaN with the
// same bits.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Binary mode keeps line endings untranslated. A file that cannot be opened gives an empty vector,
// not an error.
inline std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nodes bit for bit with their flags, values and restraints.
inline void ExpectSameNodes(const QXMesh& a, const QXMesh& b) {
    ASSERT_EQ(a.GetNodeCount(), b.GetNodeCount());
    // The node count is the exclusive end of the index range, and indices below kFirstMeshNode are
    // skipped.
    for (int i = kFirstMeshNode; i < a.GetNodeCount(); ++i) {
        const CMeshNode* p = a.GetNode(i);
        const CMeshNode* q = b.GetNode(i);
        EXPECT_TRUE(SameBits(p->x(), q->x()) && SameBits(p->y(), q->y())) << "node " << i;
        EXPECT_EQ(p->midside, q->midside) << "node " << i;
        EXPECT_EQ(p->boundary, q->boundary) << "node " << i;
        EXPECT_TRUE(SameBits(p->value, q->value)) << "node " << i;
        EXPECT_EQ(p->restraint, q->restraint) << "node " << i;
        EXPECT_TRUE(SameBits(p->dx, q->dx) && SameBits(p->dy, q->dy)) << "node " << i;
        // Both must agree before any staging is read: past this line p's answer holds for q too,
        // so one test is enough for both GetStaging calls.
        ASSERT_EQ(p->HasStaging(), q->HasStaging()) << "node " << i;
        if (!p->HasStaging()) continue;
        const CStagedRestraint& s = p->GetStaging();
        const CStagedRestraint& t = q->GetStaging();
        EXPECT_EQ(s.use_both, t.use_both) << "node " << i;
        EXPECT_EQ(s.staged, t.staged) << "node " << i;
        // All stages are compared, also those beyond the model's last, as no stage count is passed
        // in.
        for (int stage = 0; stage < kStageCount; ++stage) {
            EXPECT_TRUE(SameBits(*s.factor1.GetAt(stage), *t.factor1.GetAt(stage)) &&
                        SameBits(*s.factor2.GetAt(stage), *t.factor2.GetAt(stage)) &&
                        *s.free1.GetAt(stage) == *t.free1.GetAt(stage) &&
                        *s.free2.GetAt(stage) == *t.free2.GetAt(stage))
                << "node " << i << " stage " << stage;
        }
    }
}

// The compact element arrays: the same nodes in each entry and the same
// material in each of the first stages.
inline void ExpectSameElements(QXMesh& a, QXMesh& b, int stages) {
    const int count = a.BuildElementArray();
    ASSERT_EQ(count, b.BuildElementArray());
    EXPECT_EQ(a.GetElementType(), b.GetElementType());
    std::array<int, kStageCount> ma{}, mb{};
    for (int k = 0; k < count; ++k) {
        int na[8], nb[8], m = 0;
        // With -1 in both arrays, entries that GetElementNodes leaves unwritten compare equal, so
        // all eight can be compared for elements with fewer nodes.
        std::fill(std::begin(na), std::end(na), -1);
        std::fill(std::begin(nb), std::end(nb), -1);
        ASSERT_EQ(a.GetElementNodes(k, 0, m, na, false), b.GetElementNodes(k, 0, m, nb, false)) << "element " << k;
        EXPECT_TRUE(std::equal(std::begin(na), std::end(na), std::begin(nb))) << "element " << k;
        ASSERT_TRUE(a.GetElementStageMaterials(k, ma.data()) && b.GetElementStageMaterials(k, mb.data()));
        // stages must not exceed kStageCount, the size of both arrays. With stages at 3, entries 0
        // to 2 are compared and later ones may differ.
        EXPECT_TRUE(std::equal(ma.begin(), ma.begin() + stages, mb.begin())) << "element " << k;
    }
    a.FreeElementArray();
    b.FreeElementArray();
}

// Records are matched by index, so the same infinite nodes in another order count as a difference.
inline void ExpectSameInfiniteElements(const QXMesh& a, const QXMesh& b) {
    EXPECT_EQ(a.HasInfiniteElements(), b.HasInfiniteElements());
    ASSERT_EQ(a.GetInfiniteNodeCount(), b.GetInfiniteNodeCount());
    for (int i = 0; i < a.GetInfiniteNodeCount(); ++i) {
        const CMeshInfiniteNode* p = a.GetInfiniteNodeRecord(i);
        const CMeshInfiniteNode* q = b.GetInfiniteNodeRecord(i);
        EXPECT_EQ(p->mesh_node, q->mesh_node) << "infinite node " << i;
        EXPECT_EQ(p->id, q->id) << "infinite node " << i;
        EXPECT_TRUE(SameBits(p->x, q->x) && SameBits(p->y, q->y)) << "infinite node " << i;
    }
    ASSERT_EQ(a.GetInfiniteElementCount(), b.GetInfiniteElementCount());
    for (int i = 0; i < a.GetInfiniteElementCount(); ++i) {
        std::array<int, 6> p{}, q{};
        EXPECT_EQ(a.GetInfiniteElementNodes(i, p.data()), b.GetInfiniteElementNodes(i, q.data()));
        EXPECT_EQ(p, q) << "infinite element " << i;
    }
}

// Not called by ExpectSameMesh, which takes plain QXMesh references; a test that needs the pore
// pressures calls this as well.
inline void ExpectSamePorePressures(const CStageMesh& a, const CStageMesh& b, int stages) {
    for (int s = 0; s < stages; ++s) {
        const std::vector<double>& p = a.GetNodalPorePressures(s);
        const std::vector<double>& q = b.GetNodalPorePressures(s);
        ASSERT_EQ(p.size(), q.size()) << "stage " << s;
        // One comparison of raw bytes covers all nodes, so a failure names the stage but not the
        // node.
        EXPECT_EQ(std::memcmp(p.data(), q.data(), p.size() * sizeof(double)), 0) << "stage " << s;
    }
}

inline void ExpectSameMesh(QXMesh& a, QXMesh& b, int stages) {
    ExpectSameNodes(a, b);
    ExpectSameElements(a, b, stages);
    ExpectSameInfiniteElements(a, b);
    EXPECT_EQ(a.GetMappedRegionCount(), b.GetMappedRegionCount());
}

}  // namespace mesh_compare
