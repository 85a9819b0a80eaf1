// The parsed sections of an older Kessa file turned into the model: analysis
// settings, soils, vertices and boundaries, water, loads, the mesh with one
// material below each line, and the anchors.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <cstdint>
#include <unordered_map>

#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_section_reader.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_records.h"

namespace {

// The least x step a line segment needs in AssignMeshMaterials, which divides by that step.
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;

}  // namespace

// A water method without a case leaves the model's name for it as it was. Failures carry no line
// number, since they concern the file as a whole.
bool CKessaSectionReader::ApplyAnalysis(CKessaModel& model) {
    switch (water_method_) {
    case 1: model.WaterMethodName = "ru"; break;
    case 2: model.WaterMethodName = "hu"; break;
    case 4: model.WaterMethodName = "total head"; break;
    case 5: model.WaterMethodName = "pressure head"; break;
    default: break;
    }
    // A side code of 0 or 1 is accepted first; a missing section is reported only when the code is
    // neither.
    if (side_ == 0) {
        model.Direction = "left to right";
    } else if (side_ == 1) {
        model.Direction = "right to left";
    } else if (!analysis_given_) {
        return fail("the file has no ANALYSIS section", false);
    } else {
        return fail("side code " + std::to_string(side_) + " is neither 0 nor 1", false);
    }
    // Exactly 20.0 still counts as metric.
    model.Units = units_value_ > 20.0 ? "imperial" : "metric";
    return true;
}

// Soil k becomes material k. The material list only grows, so surplus materials stay untouched.
// Soils need converting before ConvertPiezometricLines, which numbers no more materials than the
// model has by then.
bool CKessaSectionReader::ConvertSoils(CKessaModel& model) {
    if (int(soils_.size()) > model.GetMaterialCount()) model.SetMaterialCount(int(soils_.size()));
    for (std::size_t k = 0; k < soils_.size(); ++k) {
        const CSectionSoil& soil = soils_[k];
        CKessaMaterial& m = model.Materials[k];
        m.Name = soil.Name;
        // Zero or a negative weight leaves the weight the material already has.
        if (soil.UnitWeight > 0.0) m.UnitWeight = soil.UnitWeight;
        if (colours_given_) m.Red = soil.Red, m.Green = soil.Green, m.Blue = soil.Blue;
        m.C = soil.S1;
        m.Phi = soil.S2;
        switch (soil.Type) {
        case 1: m.StrengthType = 0; break;
        case 3: m.StrengthType = 2; break;
        case 4: m.StrengthType = 3; break;
        case 8:
            m.StrengthType = 4;
            // Replaces the C and Phi set above, because this type holds both cohesions before both
            // friction angles: S1 to S4 of 5, 8, 20, 30 give C 5, Phi 20, C2 8, Phi2 30.
            m.C = soil.S1, m.Phi = soil.S3, m.C2 = soil.S2, m.Phi2 = soil.S4, m.Angle = 0.0;
            break;
        case 10: {
            const int n = soil.FunctionNumber;
            // Function numbers are 1-based. A failure here leaves the soils before this one
            // already converted.
            if (n < 1 || n > int(aniso_functions_.size()))
                return fail("anisotropy function " + std::to_string(n) + " is not defined", false);
            m.StrengthType = 6;
            char name[40];
            std::snprintf(name, sizeof name, "AnisoFunction %d", n);
            m.StrengthFunctionName = name;
            CKessaStrengthFunction f;
            f.Name = name;
            f.Type = 6;
            const CSectionFunction& a = *aniso_functions_[std::size_t(n - 1)];
            // Y is a factor on both of the soil's strengths: X 30 and Y 0.5 with S1 10 and S2 40
            // give the triple 30, 5, 20.
            for (std::size_t i = 0; i < a.X.size(); ++i) {
                f.Values.push_back(a.X[i]);
                f.Values.push_back(a.Y[i] * soil.S1);
                f.Values.push_back(a.Y[i] * soil.S2);
            }
            model.StrengthFunctions.push_back(std::move(f));
            break;
        }
        default: break;
        }
    }
    return true;
}

// The order matters, and the chain stops at the first failure: vertices must exist before they are
// looked up by position, the geometry items feed the mesh, and materials need the finished
// elements.
bool CKessaSectionReader::ConvertGeometry(CKessaModel& model) {
    return AddVertices(model) && BuildGeometryInfo(model) && BuildSlopeLine(model) &&
           ConvertPiezometricLines(model) && ConvertTensionCrack(model) && ConvertLoads(model) &&
           ConvertHeadValues(model) && BuildMesh(model) && AssignMeshMaterials(model);
}

// Points at the same place share one vertex, so a vertex number can't be derived from a point's
// index; later steps search by coordinates instead.
bool CKessaSectionReader::AddVertices(CKessaModel& model) {
    for (const CSectionPoint& p : points_)
        if (model.FindVertex(p.X, p.Y) < 0) model.AddVertex(p.X, p.Y);
    return true;
}

bool CKessaSectionReader::BuildGeometryInfo(CKessaModel& model) {
    const std::size_t m = lines_.size();
    if (m < 2) return fail("fewer than two LINE records", false);
    // Item 0 becomes the closed outer boundary and items 1 to m - 2 the inner lines. The last item
    // stays without vertices, as the bottom line is already part of item 0.
    model.GeometryInfo.assign(m, CKessaGeometryItem());
    auto point = [&](int index) { return points_[std::size_t(index)]; };
    int row = 0;
    const std::vector<int>& surface = lines_.front();
    // Walks the surface backwards, then the bottom line forwards, then repeats the starting point
    // to close the ring: surface 1, 2, 3 with bottom 4, 5 gives 3, 2, 1, 4, 5, 3 in rows 1 to 6.
    for (auto it = surface.rbegin(); it != surface.rend(); ++it)
        AddGeometryVertex(model, 0, point(*it).X, point(*it).Y, ++row);
    for (int index : lines_.back()) AddGeometryVertex(model, 0, point(index).X, point(index).Y, ++row);
    if (!surface.empty()) AddGeometryVertex(model, 0, point(surface.back()).X, point(surface.back()).Y, ++row);
    for (std::size_t k = 1; k + 1 < m; ++k) {
        model.GeometryInfo[k].Kind = 3;
        row = 0;
        for (int index : lines_[k]) AddGeometryVertex(model, int(k), point(index).X, point(index).Y, ++row);
    }
    return true;
}

// Relies on BuildGeometryInfo having refused a file with fewer than two lines, so front() exists.
// The last surface point is entered twice and Count includes the repeat: three points give Count
// 4.
bool CKessaSectionReader::BuildSlopeLine(CKessaModel& model) {
    const std::vector<int>& surface = lines_.front();
    CKessaPolyline slope;
    slope.Tag = -1;
    slope.Count = int(surface.size()) + 1;
    auto add = [&](int index) {
        const CSectionPoint& p = points_[std::size_t(index)];
        slope.Points.push_back({p.X, p.Y});
        slope.VertexNumbers.push_back(model.FindVertex(p.X, p.Y));
    };
    for (int index : surface) add(index);
    if (!surface.empty()) add(surface.back());
    model.SlopeSegments.assign(1, std::move(slope));
    return true;
}

// Empty and repeated lines go; the materials' line numbers follow the lines
// that stay.
bool CKessaSectionReader::ConvertPiezometricLines(CKessaModel& model) {
    std::vector<std::vector<int>> lines = piezos_;
    const int p = int(lines.size());
    const int numbered = std::min(p, model.GetMaterialCount());
    // Material k starts with line k + 1; materials past the last line keep the number they had.
    for (int k = 0; k < numbered; ++k) model.Materials[std::size_t(k)].Piezo = k + 1;
    // Going backwards, an erase shifts only lines already dealt with. Lines A, B, A, C with
    // materials numbered 1, 2, 3, 4: the second A merges into the first, giving 1, 2, 1, 4, and
    // closing the gap gives 1, 2, 1, 3.
    for (int i = p - 1; i >= 0; --i) {
        if (lines[std::size_t(i)].empty()) {
            // Only material i can hold this number, because merging redirects materials to
            // non-empty lines alone.
            if (i < numbered) model.Materials[std::size_t(i)].Piezo = 0;
        } else {
            int j = 0;
            while (j < i && lines[std::size_t(j)] != lines[std::size_t(i)]) ++j;
            // The first of several equal lines is the one that stays.
            if (j == i) continue;
            for (int k = 0; k < numbered; ++k)
                if (model.Materials[std::size_t(k)].Piezo == i + 1) model.Materials[std::size_t(k)].Piezo = j + 1;
        }
        lines.erase(lines.begin() + i);
        for (int k = 0; k < numbered; ++k)
            if (model.Materials[std::size_t(k)].Piezo > i + 1) --model.Materials[std::size_t(k)].Piezo;
    }
    model.Piezos.clear();
    for (std::size_t l = 0; l < lines.size(); ++l) {
        CKessaPolyline piezo;
        piezo.Tag = int(l) + 1;
        piezo.Count = int(lines[l].size());
        for (int index : lines[l]) {
            piezo.Points.push_back({points_[std::size_t(index)].X, points_[std::size_t(index)].Y});
            // These count the points within the line from 1; they are not model vertex numbers as
            // in BuildSlopeLine.
            piezo.VertexNumbers.push_back(int(piezo.VertexNumbers.size()) + 1);
        }
        model.Piezos.push_back(std::move(piezo));
    }
    return true;
}

bool CKessaSectionReader::ConvertTensionCrack(CKessaModel& model) {
    CKessaPolyline crack;
    if (!tension_points_.empty()) {
        model.TensionCrackWater.Condition = 2;
        model.TensionCrackWater.PercentFilled = tension_fill_;
        crack.Count = int(tension_points_.size());
        crack.Tag = 1;
        for (int index : tension_points_) {
            crack.Points.push_back({points_[std::size_t(index)].X, points_[std::size_t(index)].Y});
            crack.VertexNumbers.push_back(int(crack.VertexNumbers.size()) + 1);
        }
    }
    // One polyline is stored even without crack points; it is then empty, and the water condition
    // stays as it was.
    model.TensionCrackLines.assign(1, std::move(crack));
    return true;
}

bool CKessaSectionReader::ConvertLoads(CKessaModel& model) {
    for (const CSectionLoad& l : loads_) {
        const CSectionPoint& p = points_[std::size_t(l.Point)];
        CKessaLoad load;
        load.Type = 1;
        load.X1 = load.X2 = p.X;
        load.Y1 = load.Y2 = p.Y;
        // Turns the direction round without bringing it back into a range: 270 becomes 90, and 90
        // becomes -90.
        load.Angle = l.Direction - 180.0;
        load.Load = l.Magnitude;
        load.Load2 = 0.0;
        model.Loads.push_back(load);
    }
    model.Seismic = seismic_;
    model.SeismicV = seismic_v_;
    return true;
}

bool CKessaSectionReader::ConvertHeadValues(CKessaModel& model) {
    for (const CSectionHeadValue& h : head_values_) {
        CKessaPorePressure p;
        p.X = points_[std::size_t(h.Point)].X;
        p.Y = points_[std::size_t(h.Point)].Y;
        p.Value = h.Value;
        model.PorePressures.push_back(p);
    }
    return true;
}

// Only vertices that some geometry item uses become nodes. Nodes and boundaries have to be in
// place before the mesh is generated, and the element array is built from the result.
bool CKessaSectionReader::BuildMesh(CKessaModel& model) {
    QXMesh* mesh = model.GetMeshObject();
    if (mesh == nullptr) return fail("there is no mesh to build", false);
    // Vertex numbers are 1-based, so one extra entry lets them index directly; entry 0 is unused.
    std::vector<char> used(std::size_t(model.GetVertexCount()) + 1, 0);
    std::vector<int> list;
    for (int i = 0; i < model.GetGeometryItemCount(); ++i) {
        model.GetGeometryVertexNumbers(i, list);
        for (int v : list)
            if (v >= 1 && v <= model.GetVertexCount()) used[std::size_t(v)] = 1;
    }
    for (int v = 1; v <= model.GetVertexCount(); ++v) {
        if (!used[std::size_t(v)]) continue;
        const DPoint& p = model.Vertices[std::size_t(v - 1)];
        if (mesh->FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0) < 0) mesh->AddNode(p.x, p.y, true, false);
    }
    SetMeshBoundariesFromGeometry(model, *mesh);
    mesh->GenerateMesh(-1, 0, 0.0, false);
    mesh->BuildElementArray();
    return true;
}

// The elements along each line but the last, by their edges: each element
// with the segment as a side and its third corner strictly below the line
// gives its region the line's material. Regions are only ever given one
// material whole, so an element that already has the line's material stands
// for a region that has it: the region is not filled again.
bool CKessaSectionReader::AssignMeshMaterials(CKessaModel& model) {
    // BuildMesh has already failed if there is no mesh object, so the pointer can be followed
    // here.
    QXMesh& mesh = *model.GetMeshObject();
    std::vector<CMeshElement*> elements;  // the finished elements in ring order
    if (CMeshElement* e = mesh.GetFirstElement()) {
        // The list is a ring, so the test comes after the step; testing first would stop at the
        // starting element.
        do {
            if (!e->outside && e->pairing != 1) elements.push_back(e);
            e = e->next;
        } while (e != mesh.GetFirstElement());
    }
    // Puts the smaller node number in the high half, so a side has one key whichever way it is
    // walked: 7, 3 and 3, 7 agree. Neighbouring elements thus meet under the same entry.
    auto edge_key = [](int a, int b) {
        return (std::uint64_t(std::uint32_t(std::min(a, b))) << 32) | std::uint32_t(std::max(a, b));
    };
    std::unordered_map<std::uint64_t, std::vector<int>> by_edge;
    by_edge.reserve(3 * elements.size());
    for (std::size_t e = 0; e < elements.size(); ++e)
        for (int s = 0; s < 3; ++s)
            by_edge[edge_key(elements[e]->corners[std::size_t(s)], elements[e]->corners[std::size_t(s + 1) % 3])]
                .push_back(int(e));
    // File points and mesh nodes are numbered separately, so the position links them.
    auto node_at = [&](int index) {
        const CSectionPoint& p = points_[std::size_t(index)];
        return mesh.FindNodeAt(p.X, p.Y, kFirstMeshNode, -1.0);
    };
    // Line k bounds material k + 1 from above; the last line has nothing beneath it. Where two
    // lines share a segment, the lower line's material is assigned last.
    for (std::size_t k = 0; k + 1 < lines_.size(); ++k) {
        const int material = int(k) + 1;
        const std::vector<int>& line = lines_[k];
        for (std::size_t s = 0; s + 1 < line.size(); ++s) {
            const int a = node_at(line[s]), b = node_at(line[s + 1]);
            if (a < 0 || b < 0 || a == b) continue;
            const auto found = by_edge.find(edge_key(a, b));
            // A segment that is not a whole side of a kept element has no entry and is passed
            // over.
            if (found == by_edge.end()) continue;
            for (int e : found->second) {
                for (int c : elements[std::size_t(e)]->corners) {
                    if (c == a || c == b) continue;
                    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    mesh.GetNodeXY(a, x0, y0);
                    mesh.GetNodeXY(b, x1, y1);
                    mesh.GetNodeXY(c, x2, y2);
                    // Skips vertical segments and those running towards smaller x, so only lines
                    // listed left to right hand out materials.
                    if (x1 - x0 < kSmallestNormalFloat) continue;
                    // Compares the third corner with the line's height at its x. With a at (0,
                    // 10), b at (10, 20) and a corner at (4, 12), the line is at 14, so the
                    // element lies below. The negated test also rejects a NaN.
                    if (!(y2 < y0 + (y1 - y0) * (x2 - x0) / (x1 - x0))) continue;
                    if (elements[std::size_t(e)]->materials.Get(0) == material) continue;
                    // The mean of the three corners lies inside the element, away from its sides,
                    // so the point picks out a single region.
                    mesh.AssignRegionMaterialAt((x0 + x1 + x2) / 3.0, (y0 + y1 + y2) / 3.0, material, 0, true);
                }
            }
        }
    }
    return true;
}

// Each anchor gets a type of its own, with anchor k using type k + 1, since load, bond and
// property are given per anchor. Existing types beyond the anchors remain.
bool CKessaSectionReader::ConvertAnchors(CKessaModel& model) {
    if (int(anchors_.size()) > model.GetAnchorTypeCount()) model.SetAnchorTypeCount(int(anchors_.size()));
    for (std::size_t k = 0; k < anchors_.size(); ++k) {
        const CSectionAnchor& a = anchors_[k];
        CKessaAnchor anchor;
        anchor.X1 = points_[std::size_t(a.First)].X;
        anchor.Y1 = points_[std::size_t(a.First)].Y;
        anchor.X2 = points_[std::size_t(a.Second)].X;
        anchor.Y2 = points_[std::size_t(a.Second)].Y;
        anchor.TypeNumber = int(k) + 1;
        anchor.IndexInGroup = -1;
        anchor.GroupId = -1;
        model.Anchors.push_back(anchor);
        // Starts from the defaults and carries over only the old colours; other settings of the
        // old type are discarded. The old entry is a reference into the list, so it must be read
        // before the assignment at the end.
        CKessaAnchorType type;
        const CKessaAnchorType& old = model.AnchorTypes[k];
        char name[32];
        std::snprintf(name, sizeof name, "Anchor %d", int(k) + 1);
        type.Name = name;
        type.Red = old.Red, type.Green = old.Green, type.Blue = old.Blue;
        type.Load = a.LoadValue;
        type.Bond = a.BondValue;
        type.Prop = a.PropertyValue;
        model.AnchorTypes[k] = type;
    }
    return true;
}
