// The writing side of the DXF file: a fixed layout, one group code and one
// value per line, CRLF line ends.
#include "io/exchange/dxf/dxf_file.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "framework/core/formatting.h"
#include "io/exchange/dxf/dxf_colours.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The value right-aligned in the width, as "%<width>d" writes it.
void append_padded(std::string& out, int value, int width) {
    // Sixteen characters hold any 32-bit int, whose longest form has 11, so the conversion cannot
    // run out of room.
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(end - digits);
    // The width is a minimum: 7 in width 3 becomes two spaces and 7, while 1071 is written whole.
    if (length < width) out.append(std::size_t(width - length), ' ');
    out.append(digits, end);
}

}  // namespace

// The leading :: selects the free function; without it the method would call itself without end.
int CDxfFile::NearestAciColour(std::uint32_t colour) { return ::NearestAciColour(colour); }

// Axes 0, 1 and 2 are x, y and z. Values are transformed as they are written, so the axes must be
// set before WriteHeader for the extents and the entities to agree.
void CDxfFile::SetAxis(int axis, double origin, double shift, double scale) {
    if (axis < 0 || axis > 2) return;
    axes_[std::size_t(axis)] = Axis{origin, shift, scale};
}

// Moves the origin to zero, scales, then adds the shift, which is therefore in output units. With
// origin 100, shift 5 and scale 2, the value 110 becomes 10 * 2 + 5 = 25.
double CDxfFile::TransformCoordinate(double value, int axis) const {
    if (axis < 0 || axis > 2) return 0.0;
    const Axis& a = axes_[std::size_t(axis)];
    return (value - a.origin) * a.scale + a.shift;
}

void CDxfFile::WriteRaw(std::string_view text) {
    line_.assign(text);
    line_.append(kLineEnd);
    stream_.Write(line_);
}

void CDxfFile::WriteCode(int code) {
    line_.clear();
    append_padded(line_, code, 3);
    line_.append(kLineEnd);
    stream_.Write(line_);
}

// The text must not point into line_, because WriteCode overwrites that buffer before the text is
// copied.
void CDxfFile::WriteText(int code, std::string_view text) {
    WriteCode(code);
    WriteRaw(text);
}

void CDxfFile::WriteInteger(int code, int value) {
    WriteCode(code);
    line_.clear();
    append_padded(line_, value, 6);
    line_.append(kLineEnd);
    stream_.Write(line_);
}

void CDxfFile::WriteReal(int code, double value) {
    WriteCode(code);
    // "%.16g", with a 17th digit where 16 would not read back as the same value.
    WriteRaw(FormatRoundTrip(value, 16));
}

// DBL_MAX marks a missing height. It is written as a plain zero, without the axis shift, since
// transforming it would give a huge or infinite number.
void CDxfFile::WriteZ(int code, double z) {
    if (z == DBL_MAX)
        WriteText(code, "0.0");
    else
        WriteReal(code, TransformCoordinate(z, 2));
}

void CDxfFile::WriteHeader(double xmin, double ymin, double xmax, double ymax, double zmin, double zmax) {
    WriteText(0, "SECTION");
    WriteText(2, "HEADER");
    WriteText(9, "$EXTMIN");
    WriteReal(10, TransformCoordinate(xmin, 0));
    WriteReal(20, TransformCoordinate(ymin, 1));
    WriteZ(30, zmin);
    WriteText(9, "$EXTMAX");
    WriteReal(10, TransformCoordinate(xmax, 0));
    WriteReal(20, TransformCoordinate(ymax, 1));
    WriteZ(30, zmax);
    WriteText(0, "ENDSEC");
}

// Writes the same tables for every drawing. The line type comes before the layer because layer 0
// refers to CONTINUOUS by name.
void CDxfFile::WriteTables() {
    WriteText(0, "SECTION");
    WriteText(2, "TABLES");
    WriteText(0, "TABLE");
    WriteText(2, "LTYPE");
    WriteInteger(70, 1);
    WriteText(0, "LTYPE");
    WriteText(2, "CONTINUOUS");
    WriteInteger(70, 64);
    WriteText(3, "Solid line");
    WriteInteger(72, 65);
    WriteInteger(73, 0);
    WriteText(40, "0.0");
    WriteText(0, "ENDTAB");
    WriteText(0, "TABLE");
    WriteText(2, "LAYER");
    WriteInteger(70, 2);
    WriteText(0, "LAYER");
    WriteText(2, "0");
    WriteInteger(70, 0);
    WriteInteger(62, 7);
    WriteText(6, "CONTINUOUS");
    WriteText(0, "ENDTAB");
    WriteText(0, "TABLE");
    WriteText(2, "STYLE");
    WriteInteger(70, 1);
    WriteText(0, "STYLE");
    WriteText(2, "STANDARD");
    WriteInteger(70, 0);
    WriteText(40, "0.0");
    WriteText(41, "1.0");
    WriteText(50, "0.0");
    WriteInteger(71, 0);
    WriteText(42, "0.2");
    WriteText(3, "txt");
    WriteText(4, "");
    WriteText(0, "ENDTAB");
    WriteText(0, "ENDSEC");
}

// Leaves the section open for the entity writers; WriteEndOfFile closes it.
void CDxfFile::BeginEntities() {
    WriteText(0, "SECTION");
    WriteText(2, "ENTITIES");
}

// A LINE entity carries no width of this kind, so a positive width turns the segment into a
// POLYLINE with two vertices. Zero or negative widths give a plain line.
void CDxfFile::WriteLine(const std::array<double, 3>& p1, const std::array<double, 3>& p2, double width,
                         std::uint32_t colour, const std::string& layer) {
    const int number = NearestAciColour(colour);
    // Compares the heights exactly and before the transform, so any difference at all makes the
    // entity three-dimensional.
    const bool three_d = p1[2] != p2[2];
    if (width > 0.0) {
        // A width has no direction, so it takes the mean of the x and y scales: width 2 with
        // scales 3 and 5 becomes 8.
        const double scaled = width * (axes_[0].scale + axes_[1].scale) / 2.0;
        WriteText(0, "POLYLINE");
        WriteText(8, layer);
        WriteInteger(62, number);
        WriteReal(40, scaled);
        WriteReal(41, scaled);
        WriteInteger(66, 1);
        // Flag 8 marks a 3D polyline and 32 below marks its vertices, so the two must be written
        // under the same condition.
        if (three_d) WriteInteger(70, 8);
        for (const auto* p : {&p1, &p2}) {
            WriteText(0, "VERTEX");
            WriteText(8, layer);
            WriteInteger(62, number);
            if (three_d) WriteInteger(70, 32);
            WriteReal(10, TransformCoordinate((*p)[0], 0));
            WriteReal(20, TransformCoordinate((*p)[1], 1));
            WriteReal(30, TransformCoordinate((*p)[2], 2));
        }
        WriteText(0, "SEQEND");
        WriteText(8, layer);
        return;
    }
    WriteText(0, three_d ? "3DLINE" : "LINE");
    WriteText(8, layer);
    WriteInteger(62, number);
    WriteReal(10, TransformCoordinate(p1[0], 0));
    WriteReal(20, TransformCoordinate(p1[1], 1));
    WriteReal(30, TransformCoordinate(p1[2], 2));
    WriteReal(11, TransformCoordinate(p2[0], 0));
    WriteReal(21, TransformCoordinate(p2[1], 1));
    WriteReal(31, TransformCoordinate(p2[2], 2));
}

// The signs of the two widths choose the form. A negative start with an end of zero or more means
// arcs: -2 and 0.5 give a constant width of 2 and a bulge of 0.5 on each vertex. Otherwise the
// sign is dropped, and differing values mean a width that changes along the line. Fewer than two
// points write nothing, which also keeps count - 1 from being zero.
void CDxfFile::WritePolyline(const CPointList& points, std::uint32_t colour, const std::string& layer,
                             double elevation, double start_width, double end_width) {
    const std::size_t count = points.get_count();
    if (count < 2) return;
    const int number = NearestAciColour(colour);
    const double scale = (axes_[0].scale + axes_[1].scale) / 2.0;
    const double start = std::fabs(start_width);
    const bool bulges = start_width < 0.0 && end_width >= 0.0;
    const bool tapered = !bulges && start_width != end_width;
    const double step = (std::fabs(end_width) - start) / static_cast<double>(count - 1);
    const double z = TransformCoordinate(elevation, 2);

    WriteText(0, "POLYLINE");
    WriteText(8, layer);
    // The x and y here are placeholders; the polyline's own point only carries the elevation,
    // which the vertices repeat.
    WriteText(10, "0.0");
    WriteText(20, "0.0");
    WriteReal(30, z);
    WriteInteger(62, number);
    WriteReal(40, start * scale);
    WriteReal(41, (bulges ? start : std::fabs(end_width)) * scale);
    // Announces that vertices follow, and the reader then collects them up to SEQEND, so no other
    // entity may be written in between.
    WriteInteger(66, 1);
    for (std::size_t i = 0; i < count; ++i) {
        WriteText(0, "VERTEX");
        WriteText(8, layer);
        WriteInteger(62, number);
        if (tapered) {
            WriteReal(40, start + static_cast<double>(i) * step * scale);
            WriteReal(41, start + static_cast<double>(i + 1) * step * scale);
        }
        if (bulges) WriteReal(42, end_width);
        WriteReal(10, TransformCoordinate(points[i].x, 0));
        WriteReal(20, TransformCoordinate(points[i].y, 1));
        WriteReal(30, z);
    }
    WriteText(0, "SEQEND");
    WriteText(8, layer);
}

// Closes the section opened by BeginEntities, so it must be the last call, after all entities.
void CDxfFile::WriteEndOfFile() {
    WriteText(0, "ENDSEC");
    WriteText(0, "EOF");
}
