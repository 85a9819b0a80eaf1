/*
 * Compares the text a CDxfFile writes, character for character, with expected DXF pairs spelled
 * out as lists of lines. Each test hands its calls to written(), which runs them on a writer over
 * a temporary file and returns the bytes, while lines() builds the expected text with the same
 * CRLF endings. Because whole outputs are compared, the order of the groups, the padding of codes
 * and integers and the form of each number all count. The last test instead parses a written
 * coordinate back and compares the doubles.
 */
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/point_list.h"
#include "exchange/dxf/dxf_file.h"
#include "plat/text.h"

namespace {

// What the writer puts into a file, read back whole.
template <class Write>
std::string written(Write write) {
    // tmpfile opens in binary update mode, so each CRLF comes back as it was written. The stream
    // outlives the writer in the inner block, since the text is still to be read from it once the
    // writer is gone.
    std::FILE* file = std::tmpfile();
    {
        CDxfFile dxf(file);
        write(dxf);
        // The flush has to succeed while the writer still exists, before the stream is rewound and
        // read.
        EXPECT_TRUE(dxf.FlushWritten());
    }
    std::string text;
    std::rewind(file);
    char buffer[4096];
    // The last block is usually short, so only the n bytes read are appended; a count of 0 ends
    // the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Lines joined with the file's CRLF, each ended by one.
std::string lines(const std::vector<std::string>& parts) {
    // An empty list gives an empty text, but an empty part still gives a line of its own, which
    // the blank value after code 4 in the tables relies on.
    std::string text;
    for (const std::string& part : parts) text += part + "\r\n";
    return text;
}

// Gives a braced list its type, so that a case can spell out its points in place; points({}) is
// the empty list.
CPointList points(std::initializer_list<DPoint> list) { return CPointList(list); }

TEST(DxfWriter, WritesPolylinesPairByPair) {
    struct Case {
        const char* name;
        CPointList points;
        double start_width, end_width;
        std::string expected;
    };
    // The colour 0x00FF00 comes out as index 3, right-aligned in six places. Groups 10 and 20 read
    // 0.0 whatever the points are, while group 30 reads 0; the comparison tells the two spellings
    // apart.
    const std::vector<std::string> header = {"  0", "POLYLINE", "  8", "MATERIALS", " 10", "0.0", " 20", "0.0", " 30", "0",
                                             " 62", "     3"};
    // The extra pairs, widths or a bulge, go between the colour and the coordinates, the place
    // where the writer puts them.
    const auto vertex = [](const char* x, const char* y, std::vector<std::string> extra = {}) {
        std::vector<std::string> v = {"  0", "VERTEX", "  8", "MATERIALS", " 62", "     3"};
        v.insert(v.end(), extra.begin(), extra.end());
        for (const std::string& s : std::vector<std::string>{" 10", x, " 20", y, " 30", "0"}) v.push_back(s);
        return v;
    };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return lines(all);
    };
    const std::vector<std::string> end = {"  0", "SEQEND", "  8", "MATERIALS"};
    // With widths from 1 to 2 over three points, the two segments share the rise, 0.5 each: 1 to
    // 1.5, then 1.5 to 2. The last vertex starts no segment but carries the steps on, 2 to 2.5.
    // Fewer than two points write nothing, not even the POLYLINE header.
    const Case cases[] = {
        {"three points",
         points({{0, 0}, {10, 0.5}, {500000.25, 4500000.125}}),
         0.0,
         0.0,
         join({header, {" 40", "0", " 41", "0", " 66", "     1"}, vertex("0", "0"), vertex("10", "0.5"),
               vertex("500000.25", "4500000.125"), end})},
        {"one point", points({{1, 2}}), 0.0, 0.0, ""},
        {"no point", points({}), 0.0, 0.0, ""},
        {"widths that change along it",
         points({{0, 0}, {1, 0}, {2, 0}}),
         1.0,
         2.0,
         join({header, {" 40", "1", " 41", "2", " 66", "     1"}, vertex("0", "0", {" 40", "1", " 41", "1.5"}),
               vertex("1", "0", {" 40", "1.5", " 41", "2"}), vertex("2", "0", {" 40", "2", " 41", "2.5"}), end})},
        // A negative start width makes the end width every vertex's bulge.
        {"a bulge in the end width",
         points({{0, 0}, {1, 0}}),
         -0.5,
         1.0,
         join({header, {" 40", "0.5", " 41", "0.5", " 66", "     1"}, vertex("0", "0", {" 42", "1"}),
               vertex("1", "0", {" 42", "1"}), end})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written([&](CDxfFile& dxf) {
                      dxf.WritePolyline(c.points, 0x00FF00, "MATERIALS", 0.0, c.start_width, c.end_width);
                  }),
                  c.expected);
    }
}

TEST(DxfWriter, WritesLinesFlatOrIn3DAndWithAWidth) {
    struct Case {
        const char* name;
        std::array<double, 3> p1, p2;
        double width;
        std::vector<std::string> expected;
    };
    // The entity follows from the width and from whether the two z are equal. Without a width it
    // is LINE or 3DLINE; with one it is a POLYLINE of two vertices, where differing z add flag 8
    // to the polyline and 32 to each vertex. The z of 7 at both ends shows that flat means equal
    // z, not zero z.
    const Case cases[] = {
        {"flat", {1, 2, 0}, {3, 4, 0}, 0.0,
         {"  0", "LINE", "  8", "BOLTS", " 62", "     5", " 10", "1", " 20", "2", " 30", "0", " 11", "3", " 21", "4",
          " 31", "0"}},
        {"two z", {1, 2, 0}, {3, 4, 5}, 0.0,
         {"  0", "3DLINE", "  8", "BOLTS", " 62", "     5", " 10", "1", " 20", "2", " 30", "0", " 11", "3", " 21",
          "4", " 31", "5"}},
        {"a width", {1, 2, 7}, {3, 4, 7}, 0.25,
         {"  0", "POLYLINE", "  8", "BOLTS", " 62", "     5", " 40", "0.25", " 41", "0.25", " 66", "     1",
          "  0", "VERTEX", "  8", "BOLTS", " 62", "     5", " 10", "1", " 20", "2", " 30", "7",
          "  0", "VERTEX", "  8", "BOLTS", " 62", "     5", " 10", "3", " 20", "4", " 30", "7",
          "  0", "SEQEND", "  8", "BOLTS"}},
        {"a width and two z", {1, 2, 0}, {3, 4, 5}, 0.25,
         {"  0", "POLYLINE", "  8", "BOLTS", " 62", "     5", " 40", "0.25", " 41", "0.25", " 66", "     1", " 70",
          "     8", "  0", "VERTEX", "  8", "BOLTS", " 62", "     5", " 70", "    32", " 10", "1", " 20", "2", " 30",
          "0", "  0", "VERTEX", "  8", "BOLTS", " 62", "     5", " 70", "    32", " 10", "3", " 20", "4", " 30", "5",
          "  0", "SEQEND", "  8", "BOLTS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0xFF0000 is blue here, the red byte being the lowest, hence colour index 5 in the
        // expected lines.
        EXPECT_EQ(written([&](CDxfFile& dxf) { dxf.WriteLine(c.p1, c.p2, c.width, 0xFF0000, "BOLTS"); }),
                  lines(c.expected));
    }
}

TEST(DxfWriter, WritesTheHeaderThroughTheAxesAndZAsZeroWhenNone) {
    struct Case {
        const char* name;
        double zmin, zmax;
        const char* z1;
        const char* z2;
    };
    // DBL_MAX in both z stands for no z and is written as 0.0 without passing through the axis. A
    // real z is scaled by 2: -1.5 gives -3 and 2 gives 4.
    const Case cases[] = {
        {"no z", DBL_MAX, DBL_MAX, "0.0", "0.0"},
        {"a z", -1.5, 2.0, "-3", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written([&](CDxfFile& dxf) {
                      // An axis takes off its origin, adds its offset and applies its scale. So x
                      // 100 becomes 100 - 100 + 1 = 1 and 110 becomes 11, while y -4 and 8 are
                      // halved to -2 and 4.
                      dxf.SetAxis(0, 100.0, 1.0, 1.0);
                      dxf.SetAxis(1, 0.0, 0.0, 0.5);
                      dxf.SetAxis(2, 0.0, 0.0, 2.0);
                      dxf.WriteHeader(100.0, -4.0, 110.0, 8.0, c.zmin, c.zmax);
                  }),
                  lines({"  0", "SECTION", "  2", "HEADER", "  9", "$EXTMIN", " 10", "1", " 20", "-2", " 30", c.z1,
                         "  9", "$EXTMAX", " 10", "11", " 20", "4", " 30", c.z2, "  0", "ENDSEC"}));
    }
    // There are axes 0 to 2 only; index 3 answers 0 for any coordinate given. No stream is needed,
    // as nothing is written.
    CDxfFile dxf(nullptr);
    EXPECT_EQ(dxf.TransformCoordinate(5.0, 3), 0.0);
}

TEST(DxfWriter, WritesTheFixedTablesAndTheEnd) {
    // Nothing is written between BeginEntities and WriteEndOfFile, so the ENTITIES section opens
    // and closes at once before EOF.
    EXPECT_EQ(written([](CDxfFile& dxf) {
                  dxf.WriteTables();
                  dxf.BeginEntities();
                  dxf.WriteEndOfFile();
              }),
              lines({"  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70", "     1", "  0",
                     "LTYPE", "  2", "CONTINUOUS", " 70", "    64", "  3", "Solid line", " 72", "    65", " 73",
                     "     0", " 40", "0.0", "  0", "ENDTAB", "  0", "TABLE", "  2", "LAYER", " 70", "     2", "  0",
                     "LAYER", "  2", "0", " 70", "     0", " 62", "     7", "  6", "CONTINUOUS", "  0", "ENDTAB",
                     "  0", "TABLE", "  2", "STYLE", " 70", "     1", "  0", "STYLE", "  2", "STANDARD", " 70",
                     "     0", " 40", "0.0", " 41", "1.0", " 50", "0.0", " 71", "     0", " 42", "0.2", "  3", "txt",
                     "  4", "", "  0", "ENDTAB", "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES", "  0",
                     "ENDSEC", "  0", "EOF"}));
}

// Every coordinate reads back as the same double: "%.16g" where that is
// enough, a 17th digit where it is not; never the short "%g".
TEST(DxfWriter, WritesCoordinatesThatReadBackExactly) {
    // 0.1 + 0.2 is a value that needs the 17th digit: with 16 it would read back as 0.3, a
    // different double.
    const double values[] = {0.1 + 0.2, 500000.1 + 1e-10, 4500000.123456789, -0.0, 1e-7, 1.0 / 3.0, 123456789012.5};
    for (const double v : values) {
        const std::string text = written([&](CDxfFile& dxf) { dxf.WriteLine({v, 0, 0}, {0, 0, 0}, 0.0, 0, "0"); });
        // The first group 10 holds the x of the first point; 5 is the length of its code line with
        // the CRLF, so the number starts right after it.
        const std::size_t at = text.find(" 10\r\n") + 5;
        const std::string number = text.substr(at, text.find("\r\n", at) - at);
        SCOPED_TRACE(number);
        EXPECT_EQ(plat::parse_double(number.c_str()), v);
        // 24 characters are the longest a double takes with 17 digits: sign, digit, point, 16
        // digits and an exponent such as e-308.
        EXPECT_LE(number.size(), 24u);
        // -0.0 is not below 0, so it has to be written without a minus sign; the equality above
        // would accept either.
        EXPECT_EQ(number.find('-') == 0, v < 0);
    }
}

}  // namespace
