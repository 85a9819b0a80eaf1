/*
 * Checks the quality figures a mesh computes for its elements, and how its quality settings travel
 * to the registry and back. The statistics tests build shapes whose ratios and angles can be
 * worked out by hand, set limits and divisions on the mesh, and let ComputeQualityStatistics fill
 * a CMeshQualityStatistics with counts and with lists sampled from the worst element on. The
 * defaults tests write through ExchangeMeshQualityDefaults with true, or straight into the key,
 * and read with false into a fresh mesh. Their registry store lives in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/registry.h"
#include "model/meshes/fe_mesh.h"
#include "model/meshes/mesh_quality_defaults.h"
#include "model/meshes/tests/hand_meshes.h"
#include "platform/testing/temp_folder.h"
#include "plat/registry_store.h"

namespace {

using model_mesh_test::AddLooseTriangle;
using model_mesh_test::AddQuadGrid;

// n right triangles with legs 1 and 1 + k / 10 (k = 0 .. n - 1): triangle k
// has the side ratio sqrt(1 + h^2) and the smallest angle atan(1 / h), both
// worse as k grows, and a right angle.
double LegOf(int k) { return 1.0 + k / 10.0; }

// The triangles stand 10 apart and are 1 wide, so they never touch, however tall they get.
void AddRightTriangles(CFEMesh& mesh, int n) {
    for (int k = 0; k < n; ++k) {
        const double x = 10.0 * k;
        AddLooseTriangle(mesh, {x, 0}, {x + 1, 0}, {x, LegOf(k)});
    }
}

// Entry i of a list is the element at position i * elements / divisions, rounded down. With 95
// elements and 10 divisions entry 1 is 9.5, so position 9; with 3 elements entries 0 to 3 all give
// position 0, so a mesh with fewer elements than divisions repeats them.
TEST(MeshQualityStatistics, ListsSampleTheSortedElementsFromTheWorst) {
    struct Case {
        int elements;
        int divisions;
        std::vector<int> positions;  // in the lists sorted worst first
    };
    const Case cases[] = {
        {95, 10, {0, 9, 19, 28, 38, 47, 57, 66, 76, 85}},
        {3, 10, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {4, 2, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        CFEMesh mesh;
        AddRightTriangles(mesh, c.elements);
        mesh.SetQualityStatDivisions(c.divisions);
        CMeshQualityStatistics s;
        mesh.ComputeQualityStatistics(&s);
        EXPECT_EQ(s.element_count, c.elements);
        ASSERT_EQ(s.side_ratios.size(), c.positions.size());
        ASSERT_EQ(s.min_angles.size(), c.positions.size());
        ASSERT_EQ(s.max_angles.size(), c.positions.size());
        // The tallest triangle is the worst: with 95 elements position 0 is triangle 94, whose leg
        // is 10.4.
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            // Position o of the sorted lists is triangle n - 1 - o.
            const double h = LegOf(c.elements - 1 - c.positions[i]);
            EXPECT_NEAR(s.side_ratios[i], std::sqrt(1 + h * h), 1e-12) << i;
            EXPECT_NEAR(s.min_angles[i], std::atan(1 / h) * 180 / M_PI, 1e-9) << i;
            EXPECT_NEAR(s.max_angles[i], 90.0, 1e-9) << i;
        }
    }
}

// An element counts once as poor however many limits it fails, and once under each limit it does
// fail. The degenerate triangle shows both: its ratio and smallest angle fail, which makes two
// counts but one poor element, while its largest angle of 0 passes the limit of 120.
TEST(MeshQualityStatistics, EachShapeCountsForTheLimitsItFails) {
    struct Case {
        const char* name;
        DPoint a, b, c;
        double min_angle_limit;  // of the triangles; the others are the defaults
        // Expected measures: the longest side over the shortest, then the smallest and largest
        // angle in degrees.
        double ratio, smallest, largest;
        int poor, ratio_count, min_count, max_count;
    };
    const double h = std::sqrt(3.0) / 2;
    const Case cases[] = {
        {"equilateral", {0, 0}, {1, 0}, {0.5, h}, 20, 1.0, 60, 60, 0, 0, 0, 0},
        {"right isosceles", {0, 0}, {1, 0}, {0, 1}, 20, std::sqrt(2.0), 45, 90, 0, 0, 0, 0},
        {"right isosceles, 50 degrees", {0, 0}, {1, 0}, {0, 1}, 50, std::sqrt(2.0), 45, 90, 1, 0, 1, 0},
        {"obtuse", {0, 0}, {4, 0}, {2, 0.5}, 10, 4 / std::hypot(2, 0.5), std::atan(0.25) * 180 / M_PI,
         180 - 2 * std::atan(0.25) * 180 / M_PI, 1, 0, 0, 1},
        // Its corners' cosines are the largest double: angles of 0, not "not a number".
        {"degenerate", {3, 3}, {3, 3}, {3, 3}, 20, DBL_MAX, 0, 0, 1, 1, 1, 0},
    };
    // Near 4500000 neighbouring doubles are about 1e-9 apart, so the corners get rounded there.
    // That is why the tolerances below are wider than in the test above.
    for (const DPoint origin : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (origin.x != 0 ? " far out" : ""));
            CFEMesh mesh;
            const auto at = [&](const DPoint& p) { return DPoint{origin.x + p.x, origin.y + p.y}; };
            AddLooseTriangle(mesh, at(c.a), at(c.b), at(c.c));
            mesh.SetTriangleQualityLimits(10, c.min_angle_limit, 120);
            // One division leaves a single entry in each list, the measures of the only element.
            mesh.SetQualityStatDivisions(1);
            CMeshQualityStatistics s;
            mesh.ComputeQualityStatistics(&s);
            EXPECT_EQ(s.element_count, 1);
            EXPECT_EQ(s.poor_count, c.poor);
            EXPECT_EQ(s.side_ratio_count, c.ratio_count);
            EXPECT_EQ(s.min_angle_count, c.min_count);
            EXPECT_EQ(s.max_angle_count, c.max_count);
            ASSERT_EQ(s.side_ratios.size(), 1u);
            // DBL_MAX stands for a ratio that cannot be formed, so it is compared exactly and not
            // within a tolerance.
            if (c.ratio == DBL_MAX) {
                EXPECT_EQ(s.side_ratios[0], DBL_MAX);
            } else {
                EXPECT_NEAR(s.side_ratios[0], c.ratio, 1e-6);
            }
            EXPECT_NEAR(s.min_angles[0], c.smallest, 1e-5);
            EXPECT_NEAR(s.max_angles[0], c.largest, 1e-5);
        }
    }
}

// The mesh's own kind selects the limits: impossible triangle limits leave the squares unmarked
// until the same numbers are set for quadrilaterals.
TEST(MeshQualityStatistics, QuadrilateralsAreTestedWithTheirOwnLimits) {
    CFEMesh mesh;
    AddQuadGrid(mesh, {500000, 4500000}, 3, 2);
    // Limits no square could pass, for the triangles only.
    mesh.SetTriangleQualityLimits(0.5, 95, 85);
    CMeshQualityStatistics s;
    mesh.ComputeQualityStatistics(&s);
    EXPECT_EQ(s.element_count, 6);
    EXPECT_EQ(s.poor_count, 0);
    // The divisions were left at their default of 10, so six elements still give ten entries.
    ASSERT_EQ(s.min_angles.size(), 10u);
    EXPECT_NEAR(s.min_angles[0], 90.0, 1e-6);
    EXPECT_NEAR(s.max_angles[9], 90.0, 1e-6);
    EXPECT_NEAR(s.side_ratios[0], 1.0, 1e-9);
    // A square has ratio 1 and angles of 90, so it fails all three: 1 is above 0.5, 90 is below 95
    // and above 85. Six elements stay six poor ones, not eighteen.
    mesh.SetQuadQualityLimits(0.5, 95, 85);
    mesh.ComputeQualityStatistics(&s);
    EXPECT_EQ(s.poor_count, 6);
    EXPECT_EQ(s.side_ratio_count, 6);
    EXPECT_EQ(s.min_angle_count, 6);
    EXPECT_EQ(s.max_angle_count, 6);
}

// The struct is filled with marks beforehand. The counts are always overwritten, while the lists
// are replaced only when there are both elements and divisions, so the 7 has to survive both
// calls.
TEST(MeshQualityStatistics, WithoutDivisionsOrElementsTheListsStayAsTheyWere) {
    CMeshQualityStatistics s;
    s.min_angles = {7};
    s.poor_count = 5;
    CFEMesh empty;
    empty.ComputeQualityStatistics(&s);
    EXPECT_EQ(s.poor_count, 0);
    EXPECT_EQ(s.element_count, 0);
    EXPECT_EQ(s.min_angles, std::vector<double>{7});
    CFEMesh mesh;
    AddRightTriangles(mesh, 4);
    mesh.SetQualityStatDivisions(0);
    mesh.ComputeQualityStatistics(&s);
    EXPECT_EQ(s.element_count, 4);
    EXPECT_EQ(s.min_angles, std::vector<double>{7});
    EXPECT_TRUE(s.max_angles.empty());
    // A null result pointer is accepted; the call just has to return.
    mesh.ComputeQualityStatistics(nullptr);
}

class MeshQualityDefaultsTest : public ::testing::Test {
protected:
    static constexpr const char* kAppKey = "Software\\Orvexa\\Quarvel 6.0\\Model\\";
    // kAppKey ends with a backslash, so the name can simply be appended to form the subkey that
    // the exchange uses.
    std::string Key() const { return std::string(kAppKey) + "MeshQuality"; }

    TempFolder folder{"mesh-quality"};
    plat::RegistryStore store{folder.path()};
    // Holds a pointer to the store, which in turn is built from the folder's path, so the three
    // have to stay in this order.
    CUserSettingsKey user{&store, kAppKey};
};

struct QualityValues {
    bool highlight;
    int divisions;
    double ratio, low, high;
    // An exact comparison. NaN equals nothing, not even itself, so a NaN that slipped into a mesh
    // would make the test fail.
    friend bool operator==(const QualityValues&, const QualityValues&) = default;
};

QualityValues TriangleValues(const QXMesh& mesh) {
    QualityValues v{mesh.GetQualityHighlight(), mesh.GetQualityStatDivisions(), 0, 0, 0};
    mesh.GetTriangleQualityLimits(v.ratio, v.low, v.high);
    return v;
}

// Highlight and divisions are the same for both kinds of mesh; the three limits are what differs
// from TriangleValues.
QualityValues QuadValues(const QXMesh& mesh) {
    QualityValues v{mesh.GetQualityHighlight(), mesh.GetQualityStatDivisions(), 0, 0, 0};
    mesh.GetQuadQualityLimits(v.ratio, v.low, v.high);
    return v;
}

// The key does not record which kind of mesh wrote it: values saved from triangles are later taken
// by a quadrilateral mesh as its own limits.
TEST_F(MeshQualityDefaultsTest, FiveValuesGoToTheRegistryAndComeBackForTheMeshesKind) {
    CFEMesh triangles;
    AddRightTriangles(triangles, 1);
    triangles.SetQualityHighlight(false);
    triangles.SetQualityStatDivisions(25);
    triangles.SetTriangleQualityLimits(4.5, 15, 150);
    ASSERT_TRUE(ExchangeMeshQualityDefaults(true, triangles, user));

    std::vector<plat::RegistryValue> values;
    ASSERT_TRUE(store.list_values(plat::HKEY_CURRENT_USER, Key(), values).ok());
    std::vector<std::string> names;
    for (const auto& v : values) names.push_back(v.name);
    // Compares the order in which the store lists the values as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"m_hilight", "m_num_stats_divisions", "m_max_element_ratio",
                                               "m_min_angle", "m_max_angle"}));
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(Key(), false, plat::KEY_READ));
    // The fallback 7 tells a stored 0 apart from a value that is absent.
    EXPECT_EQ(registry.read_int("m_hilight", 7), 0);
    EXPECT_EQ(registry.read_long("m_num_stats_divisions", 0), 25);
    EXPECT_EQ(registry.read_double("m_min_angle", 0), 15.0);

    // A triangle mesh takes them as its triangle limits, a quadrilateral
    // mesh as its quadrilateral limits.
    CFEMesh fresh_triangles;
    ASSERT_TRUE(ExchangeMeshQualityDefaults(false, fresh_triangles, user));
    EXPECT_EQ(TriangleValues(fresh_triangles), (QualityValues{false, 25, 4.5, 15, 150}));
    // The limits of the other kind keep the program's defaults, here 10, 45 and 135, while the
    // shared highlight and divisions do change.
    EXPECT_EQ(QuadValues(fresh_triangles), (QualityValues{false, 25, 10, 45, 135}));
    CFEMesh quads;
    AddQuadGrid(quads, {0, 0}, 1, 1);
    ASSERT_TRUE(ExchangeMeshQualityDefaults(false, quads, user));
    EXPECT_EQ(QuadValues(quads), (QualityValues{false, 25, 4.5, 15, 150}));
    EXPECT_EQ(TriangleValues(quads), (QualityValues{false, 25, 10, 20, 120}));
}

// The result tells whether the key was there, not whether its values were usable: without a key it
// is false, and with one it is true even if nothing could be taken. Values are judged one by one,
// so a bad one costs only itself. For divisions 0 is accepted, but 1, negative numbers and
// anything above 1000000 are not.
TEST_F(MeshQualityDefaultsTest, UnusableValuesAndAMissingKeyLeaveTheMeshAsItWas) {
    CFEMesh mesh;
    const QualityValues defaults{true, 10, 10, 20, 120};
    // No key: nothing is read and nothing made.
    EXPECT_FALSE(ExchangeMeshQualityDefaults(false, mesh, user));
    EXPECT_EQ(TriangleValues(mesh), defaults);
    EXPECT_FALSE(store.key_exists(plat::HKEY_CURRENT_USER, Key()));

    struct Case {
        const char* name;
        std::function<void(GKT_Registry&)> write;
        QualityValues read;
    };
    const Case cases[] = {
        {"nothing stored", [](GKT_Registry&) {}, defaults},
        {"a text for a number", [](GKT_Registry& r) { r.write_string("m_max_element_ratio", "12"); }, defaults},
        {"not a number", [](GKT_Registry& r) { r.write_double("m_min_angle", std::nan("")); }, defaults},
        {"infinite", [](GKT_Registry& r) { r.write_double("m_max_angle", INFINITY); }, defaults},
        {"the flag as a text", [](GKT_Registry& r) { r.write_string("m_hilight", "0"); }, defaults},
        {"1 division", [](GKT_Registry& r) { r.write_long("m_num_stats_divisions", 1); }, defaults},
        {"negative divisions", [](GKT_Registry& r) { r.write_long("m_num_stats_divisions", -4); }, defaults},
        {"too many divisions", [](GKT_Registry& r) { r.write_long("m_num_stats_divisions", 1000001); }, defaults},
        {"0 divisions", [](GKT_Registry& r) { r.write_long("m_num_stats_divisions", 0); },
         QualityValues{true, 0, 10, 20, 120}},
        {"a flag above 0", [](GKT_Registry& r) { r.write_int("m_hilight", 3); }, defaults},
        {"a flag of 0 and a ratio", [](GKT_Registry& r) {
             // Two of the five values are stored, so the result mixes them with defaults:
             // highlight off and ratio 6.5, with 10 divisions and the angles 20 and 120 unchanged.
             r.write_int("m_hilight", 0);
             r.write_double("m_max_element_ratio", 6.5);
         }, QualityValues{false, 10, 6.5, 20, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before has written; otherwise its values would be read again in
        // this one.
        store.delete_key(plat::HKEY_CURRENT_USER, Key());
        GKT_Registry registry(store);
        // True creates the key that was just deleted, so the case named "nothing stored" has an
        // existing but empty key.
        ASSERT_TRUE(registry.open_key(Key(), true, plat::KEY_ALL_ACCESS));
        c.write(registry);
        CFEMesh fresh;
        EXPECT_TRUE(ExchangeMeshQualityDefaults(false, fresh, user));
        EXPECT_EQ(TriangleValues(fresh), c.read);
    }
}

}  // namespace
