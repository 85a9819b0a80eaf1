/*
 * Holds the slope model in memory: sizes and names its tables, numbers vertices, finds them by
 * position and answers bounds-checked queries. Table indexes count from 0, while vertex and
 * material numbers count from 1, so the code shifts by one wherever a number becomes an index.
 * FindVertex keeps a grid over the vertex table, filled on demand and dropped by SetVertex when an
 * indexed point moves. Geometry items go out to a mesh in steps: AddGeometryVertex stores vertex
 * numbers, GetGeometryVertexNumbers orders them, and MapVerticesToNodes turns them into nodes for
 * the boundaries. Vertices must therefore be in the table before geometry items refer to them.
 */
#include "exchange/kessa/kessa_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/core/geometry.h"
#include "exchange/kessa/kessa_line_reader.h"
#include "exchange/kessa/kessa_point_grid.h"
#include "exchange/kessa/kessa_section_reader.h"
#include "exchange/kessa/kessa_slope_input_reader.h"
#include "mesh/generator/mesh.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Renumber picks a colour by index modulo 20, so both colour tables must keep 20 entries.
constexpr Rgb kMaterialColours[20] = {
    {255, 255, 193}, {188, 222, 187}, {255, 206, 157}, {255, 200, 55},  {255, 200, 200},
    {150, 255, 200}, {255, 50, 150},  {50, 200, 200},  {255, 200, 255}, {255, 255, 155},
    {215, 118, 104}, {190, 192, 211}, {192, 192, 192}, {176, 204, 190}, {212, 255, 255},
    {183, 219, 219}, {197, 197, 137}, {255, 132, 90},  {153, 211, 133}, {203, 150, 20},
};

constexpr Rgb kAnchorColours[20] = {
    {0, 0, 255},     {0, 128, 0},   {128, 128, 128}, {255, 0, 255},   {255, 0, 0},
    {0, 255, 0},     {56, 144, 144}, {255, 255, 0},  {255, 192, 200}, {0, 255, 255},
    {0, 0, 0},       {128, 128, 192}, {128, 128, 0}, {128, 0, 0},     {152, 248, 152},
    {0, 0, 128},     {200, 200, 200}, {128, 0, 128}, {0, 128, 128},   {255, 128, 0},
};

// Growing or shrinking keeps the other fields of the surviving records, but names and colours are
// written anew for the whole table, so a name set earlier is lost. Record 20 becomes "Material 21"
// and takes colour 0 again. The form must consume exactly one int.
template <typename Record>
void Renumber(std::vector<Record>& table, int n, const char* form, const Rgb* colours) {
    table.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, form, i + 1);
        Record& r = table[std::size_t(i)];
        r.Name = name;
        r.Red = colours[i % 20].r;
        r.Green = colours[i % 20].g;
        r.Blue = colours[i % 20].b;
    }
}

}  // namespace

// Gives the 1-based position of an exact, case-sensitive match: "Normal" is 2, "Gamma" is 8. An
// unknown name gives 1, the same as "None".
int ParseDistributionName(const std::string& name) {
    static const char* const kNames[] = {"None", "Normal", "Uniform", "Triangular",
                                         "Beta", "Exponential", "Lognormal", "Gamma"};
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i]) return i + 1;
    return 1;
}

// The vertices by tolerance cells; rebuilt when the table changed behind it.
class CKessaModel::VertexIndex {
public:
    // The first this many vertices are in the grid, under their 0-based indexes; later ones wait
    // for the next FindVertex.
    std::size_t indexed = 0;
    CKessaPointGrid grid;
};

CKessaModel::CKessaModel()
    : section_reader_(std::make_unique<CKessaSectionReader>()),
      slope_input_reader_(std::make_unique<CSlopeInputReader>()) {
    WaterTableRandomVar.Mean = 0.5;
    TensionCrackRandomVar1.Mean = 0.5;
    // A new model already has 20 numbered materials and anchor types, so lookups find records
    // before anything is read.
    SetMaterialCount(20);
    SetAnchorTypeCount(20);
}

// Defined here because the unique_ptr members need the complete types of the readers and
// VertexIndex, which the header only declares.
CKessaModel::~CKessaModel() = default;

void CKessaModel::SetMaterialCount(int n) {
    if (n < 0) return;
    Renumber(Materials, n, "Material %d", kMaterialColours);
}

void CKessaModel::SetAnchorTypeCount(int n) {
    if (n < 0) return;
    Renumber(AnchorTypes, n, "Anchor %d", kAnchorColours);
}

// The new size is the new vertex's 1-based number. The grid needs no reset, since FindVertex
// indexes appended vertices when next called.
int CKessaModel::AddVertex(double x, double y) {
    Vertices.push_back({x, y});
    return int(Vertices.size());
}

void CKessaModel::SetVertex(int n, double x, double y) {
    if (n < 1) return;
    // Growing past the end fills the gap with default points: setting vertex 5 in a table of 3
    // also creates vertex 4.
    if (std::size_t(n) > Vertices.size()) Vertices.resize(std::size_t(n));
    Vertices[std::size_t(n - 1)] = {x, y};
    // The grid would still hold the old position of an indexed vertex, so the whole index is
    // dropped. A vertex not yet indexed is inserted later at its new place.
    if (vertex_index_ != nullptr && std::size_t(n) <= vertex_index_->indexed) vertex_index_.reset();
}

// Brings the grid up to date, then tests the candidates near the point. Although const, it changes
// the mutable index, so calls on one model must not run at the same time.
int CKessaModel::FindVertex(double x, double y) const {
    if (vertex_index_ == nullptr) vertex_index_ = std::make_unique<VertexIndex>();
    VertexIndex& index = *vertex_index_;
    // A shrunken table leaves the grid with indexes past its end, so indexing starts over. A
    // vertex overwritten in place is not noticed here, which is why such changes go through
    // SetVertex.
    if (index.indexed > Vertices.size()) {
        index.grid.Clear();
        index.indexed = 0;
    }
    if (index.indexed == 0) index.grid.Reserve(Vertices.size());
    for (; index.indexed < Vertices.size(); ++index.indexed)
        index.grid.Insert(Vertices[index.indexed], int(index.indexed));
    const DPoint p{x, y};
    int best = -1;
    index.grid.ForEachNear(p, [&](int i) {
        // The grid only proposes candidates; is_equal decides. Keeping the smallest index makes
        // duplicates resolve alike whatever the visiting order: if vertices 2 and 7 coincide, the
        // answer is 2.
        if ((best < 0 || i < best) && p.is_equal(Vertices[std::size_t(i)])) best = i;
    });
    return best < 0 ? -1 : best + 1;
}

void CKessaModel::AddTriangleCell(int first, int second, int third, int material) {
    Cells.push_back(TriangleCell(first, second, third, material));
}

// The first corner is repeated at the end, so the lists hold four entries while Count stays 3. A
// number outside the vertex table still gets a default point, which keeps points and numbers
// aligned.
CKessaPolyline CKessaModel::TriangleCell(int first, int second, int third, int material) const {
    CKessaPolyline cell;
    cell.Count = 3;
    cell.Tag = material;
    cell.VertexNumbers = {first, second, third, first};
    for (int n : cell.VertexNumbers) {
        DPoint p;
        if (n >= 1 && n <= GetVertexCount()) p = Vertices[std::size_t(n - 1)];
        cell.Points.push_back(p);
    }
    return cell;
}

// Replaces vertex numbers by mesh node numbers in place, so a list must not be mapped twice. One
// failing entry does not stop the rest: the result is false, yet nodes may already have been added
// for other entries.
bool CKessaModel::MapVerticesToNodes(std::vector<int>& list) {
    bool all = true;
    for (int& n : list) {
        if (n < 0) {
            all = false;
            continue;
        }
        if (mesh_ == nullptr || n < 1 || n > GetVertexCount()) {
            n = -1;  // no point to put a node at
            all = false;
            continue;
        }
        const DPoint& p = Vertices[std::size_t(n - 1)];
        int node = mesh_->FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0);
        // A node is added only where none was found, so items that share a vertex can share its
        // node.
        if (node < 0) node = mesh_->AddNode(p.x, p.y, true, false);
        n = node;
        if (node < 0) all = false;
    }
    return all;
}

// Queries.

int CKessaModel::GetWaterMethod() const {
    static const char* const kNames[] = {"hu", "ru", "total head", "pressure head", "pore pressure", "groundwater"};
    for (int i = 0; i < 6; ++i)
        if (WaterMethodName == kNames[i]) return i;
    return 0;
}

// An index out of range is clamped rather than refused: with 20 materials, -1 gives the first and
// 25 the last. The caller gets a copy.
CKessaMaterial CKessaModel::GetMaterial(int index) const {
    if (Materials.empty()) return CKessaMaterial();
    return Materials[std::size_t(std::clamp(index, 0, GetMaterialCount() - 1))];
}

CKessaAnchorType CKessaModel::GetAnchorType(int index) const {
    if (AnchorTypes.empty()) return CKessaAnchorType();
    return AnchorTypes[std::size_t(std::clamp(index, 0, GetAnchorTypeCount() - 1))];
}

bool CKessaModel::GetVertexPoint(int number, double& x, double& y) const {
    if (number < 1 || number > GetVertexCount()) return false;
    x = Vertices[std::size_t(number - 1)].x;
    y = Vertices[std::size_t(number - 1)].y;
    return true;
}

// A missing vertex also gives 0.0; GetVertexPoint tells the two cases apart.
double CKessaModel::GetVertexX(int number) const {
    double x = 0.0, y = 0.0;
    return GetVertexPoint(number, x, y) ? x : 0.0;
}

double CKessaModel::GetVertexY(int number) const {
    double x = 0.0, y = 0.0;
    return GetVertexPoint(number, x, y) ? y : 0.0;
}

namespace {
// The pointers handed out are borrowed from the table and go stale when it changes. For an index
// outside the table the result is 0 and the outputs keep their old values.
int PolylineOut(const std::vector<CKessaPolyline>& table, int index, const DPoint*& points, const int*& numbers,
                int& tag) {
    if (index < 0 || index >= int(table.size())) return 0;
    const CKessaPolyline& p = table[std::size_t(index)];
    points = p.Points.data();
    numbers = p.VertexNumbers.data();
    tag = p.Tag;
    return p.Count;
}
}  // namespace

int CKessaModel::GetCell(int index, const DPoint*& points, const int*& numbers, int& tag) const {
    return PolylineOut(Cells, index, points, numbers, tag);
}

int CKessaModel::GetPiezo(int index, const DPoint*& points, const int*& numbers, int& tag) const {
    return PolylineOut(Piezos, index, points, numbers, tag);
}

int CKessaModel::GetCellMaterialClass(int index) const {
    if (index < 0 || index >= GetCellCount()) return -1;
    return MaterialClass(Cells[std::size_t(index)].Tag);
}

// Takes the 1-based material number stored as a cell's tag: tag 5 reads Materials[4]. Tag 0 is a
// class of its own, and a number outside the table falls in class 3 with the remaining strength
// types.
int CKessaModel::MaterialClass(int m) const {
    if (m == 0) return 0;
    if (m < 1 || m > GetMaterialCount()) return 3;
    switch (Materials[std::size_t(m - 1)].StrengthType) {
    case 3: return 1;
    case 2: return 2;
    default: return 3;
    }
}

int CKessaModel::GetWaterTable(const DPoint*& points, const int*& numbers) const {
    points = WaterTable.Points.data();
    numbers = WaterTable.VertexNumbers.data();
    return WaterTable.Count;
}

bool CKessaModel::GetAnchor(int index, double& x1, double& y1, double& x2, double& y2, int& type) const {
    if (index < 0 || index >= GetAnchorCount()) return false;
    const CKessaAnchor& a = Anchors[std::size_t(index)];
    x1 = a.X1, y1 = a.Y1, x2 = a.X2, y2 = a.Y2, type = a.TypeNumber;
    return true;
}

bool CKessaModel::GetLoad(int index, int& type, double& x1, double& y1, double& x2, double& y2, double& angle,
                          double& load, double& load2) const {
    if (index < 0 || index >= GetLoadCount()) return false;
    const CKessaLoad& l = Loads[std::size_t(index)];
    type = l.Type, x1 = l.X1, y1 = l.Y1, x2 = l.X2, y2 = l.Y2, load = l.Load, load2 = l.Load2;
    angle = l.Angle;
    // Works on the caller's value, so the stored load keeps its angle as it was.
    NormalizeAngle(0, angle);
    return true;
}

bool CKessaModel::GetPorePressure(int index, double& x, double& y, double& pressure, double& value) const {
    if (index < 0 || index >= GetPorePressureCount()) return false;
    const CKessaPorePressure& p = PorePressures[std::size_t(index)];
    x = p.X, y = p.Y, pressure = p.PorePressure, value = p.Value;
    return true;
}

bool CKessaModel::GetUserWaterFunction(int index, CKessaUserFunction& out) const {
    if (index < 0 || index >= GetUserWaterFunctionCount()) return false;
    out = UserWaterFunctions[std::size_t(index)];
    return true;
}

// The first function of that name wins. Without a match the result is -1 and values is left empty.
int CKessaModel::FindStrengthFunction(const std::string& name, std::vector<double>& values) const {
    values.clear();
    for (const CKessaStrengthFunction& f : StrengthFunctions)
        if (f.Name == name) {
            values = f.Values;
            return f.Type;
        }
    return -1;
}

const CKessaDischargeSection* CKessaModel::GetDischargeSection(int index) const {
    if (index < 0 || index >= GetDischargeSectionCount()) return nullptr;
    return &DischargeSections[std::size_t(index)];
}

int CKessaModel::GetGeometryItemKind(int index) const {
    return index >= 0 && index < GetGeometryItemCount() ? GeometryInfo[std::size_t(index)].Kind : 0;
}

int CKessaModel::GetGeometryVertexCount(int index) const {
    return index >= 0 && index < GetGeometryItemCount() ? int(GeometryInfo[std::size_t(index)].Vertices.size())
                                                         : 0;
}

int CKessaModel::GetGeometryItemRowCount(int index) const {
    if (index < 0 || index >= GetGeometryItemCount()) return 0;
    int rows = 0;
    // A nonzero Row marks a row vertex; zero marks an extra point belonging to the row vertex
    // listed before it.
    for (const CKessaGeometryVertex& v : GeometryInfo[std::size_t(index)].Vertices)
        if (v.Row != 0) ++rows;
    return rows;
}

bool CKessaModel::GetGeometryVertex(CKessaGeometryVertex& out, int item, int vertex) const {
    // An item outside the table has a vertex count of 0, so this one test covers both indexes.
    if (vertex < 0 || vertex >= GetGeometryVertexCount(item)) return false;
    out = GeometryInfo[std::size_t(item)].Vertices[std::size_t(vertex)];
    return true;
}

// Row k's number is preceded by the extra points listed after row k: those
// lie between row k - 1 and row k, and row 1's close the item back from the
// last row.
int CKessaModel::GetGeometryVertexNumbers(int index, std::vector<int>& out) const {
    out.clear();
    if (index < 0 || index >= GetGeometryItemCount()) return 0;
    const std::vector<CKessaGeometryVertex>& v = GeometryInfo[std::size_t(index)].Vertices;
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].Row != 0) rows.push_back(i);
    auto extras_after = [&](std::size_t row) {
        for (std::size_t i = row + 1; i < v.size() && v[i].Row == 0; ++i) out.push_back(v[i].VertexNumber);
    };
    // Take row 1 as vertex 10 with extra 11, row 2 as 12 with extra 13, and row 3 as 14. Row 1 is
    // followed by row 2's extra, and the last row by row 1's, giving 10, 13, 12, 14, 11.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        out.push_back(v[rows[k]].VertexNumber);
        extras_after(k + 1 < rows.size() ? rows[k + 1] : rows[0]);
    }
    return int(v.size());
}

bool CKessaModel::GetExteriorExtents(double& xmin, double& xmax, double& ymin, double& ymax) const {
    if (ExteriorBoundary.empty() || ExteriorBoundary[0].Count < 1) return false;
    // The limits start inverted so that the first point replaces all four.
    xmin = ymin = DBL_MAX;
    xmax = ymax = -DBL_MAX;
    const CKessaPolyline& e = ExteriorBoundary[0];
    for (int i = 0; i < e.Count && i < int(e.Points.size()); ++i) {
        xmin = std::min(xmin, e.Points[std::size_t(i)].x);
        xmax = std::max(xmax, e.Points[std::size_t(i)].x);
        ymin = std::min(ymin, e.Points[std::size_t(i)].y);
        ymax = std::max(ymax, e.Points[std::size_t(i)].y);
    }
    return true;
}

void AddGeometryVertex(CKessaModel& model, int item, double x, double y, int row) {
    CKessaGeometryVertex v;
    v.Row = row;
    v.FlagB = true;
    // Gives -1 when the model has no vertex at the point, and SetMeshBoundariesFromGeometry then
    // leaves the whole item out.
    v.VertexNumber = model.FindVertex(x, y);
    v.X = x;
    v.Y = y;
    model.GeometryInfo[std::size_t(item)].Vertices.push_back(v);
}

void SetMeshBoundariesFromGeometry(CKessaModel& model, QXMesh& mesh) {
    std::vector<int> list;
    for (int i = 0; i < model.GetGeometryItemCount(); ++i) {
        if (model.GetGeometryVertexCount(i) == 0) continue;
        model.GetGeometryVertexNumbers(i, list);
        // Nodes are looked up in the mesh the model holds, so the mesh argument must be that same
        // one. When the model holds none, no boundary is set.
        if (!model.MapVerticesToNodes(list)) continue;
        if (i == 0)
            mesh.SetExternalBoundary(list.data(), int(list.size()), false);
        else
            mesh.AddInternalBoundary(list.data(), int(list.size()), 3);
    }
}

// AxisGiven is set together with the point, so readers can tell a given axis from the DBL_MAX
// default.
void CKessaModel::SetAxisPoint(double x, double y) {
    AxisPoint = {x, y};
    AxisGiven = true;
}
