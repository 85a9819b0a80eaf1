// Our DXF files against the DXF library CAD users' scripts use (ezdxf): it
// reads and audits what we write, and what it writes we import.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/dxf/dxf_exchange_link.h"
#include "exchange/tests/exchange_fixture.h"
#include "exchange/tests/ezdxf_script.h"
#include "platform/testing/temp_folder.h"
#include "plat/text.h"

namespace fs = std::filesystem;

namespace {

// Each entity of the file as ezdxf reads it: its type, layer, colour and
// points, after what its audit and its recovering reader found to repair.
constexpr char kReadBack[] = R"(
import sys, ezdxf
from ezdxf import recover
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit", len(auditor.errors), len(auditor.fixes))
recovered, recover_auditor = recover.readfile(sys.argv[1])
print("recover", len(recover_auditor.errors), len(recover_auditor.fixes))
for e in doc.modelspace():
    if e.dxftype() == "POLYLINE":
        points = [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
    else:
        points = [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]
    print(e.dxftype(), e.dxf.layer, e.dxf.color, len(points), " ".join(repr(x) + " " + repr(y) for x, y in points))
)";

// A drawing of every entity the reader takes, in R12 (POLYLINE for the
// outlines) or R2000 (LWPOLYLINE), near a real-world origin.
constexpr char kWriteDrawing[] = R"(
import sys, ezdxf
version = sys.argv[2]
doc = ezdxf.new(version)
msp = doc.modelspace()
X, Y = 500000.0, 4500000.0
def p(x, y):
    return (X + x, Y + y)
def outline(points, layer, closed, bulges=None):
    if version == "R12":
        line = msp.add_polyline2d([], dxfattribs={"layer": layer})
        for i, q in enumerate(points):
            line.append_vertices([q], dxfattribs={"bulge": bulges[i] if bulges else 0.0})
        line.close(closed)
    else:
        line = msp.add_lwpolyline([(q[0], q[1], 0, 0, bulges[i] if bulges else 0.0) for i, q in enumerate(points)],
                                  format="xyseb", dxfattribs={"layer": layer})
        line.closed = closed
outline([p(0, 0), p(100, 0), p(100, 60), p(0, 60)], "EXTERNAL", True)
# A horseshoe: a flat floor, walls and a half-circle roof from a bulge.
outline([p(20, 20), p(30, 20), p(30, 28), p(20, 28)], "EXCAVATIONS", True, [0, 0, 1, 0])
msp.add_circle(p(60, 30), 5, dxfattribs={"layer": "EXCAVATIONS"})
msp.add_line(p(10, 50), p(20, 52), dxfattribs={"layer": "JOINT_FIRST_CLOSED"})
msp.add_line(p(20, 52), p(30, 50), dxfattribs={"layer": "JOINT_FIRST_CLOSED"})
msp.add_arc(p(80, 45), 5, 200, 340, dxfattribs={"layer": "STRUCTURAL_BOTH_CLOSED"})
outline([p(0, 55), p(50, 54.5), p(100, 54)], "PIEZOS", False)
msp.add_line(p(60, 35), p(60, 45), dxfattribs={"layer": "BOLTS"})
msp.add_point(p(70, 10), dxfattribs={"layer": "BOLTS"})
msp.add_line(p(5, 5), p(15, 5), dxfattribs={"layer": "WALLS"})
doc.saveas(sys.argv[1])
)";

// GoogleTest builds a new fixture for each test, so the two tests share neither model nor folder
// object.
class DxfInteropTest : public ExchangeFixture {
protected:
    DxfInteropTest() : ExchangeFixture("dxf_interop") {}
    TempFolder files{"dxf_interop"};
};

// The script prints the audit line, the recover line and then one line per entity. All are read
// from a single stream, so the checks below must keep that order.
TEST_F(DxfInteropTest, EzdxfReadsOurExportAsWrittenAndFindsNothingToRepair) {
    build_model({500000.0, 4500000.0});
    const fs::path path = files / "model.dxf";
    CDxfExchangeLink::Options options;
    options.kinds = AllDxfKinds();
    int error = 0;
    ASSERT_TRUE(MakeDxfExchange()->Export(path, doc(), mapper(), options, error));
    const EzdxfResult result = RunEzdxf(kReadBack, {path.string()});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    std::getline(lines, line);
    // The two numbers are errors and fixes, so a file ezdxf had to mend fails as well as one it
    // could not.
    EXPECT_EQ(line, "audit 0 0");
    std::getline(lines, line);
    EXPECT_EQ(line, "recover 0 0");

    // In the export's order of kinds: the outline's points with the first
    // again for closed ones, in its layer's colour.
    struct Expected {
        const char* type;
        const char* layer;
        int colour;
        int kind;
        bool closed;
    };
    // Each row consumes the next line of output, so the rows must stay in the order the export
    // writes the kinds.
    const Expected expected[] = {
        {"POLYLINE", "EXCAVATIONS", 8, kTypeExcavation, true},
        {"POLYLINE", "EXTERNAL", 6, kTypeExternal, true},
        {"POLYLINE", "MATERIALS", 3, kTypeMaterial, false},
        {"POLYLINE", "STAGES", 9, kTypeStage, false},
        {"POLYLINE", "JOINT_SECOND_CLOSED", 2, kTypeJoint, false},
        {"POLYLINE", "STRUCTURAL_FREE", 2, kTypeStructuralInterface, false},
        {"LINE", "BOLTS", 5, kTypeBolt, false},
        {"POLYLINE", "PIEZOS", 5, kTypePiezometricLine, false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.layer);
        // Stops the test when an entity is missing; going on would parse the previous line again
        // and blame the wrong layer.
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        std::string type, layer;
        int colour = 0;
        std::size_t count = 0;
        // Splitting at white space works because no layer name here contains any. The count tells
        // how many coordinate pairs follow; the script gives 2 for a LINE.
        fields >> type >> layer >> colour >> count;
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(layer, e.layer);
        EXPECT_EQ(colour, e.colour);
        std::vector<DPoint> points(count);
        for (DPoint& p : points) {
            std::string x, y;
            fields >> x >> y;
            // Python's repr prints enough digits for a double to be read back exactly, so the text
            // between the two programs costs no precision.
            p = {plat::parse_double(x.c_str()), plat::parse_double(y.c_str())};
        }
        // Takes the first object of the kind; at() throws if the model has none.
        std::vector<DPoint> written = vertices(*of_type(e.kind).at(0));
        // The model's vertices do not repeat the start, but the file does: an outline of 4
        // vertices is read back as 5 points.
        if (e.closed) written.push_back(written.front());
        EXPECT_TRUE(SamePoints(points, written));
    }
    // A leftover line would be an entity the table does not expect, such as a second outline of
    // some kind.
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// The same drawing is made twice, with POLYLINE outlines for R12 and LWPOLYLINE for R2000, and
// both must give identical counts.
TEST_F(DxfInteropTest, DrawingsEzdxfWritesImportAsTheirLayersSay) {
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        // Both passes use one document, so what the R12 pass imported has to go before the R2000
        // pass counts its objects.
        doc().ResetEntities();
        *doc().GetSettings() = CProjectSettings();
        const fs::path path = files / (std::string(version) + ".dxf");
        // The script reads the path as argv[1] and the version as argv[2], so this order matters.
        const EzdxfResult written = RunEzdxf(kWriteDrawing, {path.string(), version});
        ASSERT_EQ(written.exit_code, 0) << written.output;
        // The file is read in binary to hand its line ends over unchanged. If it cannot be opened
        // the lambda returns an empty string.
        ASSERT_TRUE(import_text([&] {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            std::string text;
            char buffer[4096];
            for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            if (f) std::fclose(f);
            return text;
        }()));
        EXPECT_EQ(count(kTypeExternal), 1);
        // Must be an ASSERT, since both elements are indexed below. The horseshoe's 19 vertices
        // are its four drawn corners plus the 15 points inside a roof of 16 steps; a bulge of 1 on
        // the third corner makes the edge to the fourth a half circle.
        ASSERT_EQ(count(kTypeExcavation), 2);
        // The horseshoe's floor, walls and a roof of 16 steps; the circle's 33.
        EXPECT_EQ(of_type(kTypeExcavation)[0]->get_vertex_count(), 3 + 16);
        // The circle is drawn after the horseshoe, and the indices rely on the import keeping that
        // order.
        EXPECT_EQ(of_type(kTypeExcavation)[1]->get_vertex_count(), 33);
        // The two lines on the joint layer meet at (20, 52), so they are joined into one joint of
        // 3 vertices instead of two joints of 2.
        ASSERT_EQ(count(kTypeJoint), 1);
        EXPECT_EQ(of_type(kTypeJoint)[0]->get_vertex_count(), 3);
        // The end condition comes from the layer name: JOINT_FIRST_CLOSED gives 3 here, and
        // STRUCTURAL_BOTH_CLOSED gives 1 below.
        EXPECT_EQ(end_condition(*of_type(kTypeJoint)[0]), 3);
        ASSERT_EQ(count(kTypeStructuralInterface), 1);
        // The arc from 200 to 340 degrees is open, so 16 steps leave 17 vertices, both ends
        // included.
        EXPECT_EQ(of_type(kTypeStructuralInterface)[0]->get_vertex_count(), 17);
        EXPECT_EQ(end_condition(*of_type(kTypeStructuralInterface)[0]), 1);
        EXPECT_EQ(count(kTypePiezometricLine), 1);
        // The BOLTS layer holds a line and a point; only the line may become a bolt.
        ASSERT_EQ(count(kTypeBolt), 1);
        // Offsets (60, 35) and (60, 45) from the drawing's origin of (500000, 4500000), in the
        // direction the line was drawn.
        EXPECT_TRUE(SamePoints(vertices(*of_type(kTypeBolt)[0]), {{500060.0, 4500035.0}, {500060.0, 4500045.0}}));
        // WALLS is no layer of the model's.
        EXPECT_EQ(count(kTypeMaterial), 0);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

}  // namespace
