// The boundaries of files before program version 5.9: vertex rows after the
// "geometry info" line instead of the geometry block.

#include <cmath>

#include "model/file/model_file_reader.h"
#include "model/file/text_scan.h"
#include "mesh/generator/mesh.h"

namespace {

// One row "kind end x,y points flag a b boundary-flag" as a C scanf reads it:
// the values taken before the first that does not parse.
struct GeometryRow {
    int kind = 0;
    int end_mark = 0;
    double x = 0.0;
    double y = 0.0;
    int points = 0;
    int flag = 0;
    int unused[2] = {0, 0};
    int boundary_flag = 0;
};

int ScanGeometryRow(std::string_view line, GeometryRow& row) {
    CTextScan scan(line);
    if (!scan.Integer(row.kind)) return 0;
    if (!scan.Integer(row.end_mark)) return 1;
    if (!scan.Number(row.x)) return 2;
    if (!scan.Literal(",") || !scan.Number(row.y)) return 3;
    if (!scan.Integer(row.points)) return 4;
    if (!scan.Integer(row.flag)) return 5;
    if (!scan.Integer(row.unused[0])) return 6;
    if (!scan.Integer(row.unused[1])) return 7;
    if (!scan.Integer(row.boundary_flag)) return 8;
    return 9;
}

bool ScanPoint(std::string_view line, double& x, double& y) {
    CTextScan scan(line);
    return scan.Number(x) && scan.Literal(",") && scan.Number(y);
}

}  // namespace

void CModelFileReader::ReadGeometryInfo(QXMesh& mesh) {
    if (program_version_ >= 5.9) return;
    lines_.SkipCommentLines();
    const bool meshed = mesh.GetNodeCount() > kFirstMeshNode;
    const auto node_at = [&](double x, double y) { return meshed ? mesh.FindNodeAt(x, y, kFirstMeshNode, -1.0) : -1; };
    bool starts = true;
    int order = 0;
    // The rows end at the first line that is not a vertex row. They have no
    // count: a file that ends inside a boundary, or inside a vertex's
    // points, was cut short.
    for (;;) {
        if (!lines_.Next(line_)) {
            if (!starts) FailAtEnd("the rest of the boundary's vertex rows");
            return;
        }
        GeometryRow row;
        const int values = ScanGeometryRow(line_, row);
        if (values < 7 || row.points < 0) {
            lines_.PutBack(line_);
            return;
        }
        if (!std::isfinite(row.x) || !std::isfinite(row.y)) Fail("a vertex row with finite coordinates", line_);
        if (values < 9) row.boundary_flag = values == 8 ? 1 : 0;
        if (starts) {
            CBoundaryRow boundary;
            boundary.kind = row.kind;
            boundary.end_condition = row.boundary_flag;
            AddBoundaryRow(std::move(boundary));
            order = 0;
        }
        starts = row.end_mark != 0;
        CBoundaryRow& boundary = *EditBoundaryRow(GetBoundaryCount() - 1);
        CBoundaryVertexRecord vertex;
        vertex.number = ++order;
        vertex.selected = row.flag == 1 ? 1 : 0;
        vertex.visible = 1;
        vertex.node = node_at(row.x, row.y);
        vertex.x = row.x;
        vertex.y = row.y;
        const std::size_t at = boundary.records.size();
        boundary.records.push_back(vertex);
        for (int k = 0; k < row.points; ++k) {
            CBoundaryVertexRecord point;
            if (!lines_.Next(line_)) FailAtEnd("the discretization point \"x,y\" of a vertex row");
            if (!ScanPoint(line_, point.x, point.y)) {
                boundary.records[at].point_count = k;
                lines_.PutBack(line_);
                return;
            }
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                Fail("a discretization point with finite coordinates", line_);
            point.visible = 0;
            point.node = node_at(point.x, point.y);
            boundary.records.push_back(point);
        }
        boundary.records[at].point_count = int(boundary.records.size() - at - 1);
    }
}
