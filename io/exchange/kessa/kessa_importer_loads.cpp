// The Kessa supports, loads and ponded water.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "io/exchange/kessa/kessa_importer.h"
#include "io/exchange/kessa/kessa_model.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace {

// The entity mark under which DeletePiezometricLines gathers the lines it removes.
enum : int { kWaterMark = 25 };

// Only the coordinates are set; everything else in the vertex keeps its default, so a segment
// property has to be given after the vertex is on its line.
CPolyVertex SegmentVertex(const DPoint& p) {
    CPolyVertex v;
    v.x = p.x;
    v.y = p.y;
    return v;
}

// A coordinate of DBL_MAX stands for "no point". The distance is then DBL_MAX too, so such a point
// loses to any real one and the sentinel is never squared into an overflow.
double SquaredDistance(const DPoint& a, const DPoint& b) {
    if (a.x == DBL_MAX || a.y == DBL_MAX || b.x == DBL_MAX || b.y == DBL_MAX) return DBL_MAX;
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

CPointList Vertices(const CPolyLine& line) {
    CPointList points;
    for (int i = 0; i < line.get_vertex_count(); ++i) points.append(line.get_vertex_point(i));
    return points;
}

}  // namespace

// Type numbers in the model count from 1, so a caller with a table index passes the index plus
// one.
bool CKessaImporter::IsSupportTypeUsed(int number) const {
    for (const CKessaAnchor& a : model_->Anchors)
        if (a.TypeNumber == number) return true;
    return false;
}

// Type j fills slot j of the property tables, and ConvertSupports relies on that when it gives a
// support the index of its type number less one. Types beyond the bolt table are left out, and a
// type no support uses leaves its slot untouched.
void CKessaImporter::ConvertSupportTypes() {
    CModelData& data = settings_->model_data();
    const int count = std::min(model_->GetAnchorTypeCount(), int(data.bolts.size()));
    for (int j = 0; j < count; ++j) {
        if (!IsSupportTypeUsed(j + 1)) continue;
        const CKessaAnchorType t = model_->GetAnchorType(j);
        CBoltProperties& bolt = data.bolts[std::size_t(j)];
        // Shared by support types 2 and 5. The weaker of support and plate governs: a capacity of
        // 200 with a plate capacity of 150 gives 150, both as tensile and as residual capacity.
        const auto tieback = [&bolt, &t](bool with_bond_strength) {
            bolt.SetName(Text(t.Name));
            bolt.bolt_type = kBoltTieback;
            bolt.tensile_capacity = bolt.residual_end_anchored = std::min(t.Capacity, t.PlateCapacity);
            bolt.spacing = t.Spacing;
            bolt.bond_length_by_percentage = t.BondTypeCode == 1 ? 1 : 0;
            if (t.BondTypeCode == 1) {
                // The percentage is kept whole and cut, not rounded: 33.7 becomes 33.
                bolt.bond_length_percentage = int(std::trunc(t.BondLength));
            } else {
                bolt.bond_length = t.BondLength;
            }
            // Without this the slot keeps the bond strength it already had, which is the case for
            // type 5.
            if (with_bond_strength) bolt.tieback_bond_strength = t.BondStrength;
        };
        switch (t.SupportType) {
            case 1:
                bolt.SetName(Text(t.Name));
                bolt.bolt_type = kBoltEndAnchored;
                bolt.tensile_capacity = bolt.residual_end_anchored = t.Capacity;
                bolt.spacing = t.Spacing;
                break;
            case 2: tieback(true); break;
            case 3:
                bolt.SetName(Text(t.Name));
                bolt.bolt_type = kBoltFullyBonded;
                bolt.tensile_capacity = bolt.residual_fully_bonded = std::min(t.Capacity, t.PlateCapacity);
                bolt.spacing = t.Spacing;
                break;
            // One Kessa type becomes three records at the same index: a liner, a joint and the
            // structural property that ties them together. Each table is checked against its own
            // size, as the loop is bounded only by the bolt table.
            case 4: {
                if (std::size_t(j) < data.liners.size()) {
                    CLinerProperties& liner = data.liners[std::size_t(j)];
                    liner.SetName(Text(t.Name));
                    liner.liner_type = CLinerProperties::kGeosynthetic;
                    liner.material_type = CLinerProperties::kPlastic;
                    // The modulus is derived from the strength, a strength of 50 giving 50000.
                    // Peak and residual strength are equal, so nothing is lost after the peak.
                    liner.geo_modulus = 1000.0 * t.TensileStrength;
                    liner.geo_peak_tensile = liner.geo_residual_tensile = t.TensileStrength;
                }
                if (std::size_t(j) < data.joints.size()) {
                    CJointProperties& joint = data.joints[std::size_t(j)];
                    joint.SetName(Text(t.Name));
                    // Any shear model other than 1 or 2 changes only the name; the slip criterion
                    // and the strengths stay as the slot had them.
                    if (t.ShearModel == 1) {
                        joint.slip_criterion = CJointProperties::kMohrCoulomb;
                        joint.cohesion = t.PulloutAdhesion;
                        joint.friction = t.PulloutFriction;
                    } else if (t.ShearModel == 2) {
                        joint.slip_criterion = CJointProperties::kGeosyntheticHyperbolic;
                        joint.geo_peak_adhesion = joint.geo_residual_adhesion = t.PulloutAdhesion;
                        joint.geo_peak_friction = joint.geo_residual_friction = t.PulloutFriction;
                    }
                }
                if (std::size_t(j) < data.structural_properties.size()) {
                    CCompositeProperty& structural = data.structural_properties[std::size_t(j)];
                    structural.SetName(Text(t.Name));
                    // Both joint positions refer to the same joint record, and all the indices are
                    // j because the records above were written there.
                    structural.SetJointPropertyIndex(0, j);
                    structural.SetJointPropertyIndex(1, j);
                    structural.SetLinerPropertyIndex(0, j);
                }
                break;
            }
            case 5: tieback(false); break;
            // These two types fill no property slot; they only raise the flags for the closing
            // warning.
            case 6:
            case 7: support_note_ = any_warning_ = true; break;
            default: break;
        }
    }
}

void CKessaImporter::ConvertSupports() {
    const int tables = int(settings_->model_data().bolts.size());
    const int types = model_->GetAnchorTypeCount();
    for (int i = 0; i < model_->GetAnchorCount(); ++i) {
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        int m = 0;
        // An anchor that cannot be read is passed over without being counted among the skipped
        // supports.
        if (!model_->GetAnchor(i, x1, y1, x2, y2, m)) continue;
        // A type number that names no imported record would give the support
        // another's property, or none.
        if (m < 1 || m > tables || types < 1) {
            ++supports_skipped_;
            any_warning_ = true;
            continue;
        }
        const CKessaAnchorType t = model_->GetAnchorType(std::min(m, types) - 1);
        if (t.SupportType == 4) {
            auto structural = std::make_unique<CEnt_StructuralInterface>();
            // Anchorage codes 1 and 3 give end condition 3; every other code gives 1.
            structural->SetEndCondition(t.Anchorage == 1 || t.Anchorage == 3 ? 3 : 1);
            structural->append_vertex(SegmentVertex({x1, y1}));
            structural->append_vertex(SegmentVertex({x2, y2}));
            for (int v = 1; v < structural->get_vertex_count(); ++v) structural->SetSegmentProperty(v, m - 1);
            // The entity is complete before it is released, because from here on it belongs to the
            // manager.
            manager_->add_entity(structural.release(), false);
        } else {
            auto bolt = std::make_unique<CSupport_Bolts>();
            bolt->set_group_code(80);
            bolt->append_point(x1, y1);
            bolt->append_point(x2, y2);
            bolt->SetInstallStage(0);
            bolt->SetRemoveStage(1);
            bolt->SetPropertyIndex(m - 1);
            manager_->add_entity(bolt.release(), false);
        }
    }
}

// Works in two passes: the first finds the point nearest to p over all the boundaries, the second
// inserts that one point into each boundary running through it. Using the found point rather than
// p keeps boundaries that share an edge coincident there. False means either that p lies too far
// off or that the vertex was already present everywhere.
bool CKessaImporter::InsertBoundaryVertex(const DPoint& p, bool external_only) {
    std::vector<CPolyLine*> lines;
    for (CEntity* entity : manager_->entities())
        if (entity->get_draw_order() == kDrawOrderBoundary &&
            (!external_only || entity->get_type_code() == kTypeExternal))
            if (auto* line = dynamic_cast<CPolyLine*>(entity)) lines.push_back(line);
    DPoint nearest{DBL_MAX, DBL_MAX};
    double best = DBL_MAX;
    bool any = false;
    for (const CPolyLine* line : lines) {
        bool at_vertex = false;
        int index = -1;
        const DPoint n = line->get_nearest_on_segments(p.x, p.y, at_vertex, index);
        const double d = SquaredDistance(p, n);
        if (!any || d < best) {
            best = d;
            nearest = n;
            any = true;
        }
    }
    if (!any) return false;
    // The tolerance grows with the coordinates, since a fixed one would be lost in rounding at
    // large values. With a largest coordinate of 5000 it is 5e-6, so p may be off by just under
    // 1e-5 in x and in y; near the origin the floor of 1e-9 applies.
    const double tol = std::max({1e-9, 1e-9 * std::fabs(p.x), 1e-9 * std::fabs(p.y), 1e-9 * std::fabs(nearest.x),
                                 1e-9 * std::fabs(nearest.y)});
    // Written as negated comparisons so that a NaN coordinate is refused as well.
    if (!(std::fabs(p.x - nearest.x) < 2 * tol) || !(std::fabs(p.y - nearest.y) < 2 * tol)) return false;
    bool inserted = false;
    for (CPolyLine* line : lines) {
        const int i = line->get_insert_index(nearest);
        if (i == -1) continue;
        bool has = false;
        // A vertex already at the point is kept as it is; a second one would make a segment of no
        // length.
        for (int v = 0; v < line->get_vertex_count() && !has; ++v) has = line->get_vertex_point(v).is_equal(nearest);
        if (has) continue;
        line->insert_vertex(i, SegmentVertex(nearest));
        inserted = true;
    }
    // The flag is only raised here, never lowered, so AddLoadVertices also reports vertices
    // inserted by earlier steps such as the water table crossings.
    if (inserted) vertex_inserted_ = true;
    return inserted;
}

// Returns the first piezometric line numbered 1, or null. The manager owns the line, so the
// pointer must not be used after DeletePiezometricLines.
CPiezometricLineEntity* CKessaImporter::FindWaterTableLine() const {
    for (CEntity* entity : manager_->entities())
        if (entity->get_type_code() == kTypePiezometricLine)
            if (auto* line = dynamic_cast<CPiezometricLineEntity*>(entity); line && line->GetNumber() == 1) return line;
    return nullptr;
}

// Splits the ground surface wherever the water table crosses it. AddPondedWaterLoads skips a
// segment with either end above the water, so without these points a partly flooded segment would
// get no load at all.
void CKessaImporter::AddWaterTableCrossings() {
    if (WaterMethod() == kFiniteElementWater) return;
    const CPiezometricLineEntity* table = FindWaterTableLine();
    if (!table) return;
    const CPointList q = Vertices(*table);
    const int m = int(q.get_count()) - 1;
    std::vector<DPoint> s(ground_surface_.begin(), ground_surface_.end());
    // From the last segment down; after an insertion the scan goes on at the
    // upper of the two new segments, which is all that changed above.
    int n = int(s.size()) - 2;
    while (n >= 0) {
        bool crossed = false;
        // Table segments wholly to one side of the ground segment cannot
        // cross it; the margin keeps the crossings within the tolerance.
        const double margin = 4.0 * std::max({tolerance_, 1e-9 * std::fabs(s[n].x), 1e-9 * std::fabs(s[n + 1].x)});
        const double left = std::min(s[n].x, s[n + 1].x) - margin, right = std::max(s[n].x, s[n + 1].x) + margin;
        for (int i = 0; i < m && !crossed; ++i) {
            if (std::max(q[i].x, q[i + 1].x) < left || std::min(q[i].x, q[i + 1].x) > right) continue;
            double xi = 0.0, yi = 0.0, t = 0.0;
            if (IntersectLines(s[n].x, s[n].y, s[n + 1].x, s[n + 1].y, q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, xi, yi,
                               t, tolerance_) != kLinesMeetOnBoth)
                continue;
            const DPoint x{xi, yi};
            // A crossing at an end of the segment is one at a vertex already.
            if (!(t > 0.0 && t < 1.0) || PointsCoincide(x, s[n], tolerance_) || PointsCoincide(x, s[n + 1], tolerance_))
                continue;
            s.insert(s.begin() + n + 1, x);
            // The same point goes into the exterior, which keeps the boundary in step with the
            // ground surface.
            InsertBoundaryVertex(x, true);
            crossed = true;
        }
        if (crossed) {
            // With four points the scan starts at segment 2. A crossing there is inserted at index
            // 3, so n becomes 3, the upper half; once that has no crossing, the scan returns to 2,
            // the lower half, and goes on down.
            ++n;
        } else {
            --n;
        }
    }
    ground_surface_.remove_all();
    for (const DPoint& p : s) ground_surface_.append(p);
}

// Counts only the loads listed in the model; ponded water is worked out separately and does not
// show here.
bool CKessaImporter::HasLoads() const { return model_->GetLoadCount() > 0; }

bool CKessaImporter::AddLoadVertices(bool groundwater_mesh_read) {
    if (!HasLoads()) return vertex_inserted_;
    // The question comes last in the condition, so the user is asked only when there are loads,
    // finite element water and a groundwater mesh already read. Declining inserts no load
    // vertices, and ApplyLoads then leaves the loads out.
    if (WaterMethod() == kFiniteElementWater && groundwater_mesh_read && ask_loads_exist_ && !ask_loads_exist_()) {
        loads_declined_ = true;
        return vertex_inserted_;
    }
    for (int i = 0; i < model_->GetLoadCount(); ++i) {
        int type = 0;
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, angle = 0.0, load = 0.0, load2 = 0.0;
        if (!model_->GetLoad(i, type, x1, y1, x2, y2, angle, load, load2)) continue;
        // A load of type 0 needs a vertex at both its ends, one of type 1 only at its first point.
        // Material boundaries are included, as a load need not lie on the exterior.
        if (type == 0) {
            InsertBoundaryVertex({x1, y1}, false);
            InsertBoundaryVertex({x2, y2}, false);
        } else if (type == 1) {
            InsertBoundaryVertex({x1, y1}, false);
        }
    }
    return vertex_inserted_;
}

void CKessaImporter::ApplyLoads(QXMesh* mesh) {
    meshed_ = mesh != nullptr;
    // Only the user's "Keep Mesh and do not add load" keeps the loads out:
    // load ends that were vertices already inserted none.
    if (HasLoads() && !loads_declined_) {
        for (int i = 0; i < model_->GetLoadCount(); ++i) {
            int type = 0;
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, angle = 0.0, load = 0.0, load2 = 0.0;
            if (!model_->GetLoad(i, type, x1, y1, x2, y2, angle, load, load2)) continue;
            if (type == 0) {
                AddLoadBetweenPoints({x1, y1}, {x2, y2}, angle, load, load2, *settings_, *manager_, mesh);
            } else if (type == 1) {
                // The angle is in degrees from the positive x axis, counterclockwise. At 270 with
                // a load of 50, rounding leaves fx near -9e-15, which is set to zero below, and fy
                // is -50.
                const double a = angle * std::numbers::pi / 180.0;
                double fx = std::cos(a) * load, fy = load * std::sin(a);
                if (fx > -1e-9 && fx < 1e-9) fx = 0.0;
                if (fy > -1e-9 && fy < 1e-9) fy = 0.0;
                // A point load acts on a mesh node: without one it waits, and
                // the closing message says where it goes.
                const int node = meshed_ ? mesh->FindNodeAt(x1, y1, 4, -1.0) : -1;
                // An index of 3 or less counts as no node found, which covers the -1 used when
                // there is no mesh. The force is kept with its point.
                if (node <= 3) {
                    unplaced_point_loads_.push_back({{x1, y1}, fx, fy});
                    continue;
                }
                mesh->SetNodalForce(node, 0, fx, fy);
                settings_->SetHasNodalForces(true);
            }
        }
    }
    // Runs even when the model has no loads or the user declined them. It comes last because it
    // may delete the piezometric lines.
    AddPondedWaterLoads(mesh);
}

// The two modes do not overlap: extrapolating answers only for x beyond the ends and returns false
// within them, so a caller tries the plain mode first. A negative depth still returns true and
// means the water lies below the point.
bool CKessaImporter::WaterDepthAt(double x, double y, const CPointList& q, double& depth, bool extrapolate) {
    depth = -DBL_MAX;
    const int m = int(q.get_count()) - 1;
    if (extrapolate) {
        if (m <= 0) return false;
        // The end tests take the points to run from left to right. With a first point at (0, 12),
        // the place (-5, 10) gets a depth of 2.
        if (x < q[0].x) {
            depth = q[0].y - y;
            return true;
        }
        if (x > q[std::size_t(m)].x) {
            depth = q[std::size_t(m)].y - y;
            return true;
        }
        return false;
    }
    bool found = false;
    for (int i = 0; i < m; ++i) {
        const DPoint& a = q[std::size_t(i)];
        const DPoint& b = q[std::size_t(i + 1)];
        // Both ends are included, so an x at a shared vertex is tested against both segments.
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
        if (std::hypot(b.x - a.x, b.y - a.y) <= FLT_MIN) continue;
        // The level along x; a vertical step stands at its higher end.
        const double level = a.x == b.x ? std::max(a.y, b.y) : a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
        // Where segments overlap in x the highest level wins. From (0, 10) to (10, 14) the level
        // at x = 5 is 12, so a point at y = 9 has a depth of 3.
        depth = std::max(depth, level - y);
        found = true;
    }
    return found;
}

void CKessaImporter::AddPondedWaterLoads(QXMesh* mesh) {
    const CPiezometricLineEntity* table = ground_surface_.is_empty() ? nullptr : FindWaterTableLine();
    if (table && ground_surface_.get_count() >= 2) {
        const CPointList p = Vertices(*table);
        for (std::size_t j = 0; j + 1 < ground_surface_.get_count(); ++j) {
            const DPoint q = ground_surface_[j], r = ground_surface_[j + 1];
            double h1 = 0.0, h2 = 0.0, mid = 0.0;
            bool g = WaterDepthAt(q.x, q.y, p, h1, false);
            bool h = WaterDepthAt(r.x, r.y, p, h2, false);
            // The water table covers only one end. The segment counts if its midpoint is covered
            // too, and the other end then takes the level of the table's nearer end. For ground
            // from x = 0 to 10, a table from 0 to 6 loads the segment; one from 0 to 4 does not.
            if (g != h) {
                if (!WaterDepthAt(0.5 * (q.x + r.x), 0.5 * (q.y + r.y), p, mid, false)) continue;
                if (g) {
                    h = WaterDepthAt(r.x, r.y, p, h2, true);
                } else {
                    g = WaterDepthAt(q.x, q.y, p, h1, true);
                }
            }
            // One end may be at the water level: depths of 0 and 3 give a load, while 0 and 0 or
            // -1 and 3 give none.
            if (!g || !h || h1 < 0.0 || h2 < 0.0 || !(h1 + h2 > 0.0)) continue;
            auto group = std::make_unique<CQuarvel_TractionGroup>();
            // The third argument is the water level, not the depth: ground at 10 under 2.5 of
            // water gives 12.5.
            group->SetImportedLoad(q, r, q.y + h1, *settings_, *manager_, mesh);
            manager_->add_entity(group.release(), false);
        }
    }
    const int method = WaterMethod();
    // Must follow the loop above, which reads the water table line. With these water methods the
    // lines are dropped even when no load was made.
    if (method == kFiniteElementWater || IsGridWaterMethod()) DeletePiezometricLines();
}

void CKessaImporter::DeletePiezometricLines() {
    // Cleared first, since an entity still carrying this mark from earlier use would be deleted
    // along with the lines.
    manager_->clear_mark(kWaterMark);
    manager_->mark_all_of_kind(kTypePiezometricLine, kWaterMark);
    manager_->delete_marked(kWaterMark, true);
}
