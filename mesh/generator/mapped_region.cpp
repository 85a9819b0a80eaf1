/*
 * Writes the mapped meshing regions of a mesh as a block of text lines and reads such a block
 * back. Writer and reader go through the same fields in the same order, with a count line before
 * each list, so a change to one needs the same change in the other. Reading goes through
 * RegionReader, which counts lines, checks each value against the node count and throws a Failure
 * at the first bad one. ReadMappedRegionsText catches it and turns it into an error text, handing
 * over regions only when the whole block was good.
 */
#include "mesh/generator/mapped_region.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "plat/text.h"

namespace {

// A count line, then one "x y" line per point, the form RegionReader::Points takes apart.
void WritePoints(const std::vector<DPoint>& points, GKT_TextFile& file) {
    file.write_line(plat::format_c("%d", int(points.size())));
    for (const DPoint& p : points) {
        file.write_line(FormatRoundTrip(p.x, kPositionDigits) + " " + FormatRoundTrip(p.y, kPositionDigits));
    }
}

// Reads the block's lines one at a time; a failure names the line.
class RegionReader {
public:
    // Holds the file by reference and reads on from its current position, which must be just after
    // the header line.
    RegionReader(GKT_TextFile& file, int node_count) : file_(file), node_count_(node_count) {}

    // Thrown by Fail through the nested helpers to the one catch in ReadMappedRegionsText.
    struct Failure {
        std::string text;
    };

    std::string Line(const char* what) {
        std::string line;
        // Counted before the read, so a text that ends early is reported at the line that should
        // have followed.
        ++line_;
        if (!file_.read_line(line)) Fail(plat::format_c("the text ends where %s should follow", what));
        return line;
    }
    // Whole numbers as "%d" reads them: blanks, a sign and digits; the rest of the line is left.
    std::vector<int> Ints(const char* what, int count) {
        const std::string line = Line(what);
        const char* at = line.c_str();
        std::vector<int> values;
        for (int i = 0; i < count; ++i) {
            const char* end = nullptr;
            const long value = plat::parse_long(at, &end);
            // An unmoved end means no digits were found. The range test matters where long is
            // wider than int, since the cast below would otherwise change the value.
            if (end == at || value < INT_MIN || value > INT_MAX) {
                Fail(plat::format_c("expected %d whole numbers for %s, found \"%s\"", count, what, line.c_str()));
            }
            values.push_back(int(value));
            // The next number is looked for where this one ended, so "4 0 -1" gives 4, 0 and -1 in
            // turn.
            at = end;
        }
        return values;
    }
    // The limit is checked before the caller loops over the count; 0 is allowed and gives an empty
    // list.
    int Count(const char* what, int most) {
        const int count = Ints(what, 1)[0];
        if (count < 0 || count > most) {
            Fail(plat::format_c("%s: %d is not a count from 0 to %d", what, count, most));
        }
        return count;
    }
    std::vector<DPoint> Points(const char* what, int most) {
        const int count = Count(what, most);
        std::vector<DPoint> points;
        for (int i = 0; i < count; ++i) {
            const std::string line = Line(what);
            const char* end = nullptr;
            const double x = plat::parse_double(line.c_str(), &end);
            const char* end2 = nullptr;
            // If x could not be read, y is not tried and end2 stays null; the first test below
            // then reports the line.
            const double y = end == line.c_str() ? 0.0 : plat::parse_double(end, &end2);
            if (end == line.c_str() || end2 == end || !std::isfinite(x) || !std::isfinite(y)) {
                Fail(plat::format_c("expected two numbers for a point of %s, found \"%s\"", what, line.c_str()));
            }
            points.push_back({x, y});
        }
        return points;
    }
    // A node of the mesh, or -1 where none is allowed.
    int Node(int value, const char* what, bool none_allowed) {
        // Nodes 0 to 3 are refused: with 10 nodes, 4 to 9 pass, and -1 only where none is allowed.
        if ((value == -1 && none_allowed) || (value >= 4 && value < node_count_)) return value;
        Fail(plat::format_c("%s %d is not a node of the mesh (4 to %d)", what, value, node_count_ - 1));
        return -1;
    }
    [[noreturn]] void Fail(const std::string& text) {
        throw Failure{plat::format_c("mapped meshing regions, line %d after the header: ", line_) + text};
    }

private:
    GKT_TextFile& file_;
    int node_count_;
    int line_ = 0;
};

}  // namespace

// With no regions not even the header is written, so the block is absent rather than empty.
void WriteMappedRegions(const std::vector<CMappedRegion>& regions, GKT_TextFile& file) {
    if (regions.empty()) return;
    file.write_line("");
    file.write_line(kMappedRegionsHeader);
    file.write_line(plat::format_c("%d", int(regions.size())));
    for (const CMappedRegion& r : regions) {
        WritePoints(r.corner_points, file);
        for (const std::vector<DPoint>& side : r.side_points) WritePoints(side, file);
        for (const std::vector<int>& side : r.side_nodes) {
            file.write_line(plat::format_c("%d", int(side.size())));
            for (const int n : side) file.write_line(plat::format_c("%d", n));
        }
        // These seven numbers share one line because the reader takes them with a single Ints
        // call; their order is fixed by that.
        file.write_line(plat::format_c("%d %d %d %d %d %d %d", r.corner_nodes[0], r.corner_nodes[1], r.corner_nodes[2],
                                       r.corner_nodes[3], r.status, r.internal_boundary_count, r.first_generated_node));
        file.write_line(plat::format_c("%d %d %d %d", int(r.side_generated[0]), int(r.side_generated[1]),
                                       int(r.side_generated[2]), int(r.side_generated[3])));
    }
}

bool ReadMappedRegionsText(GKT_TextFile& file, int node_count, std::vector<CMappedRegion>& regions,
                           std::string& error) {
    // Cleared first, so a failed read leaves the caller with no regions rather than its old ones.
    regions.clear();
    error.clear();
    RegionReader in(file, node_count);
    try {
        // No count that a mesh of these nodes could hold is larger than its node count.
        const int most = std::max(node_count, 0);
        // Read with Ints rather than Count, as the number of regions is not limited by the node
        // count.
        const int count = in.Ints("the region count", 1)[0];
        if (count < 0) in.Fail(plat::format_c("the region count is %d; it cannot be negative", count));
        // Regions are gathered here and moved out only at the end, so a failure in a later region
        // does not hand over the earlier ones.
        std::vector<CMappedRegion> read;
        // The loops end where the text does: a forged count costs nothing.
        for (int i = 0; i < count; ++i) {
            CMappedRegion r;
            // Four corners at most, the last perhaps repeating the first.
            r.corner_points = in.Points("the corner points", 5);
            for (std::vector<DPoint>& side : r.side_points) side = in.Points("a side's points", most);
            for (std::vector<int>& side : r.side_nodes) {
                const int nodes = in.Count("a side's nodes", most);
                for (int k = 0; k < nodes; ++k)
                    side.push_back(in.Node(in.Ints("a side node", 1)[0], "side node", false));
            }
            // For example "12 15 40 -1 4 0 -1" is corners 12, 15 and 40 with no fourth, status 4,
            // no internal boundaries and no first generated node.
            const std::vector<int> fields = in.Ints("the corner nodes, status and counts", 7);
            for (int c = 0; c < 4; ++c)
                r.corner_nodes[std::size_t(c)] = in.Node(fields[std::size_t(c)], "corner node", c == 3);
            r.status = fields[4];
            if (r.status != kMappedRegionRefused && r.status != kMappedRegionDefined &&
                r.status != kMappedRegionGenerated) {
                in.Fail(plat::format_c("status %d is not a region status (0, 4 or 5)", r.status));
            }
            r.internal_boundary_count = fields[5];
            if (r.internal_boundary_count < 0) in.Fail("the internal boundary count cannot be negative");
            r.first_generated_node = fields[6];
            // Unlike a corner or side node, this may also equal node_count; -1 stands for none.
            if (r.first_generated_node != -1 && (r.first_generated_node < 4 || r.first_generated_node > node_count)) {
                in.Fail(plat::format_c("first generated node %d is not a node of the mesh", r.first_generated_node));
            }
            const std::vector<int> flags = in.Ints("the side generated flags", 4);
            // Any number but 0 counts as set; the writer puts the flags out as whole numbers.
            for (int s = 0; s < 4; ++s) r.side_generated[std::size_t(s)] = flags[std::size_t(s)] != 0;
            read.push_back(std::move(r));
        }
        regions = std::move(read);
        return true;
    } catch (const RegionReader::Failure& failure) {
        error = failure.text;
        return false;
    }
}
