/*
 * Checks CMaterialMesh, a coarse mesh made on boundary nodes only, which records for each region
 * the material of every stage. Most tests build the two-region square of TwoRegions, change its
 * materials and read them back through Region and Materials, expecting a region to be uniform
 * throughout. Materials come in from loose triangles, from another mesh or from a window, and the
 * same triangles are written to and read from a text block. The last tests cover what the user
 * sees: region outlines, data tips and the marker. Stage indices start at 0 and material 0 means
 * excavated.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "model/meshes/material_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using Triangles = std::vector<CElementTriangle>;

// The 10 x 10 square divided at 1 and crossed at y = 5 by a material
// boundary, meshed on its boundary nodes only: a lower and an upper region.
struct TwoRegions {
    CMaterialMesh mesh;
    // A constructor cannot use the ASSERT macros, so the outcome of the meshing is kept here and
    // each test asserts on it before using the mesh.
    bool made = false;
    TwoRegions() {
        std::vector<DPoint> line;
        for (int k = 0; k <= 10; ++k) line.push_back({double(k), 5});
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        mesh.AddInternalBoundaryPoints(line, kLineKindMaterial);
        made = mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false);
    }
    // The finished elements in ring order whose centroid lies below or above the line.
    std::vector<const CMeshElement*> Region(bool lower) const {
        // Ring order is part of the result: the transfer tests take the front of this list as the
        // element that is asked first. Elements outside the model are left out, and so are those
        // with pairing 1.
        std::vector<const CMeshElement*> out;
        const CMeshElement* const head = mesh.GetFirstElement();
        const CMeshElement* e = head;
        do {
            if (!e->outside && e->pairing != 1 && (Centroid(e).y < 5.0) == lower) out.push_back(e);
            e = e->next;
        } while (e != head);
        return out;
    }
    // The mean of the three corners. The material boundary is made of element sides, so no element
    // straddles y = 5 and a centroid is strictly on one side of it.
    DPoint Centroid(const CMeshElement* e) const {
        DPoint c{0, 0};
        for (const int n : e->corners) {
            c.x += mesh.GetNode(n)->x() / 3.0;
            c.y += mesh.GetNode(n)->y() / 3.0;
        }
        return c;
    }
    std::array<int, kStageCount> Materials(const CMeshElement* e) const {
        std::array<int, kStageCount> m{};
        e->materials.CopyTo(m.data());
        return m;
    }
};

// Takes one material per stored stage; an empty list is a valid triangle that carries no
// materials.
CElementTriangle Triangle(DPoint a, DPoint b, DPoint c, std::vector<int> materials) {
    return {{a, b, c}, std::move(materials)};
}

// A small triangle round the point.
CElementTriangle Around(DPoint p, std::vector<int> materials) {
    // The point lies strictly inside, halfway up a triangle 0.1 wide and 0.1 high, small enough to
    // hold one centroid of these meshes and not its neighbours.
    return Triangle({p.x - 0.05, p.y - 0.05}, {p.x + 0.05, p.y - 0.05}, {p.x, p.y + 0.05}, std::move(materials));
}

// Strictly holds every point of the lower region below the line, none above.
CElementTriangle UnderTheLine(std::vector<int> materials) {
    // At x = 0 and x = 10 the slanted sides are at about y = -11.7, well under the square's
    // bottom, so every lower centroid is held with room to spare.
    return Triangle({-10, 5}, {5, -20}, {20, 5}, std::move(materials));
}

// Spreads a short list over all the stages by repeating its last value: {6, 5} gives 6, 5, 5 and
// so on. The list must not be empty, since size() - 1 would wrap round and the index would run
// past its end.
std::array<int, kStageCount> Stages(std::vector<int> first) {
    std::array<int, kStageCount> m{};
    for (std::size_t s = 0; s < m.size(); ++s) m[s] = first[std::min(s, first.size() - 1)];
    return m;
}

TEST(MaterialMeshTransfer, TheFirstHeldElementOfARegionDecidesTheWholeRegion) {
    // The probe is meshed exactly like the mesh of each case, so centroids taken from it stand for
    // the same elements there.
    TwoRegions probe;
    ASSERT_TRUE(probe.made);
    const std::vector<const CMeshElement*> lower = probe.Region(true);
    ASSERT_GT(lower.size(), 3u);
    const DPoint first = probe.Centroid(lower[0]), second = probe.Centroid(lower[1]);
    const DPoint later = probe.Centroid(lower.back());
    // The elements of a region are asked in ring order, and each takes the first triangle in the
    // array that holds its centroid. With the small triangle round a later element, the first
    // element is held by the large one only, so material 3 goes to the whole region although the
    // small triangle stands first in the array.
    struct Case {
        const char* name;
        Triangles triangles;
        std::array<int, kStageCount> lower, upper;
    } cases[] = {
        // Found in array order: the small triangle first decides where it
        // holds the first element, else the large one decides everywhere.
        {"a triangle round the first element", {Around(first, {4}), UnderTheLine({3})}, Stages({4}), Stages({9})},
        {"a triangle round a later element", {Around(later, {4}), UnderTheLine({3})}, Stages({3}), Stages({9})},
        {"only the second element held", {Around(second, {6, 5})}, Stages({6, 5}), Stages({9})},
        {"3 stored stages, the last repeated", {UnderTheLine({1, 2, 3})}, Stages({1, 2, 3}), Stages({9})},
        {"a triangle without materials holds nothing", {UnderTheLine({}), Around(first, {2})}, Stages({2}),
         Stages({9})},
        {"nothing held", {Around({30, 30}, {2})}, Stages({9}), Stages({9})},
        {"both regions", {Triangle({-10, 5.0001}, {20, 5.0001}, {5, 30}, {8, 0}), UnderTheLine({7})}, Stages({7}),
         Stages({8, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoRegions regions;
        ASSERT_TRUE(regions.made);
        // Material 9 appears in none of the triangles, so a region that still shows it was not
        // touched by the transfer.
        for (int e = 0; e < regions.mesh.GetElementCount(); ++e) regions.mesh.SetTriangleMaterialFromStage(e, 9, 0);
        regions.mesh.CopyMaterialsFromTriangles(c.triangles);
        for (const bool is_lower : {true, false}) {
            for (const CMeshElement* e : regions.Region(is_lower)) {
                EXPECT_EQ(regions.Materials(e), is_lower ? c.lower : c.upper) << (is_lower ? "lower" : "upper");
            }
        }
    }
}

TEST(MaterialMeshTransfer, ANewMeshTakesTheOldMeshsMaterialsForTheModelsStages) {
    TwoRegions old_mesh, new_mesh;
    ASSERT_TRUE(old_mesh.made && new_mesh.made);
    for (const CMeshElement* e : old_mesh.Region(false)) {
        // Region hands out const pointers while the setter wants a mutable element; the mesh
        // itself is not const, so the cast is allowed. The upper region gets material 2 from the
        // first stage and is excavated from stage index 3.
        old_mesh.mesh.SetTriangleMaterial(0, const_cast<CMeshElement*>(e), 2, true);
        old_mesh.mesh.SetTriangleMaterial(3, const_cast<CMeshElement*>(e), 0, true);
    }
    // Only the stage indices 0 to 2 are carried over and the last of them is repeated, so the
    // upper region is 2 in all stages.
    new_mesh.mesh.TransferMaterialsFrom(old_mesh.mesh, 3);
    // Stored for 3 stages: the excavation of the fourth does not come over.
    for (const CMeshElement* e : new_mesh.Region(false)) EXPECT_EQ(new_mesh.Materials(e), Stages({2}));
    // The lower region of the old mesh was never assigned anything, so it hands over the material
    // 1 it was generated with.
    for (const CMeshElement* e : new_mesh.Region(true)) EXPECT_EQ(new_mesh.Materials(e), Stages({1}));
}

TEST(MaterialMeshRegions, AWindowTakesRegionsWhollyInsideACrossingThoseItTouches) {
    // The materials start at 1 and 6 is assigned. A top of 5 lies exactly on the line between the
    // regions: the plain window holds the lower region wholly, while the crossing one also touches
    // the upper region's side and so takes both.
    struct Case {
        const char* name;
        double left, top, right, bottom;
        bool crossing;
        int stage;
        bool from_stage_on;
        bool changed;
        std::array<int, kStageCount> lower, upper;
    } cases[] = {
        {"window round the lower region", -1, 5, 11, -1, false, 0, true, true, Stages({6}), Stages({1})},
        {"crossing touching the upper side", -1, 5, 11, -1, true, 0, true, true, Stages({6}), Stages({6})},
        {"crossing inside an element", 2.4, 7.3, 2.5, 7.2, true, 0, true, true, Stages({1}), Stages({6})},
        {"window inside an element", 2.4, 7.3, 2.5, 7.2, false, 0, true, false, Stages({1}), Stages({1})},
        {"crossing element sides", 4.5, 8, 5.5, 5.5, true, 0, true, true, Stages({1}), Stages({6})},
        {"one stage only", -1, 11, 11, -1, false, 2, false, true, Stages({1}), Stages({1})},
        {"a stage outside the stages", -1, 11, 11, -1, false, kStageCount, true, false, Stages({1}), Stages({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoRegions regions;
        ASSERT_TRUE(regions.made);
        // The result tells whether any region was taken. A window inside an element holds no
        // region wholly, and stage kStageCount is one past the last, so both give false and change
        // nothing.
        EXPECT_EQ(regions.mesh.AssignMaterialToRegions(c.left, c.top, c.right, c.bottom, c.crossing, 6, c.stage,
                                                       c.from_stage_on),
                  c.changed);
        std::array<int, kStageCount> lower = c.lower, upper = c.upper;
        // The case for a single stage lists the untouched material 1; the 6 is put in here at
        // stage index 2, with 1 on either side of it.
        if (!c.from_stage_on) lower[2] = upper[2] = 6;
        for (const bool is_lower : {true, false}) {
            for (const CMeshElement* e : regions.Region(is_lower)) {
                EXPECT_EQ(regions.Materials(e), is_lower ? lower : upper) << (is_lower ? "lower" : "upper");
            }
        }
    }
    // A mesh that was never generated has no elements to walk, and the call must cope with that
    // and report no change.
    CMaterialMesh empty;
    EXPECT_FALSE(empty.AssignMaterialToRegions(-1, 11, 11, -1, true, 6, 0, true));
}

TEST(MaterialMeshRegions, RegionsAreConvexHullsFlaggedWhenEveryBoundaryNodeIsOnThem) {
    // Meshes an outline, with an opening if one is given, and returns its regions. The check
    // inside is an EXPECT because ASSERT can only be used in functions that return nothing.
    const auto regions_of = [](const std::vector<DPoint>& outline, const std::vector<DPoint>& excavation) {
        CMaterialMesh mesh;
        mesh.SetExternalBoundaryPoints(outline, false);
        if (!excavation.empty()) mesh.AddExcavationBoundaryPoints(excavation);
        EXPECT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false));
        std::vector<CMeshRegion> regions;
        mesh.FindRegions(regions);
        return regions;
    };
    // A rectangle with nodes along its sides: its four corners, flag 1.
    std::vector<CMeshRegion> square = regions_of(mesh_checks::SquareOutline(), {});
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].valid, 1);
    // The nodes between the corners lie on the hull's sides, which keeps the region valid, but
    // they are not corners and drop out of the outline.
    EXPECT_EQ(square[0].outline.size(), 4u);
    // An L: the inner corner lies inside the hull.
    std::vector<CMeshRegion> l_shape = regions_of({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, {});
    ASSERT_EQ(l_shape.size(), 1u);
    EXPECT_EQ(l_shape[0].valid, 0);
    // Of the six corners, (5, 5) lies inside the hull. It is missing from the outline and, being a
    // boundary node off the hull, clears the flag.
    EXPECT_EQ(l_shape[0].outline.size(), 5u);
    // A square opening: the ring round it is no valid region, the opening is.
    std::vector<CMeshRegion> nested = regions_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    ASSERT_EQ(nested.size(), 2u);
    // The hull of the ring is the whole square, and the four corners of the opening lie inside it,
    // so the ring has flag 0 and the opening 1. Adding the flags keeps the check free of the order
    // of the regions.
    int valid = 0;
    for (const CMeshRegion& r : nested) valid += r.valid;
    EXPECT_EQ(valid, 1);
}

TEST(MaterialMeshRegions, APointPicksTheSmallestOutlineAroundIt) {
    CMaterialMesh mesh;
    mesh.SetExternalBoundaryPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    mesh.AddExcavationBoundaryPoints({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false));
    // The point (5, 5) lies in both outlines, the opening's of 4 x 4 = 16 and the ring's hull of
    // 10 x 10 = 100, and the smaller wins. The hull does not leave out the opening, so (1, 1)
    // gives 100 and not 84.
    struct Case {
        DPoint at;
        bool found;
        double area;
    } cases[] = {{{5, 5}, true, 16.0}, {{1, 1}, true, 100.0}, {{11, 5}, false, 0.0}};
    for (const Case& c : cases) {
        std::vector<DPoint> outline;
        EXPECT_EQ(mesh.FindRegionAt(c.at, outline), c.found);
        if (!c.found) continue;
        CPointList polygon;
        for (const DPoint& p : outline) polygon.append(p);
        double area = 0.0;
        ASSERT_TRUE(PolygonArea(polygon, area));
        EXPECT_DOUBLE_EQ(area, c.area) << c.at.x << "," << c.at.y;
    }
}

// One routine both writes and reads, so it takes its arguments as changeable; the triangles are
// passed by value to keep the caller's own out of reach. The false given to the section selects
// writing.
std::vector<std::string> WriteBlock(Triangles triangles, int stages) {
    GKT_FileSection section(false, "materials mesh");
    EXPECT_TRUE(CMaterialMesh::SerializeMaterials(section, triangles, &stages));
    return section.lines();
}

bool ReadBlock(const std::vector<std::string>& lines, Triangles& triangles, int& stages) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    GKT_TextFile file;
    // The block has to be closed by its end line before the section collects it from the text.
    file.open_text(text + "materials mesh end:\n");
    GKT_FileSection section(true, "materials mesh");
    section.exchange_with_file(file);
    return CMaterialMesh::SerializeMaterials(section, triangles, &stages);
}

TEST(MaterialMeshBlock, TrianglesAndTheirStagesComeBackFromTheirLines) {
    // The large coordinates show that small fractions survive next to big numbers: .125 and .375
    // are exact in binary and must come back bit for bit. Values such as 0.1 are not exact, so
    // they only return equal if enough digits are written.
    const Triangles triangles = {
        Triangle({500000.125, 4500000.375}, {500010.0, 4500000.0}, {500000.0, 4500010.0}, {1, 0, 3}),
        Triangle({0.1, 0.2}, {0.3, 0.2}, {0.2, 0.4}, {2, 2, 40}),
    };
    const std::vector<std::string> lines = WriteBlock(triangles, 3);
    const auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("num elements: 2"));
    EXPECT_TRUE(has("num valid stages: 3"));
    EXPECT_TRUE(has("element 1 start"));
    EXPECT_TRUE(has("P1: 500000.125, 4500000.375"));
    EXPECT_TRUE(has("stage 3: 40"));
    Triangles read;
    int stages = 0;
    ASSERT_TRUE(ReadBlock(lines, read, stages));
    EXPECT_EQ(stages, 3);
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(read[i].corners[std::size_t(k)].x, triangles[i].corners[std::size_t(k)].x);
            EXPECT_EQ(read[i].corners[std::size_t(k)].y, triangles[i].corners[std::size_t(k)].y);
        }
        EXPECT_EQ(read[i].materials, triangles[i].materials);
    }
    // Writing what was read gives the same lines, so repeated saving and loading does not let the
    // numbers drift.
    EXPECT_EQ(WriteBlock(read, stages), lines);

    // No stages: no stage lines, and nothing to hand over.
    const std::vector<std::string> none = WriteBlock(triangles, 0);
    EXPECT_EQ(std::count_if(none.begin(), none.end(), [](const std::string& l) { return l.find("stage 1") != std::string::npos; }), 0);
    // read still holds the two triangles from before and must come back with two, not four:
    // reading replaces the contents instead of adding to them.
    ASSERT_TRUE(ReadBlock(none, read, stages));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].materials.empty());
}

TEST(MaterialMeshBlock, AFailingBlockShowsOneMessageAndLeavesNothing) {
    const std::vector<std::string> lines = WriteBlock({Around({1, 1}, {1, 2}), Around({2, 2}, {3, 4})}, 2);
    // Changes only the first line that contains the text and leaves the rest, so a change to
    // "stage 2: " reaches the first triangle alone.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::vector<std::string> out = lines;
        for (std::string& line : out) {
            const std::size_t at = line.find(from);
            if (at != std::string::npos) {
                line.replace(at, from.size(), to);
                break;
            }
        }
        return out;
    };
    // Drops the lines from one holding start up to and including the next one holding end, as
    // often as that occurs. For "materials start" that takes the materials out of both triangles.
    const auto without = [&](const std::string& start, const std::string& end) {
        std::vector<std::string> out;
        bool skipping = false;
        for (const std::string& line : lines) {
            if (line.find(start) != std::string::npos) skipping = true;
            if (!skipping) out.push_back(line);
            if (skipping && line.find(end) != std::string::npos) skipping = false;
        }
        return out;
    };
    // Numbers that are out of range, unparsable or absent make the reading fail, and the message
    // names the entry. A whole record or materials group that is missing is accepted, and the
    // count still comes from "num elements".
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool read;
        std::string message;
        std::size_t triangles;
    } cases[] = {
        {"400 stages", edited("num valid stages: 2", "num valid stages: 400"), false, "num valid stages", 0},
        {"more elements than lines", edited("num elements: 2", "num elements: 100000"), false, "num elements", 0},
        {"a corner unparsable", edited("P2: ", "P2: x"), false, "P2", 0},
        {"a stage missing", edited("stage 2: ", "stage 9: "), false, "stage 2", 0},
        {"an element missing", without("element 1 start", "element 1 end"), true, "", 2},
        {"its materials missing", without("materials start", "materials end"), true, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the one message expected below cannot be left over from
        // the case before.
        plat::fake::MessageBoxRecorder boxes;
        // Starts with one triangle so that a failed read, which must end with none, is seen to
        // empty the list.
        Triangles read = {Around({0, 0}, {1})};
        int stages = -1;
        EXPECT_EQ(ReadBlock(c.lines, read, stages), c.read);
        EXPECT_EQ(read.size(), c.triangles);
        if (c.read) {
            EXPECT_TRUE(boxes.boxes().empty());
            continue;
        }
        // Has to be an ASSERT, since the next line reads the first box.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
    }
    // The missing record and the missing materials hand nothing over.
    Triangles read;
    int stages = 0;
    ASSERT_TRUE(ReadBlock(without("element 1 start", "element 1 end"), read, stages));
    // Records are numbered from 0, so "element 1" is the second triangle. It keeps its place in
    // the list without materials, while the first comes back whole with {1, 2}.
    EXPECT_TRUE(read[1].materials.empty());
    EXPECT_EQ(read[0].materials, (std::vector<int>{1, 2}));
}

TEST(MaterialMesh, IsFilledWithGripsAndAnswersTheDataTipAtItsElements) {
    GKT_EntityManager manager;
    // The filter slots are set up before the first entity is added to the manager.
    SetUpModelFilterSlots(manager);
    auto* settings = new CProjectSettings;
    manager.add_entity(settings, false);
    // Material ids start at 1 while this list starts at 0, so entry 1 is material 2. Material 1
    // keeps no name of its own and shows up as "Material 1" further down.
    settings->model_data().materials[1].name = "Sand";
    // Declared after the manager, so the mesh is destroyed first and does not outlive the manager
    // it is given below.
    TwoRegions regions;
    ASSERT_TRUE(regions.made);
    CMaterialMesh& mesh = regions.mesh;
    EXPECT_EQ(mesh.get_type_code(), 1008);
    EXPECT_EQ(mesh.get_draw_order(), 2003);
    EXPECT_TRUE(mesh.grips_enabled());
    EXPECT_TRUE(mesh.display().material_fill);
    EXPECT_FALSE(mesh.display().element_outlines);
    EXPECT_TRUE(mesh.query_capability(nullptr, nullptr, kCapabilityDataTip));
    EXPECT_FALSE(mesh.query_capability(nullptr, nullptr, kCapabilityViewMenu));
    EXPECT_TRUE(mesh.query_capability(nullptr, nullptr, kCapabilityProductMenu));
    EXPECT_FALSE(mesh.intersects_window(0, 0, 10, 10, nullptr, nullptr));
    // The two windows hold just the upper region: material 2 from the first stage, then excavated
    // from stage index 2. The lower region keeps material 1.
    ASSERT_TRUE(mesh.AssignMaterialToRegions(-1, 11, 11, 5, false, 2, 0, true));
    ASSERT_TRUE(mesh.AssignMaterialToRegions(-1, 11, 11, 5, false, 0, 2, true));

    tool_test::Canvas canvas;
    const auto tip = [&](DPoint at, int stage, int mode) {
        canvas.mapper.set_label_mode(mode);
        mesh.SetDisplayStage(stage);
        // Starts from a known text, so that a call which finds nothing to say can be seen to leave
        // it alone.
        std::string text = "old";
        mesh.get_data_tip_text(at, 0, &canvas.mapper, text);
        return text;
    };
    EXPECT_EQ(tip({5, 8}, 0, kDataTipMin), "old");  // no manager, no settings
    // The mesh reaches the settings, and with them the material names, through its manager; the
    // same point that gave nothing before now gives "Sand".
    mesh.SetEntityManager(&manager);
    EXPECT_EQ(tip({5, 8}, 0, kDataTipMin), "Sand");
    EXPECT_EQ(tip({5, 8}, 2, kDataTipMax), "Excavated");
    EXPECT_EQ(tip({5, 2}, 0, kDataTipMax), "Material 1");
    EXPECT_EQ(tip({15, 2}, 0, kDataTipMax), "old");
    // The top side itself still counts as inside, and stage index 2 is excavated there, hence 0.
    // Half a unit above the mesh the answer is -1, which keeps "no element" apart from
    // "excavated".
    mesh.SetCursorPoint({5, 10});
    EXPECT_EQ(mesh.GetMaterialAtCursor(2), 0);
    mesh.SetCursorPoint({5, 10.5});
    EXPECT_EQ(mesh.GetMaterialAtCursor(0), -1);

    // In the mesh up to its coordinate tolerance, edges included.
    struct Case {
        double x, y;
        bool in;
    } cases[] = {{10.0, 10.0, true}, {0.0, 5.0, true}, {10.0 + 1e-10, 3.0, true}, {10.0 + 1e-6, 3.0, false},
                 {5.0, -0.5, false}};
    for (const Case& c : cases) EXPECT_EQ(mesh.contains_point(nullptr, c.x, c.y, false), c.in) << c.x << "," << c.y;
}

TEST(MaterialMesh, TheMarkerLooksOutOfTheLargestRegionExcavatedInSomeStage) {
    CMaterialMesh mesh;
    mesh.SetExternalBoundaryPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    mesh.AddExcavationBoundaryPoints({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false));
    // Nothing is excavated: no region to sit on.
    EXPECT_FALSE(mesh.ToggleMarker());
    EXPECT_FALSE(mesh.IsMarkerOn());
    // The small crossing box lies within the opening, so only the opening is excavated, from stage
    // index 3 on.
    mesh.AssignMaterialToRegions(4.9, 5.1, 5.1, 4.9, true, 0, 3, true);
    EXPECT_TRUE(mesh.ToggleMarker());
    // The centre is that of the 4 x 4 opening, and the radius is a fifth of that of a circle of
    // equal area: 0.2 * sqrt(16 / pi), about 0.45.
    EXPECT_EQ(mesh.GetMarkerCentre().x, 5.0);
    EXPECT_EQ(mesh.GetMarkerCentre().y, 5.0);
    EXPECT_DOUBLE_EQ(mesh.GetMarkerRadius(), 0.2 * std::sqrt(16.0 / M_PI));
    // The marker is on from the toggle, but it is shown only in stages where its region is
    // excavated.
    EXPECT_FALSE(mesh.IsMarkerShownAt(2));
    EXPECT_TRUE(mesh.IsMarkerShownAt(3));
    tool_test::Canvas canvas;
    canvas.mapper.set_last_mouse(150, 50);
    mesh.SetDisplayStage(3);
    mesh.DrawMarker(canvas.dc, &canvas.mapper);
    plat::Rect rect{};
    // The rectangle is asked for after the drawing. Equal counts of coloured pixels over the whole
    // canvas and inside the rectangle mean that nothing was drawn beyond it.
    ASSERT_TRUE(mesh.GetMarkerRect(rect));
    EXPECT_GT(canvas.count(plat::rgb(0, 0, 0), rect), 50);
    EXPECT_EQ(canvas.not_white({0, 0, 200, 200}), canvas.not_white(rect));
    // True again although the marker goes off: the result says that the toggle took effect, not
    // which state it led to. Once off, there is no rectangle either.
    EXPECT_TRUE(mesh.ToggleMarker());
    EXPECT_FALSE(mesh.IsMarkerOn());
    EXPECT_FALSE(mesh.GetMarkerRect(rect));
}

}  // namespace
