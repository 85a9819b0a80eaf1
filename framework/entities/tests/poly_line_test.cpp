/*
 * Tests the polyline as a data structure: vertex records, flags, data channels, archive form,
 * geometry queries, editing and dragging. Most tests build a line from points, apply one operation
 * and compare vertices, box and return value. LoadedPolyLine numbers its channel items, so a test
 * can tell whether an item was moved, copied or newly created. Segment i ends at vertex i and
 * keeps its flags in that vertex's record; segment 0 closes the line. Large lines are queried
 * repeatedly to compare indexed answers with a plain scan or another routine.
 */
#include "framework/entities/poly_line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/core/polygon.h"
#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "platform/testing/allocation_counter.h"

namespace {

// An owned object whose copies can be told apart.
class Traction : public GKT_CObject {
    PLAT_DECLARE_DYNCREATE(Traction, GKT_CObject)

public:
    // The cast is unchecked, so the source must really be a Traction.
    void copy_from(const GKT_CObject* source) override { load = static_cast<const Traction*>(source)->load; }
    double load = 0.0;
};

// A polyline with one vertex channel (kind 5) and one segment channel (kind 6)
// whose new items carry a running serial number and a Traction.
class LoadedPolyLine : public CPolyLine {
public:
    // The last argument says whether the items belong to segments. Channels 1 and 2 are left
    // unset, which a later test relies on.
    LoadedPolyLine() {
        init_data_channel(0, 5, false);
        init_data_channel(3, 6, true);
    }
    bool create_vertex_data(int channel, int, CVertexDataItem& item) override {
        // One counter serves both channels. Each appended vertex takes two numbers, the vertex
        // channel first: after three points channel 0 holds 1, 3, 5 and channel 3 holds 2, 4, 6.
        item.first_value = ++serial;
        // Only vertex items own an object, so the tests of deep copies and of backups look at
        // channel 0.
        if (channel == 0) item.holder().create(&Traction::class_info);
        return true;
    }
    int serial = 0;
};

CPolyLine& build(CPolyLine& line, std::initializer_list<DPoint> points, bool closed = false) {
    for (const DPoint& p : points) line.append_point(p.x, p.y);
    line.set_closed(closed);
    return line;
}

std::vector<std::uint8_t> stored(CEntity& entity) {
    std::vector<std::uint8_t> bytes;
    plat::Archive archive(plat::Archive::Mode::store, bytes);
    entity.Serialize(archive);
    return bytes;
}

std::vector<int> serials(const CPolyLine& line, int channel) {
    std::vector<int> out;
    for (const CVertexDataItem& item : line.get_data_channel(channel).items()) out.push_back(item.first_value);
    return out;
}

void expect_points(const CPolyLine& line, std::vector<DPoint> expected) {
    // A failed ASSERT leaves just this helper, not the calling test, but it does keep the loop
    // from reading past the last vertex.
    ASSERT_EQ(line.get_vertex_count(), int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(line.get_vertex_point(int(i)).x, expected[i].x, 1e-12) << "vertex " << i;
        EXPECT_NEAR(line.get_vertex_point(int(i)).y, expected[i].y, 1e-12) << "vertex " << i;
    }
}

// A circle of n vertices, counter-clockwise.
void make_circle(CPolyLine& line, int n, double r) {
    for (int i = 0; i < n; ++i) {
        // The angle stops short of a full turn, so the first vertex is not repeated; closing the
        // line supplies the last edge.
        const double a = 2.0 * M_PI * i / n;
        line.append_point(r * std::cos(a), r * std::sin(a));
    }
    line.set_closed(true);
}

// A 100 x 100 pixel view of world 0..10 x 0..10.
struct View {
    GKT_ViewMapper mapper;
    View() {
        // y is flipped: the origin is the top left corner, so world (1, 1) is device (10, 90).
        mapper.set_world_origin(0.0, 10.0);
        mapper.set_world_size(10.0, 10.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(100, 100);
    }
};

}  // namespace

TEST(PolyLine, NewPolylineIsAnEmptyOpenBlueLine) {
    CPolyLine line;
    EXPECT_EQ(line.get_type_code(), kEntityTypePolyline);
    // Red sits in the low byte of a colour and blue in the third, so this value is blue.
    EXPECT_EQ(line.get_line_colour(), 0xFF0000u);
    EXPECT_EQ(line.get_highlight_style(), 2);
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(line.get_min_vertex_count(), 2);
    EXPECT_EQ(line.get_last_index(), -1);
    CPointList points;
    EXPECT_FALSE(line.get_points(nullptr, points));
    // An empty line is not clockwise, whereas a single vertex or a line without area is.
    EXPECT_FALSE(line.is_clockwise());
    EXPECT_EQ(line.get_length(true), 0.0);
    EXPECT_EQ(line.get_area(), 0.0);
    EXPECT_EQ(line.is_polyline(), 1);
    std::unique_ptr<plat::Object> made = plat::ClassInfo::CreateObject("CPolyLine");
    EXPECT_NE(dynamic_cast<CPolyLine*>(made.get()), nullptr);
}

TEST(PolyLine, VertexRecordIsTwentyFourLittleEndianBytes) {
    CPolyVertex v;
    v.x = 1.0;
    v.y = -2.0;
    // The flag word is four separate bytes, lowest first: selected 1, marked 1, visible 0, spare
    // 1. The same order appears in the written record.
    v.set_flag_word(0x01000101);
    v.data_index = 0x01020304;
    std::uint8_t bytes[24];
    v.to_bytes(bytes);
    // 1.0 is 0x3FF0000000000000 and -2.0 is 0xC000000000000000, so written low byte first they end
    // in F0 3F and 00 C0. The flag bytes 1, 1, 0, 1 follow, then the index 0x01020304 as 4, 3, 2,
    // 1.
    const std::uint8_t expected[24] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 1, 1, 0, 1, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(bytes, expected, 24), 0);
    EXPECT_EQ(v.selected, 1);
    EXPECT_EQ(v.marked, 1);
    EXPECT_EQ(v.visible, 0);
    EXPECT_EQ(v.spare, 1);
    const CPolyVertex back = CPolyVertex::from_bytes(bytes);
    EXPECT_EQ(back.get_flag_word(), 0x01000101u);
    EXPECT_EQ(back.data_index, 0x01020304);
    CPolyVertex plain;
    EXPECT_EQ(plain.get_flag_word(), kVertexFlagsFromPoint);
    EXPECT_EQ(plain.data_index, -1);
}

TEST(PolyLine, NeighbourIndicesWrapWhetherOrNotClosed) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(line.next_vertex_index(0), 1);
    EXPECT_EQ(line.next_vertex_index(2), 0);
    EXPECT_EQ(line.prev_vertex_index(0), 2);
    EXPECT_EQ(line.prev_vertex_index(2), 1);
}

TEST(PolyLine, VertexListReplacesEveryVertexWithBarePoints) {
    LoadedPolyLine line;
    build(line, {{9, 9}, {8, 8}, {7, 7}});
    line.set_vertex_flags(0, 1, 1);
    // Points carry neither flags nor links, so the flags set on vertex 0 must not survive. The
    // channel shrinks from three items to two along with the vertices.
    line.set_vertex_list(CPointList{{0, 0}, {1, 2}});
    expect_points(line, {{0, 0}, {1, 2}});
    EXPECT_EQ(line.get_vertex(0).get_flag_word(), kVertexFlagsFromPoint);
    EXPECT_EQ(line.get_data_channel(0).get_count(), 2u);
    // The output list starts with a point in it to show that get_vertex_list replaces the contents
    // and does not append.
    CPointList out{{5, 5}};
    line.get_vertex_list(out);
    ASSERT_EQ(out.get_count(), 2u);
    EXPECT_EQ(out[1].y, 2.0);
}

// Vertices appended one at a time grow their data a few times, not once per
// vertex, and a vertex list sizes it once: reading a long boundary is linear
// in its vertices.
TEST(PolyLine, GrowingVertexDataAllocatesRarely) {
    constexpr int kVertices = 10000;
    // A vertex and a segment channel whose items own nothing.
    struct Channelled : CPolyLine {
        Channelled() {
            init_data_channel(0, 5, false);
            init_data_channel(3, 6, true);
        }
    };
    CPointList points;
    for (int i = 0; i < kVertices; ++i) points.append({double(i), double(i % 7)});
    struct Case {
        const char* name;
        bool one_by_one;
        long most_allocations;  // the vertices' array and the two channels'
    };
    // Three arrays grow: the vertices and two channels. Doubling reaches 10000 in about 14 steps
    // and growth by half in about 23, so 30 each allows either but not one allocation per vertex.
    // A list whose size is known beforehand needs one allocation per array.
    const Case cases[] = {{"appended", true, 3 * 30}, {"a vertex list", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channelled line;
        // Read after the line is constructed, and with the points built outside the loop, so what
        // is counted is the growth caused by adding vertices.
        const long before = plat::fake::allocation_count();
        if (c.one_by_one)
            for (const DPoint& p : points) line.append_point(p.x, p.y);
        else
            line.set_vertex_list(points);
        EXPECT_LE(plat::fake::allocation_count() - before, c.most_allocations);
        EXPECT_EQ(line.get_data_channel(0).get_count(), std::size_t(kVertices));
        EXPECT_EQ(line.get_data_channel(3).get_count(), std::size_t(kVertices));
    }
}

// Nothing non-finite enters a polyline, whatever road it takes: the vertices,
// box and extents stay as they were.
TEST(PolyLine, RefusesNonFiniteCoordinatesOnEveryRoad) {
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (const double b : bad) {
        SCOPED_TRACE(b);
        CPolyLine line;
        line.append_point(500000, 4500000);
        line.append_point(500010, 4500005);
        CPointList before;
        line.get_vertex_list(before);
        const double top = line.get_top(), right = line.get_right();
        CPolyVertex vertex;
        vertex.x = b;
        // The roads run one after another on the same line, and the state is compared after each.
        // The vertex list begins with a good point before the bad one, so it has to be checked as
        // a whole before the old vertices are dropped.
        const std::function<void()> roads[] = {
            [&] { line.append_point(b, 1); },
            [&] { line.append_point(1, b); },
            [&] { EXPECT_FALSE(line.append_vertex(vertex)); },
            [&] { EXPECT_FALSE(line.insert_vertex(1, vertex)); },
            [&] { line.set_vertex(1, b, 0); },
            [&] { line.set_vertex_list(CPointList{{0, 0}, {b, 2}}); },
            [&] { EXPECT_FALSE(line.translate(b, 0)); },
            [&] { EXPECT_FALSE(line.rotate(0, 0, b)); },
            [&] { EXPECT_FALSE(line.scale(0, 0, b, 1)); },
            [&] { EXPECT_FALSE(line.move_selected_vertices(0, b)); },
        };
        for (const auto& road : roads) {
            road();
            CPointList after;
            line.get_vertex_list(after);
            ASSERT_EQ(after.get_count(), before.get_count());
            for (std::size_t i = 0; i < after.get_count(); ++i) EXPECT_TRUE(after[i].is_equal(before[i]));
            EXPECT_EQ(line.get_top(), top);
            EXPECT_EQ(line.get_right(), right);
        }
    }
}

TEST(PolyLine, CrossProduct3GivesTheVectorAndItsLength) {
    double x = 0, y = 0, z = 0;
    EXPECT_DOUBLE_EQ(CrossProduct3(1, 0, 0, 0, 1, 0, x, y, z), 1.0);
    EXPECT_EQ(z, 1.0);
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3), whose length is the square root of 54.
    EXPECT_DOUBLE_EQ(CrossProduct3(1, 2, 3, 4, 5, 6, x, y, z), std::sqrt(9.0 + 36.0 + 9.0));
    EXPECT_EQ(x, -3.0);
    EXPECT_EQ(y, 6.0);
    EXPECT_EQ(z, -3.0);
}

TEST(PolyLine, LengthAndPointsFollowTheClosingSegment) {
    CPolyLine line;
    build(line, {{0, 0}, {3, 0}, {3, 4}});
    EXPECT_DOUBLE_EQ(line.get_length(false), 7.0);
    // The argument alone adds the closing segment: the line is still open, yet 3 + 4 + 5 = 12.
    EXPECT_DOUBLE_EQ(line.get_length(true), 12.0);
    CPointList points;
    ASSERT_TRUE(line.get_points(nullptr, points));
    EXPECT_EQ(points.get_count(), 3u);
    line.set_closed(true);
    EXPECT_EQ(line.get_min_vertex_count(), 3);
    ASSERT_TRUE(line.get_points(nullptr, points));
    // A closed line gives its first vertex again at the end, so callers can walk all segments
    // without wrapping round.
    ASSERT_EQ(points.get_count(), 4u);
    EXPECT_EQ(points[3].x, 0.0);
}

// Archive form.

TEST(PolyLine, ArchiveWritesCountRecordsAndMinimumCount) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {1, 1}});
    line.set_vertex_data_link(1, 7);
    CPolyLine empty;
    // Size of the record up to the vertex count: an empty line ends with a 2-byte count of zero
    // and the 4-byte minimum vertex count.
    const std::size_t base = stored(empty).size() - 2 - 4;
    const std::vector<std::uint8_t> bytes = stored(line);
    ASSERT_EQ(bytes.size(), base + 2 + 72 + 4);
    EXPECT_EQ(bytes[base], 3);
    EXPECT_EQ(bytes[base + 1], 0);
    // Second record: skip the 2-byte count and one 24-byte vertex.
    const CPolyVertex second = CPolyVertex::from_bytes(&bytes[base + 2 + 24]);
    EXPECT_EQ(second.x, 1.0);
    EXPECT_EQ(second.get_flag_word(), kVertexFlagsFromPoint);
    EXPECT_EQ(second.data_index, 7);
    EXPECT_EQ(bytes[base + 2 + 72], 2);  // minimum vertex count
}

TEST(PolyLine, ArchiveRoundTripsToTheSameBytes) {
    struct Case {
        const char* name;
        int vertices;
        bool closed;
    };
    const Case cases[] = {
        {"empty", 0, false},
        {"open", 5, false},
        {"closed", 4, true},
        {"long count form", 0x10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        for (int i = 0; i < c.vertices; ++i) line.append_point(i * 0.5, std::sin(i * 0.1));
        line.set_closed(c.closed);
        if (c.vertices > 2) {
            // Flags, visibility and the spare byte are all given values other than the defaults; a
            // reader that rebuilt vertices from coordinates alone would fail the byte comparison.
            line.set_vertex_flags(1, 1, 1);
            line.set_segment_visible(2, 0);
            line.get_vertex_ptr(2)->spare = 1;
        }
        line.set_name("boundary");
        const std::vector<std::uint8_t> bytes = stored(line);
        CPolyLine read;
        std::vector<std::uint8_t> copy = bytes;
        plat::Archive archive(plat::Archive::Mode::load, copy);
        read.Serialize(archive);
        // Nothing may be left over, or whatever follows this entity in an archive would be read
        // from the wrong place.
        EXPECT_EQ(archive.remaining(), 0u);
        EXPECT_EQ(read.is_closed(), c.closed);
        EXPECT_EQ(read.get_vertex_count(), c.vertices);
        EXPECT_EQ(stored(read), bytes);
    }
}

TEST(PolyLine, LongCountUsesTheEscapeForm) {
    CPolyLine line;
    // 0xFFFF is the smallest count that needs the long form, because that value in the 2-byte
    // field announces it. The real count follows in 4 bytes, so the count takes 6 bytes instead of
    // 2.
    for (int i = 0; i < 0xFFFF; ++i) line.append_point(i, 0);
    CPolyLine empty;
    const std::size_t base = stored(empty).size() - 2 - 4;
    const std::vector<std::uint8_t> bytes = stored(line);
    EXPECT_EQ(bytes[base], 0xFF);
    EXPECT_EQ(bytes[base + 1], 0xFF);
    EXPECT_EQ(bytes[base + 2] | bytes[base + 3] << 8 | bytes[base + 4] << 16, 0xFFFF);
    EXPECT_EQ(bytes.size(), base + 6 + 0xFFFFu * 24 + 4);
}

TEST(PolyLine, ArchiveWithDataChannelsRoundTripsAndKeepsChannelsInStep) {
    LoadedPolyLine line;
    build(line, {{0, 0}, {4, 0}, {4, 3}}, true);
    const std::vector<std::uint8_t> bytes = stored(line);
    LoadedPolyLine read;
    read.append_point(9, 9);  // replaced by the record
    std::vector<std::uint8_t> copy = bytes;
    plat::Archive archive(plat::Archive::Mode::load, copy);
    read.Serialize(archive);
    EXPECT_EQ(stored(read), bytes);
    EXPECT_EQ(read.get_data_channel(0).get_count(), 3u);
    EXPECT_EQ(read.get_data_channel(3).get_count(), 3u);
    // The byte comparison covers the records; this checks that the object owned by an item was
    // created again on reading.
    EXPECT_NE(read.get_channel_item(0, 2).holder().object(), nullptr);
}

TEST(PolyLine, TruncatedArchiveIsRefusedAndLeavesTheVertices) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {1, 1}}, true);
    line.set_name("written");
    const std::vector<std::uint8_t> bytes = stored(line);
    struct Cut {
        std::size_t size;
        const char* says;
    };
    // After the count come 3 * 24 + 4 = 76 bytes. Cutting 1 leaves 75 and cutting 30 leaves 46, as
    // the messages say. Cutting 77 takes one of the two count bytes as well.
    const Cut cuts[] = {
        {bytes.size() - 1,
         "cannot read CPolyLine: vertex records at byte 96: 3 vertices need 76 bytes, the archive holds 75"},
        {bytes.size() - 30, "3 vertices need 76 bytes, the archive holds 46"},
        {bytes.size() - 77, ""},  // in the vertex count
        {20, ""},                 // in the base record
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.size);
        const std::size_t cut = c.size;
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        CPolyLine read;
        build(read, {{5, 5}, {6, 6}});
        read.set_name("kept");
        plat::Archive archive(plat::Archive::Mode::load, part);
        std::string error;
        EXPECT_FALSE(SerializeEntity(archive, read, error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Vertices, name and open state must all be as before, even in the first two cuts, where
        // the part ahead of the vertices was complete. The reader therefore cannot apply that part
        // before it knows that the rest is there.
        expect_points(read, {{5, 5}, {6, 6}});
        EXPECT_EQ(read.get_name(), "kept");
        EXPECT_TRUE(read.is_open());
    }
}

TEST(PolyLine, ForgedVertexCountIsRefusedWithItsSize) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}});
    std::vector<std::uint8_t> bytes = stored(line);
    CPolyLine empty;
    const std::size_t base = stored(empty).size() - 2 - 4;
    bytes.resize(base);
    // The long form marker followed by 0x7FFFFFFF = 2147483647. At 24 bytes each that is about
    // 51.5 thousand million bytes, too many for 32-bit arithmetic. The count has to be compared
    // with what the archive holds before memory is taken, so that the archive's own exception is
    // thrown.
    const std::uint8_t forged[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    bytes.insert(bytes.end(), forged, forged + 6);
    CPolyLine read;
    plat::Archive archive(plat::Archive::Mode::load, bytes);
    try {
        read.Serialize(archive);
        FAIL() << "a count beyond the archive was accepted";
    } catch (const plat::ArchiveEndOfFile& e) {
        EXPECT_NE(std::string(e.what()).find("2147483647 vertices"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read.get_vertex_count(), 0);
}

// Geometry.

TEST(PolyLine, InsertIndexOfPointsOnThePolyline) {
    struct Case {
        bool closed;
        DPoint point;
        int expected;
    };
    // The result is where a new vertex would go, which for a point on segment i is i. At an inner
    // vertex the later segment wins: (2, 0) gives 2, not 1. At the last vertex of an open line
    // there is no later one, so (4, 0) also gives 2.
    const Case cases[] = {
        {false, {0, 0}, 1}, {false, {1, 0}, 1},  {false, {2, 0}, 2},  {false, {3, 0}, 2},
        {false, {4, 0}, 2}, {false, {5, 0}, -1}, {false, {1, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        CPolyLine line;
        build(line, {{0, 0}, {2, 0}, {4, 0}}, c.closed);
        EXPECT_EQ(line.get_insert_index(c.point), c.expected);
    }
    CPolyLine triangle;
    build(triangle, {{0, 0}, {2, 0}, {0, 2}}, true);
    // On the closing segment the answer is the vertex count, 3, meaning after the last vertex, and
    // not the segment's own index 0.
    EXPECT_EQ(triangle.get_insert_index({0, 1}), 3);
    EXPECT_EQ(triangle.get_insert_index({0, 2}), 3);
    EXPECT_EQ(triangle.get_insert_index({1, 1}), 2);
}

TEST(PolyLine, OrientationAndArea) {
    struct Case {
        const char* name;
        std::vector<DPoint> points;
        bool clockwise;
        double area;
    };
    // A line without area counts as clockwise, so the false result needs a truly counter-clockwise
    // loop. The area is unsigned and treats an open line as if it were closed. Repeating the first
    // vertex adds nothing: the 4 by 3 triangle still gives 6.
    const Case cases[] = {
        {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false, 1.0},
        {"clockwise square", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, true, 1.0},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, true, 0.0},
        {"single vertex", {{3, 3}}, true, 0.0},
        {"repeated closing vertex", {{0, 0}, {4, 0}, {0, 3}, {0, 0}}, false, 6.0},
        {"two vertices", {{0, 0}, {4, 4}}, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        for (const DPoint& p : c.points) line.append_point(p.x, p.y);
        EXPECT_EQ(line.is_clockwise(), c.clockwise);
        EXPECT_DOUBLE_EQ(line.get_area(), c.area);
    }
}

TEST(PolyLine, SetOrientationReversesOnlyWhenNeeded) {
    LoadedPolyLine line;
    build(line, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    line.set_segment_visible(1, 0);
    // True asks for counter-clockwise, which the square already is, so nothing moves.
    line.set_orientation(true);
    expect_points(line, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    line.set_orientation(false);
    expect_points(line, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    EXPECT_TRUE(line.is_clockwise());
    // Records travel whole; vertex items follow their vertex, segment items their segment.
    EXPECT_FALSE(line.is_segment_visible(2));
    EXPECT_EQ(serials(line, 0), (std::vector<int>{7, 5, 3, 1}));
    // Edge items started as 2 for the closing edge, then 4, 6, 8. Reversal keeps the closing edge
    // at index 0 and turns the rest round, giving 2, 8, 6, 4. The hidden flag moves differently:
    // it sits in the record of vertex 1, which goes to index 2, while the item of the same edge
    // goes to index 3.
    EXPECT_EQ(serials(line, 3), (std::vector<int>{2, 8, 6, 4}));
}

TEST(PolyLine, ContainsPointOnlyWhenClosed) {
    struct Case {
        const char* name;
        bool closed;
        DPoint point;
        bool edge_counts;
        bool expected;
    };
    // The point (-1, 2) is level with the top edge and both its vertices. A ray that counted each
    // of them separately could end up with an odd number of crossings and report a point outside
    // as inside.
    const Case cases[] = {
        {"inside", true, {1, 1}, false, true},
        {"outside", true, {3, 1}, true, false},
        {"on an edge, edges count", true, {2, 1}, true, true},
        {"on an edge, edges do not count", true, {2, 1}, false, false},
        {"at a vertex at the ray's height", true, {-1, 2}, false, false},
        {"open polyline", false, {1, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        build(line, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, c.closed);
        EXPECT_EQ(line.contains_point(nullptr, c.point.x, c.point.y, c.edge_counts), c.expected);
    }
    // Two vertices enclose nothing, even when closed, with edges counting and the point lying
    // right on the segment.
    CPolyLine two;
    build(two, {{0, 0}, {2, 2}}, true);
    EXPECT_FALSE(two.contains_point(nullptr, 1, 1, true));
}

TEST(PolyLine, ContainmentOfManyPointsMatchesThePolygonTest) {
    // A star with horizontal runs and vertices on grid heights, queried often
    // enough that the polyline answers from its index.
    CPolyLine star;
    CPointList polygon;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        const double r = i % 2 ? 10.0 : 4.0;
        const double a = 2.0 * M_PI * i / n;
        // Rounding to quarters creates level edges and vertices with equal heights, and can make
        // neighbouring vertices coincide.
        const DPoint p{std::round(r * std::cos(a) * 4) / 4, std::round(r * std::sin(a) * 4) / 4};
        star.append_point(p.x, p.y);
        polygon.append(p);
    }
    star.set_closed(true);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coord(-11, 11);
    for (int k = 0; k < 3000; ++k) {
        DPoint p{coord(random), coord(random)};
        // Every third query is rounded to the same quarters as the vertices, so many of them hit
        // vertices or edges exactly. Whether edges count alternates independently, which covers
        // both rules for both kinds of query.
        if (k % 3 == 0) p = {std::round(p.x * 4) / 4, std::round(p.y * 4) / 4};
        const bool edges = k % 2 == 0;
        ASSERT_EQ(star.contains_point(nullptr, p.x, p.y, edges),
                  PointInPolygon(p.x, p.y, polygon, edges ? kEdgeInside : kEdgeOutside, 0.0))
            << p.x << "," << p.y;
    }
}

TEST(PolyLine, SelfCrossingTestsSegmentsThatShareNoVertex) {
    struct Case {
        const char* name;
        std::vector<DPoint> points;
        bool closed;
        bool crosses;
        DPoint crossing;
    };
    // Touching counts as crossing, but only between segments without a common vertex. Doubling
    // back onto the neighbouring segment is therefore not reported. In the closed case the last
    // edge from (6, 4) to (0, 0) has slope 2/3 and meets x = 4 at 8/3.
    const Case cases[] = {
        {"closed triangle", {{0, 0}, {2, 0}, {0, 2}}, true, false, {}},
        {"closed square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true, false, {}},
        {"closed bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true, true, {1, 1}},
        {"open bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, true, {1, 1}},
        {"open, first and last segments cross", {{0, 0}, {2, 0}, {2, 2}, {1, -1}}, false, true, {4.0 / 3.0, 0}},
        {"open U", {{0, 2}, {0, 0}, {2, 0}, {2, 2}}, false, false, {}},
        {"closed, only the closing segment crosses", {{0, 0}, {4, 0}, {4, 4}, {6, 4}}, true, true, {4, 8.0 / 3.0}},
        {"same vertices open: no closing segment", {{0, 0}, {4, 0}, {4, 4}, {6, 4}}, false, false, {}},
        {"a vertex touching an earlier segment", {{0, 0}, {4, 0}, {2, 0}, {2, 5}}, false, true, {2, 0}},
        {"adjacent segments doubling back", {{0, 0}, {4, 0}, {6, 0}, {5, 0}}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        for (const DPoint& p : c.points) line.append_point(p.x, p.y);
        line.set_closed(c.closed);
        EXPECT_EQ(line.crosses_itself(), c.crosses);
        DPoint at{99, 99};
        EXPECT_EQ(line.find_self_crossing(at), c.crosses);
        if (c.crosses) {
            EXPECT_NEAR(at.x, c.crossing.x, 1e-12);
            EXPECT_NEAR(at.y, c.crossing.y, 1e-12);
        }
    }
}

TEST(PolyLine, SelfCrossingOfALargePolygonFindsTheFirstPair) {
    CPolyLine circle;
    make_circle(circle, 2000, 100.0);
    EXPECT_FALSE(circle.crosses_itself());
    DPoint at;
    EXPECT_FALSE(circle.find_self_crossing(at));
    // Swapping two neighbours ties a knot in the segments around them; the
    // first pair in scan order is segment 1199 (1199-1200) with 1201 (1201-1202).
    CPolyVertex* a = circle.get_vertex_ptr(1200);
    CPolyVertex* b = circle.get_vertex_ptr(1201);
    // The coordinates are changed through pointers after the line has already been tested once, so
    // an answer or index kept from the first test would now be wrong.
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    EXPECT_TRUE(circle.crosses_itself());
    ASSERT_TRUE(circle.find_self_crossing(at));
    // The four vertices around the knot form a small open line holding just the expected pair. The
    // same two segments in the same order must give the same doubles, so the comparison is exact.
    CPolyLine first;
    build(first, {circle.get_vertex_point(1199), circle.get_vertex_point(1200), circle.get_vertex_point(1201),
                  circle.get_vertex_point(1202)});
    DPoint expected;
    ASSERT_TRUE(first.find_self_crossing(expected));
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
}

TEST(PolyLine, MonotonyAndDirectionReversal) {
    struct Case {
        const char* name;
        std::vector<DPoint> points;
        bool x_mono, y_mono, x_reverses;
    };
    // Monotonic is strict: two equal x values in a row end it, though they are not a reversal. A
    // line of two vertices passes in both directions, even if the vertices coincide.
    const Case cases[] = {
        {"two vertices", {{0, 0}, {0, 0}}, true, true, false},
        {"rising staircase", {{0, 0}, {1, 1}, {2, 2}}, true, true, false},
        {"flat step in x", {{0, 0}, {1, 1}, {1, 2}, {2, 3}}, false, true, false},
        {"falling", {{3, 3}, {2, 2}, {1, 1}}, true, true, false},
        {"x turns back", {{0, 0}, {2, 1}, {1, 2}, {3, 3}}, false, true, true},
        {"y zigzag", {{0, 0}, {1, 1}, {2, 0}}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        for (const DPoint& p : c.points) line.append_point(p.x, p.y);
        bool xm = false, ym = false;
        line.get_monotonic(xm, ym);
        EXPECT_EQ(xm, c.x_mono);
        EXPECT_EQ(ym, c.y_mono);
        EXPECT_EQ(line.x_direction_reverses(), c.x_reverses);
    }
}

TEST(PolyLine, TransformsMoveEveryVertexAndTheBox) {
    struct Case {
        const char* name;
        std::function<bool(CPolyLine&)> apply;
        std::vector<DPoint> expected;
    };
    // A negative scale factor mirrors the polyline, where C2DPoint refuses any scaling. About x =
    // 1, the vertex at x = 0 goes to 1 + (0 - 1) * -1 = 2.
    const Case cases[] = {
        {"move", [](CPolyLine& l) { return l.translate(1, -2); }, {{1, -2}, {3, -2}, {3, -1}}},
        {"rotate 90 about origin", [](CPolyLine& l) { return l.rotate(0, 0, 90); }, {{0, 0}, {0, 2}, {-1, 2}}},
        {"scale about (1, 0)", [](CPolyLine& l) { return l.scale(1, 0, 2, 3); }, {{-1, 0}, {3, 0}, {3, 3}}},
        {"mirror about x = 1", [](CPolyLine& l) { return l.scale(1, 0, -1, 1); }, {{2, 0}, {0, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        build(line, {{0, 0}, {2, 0}, {2, 1}});
        line.set_vertex_flags(1, 1, 1);
        line.set_vertex_data_link(2, 4);
        EXPECT_TRUE(c.apply(line));
        expect_points(line, c.expected);
        // The expected box is worked out from the expected points, with y pointing up so that top
        // is the largest y. A transform that moved the vertices but kept the old box would fail
        // here.
        double left = 1e9, right = -1e9, top = -1e9, bottom = 1e9;
        for (const DPoint& p : c.expected) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
        EXPECT_NEAR(line.get_left(), left, 1e-12);
        EXPECT_NEAR(line.get_right(), right, 1e-12);
        EXPECT_NEAR(line.get_top(), top, 1e-12);
        EXPECT_NEAR(line.get_bottom(), bottom, 1e-12);
        // Transforms change coordinates only; selection and data links have to stay with their
        // vertices.
        EXPECT_TRUE(line.is_vertex_selected(1));
        EXPECT_EQ(line.get_vertex_data_link(2), 4);
    }
    CPolyLine line;
    build(line, {{0, 0}, {2, 0}});
    // Transforms that change nothing return false, so a caller can tell that there is nothing to
    // redraw or save.
    EXPECT_FALSE(line.translate(0, 0));
    EXPECT_FALSE(line.rotate(5, 5, 0));
    EXPECT_FALSE(line.scale(5, 5, 1, 1));
}

TEST(PolyLine, MeshGeometryFlagsVerticesOfVisibleSegments) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    line.set_segment_visible(1, 0);
    line.set_vertex_flags(2, 1, 0);
    CMeshGeometry mesh;
    EXPECT_TRUE(line.get_mesh_geometry(mesh));
    EXPECT_EQ(mesh.type_code, kEntityTypePolyline);
    EXPECT_EQ(mesh.points.get_count(), 4u);
    // Despite the name there is one flag per vertex, set if a segment at either side of it is
    // visible. Vertex 0 has only the hidden segment 1, so it gets 0; vertex 1 also touches segment
    // 2 and gets 1.
    EXPECT_EQ(mesh.segment_flags, (std::vector<std::uint8_t>{0, 1, 1, 1}));
    EXPECT_EQ(mesh.selected, (std::vector<std::uint8_t>{0, 0, 1, 0}));
    line.set_closed(true);
    line.set_segment_visible(0, 0);
    line.set_segment_visible(3, 0);
    line.get_mesh_geometry(mesh);
    // Segments 0, 1 and 3 are hidden now. Vertex 3 lies between 3 and 0 and loses its flag, while
    // vertices 1 and 2 keep theirs through segment 2.
    EXPECT_EQ(mesh.segment_flags, (std::vector<std::uint8_t>{0, 1, 1, 0}));
}

// Selection and editing.

TEST(PolyLine, WindowSelectionAndSegmentMarks) {
    CPolyLine line;
    build(line, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    EXPECT_FALSE(line.select_vertices_in_window(kOpToggle, 5, 5, 4, 6));
    // The window is top, left, bottom, right and holds just vertex 1 at (2, 0). The result tells
    // whether a selection changed, so clearing a vertex that is not selected gives false.
    EXPECT_TRUE(line.select_vertices_in_window(kOpToggle, 0.5, 1.5, -0.5, 2.5));
    EXPECT_TRUE(line.is_vertex_selected(1));
    EXPECT_TRUE(line.select_vertices_in_window(kOpToggle, 0.5, 1.5, -0.5, 2.5));
    EXPECT_FALSE(line.is_vertex_selected(1));
    EXPECT_FALSE(line.select_vertices_in_window(kOpClear, 0.5, 1.5, -0.5, 2.5));

    // The segments are all visible, so a search limited to hidden ones marks nothing even in a
    // window that meets some.
    EXPECT_FALSE(line.segment_hit_in_window(kOpSet, 3, -1, -1, 3, kWindowMeets, kSegmentsHidden));
    EXPECT_EQ(line.count_marked_segments(), 0);
    // A window over the left edge meets the closing segment and the segments at its ends.
    EXPECT_TRUE(line.segment_hit_in_window(kOpSet, 3, -0.5, -1, 0.5, kWindowMeets, kSegmentsAll));
    // The left edge is segment 0; segments 1 and 3 meet it at its two ends, which makes three.
    EXPECT_EQ(line.count_marked_segments(), 3);
    EXPECT_TRUE(line.is_segment_marked(0));
    // The marks have to go first, or the count after the stricter search would still include the
    // earlier three. Only segment 0 lies wholly inside the window.
    EXPECT_TRUE(line.clear_segment_marks());
    EXPECT_TRUE(line.segment_hit_in_window(kOpSet, 3, -0.5, -1, 0.5, kWindowInside, kSegmentsAll));
    EXPECT_EQ(line.count_marked_segments(), 1);
    EXPECT_FALSE(line.clear_vertex_selection());
}

TEST(PolyLine, AppendInsertAndDelete) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}});
    CPolyVertex v;
    v.x = 5;
    // Sets selected and marked, and leaves visible at 0. Appending drops the selection but keeps
    // mark and link, while inserting the same record keeps the selection too.
    v.set_flag_word(0x00000101);
    v.data_index = 3;
    line.append_vertex(v);
    EXPECT_FALSE(line.is_vertex_selected(2));
    EXPECT_TRUE(line.is_segment_marked(2));
    EXPECT_EQ(line.get_vertex_data_link(2), 3);
    EXPECT_EQ(line.get_right(), 5.0);
    line.insert_vertex(1, v);
    EXPECT_TRUE(line.is_vertex_selected(1));
    CPolyLine far;
    build(far, {{3, 3}, {4, 4}, {5, 5}});
    far.insert_vertex(5, v);  // past the end: default records at the origin fill the gap
    EXPECT_EQ(far.get_vertex_count(), 6);
    EXPECT_EQ(far.get_vertex_data_link(5), 3);
    EXPECT_EQ(far.get_vertex_data_link(4), -1);
    // The two filler records at (0, 0) count towards the box, so it grows to the origin although
    // no given vertex lies there.
    EXPECT_EQ(far.get_left(), 0.0);
    EXPECT_EQ(far.get_bottom(), 0.0);

    CPolyLine two;
    build(two, {{0, 0}, {1, 0}});
    bool refused = false;
    // An open line needs two vertices, so the deletion is refused. The flag is an output and is
    // set back to false by the next deletion that goes through.
    two.delete_last_vertex(refused);
    EXPECT_TRUE(refused);
    two.append_point(2, 0);
    two.delete_last_vertex(refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(two.get_vertex_count(), 2);
    two.append_point(2, 0);
    // Vertex 1 at (1, 0) is the nearest to the given position, so the ends remain and the box
    // still reaches x = 2.
    EXPECT_TRUE(two.delete_vertex_near(0.9, 0.1, refused));
    expect_points(two, {{0, 0}, {2, 0}});
    EXPECT_EQ(two.get_right(), 2.0);
}

TEST(PolyLine, MoveSelectedVerticesClearsTheirSpareByte) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {2, 0}});
    line.get_vertex_ptr(1)->spare = 1;
    line.get_vertex_ptr(2)->spare = 1;
    line.set_vertex_flags(1, 1, 0);
    // A move by zero is no change: it returns false, and the spare byte of vertex 1 is not cleared
    // by this call.
    EXPECT_FALSE(line.move_selected_vertices(0, 0));
    EXPECT_TRUE(line.move_selected_vertices(0, 3));
    expect_points(line, {{0, 0}, {1, 3}, {2, 0}});
    EXPECT_EQ(line.get_vertex(1).spare, 0);
    EXPECT_EQ(line.get_vertex(2).spare, 1);
    EXPECT_EQ(line.get_top(), 3.0);
}

TEST(PolyLine, DataChannelsFollowInsertionRemovalAndCopy) {
    LoadedPolyLine line;
    build(line, {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(serials(line, 0), (std::vector<int>{1, 3, 5}));
    // The inserted vertex gets fresh items, 7 in channel 0 and 8 in channel 3, and those behind it
    // shift along. Deleting index 2 then removes 3 and 4 together, which leaves 1, 7, 5 and 2, 8,
    // 6.
    line.insert_vertex(1, CPolyVertex{});
    EXPECT_EQ(serials(line, 0), (std::vector<int>{1, 7, 3, 5}));
    line.delete_vertex(2);
    EXPECT_EQ(serials(line, 0), (std::vector<int>{1, 7, 5}));
    EXPECT_EQ(serials(line, 3), (std::vector<int>{2, 8, 6}));
    EXPECT_TRUE(line.get_data_channel(1).items().empty());

    static_cast<Traction*>(line.get_channel_item(0, 1).holder().object())->load = 2.5;
    LoadedPolyLine copy;
    copy.copy_from(&line);
    // Copied items keep their numbers; items created anew would have been numbered from the copy's
    // own counter, starting at 1.
    EXPECT_EQ(serials(copy, 0), (std::vector<int>{1, 7, 5}));
    // Changing the copy's Traction must leave the source at 2.5, which proves that the two items
    // do not share one object.
    static_cast<Traction*>(copy.get_channel_item(0, 1).holder().object())->load = 9.0;
    EXPECT_EQ(static_cast<Traction*>(line.get_channel_item(0, 1).holder().object())->load, 2.5);

    // The arguments are channel, source index and target index, so item 1 overwrites item 5.
    line.copy_channel_item(0, 0, 2);
    EXPECT_EQ(serials(line, 0), (std::vector<int>{1, 7, 1}));
    line.remove_all_vertices();
    EXPECT_TRUE(line.get_data_channel(0).items().empty());
}

TEST(PolyLine, DataLinksByOperation) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}});
    line.change_vertex_data_link(kOpToggle, 0, 5);
    EXPECT_EQ(line.get_vertex_data_link(0), 5);
    // Toggling clears an existing link even if the new value differs: 6 does not replace 5.
    line.change_vertex_data_link(kOpToggle, 0, 6);
    EXPECT_EQ(line.get_vertex_data_link(0), -1);
    line.change_vertex_data_link(kOpSet, 1, 8);
    // An unknown operation leaves the link at 8.
    line.change_vertex_data_link(99, 1, 2);
    EXPECT_EQ(line.get_vertex_data_link(1), 8);
    EXPECT_TRUE(line.has_vertex_data_links());
    EXPECT_TRUE(line.clear_vertex_data_links());
    EXPECT_FALSE(line.clear_vertex_data_links());
}

// Nearest point and segment queries.

TEST(PolyLine, NearestVertexAndSegment) {
    // A closed 4 x 2 rectangle with its top edge (segment 3) hidden and vertex 1 selected.
    struct Case {
        const char* name;
        DPoint p;
        int nearest_vertex_excluding_selected;
        int segment_including_selected;
        int segment_excluding_selected;
    };
    // Segments 1 and 2 end at the selected vertex 1 and segment 3 is hidden, so without selected
    // vertices only segment 0 is left. A segment qualifies only if the point projects between its
    // ends: (1, -0.5) falls below segment 0 and gives -1. Distance is no bar, as (4.5, 1) still
    // finds segment 0, 4.5 units away.
    const Case cases[] = {
        {"below the bottom edge", {1, -0.5}, 0, 1, -1},      {"beside the right edge", {4.5, 1}, 2, 2, 0},
        {"above the hidden top edge", {2.5, 2.5}, 2, 1, -1}, {"left of the closing edge", {-1, 1.1}, 3, 0, 0},
        {"beyond every segment's ends", {9, 9}, 2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine line;
        build(line, {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true);
        line.set_segment_visible(3, 0);
        line.set_vertex_flags(1, 1, 0);
        EXPECT_EQ(line.find_nearest_vertex(c.p.x, c.p.y, false), c.nearest_vertex_excluding_selected);
        EXPECT_EQ(line.get_segment_index_at(c.p.x, c.p.y), c.segment_including_selected);
        int index = 99;
        DPoint start, end;
        EXPECT_EQ(line.find_segment_at(c.p.x, c.p.y, index, start, end, false), c.segment_excluding_selected >= 0);
        if (c.segment_excluding_selected >= 0) {
            EXPECT_EQ(index, c.segment_excluding_selected);
            EXPECT_EQ(end.x, line.get_vertex_point(index).x);
            // A segment starts at the previous vertex, so for segment 0 the index wraps round to
            // vertex 3.
            EXPECT_EQ(start.x, line.get_vertex_point(line.prev_vertex_index(index)).x);
        }
    }
}

TEST(PolyLine, NearestOnSegmentsPrefersAVertexThatIsAsNear) {
    CPolyLine line;
    build(line, {{0, 0}, {4, 0}, {4, 4}});
    bool at_vertex = false;
    int index = -1;
    DPoint p = line.get_nearest_on_segments(2, 1, at_vertex, index);
    EXPECT_FALSE(at_vertex);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(p.x, 2, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    // The point lies beyond the end of segment 1 and before the start of segment 2, so both are
    // nearest at the corner (4, 0). The index then names the vertex, not a segment.
    p = line.get_nearest_on_segments(4.5, -0.2, at_vertex, index);
    EXPECT_TRUE(at_vertex);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(p.x, 4.0);
    CPolyLine empty;
    EXPECT_TRUE(IsUndefinedPoint(empty.get_nearest_point(0, 0)));
}

TEST(PolyLine, ManyNearestQueriesMatchSingleQueries) {
    // A long polyline queried repeatedly answers from its index; a fresh copy
    // answers its first query by scanning. Both must agree everywhere, near the
    // polyline and far from it.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    CPolyLine zigzag;
    // i / 30 is an integer division, so the vertices form 20 rows 1.5 apart, with a long segment
    // leading back at each row change.
    for (int i = 0; i < 600; ++i) zigzag.append_point(i % 30 + jitter(random), i / 30 * 1.5 + (i % 2) * 0.7);
    zigzag.set_closed(true);
    // Some vertices are selected and some segments hidden, so the index has to respect the same
    // filters as the scan.
    for (int i = 0; i < 600; i += 7) zigzag.set_vertex_flags(i, 1, 0);
    for (int i = 3; i < 600; i += 11) zigzag.set_segment_visible(i, 0);
    CPolyLine wavy;
    for (int i = 0; i < 1500; ++i) {
        const double a = 2.0 * M_PI * i / 1500;
        const double r = 10.0 + std::sin(17.0 * a);
        wavy.append_point(r * std::cos(a) + 15, r * std::sin(a) + 15);
    }
    wavy.set_closed(true);
    for (CPolyLine* line : {&zigzag, &wavy}) {
        std::uniform_real_distribution<double> x(-5, 35), y(-5, 35);
        for (int k = 0; k < 300; ++k) {
            const double px = x(random), py = y(random);
            CPolyLine fresh;
            fresh.copy_from(line);
            ASSERT_EQ(line->get_segment_index_at(px, py), fresh.get_segment_index_at(px, py)) << px << "," << py;
            // Copied again before each query, so that `fresh` gives each answer as its first one
            // and keeps no index from the query before.
            fresh.copy_from(line);
            int a = 0, b = 0;
            DPoint s, e;
            ASSERT_EQ(line->find_segment_at(px, py, a, s, e, false), fresh.find_segment_at(px, py, b, s, e, false));
            EXPECT_EQ(a, b);
            fresh.copy_from(line);
            ASSERT_EQ(line->find_nearest_vertex(px, py, k % 2 == 0), fresh.find_nearest_vertex(px, py, k % 2 == 0));
        }
    }
}

TEST(PolyLine, HitTestMeasuresOrInsertsTheFoot) {
    CPolyLine line;
    build(line, {{0, 0}, {4, 0}, {4, 4}});
    double distance = 0;
    bool hit = false;
    // The result tells whether a vertex was inserted, and `hit` whether a segment was found. In
    // the measuring mode the call returns false even though it hits.
    EXPECT_FALSE(line.hit_test(kHitTestDistanceOnly, 2, 0.5, distance, hit));
    EXPECT_TRUE(hit);
    EXPECT_DOUBLE_EQ(distance, 0.5);
    EXPECT_EQ(line.get_vertex_count(), 3);
    // The foot of (2, 0.5) on segment 1 is (2, 0), which becomes vertex 1 with the default flags.
    EXPECT_TRUE(line.hit_test(0, 2, 0.5, distance, hit));
    expect_points(line, {{0, 0}, {2, 0}, {4, 0}, {4, 4}});
    EXPECT_EQ(line.get_vertex(1).get_flag_word(), kVertexFlagsFromPoint);
    EXPECT_FALSE(line.hit_test(0, 9, 9, distance, hit));
    EXPECT_FALSE(hit);
    line.set_closed(true);
    // The closing segment runs from (4, 4) to (0, 0), and the foot of (1.5, 2.5) on it is (2, 2).
    // A vertex on that segment belongs at the end of the list, as index 4.
    EXPECT_TRUE(line.hit_test(0, 1.5, 2.5, distance, hit));  // beside the closing segment
    EXPECT_EQ(line.get_vertex_count(), 5);
    EXPECT_NEAR(line.get_vertex_point(4).x, 2, 1e-12);
}

TEST(PolyLine, SegmentsInWindowReportsTheFoundVertexOrSegment) {
    CPolyLine line;
    build(line, {{0, 0}, {4, 0}, {4, 4}}, true);
    int out = 99, index = 0;
    bool at_vertex = false;
    EXPECT_TRUE(line.segments_in_window(true, 0.5, 1, -0.5, 2, kSegmentsAll, &out));
    line.get_found_segment(index, at_vertex);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(at_vertex);
    // The window holds the corner (4, 4), where segments 2 and 0 meet. The vertex takes
    // precedence, and the found index is that of the vertex.
    EXPECT_TRUE(line.segments_in_window(true, 4.5, 3.5, 3.5, 4.5, kSegmentsAll, &out));
    line.get_found_segment(index, at_vertex);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(at_vertex);
    EXPECT_TRUE(line.segments_in_window(true, 2.5, 1.5, 1.5, 2.5, kSegmentsAll, &out));
    // 0 is a real result here, the closing segment; no hit is reported as -1.
    EXPECT_EQ(out, 0);
    // This query updates the found segment as well, so a miss must wipe the earlier hit.
    EXPECT_FALSE(line.intersects_window(9, 8, 8, 9, nullptr, nullptr));
    line.get_found_segment(index, at_vertex);
    EXPECT_EQ(index, -1);
}

// Grips, drag and backup.

TEST(PolyLine, GripsPickAVertexOrTheWholePolyline) {
    View view;
    CPolyLine line;
    build(line, {{1, 1}, {5, 5}, {5.5, 5}});
    EXPECT_EQ(line.get_grip_count(), 0);
    line.enable_grips(true);
    EXPECT_EQ(line.get_grip_count(), 3);
    struct Case {
        const char* name;
        plat::Point device;
        bool hit;
        int picked;
        int cursor;
    };
    // The vertices lie at device (10, 90), (50, 50) and (55, 50). (12, 88) is close to the first
    // alone. (52, 50) is 2 and 3 pixels from the other two, and such an ambiguous hit picks the
    // whole line, as does (30, 70) in the middle of segment 1.
    const Case cases[] = {
        {"one vertex near", {12, 88}, true, 0, plat::IDC_SIZENESW},
        {"two vertices near", {52, 50}, true, kPickedWholePolyline, plat::IDC_SIZEALL},
        {"on a segment", {30, 70}, true, kPickedWholePolyline, plat::IDC_SIZEALL},
        {"nowhere", {90, 90}, false, -1, 32512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picked grip is kept in the line between calls, so each case starts from none.
        line.set_picked_grip(-1);
        EXPECT_EQ(line.hit_grip(&view.mapper, c.device), c.hit);
        EXPECT_EQ(line.get_picked_grip(), c.picked);
        EXPECT_EQ(line.get_grip_cursor(&view.mapper, c.device), c.cursor);
    }
    CPolyLine falling;
    build(falling, {{1, 5}, {5, 1}});
    // The resize cursor follows the slope of the line: this one falls to the right, so its
    // diagonal is the opposite one.
    EXPECT_EQ(falling.get_grip_cursor(&view.mapper, {12, 50}), plat::IDC_SIZENWSE);
}

TEST(PolyLine, DraggingAVertexKeepsItsDataAndBytes) {
    LoadedPolyLine line;
    build(line, {{0, 0}, {1, 0}, {2, 0}});
    line.set_segment_visible(2, 0);
    line.set_vertex_data_link(2, 12);
    const std::vector<int> before = serials(line, 0);
    line.set_picked_grip(2);
    EXPECT_EQ(line.drag_grip_to(2, 5), 0);
    expect_points(line, {{0, 0}, {1, 0}, {2, 5}});
    // The items must be the same ones as before. Replacing the vertex by deletion and insertion
    // would have created an item numbered 7.
    EXPECT_EQ(serials(line, 0), before);
    EXPECT_FALSE(line.is_segment_visible(2));
    EXPECT_EQ(line.get_vertex_data_link(2), 12);
    EXPECT_EQ(line.get_top(), 5.0);
}

TEST(PolyLine, WholeDragRestoresTheBackupAndMovesFromTheOrigin) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}});
    line.backup_geometry();
    line.set_picked_grip(kPickedWholePolyline);
    // A whole drag needs an origin to measure from; without one it returns -1 instead of 0.
    EXPECT_EQ(line.drag_grip_to(3, 3), -1);
    line.set_drag_origin(1, 1);
    EXPECT_EQ(line.drag_grip_to(3, 2), 0);
    // Each step starts from the backup: (2, 2) minus the origin (1, 1) moves by (1, 1). Adding the
    // steps up would have moved the line by (3, 2).
    EXPECT_EQ(line.drag_grip_to(2, 2), 0);
    expect_points(line, {{1, 1}, {2, 1}});
    EXPECT_TRUE(line.geometry_changed());
}

TEST(PolyLine, RestoreGivesBackRecordsAndDataItems) {
    LoadedPolyLine line;
    build(line, {{0, 0}, {1, 0}});
    line.set_vertex_flags(0, 0, 1);
    static_cast<Traction*>(line.get_channel_item(0, 1).holder().object())->load = 4.0;
    // Without a backup a polyline returns false, whereas C2DPoint returns true in the same
    // situation.
    EXPECT_FALSE(line.restore_geometry());
    line.backup_geometry();
    line.append_point(2, 0);
    line.append_point(3, 0);
    line.append_point(4, 0);
    line.delete_vertex(0);
    // After the deletion, index 0 is the former vertex 1, whose load was 4. Changing it tests that
    // the backup owns its own Traction; a shared object would come back as -1.
    static_cast<Traction*>(line.get_channel_item(0, 0).holder().object())->load = -1.0;
    EXPECT_TRUE(line.restore_geometry());
    expect_points(line, {{0, 0}, {1, 0}});
    EXPECT_TRUE(line.is_segment_marked(0));
    EXPECT_EQ(serials(line, 0), (std::vector<int>{1, 3}));
    EXPECT_EQ(static_cast<Traction*>(line.get_channel_item(0, 1).holder().object())->load, 4.0);
    EXPECT_EQ(line.get_right(), 1.0);
    EXPECT_FALSE(line.geometry_changed());
}

TEST(PolyLine, GeometryChangedUsesTheRelativeTolerance) {
    struct Case {
        double shift;
        bool changed;
    };
    // Near 1001 neighbouring doubles are about 1.1e-13 apart, so 1e-12 really alters the value and
    // is still tolerated. 1e-3 is a true change.
    const Case cases[] = {{0.0, false}, {1e-12, false}, {1e-3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        CPolyLine line;
        build(line, {{1000, 1000}, {1001, 1000}});
        EXPECT_FALSE(line.geometry_changed());
        line.backup_geometry();
        line.get_vertex_ptr(1)->x += c.shift;
        EXPECT_EQ(line.geometry_changed(), c.changed);
    }
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}});
    line.backup_geometry();
    // The first two vertices still match the backup, so the different count alone must be reported
    // as a change.
    line.append_point(2, 2);
    EXPECT_TRUE(line.geometry_changed());
}

TEST(PolyLine, RestoreAndTranslateMovesTheSelectionFromTheBackup) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {2, 0}});
    line.set_vertex_flags(1, 1, 0);
    line.backup_geometry();
    line.restore_and_translate(0, 1);
    // The second call starts again from the backup, so vertex 1 ends at y = 2 and not at 1 + 2 =
    // 3. The unselected vertices stay where they are.
    line.restore_and_translate(0, 2);
    expect_points(line, {{0, 0}, {1, 2}, {2, 0}});
}

TEST(PolyLine, AnchorsAreUnselectedNeighboursOfTheSelection) {
    CPolyLine line;
    build(line, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    line.set_vertex_flags(0, 1, 0);
    line.set_vertex_flags(2, 1, 0);
    // Vertex 1 lies between both selected vertices but counts once; vertex 3 is the other
    // neighbour.
    EXPECT_EQ(line.get_anchor_count(), 2);
    EXPECT_EQ(line.get_anchor(0).x, 1.0);
    EXPECT_EQ(line.get_anchor(1).x, 3.0);
    EXPECT_TRUE(IsUndefinedPoint(line.get_anchor(2)));
    line.set_closed(true);
    // Closing the line makes vertex 4 a neighbour of the selected vertex 0. Anchors come in vertex
    // order, so it is added last.
    EXPECT_EQ(line.get_anchor_count(), 3);
    EXPECT_EQ(line.get_anchor(2).x, 4.0);
}
