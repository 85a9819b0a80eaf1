// A parsed slope input closed into a model: the bottom below the lowest
// point, vertical lines down from the layer ends and the soil changes on the
// surface, the boundaries, slope and water lines, the mesh and the loads.
#include <algorithm>
#include <cstdio>

#include "framework/entities/segment_calculators.h"
#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_slope_input_reader.h"
#include "mesh/generator/mesh.h"

namespace {

constexpr double kBottomDepth = 40.0;

}  // namespace

// Gives the two ends of a made-up bottom, used only when the input has no bottom lines. The level
// is worked out on the first call and kept, because AddVertices later puts these very points into
// the model. With a lowest point at 12 the bottom lies at -28; worked out again from the model's
// vertices it would sink to -68.
bool CSlopeInputReader::GetLowerBoundaryPoints(CKessaModel& model, DPoint& a, DPoint& b) {
    if (!bottom_.empty() || surface_.empty()) return false;
    if (!have_lower_) {
        double y = lowest_y_;
        for (const DPoint& v : model.Vertices) y = std::min(y, v.y);
        y -= kBottomDepth;
        lower_a_ = {surface_.front().X1, y};
        lower_b_ = {surface_.back().X2, y};
        have_lower_ = true;
    }
    a = lower_a_;
    b = lower_b_;
    return true;
}

// Keeps ends shared by neighbouring lines from becoming separate vertices. Later steps find
// vertices again by their coordinates.
int CSlopeInputReader::FindOrAddVertex(CKessaModel& model, double x, double y) {
    const int found = model.FindVertex(x, y);
    return found >= 0 ? found : model.AddVertex(x, y);
}

// Crosses a vertical segment at x with the surface lines and takes the first hit. The segment runs
// one unit past the highest and lowest levels so that its own ends stay clear of them. An x that
// meets no surface line gives 0.0.
double CSlopeInputReader::SurfaceElevation(double x) const {
    CSegmentIntersection crossing;
    crossing.set_first_segment(x, highest_y_ + 1.0, x, lowest_y_ - 1.0);
    for (const CSlopeProfileLine& l : surface_) {
        crossing.set_second_segment(l.X1, l.Y1, l.X2, l.Y2);
        if (crossing.compute()) return crossing.get_y();
    }
    return 0.0;
}

bool CSlopeInputReader::ConvertSoils(CKessaModel& model) {
    // The material count only grows, so materials beyond the parsed soils stay in the model.
    if (int(soils_.size()) > model.GetMaterialCount()) model.SetMaterialCount(int(soils_.size()));
    for (std::size_t k = 0; k < soils_.size(); ++k) {
        CKessaMaterial& m = model.Materials[k];
        char name[32];
        std::snprintf(name, sizeof name, "Material %d", int(k) + 1);
        m.Name = name;
        m.StrengthType = 0;
        m.C = soils_[k].R3;
        m.Phi = soils_[k].R4;
        m.UnitWeight = soils_[k].R2;
        m.Piezo = soils_[k].PiezoNumber;
    }
    for (int e = 0; e < kNonlinearSoils; ++e) {
        const CSlopeNonlinearSoil& entry = nonlinear_[std::size_t(e)];
        // -1 marks an unused slot. Soil numbers start at 1, hence the range check and the - 1 in
        // the index further down.
        if (entry.SoilNumber == -1) continue;
        if (entry.SoilNumber < 1 || entry.SoilNumber > int(soils_.size()))
            return fail("soil " + std::to_string(entry.SoilNumber) + " is not defined", false);
        char name[32];
        std::snprintf(name, sizeof name, "Soil %d function", e + 1);
        CKessaStrengthFunction f;
        f.Name = name;
        f.Type = 5;
        // Values holds alternating pairs: normal 0, 50 with shear 5, 30 become 0, 5, 50, 30. Shear
        // must be at least as long as Normal.
        for (std::size_t i = 0; i < entry.Normal.size(); ++i) {
            f.Values.push_back(entry.Normal[i]);
            f.Values.push_back(entry.Shear[i]);
        }
        model.StrengthFunctions.push_back(std::move(f));
        CKessaMaterial& m = model.Materials[std::size_t(entry.SoilNumber - 1)];
        // The material finds its function by this name. This must come after the first loop, which
        // sets every soil's strength type to 0.
        m.StrengthFunctionName = name;
        m.StrengthType = 5;
    }
    return true;
}

// The order matters: vertical lines come first so that AddVertices can add their ends, the trial
// surface and the slope line look up vertices added before them, and the mesh is built from the
// finished geometry. The check for an empty surface protects the later steps, which use its first
// and last line.
bool CSlopeInputReader::ConvertGeometry(CKessaModel& model) {
    if (surface_.empty()) return fail("no surface lines", false);
    if (!(BuildVerticalLines(model) && AddVertices(model) && AddTrialSurface(model) && BuildGeometryInfo(model) &&
          BuildSlopeLine(model) && ConvertPiezometricLines(model) && BuildMesh(model)))
        return false;
    model.Title = title_;
    return true;
}

// Drops a line to the base wherever neighbouring surface lines differ in soil, so soils 1, 1, 2
// give one line at the end of the second. Subsurface polylines get one at their start, at their
// end and at each soil change between. The base is 0.0 when no made-up bottom exists.
bool CSlopeInputReader::BuildVerticalLines(CKessaModel& model) {
    DPoint a, b;
    const double base = GetLowerBoundaryPoints(model, a, b) ? a.y : 0.0;
    auto down_from = [&](double x, double y) { vertical_.push_back({x, y, x, base, -1}); };
    for (std::size_t i = 0; i + 1 < surface_.size(); ++i)
        if (surface_[i].Soil != surface_[i + 1].Soil) down_from(surface_[i].X2, surface_[i].Y2);
    for (std::size_t i = 0; i < subsurface_.size(); ++i) {
        const CSlopeProfileLine& l = subsurface_[i];
        if (starts_polyline(i)) down_from(l.X1, l.Y1);
        const bool last = i + 1 == subsurface_.size();
        // The test for the last line comes first, so the entry after the end of the table is never
        // read.
        if (last || starts_polyline(i + 1) || subsurface_[i + 1].Soil != l.Soil) down_from(l.X2, l.Y2);
    }
    return true;
}

bool CSlopeInputReader::AddVertices(CKessaModel& model) {
    for (const std::vector<CSlopeProfileLine>* table : {&surface_, &subsurface_, &bottom_, &limits_, &vertical_})
        for (const CSlopeProfileLine& l : *table) {
            FindOrAddVertex(model, l.X1, l.Y1);
            FindOrAddVertex(model, l.X2, l.Y2);
        }
    DPoint a, b;
    if (GetLowerBoundaryPoints(model, a, b)) {
        FindOrAddVertex(model, a.x, a.y);
        FindOrAddVertex(model, b.x, b.y);
    }
    for (const DPoint& p : trial_) FindOrAddVertex(model, p.x, p.y);
    return true;
}

bool CSlopeInputReader::AddTrialSurface(CKessaModel& model) {
    // Fewer than three points make no trial surface; that isn't an error, and the model's mode
    // stays as it is.
    if (trial_.size() < 3) return true;
    model.Mode = 1;
    CKessaSurface surface;
    surface.Kind = 0;
    for (const DPoint& p : trial_)
        if (const int v = model.FindVertex(p.x, p.y); v >= 0) surface.VertexList.push_back(v);
    model.SurfaceSearch.Surfaces.push_back(std::move(surface));
    return true;
}

// Item 0 is the outer boundary as one ring: the surface from its last end back to its first start,
// then the bottom from first start to last end. Two surface lines over a made-up bottom give rows
// 1 to 3 and then 4 and 5.
bool CSlopeInputReader::BuildGeometryInfo(CKessaModel& model) {
    model.GeometryInfo.assign(1, CKessaGeometryItem());
    int row = 0;
    for (auto it = surface_.rbegin(); it != surface_.rend(); ++it) AddGeometryVertex(model, 0, it->X2, it->Y2, ++row);
    AddGeometryVertex(model, 0, surface_.front().X1, surface_.front().Y1, ++row);
    DPoint a, b;
    if (!bottom_.empty()) {
        for (const CSlopeProfileLine& l : bottom_) AddGeometryVertex(model, 0, l.X1, l.Y1, ++row);
        AddGeometryVertex(model, 0, bottom_.back().X2, bottom_.back().Y2, ++row);
    } else if (GetLowerBoundaryPoints(model, a, b)) {
        AddGeometryVertex(model, 0, a.x, a.y, ++row);
        AddGeometryVertex(model, 0, b.x, b.y, ++row);
    }
    if (!subsurface_.empty()) {
        // One item for the boundary, one for the first polyline and one per break: 2 breaks make 4
        // items. Each polyline restarts its rows at 1.
        model.GeometryInfo.resize(breaks_.size() + 2);
        for (std::size_t q = 1; q < model.GeometryInfo.size(); ++q) model.GeometryInfo[q].Kind = 3;
        int item = 0;
        for (std::size_t i = 0; i < subsurface_.size(); ++i) {
            const CSlopeProfileLine& l = subsurface_[i];
            if (starts_polyline(i)) {
                ++item;
                row = 0;
            }
            AddGeometryVertex(model, item, l.X1, l.Y1, ++row);
            if (i + 1 == subsurface_.size() || starts_polyline(i + 1)) AddGeometryVertex(model, item, l.X2, l.Y2, ++row);
        }
    }
    for (const CSlopeProfileLine& l : vertical_) {
        CKessaGeometryItem item;
        item.Kind = 3;
        model.GeometryInfo.push_back(std::move(item));
        const int index = model.GetGeometryItemCount() - 1;
        AddGeometryVertex(model, index, l.X1, l.Y1, 1);
        AddGeometryVertex(model, index, l.X2, l.Y2, 2);
    }
    return true;
}

bool CSlopeInputReader::BuildSlopeLine(CKessaModel& model) {
    CKessaPolyline slope;
    slope.Tag = -1;
    // Each line gives its start and the last one also its end, so n lines make n + 1 points.
    slope.Count = int(surface_.size()) + 1;
    auto add = [&](double x, double y) {
        slope.Points.push_back({x, y});
        slope.VertexNumbers.push_back(model.FindVertex(x, y));
    };
    for (const CSlopeProfileLine& l : surface_) add(l.X1, l.Y1);
    add(surface_.back().X2, surface_.back().Y2);
    model.SlopeSegments.assign(1, std::move(slope));
    return true;
}

// Only the first line of positive count is taken; the lines of count 0 or
// less are only counted.
bool CSlopeInputReader::ConvertPiezometricLines(CKessaModel& model) {
    const std::vector<DPoint>& first = positive_water_[0];
    // Each non-empty line gets a record, but only the first of positive count is filled; the
    // others stay at their defaults.
    std::size_t records = first.empty() ? 0 : 1;
    for (const std::vector<DPoint>& list : other_water_)
        if (!list.empty()) ++records;
    model.Piezos.assign(records, CKessaPolyline());
    if (!first.empty()) {
        CKessaPolyline& piezo = model.Piezos[0];
        piezo.Count = int(first.size());
        piezo.Tag = 1;
        piezo.Points = first;
        // These are the points' own positions counted from 1, not vertex indices of the model.
        for (int i = 1; i <= piezo.Count; ++i) piezo.VertexNumbers.push_back(i);
    }
    return true;
}

bool CSlopeInputReader::BuildMesh(CKessaModel& model) {
    QXMesh* mesh = model.GetMeshObject();
    if (mesh == nullptr) return fail("there is no mesh to build", false);
    SetMeshBoundariesFromGeometry(model, *mesh);
    mesh->GenerateMesh(-1, 0, 0.0, false);
    const int elements = mesh->BuildElementArray();
    // Materials can be assigned only now, since the elements come from the generated mesh.
    for (int e = 0; e < elements; ++e) mesh->SetTriangleMaterialFromStage(e, 1, 0);
    return true;
}

bool CSlopeInputReader::ConvertGridPoints(CKessaModel& model) {
    for (const CSlopeGridPoint& g : grid_) {
        CKessaPorePressure p;
        p.PorePressure = g.Value;
        p.X = g.X;
        p.Y = g.Y;
        p.Value = g.Value;
        model.PorePressures.push_back(p);
    }
    // Without grid points the water method already in the model is left alone.
    if (!grid_.empty()) model.WaterMethodName = "pore pressure";
    return true;
}

// The input gives loads by x alone, so both heights are taken from the surface. The angle is the
// direction turned by 90 degrees: 90 becomes 0, and 0 becomes -90. The seismic values are set even
// when there are no loads.
bool CSlopeInputReader::ConvertLoads(CKessaModel& model) {
    for (const CSlopeLoad& l : loads_) {
        CKessaLoad load;
        load.Type = 0;
        load.X1 = l.X1;
        load.Y1 = SurfaceElevation(l.X1);
        load.X2 = l.X2;
        load.Y2 = SurfaceElevation(l.X2);
        load.Angle = l.Direction - 90.0;
        load.Load = l.Magnitude;
        load.Load2 = 0.0;
        model.Loads.push_back(load);
    }
    model.Seismic = equake1_;
    model.SeismicV = equake2_;
    return true;
}
