/*
 * Walks two models side by side and writes a line of text for each compared value that differs,
 * then tests that walk on settings. Documents leads through units, settings, entities, analysis
 * mesh and material mesh; the helpers in model_fields extend a path such as
 * materials[1].hydraulic.ks and end in Field, where differences are recorded. Settings also fixes
 * stages_, the number of stages that the per-stage loops cover, so it has to run before Entities
 * and Meshes. Nothing clears the differences between calls, so a separate pair of models needs its
 * own ModelComparison.
 */
#include "app/tests/model_comparison.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/quarvel_doc.h"
#include "framework/core/point_list.h"
#include "framework/core/units.h"
#include "mesh/generator/edge_load.h"
#include "mesh/generator/joint_element.h"
#include "mesh/generator/liner_element.h"
#include "mesh/generator/liner_moment.h"
#include "mesh/generator/mapped_region.h"
#include "mesh/generator/spring_record.h"
#include "mesh/model/material_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/model_kinds.h"

namespace model_fields {

// One field of the records below, named as it is in the code.
#define F(name) c.Field(p + "." #name, a.name, b.name)

// Calls nest to build deeper paths: At(At("joints", 2) + ".stage", 0) gives "joints[2].stage[0]".
// The index is zero-based, as in the containers, so a reported path can be followed straight into
// the model.
std::string At(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Points are paired by position, not matched by place. With x values 0, 5, 9 against 0, 9 the
// count is reported as 3 and 2, and then p[1].x as 5 and 9, although the real change is one point
// dropped from the middle. Read a count difference first; the ones after it may only be the shift.
void Points(ModelComparison& c, const std::string& p, const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    c.Count(p, a.size(), b.size());
    // Stopping at the shorter list keeps both indexes in range; the surplus points of the longer
    // one show up through the count alone.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        c.Field(At(p, i) + ".x", a[i].x, b[i].x);
        c.Field(At(p, i) + ".y", a[i].y, b[i].y);
    }
}

// Copies both lists into plain vectors so that Points does the comparing and the paths have the
// same form for either container.
void PointList(ModelComparison& c, const std::string& p, const CPointList& a, const CPointList& b) {
    std::vector<DPoint> pa, pb;
    for (std::size_t i = 0; i < a.get_count(); ++i) pa.push_back(a[i]);
    for (std::size_t i = 0; i < b.get_count(); ++i) pb.push_back(b[i]);
    Points(c, p, pa, pb);
}

// For vectors whose elements Field can compare and print directly. The whole vector is compared,
// not just the model's stages, so use Staged or FirstStages where entries past the last stage must
// not count.
template <class T>
void Values(ModelComparison& c, const std::string& p, const std::vector<T>& a, const std::vector<T>& b) {
    c.Count(p, a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) c.Field(At(p, i), a[i], b[i]);
}

// Every item of two lists of one fixed size.
template <class List>
void Each(ModelComparison& c, const std::string& p, const List& a, const List& b) {
    // The bound comes from a alone and no count is reported, so both lists must have the same
    // size. A list whose length can vary belongs in Values.
    for (std::size_t i = 0; i < a.size(); ++i) c.Field(At(p, i), a[i], b[i]);
}

// The model's stages of a per-stage list.
template <class T>
void Staged(ModelComparison& c, const std::string& p, const CStagedValues<T>& a, const CStagedValues<T>& b) {
    // GetAt yields something to dereference, and the result is not tested here, so both lists must
    // hold a value for each stage below stages(). Values for later stages are left out of the
    // comparison.
    for (int s = 0; s < c.stages(); ++s) c.Field(At(p, std::size_t(s)), *a.GetAt(s), *b.GetAt(s));
}

// Per-stage values kept in a fixed array. The loop ends at the smaller of N and the stage count,
// so a model with 3 stages compares entries 0 to 2 and ignores what the rest of the array holds,
// while an array shorter than the stage count is not overrun.
template <class T, std::size_t N>
void FirstStages(ModelComparison& c, const std::string& p, const std::array<T, N>& a, const std::array<T, N>& b) {
    for (std::size_t s = 0; s < std::min(N, std::size_t(c.stages())); ++s) c.Field(At(p, s), a[s], b[s]);
}

// Property records.

void Record(ModelComparison& c, const std::string& p, const CHydraulicProperty& a, const CHydraulicProperty& b) {
    // F works only where c, p, a and b are in scope under exactly these names, since the macro
    // pastes them in. With p as "materials[0].hydraulic", this line reports under
    // "materials[0].hydraulic.model". Because the member name is also the label, renaming a member
    // changes the reported path, and a new member is compared only once it gets a line of its own.
    F(model);
    F(function_index);
    F(ratio);
    F(angle);
    F(ks);
    F(fredlund_a);
    F(fredlund_b);
    F(fredlund_c);
    F(van_genuchten_alpha);
    F(van_genuchten_n);
    F(van_genuchten_m);
    F(user_m);
    F(brooks_corey_lambda);
    F(brooks_corey_hb);
    F(gardner_a);
    F(gardner_n);
}

// Used twice: for the model's own loading under "loading.gravity" and for each material's own
// stress under "materials[i].own_gravity". A field added here is therefore checked in both places.
void Record(ModelComparison& c, const std::string& p, const CGravityFieldStress& a, const CGravityFieldStress& b) {
    F(ground_elevation);
    F(unit_weight);
    F(locked_in_in_plane);
    F(locked_in_out_of_plane);
    F(ratio_in_plane);
    F(ratio_out_of_plane);
    F(use_actual_ground_surface);
    F(effective_ratios);
}

void Record(ModelComparison& c, const std::string& p, const CConstantFieldStress& a, const CConstantFieldStress& b) {
    F(sigma1);
    F(sigma3);
    F(sigma_z);
    F(angle);
}

// Shared by the modulus, cohesion and friction of a material; the caller's path tells the three
// apart. The values are compared even when on is off in both records, so a leftover number in a
// switched-off row still counts as a difference.
void Record(ModelComparison& c, const std::string& p, const CDatumValues& a, const CDatumValues& b) {
    F(datum);
    F(change);
    F(cutoff);
    F(residual_change);
    F(residual_cutoff);
    F(on);
    F(cutoff_on);
    F(residual_cutoff_on);
}

// Goes from the plain members to values reached through getters, then the nested records, and last
// the per-stage tables. Nothing is skipped according to material_type or failure_criterion:
// parameters of a criterion that the material does not use are compared too, unlike the columns of
// a bolt row.
void Record(ModelComparison& c, const std::string& p, const CMaterialProperties& a, const CMaterialProperties& b) {
    F(name);
    F(colour);
    F(initial_loading);
    F(elastic_type);
    F(material_type);
    F(unit_weight);
    F(poisson);
    F(anisotropy_angle);
    F(e1);
    F(e2);
    F(ez);
    F(nu12);
    F(nu1z);
    F(nu2z);
    F(youngs_modulus);
    F(shear_modulus);
    F(failure_criterion);
    F(tensile_strength);
    F(peak_cohesion);
    F(peak_friction);
    F(dilation);
    F(residual_cohesion);
    F(residual_friction);
    F(hb_ucs);
    F(hb_m);
    F(hb_s);
    F(hb_residual_m);
    F(hb_residual_s);
    F(hb_dilation);
    F(ghb_ucs);
    F(ghb_mb);
    F(ghb_s);
    F(ghb_residual_mb);
    F(ghb_residual_s);
    F(ghb_dilation);
    F(ghb_a);
    F(ghb_residual_a);
    F(dp_q);
    F(dp_residual_q);
    F(dp_k);
    F(dp_residual_k);
    F(dp_dilation);
    F(dp_tensile_strength);
    F(staged_piezo);
    F(hu);
    F(ru);
    F(hu_type);
    F(use_grid_values);
    F(porosity);
    F(hydraulic_stage_factors_on);
    F(cam_clay_poisson_given);
    F(cam_clay_n_given);
    F(cam_clay_ocr_given);
    F(ocr);
    F(cam_clay_n);
    F(further_pressure);
    F(dc_modulus_number);
    F(dc_bulk_modulus_number);
    F(dc_poisson);
    F(dc_modulus_exponent);
    F(dc_bulk_modulus_exponent);
    F(dc_atmospheric_pressure);
    F(dc_failure_ratio);
    F(dc_unloading_modulus_number);
    F(dc_variable_poisson);
    F(unsaturated_friction);
    F(air_entry_value);
    F(datum_on);
    F(own_field_stress);
    F(load_split_on);
    F(load_split_body_forces);
    F(load_split_element_stresses);
    F(stage_factors_on);
    // These values are read through getters, which F cannot do because it needs the same member
    // name on both sides, so path and call are written out.
    c.Field(p + ".cam_clay_gamma", a.GetCamClayGamma(), b.GetCamClayGamma());
    c.Field(p + ".cam_clay_kappa", a.GetCamClayKappa(), b.GetCamClayKappa());
    c.Field(p + ".critical_state_slope", a.GetCriticalStateSlope(), b.GetCriticalStateSlope());
    // The label is cam_clay_further because F above already reports the member cam_clay_n under
    // that name; a second use would make the two differences impossible to tell apart.
    c.Field(p + ".cam_clay_further", a.GetCamClayN(), b.GetCamClayN());
    c.Field(p + ".cam_clay_lambda", a.GetCamClayLambda(), b.GetCamClayLambda());
    c.Field(p + ".preconsolidation_stress", a.GetPreconsolidationStress(), b.GetPreconsolidationStress());
    // Each nested record gets the path extended by its member name, so a difference inside reads
    // like "materials[0].datum_modulus.cutoff".
    Record(c, p + ".datum_modulus", a.datum_modulus, b.datum_modulus);
    Record(c, p + ".datum_cohesion", a.datum_cohesion, b.datum_cohesion);
    Record(c, p + ".datum_friction", a.datum_friction, b.datum_friction);
    Record(c, p + ".own_constant", a.own_constant, b.own_constant);
    Record(c, p + ".own_gravity", a.own_gravity, b.own_gravity);
    Record(c, p + ".hydraulic", a.GetHydraulic(), b.GetHydraulic());
    // The tables are indexed without a look at their size, so in both materials they must reach up
    // to stages(). Settings limits that number to kStageCount, which is the bound these tables
    // have to meet.
    for (std::size_t s = 0; s < std::size_t(c.stages()); ++s) {
        const std::string q = At(p + ".stage", s);
        c.Field(q + ".piezo", a.GetStagePiezoNumber(int(s)), b.GetStagePiezoNumber(int(s)));
        c.Field(q + ".factors.marked", a.stage_factors[s].marked, b.stage_factors[s].marked);
        Each(c, q + ".factors", a.stage_factors[s].factors, b.stage_factors[s].factors);
        c.Field(q + ".hydraulic.active", a.hydraulic_stage_factors[s].active, b.hydraulic_stage_factors[s].active);
        Each(c, q + ".hydraulic.factors", a.hydraulic_stage_factors[s].factors, b.hydraulic_stage_factors[s].factors);
        c.Field(q + ".load_split.factor", a.load_split[s].factor, b.load_split[s].factor);
        c.Field(q + ".load_split.behaviour", a.load_split[s].behaviour, b.load_split[s].behaviour);
    }
}

// A bolt row holds the values of its type: a column is the Swellex or
// tieback value or the other types' one, the residual capacity is the one of
// the type, the pull and the bulges are a cable's.
void Record(ModelComparison& c, const std::string& p, const CBoltProperties& a, const CBoltProperties& b) {
    F(colour);
    F(name);
    F(bolt_type);
    F(diameter);
    F(modulus);
    F(tensile_capacity);
    F(pretension);
    F(spacing);
    F(cable_modulus);
    F(cable_spacing);
    F(face_plates);
    F(cable_shear_stiffness_on);
    F(tieback_bond_strength);
    F(constant_install);
    F(bond_length_by_percentage);
    F(bond_length_percentage);
    F(bond_length);
    // The columns below mean different things for different types, so comparing them across types
    // would only bury the real cause. The type difference itself was already recorded by
    // F(bolt_type), and the common fields above were compared first.
    if (a.bolt_type != b.bolt_type) return;
    const int type = a.bolt_type;
    // Exactly one residual capacity is compared, picked by type: a tieback shares the end-anchored
    // column, Swellex has its own, and every other type uses the fully bonded one. Differences in
    // the two unused columns go unreported on purpose, as they are not values of this bolt.
    if (type == kBoltEndAnchored || type == kBoltTieback) {
        F(residual_end_anchored);
    } else if (type == kBoltSwellex) {
        F(residual_swellex);
    } else {
        F(residual_fully_bonded);
    }
    // Tieback changes sides here: its residual is grouped with the end-anchored bolt, but its
    // remaining columns are grouped with Swellex. An end-anchored bolt therefore takes the else
    // branch and has its borehole and cable columns compared.
    if (type == kBoltSwellex || type == kBoltTieback) {
        F(swellex_bond_strength);
        F(shear_stiffness);
        F(swellex_capacity);
        F(tributary_area);
        F(swellex_pretension);
    } else {
        F(borehole_diameter);
        F(cable_diameter);
        F(cable_peak);
        F(water_cement_ratio);
    }
    // Relies on the numeric order of the bolt kinds: the plain strand cable and any kind numbered
    // above it have the pull values compared. A new kind that is not a cable must get a number
    // below kBoltPlainStrandCable, or this test has to change.
    if (type >= kBoltPlainStrandCable) {
        F(pull_force_on);
        F(pull_force);
        F(swellex_bilinear_off);
    }
    if (type == kBoltPlainStrandCable) {
        F(cable_shear_stiffness);
        F(bulges_on);
        // Bulges are looked at only when both rows have them on. If just one does, F(bulges_on)
        // has already said so, and listing its bulges against a disused list would add noise.
        if (a.bulges_on != 0 && b.bulges_on != 0) {
            F(bulge_kind);
            Values(c, p + ".bulges", a.GetBulges(), b.GetBulges());
        }
    }
}

void Record(ModelComparison& c, const std::string& p, const CLinerProperties& a, const CLinerProperties& b) {
    F(colour);
    F(name);
    F(peak_compressive);
    F(residual_compressive);
    F(poisson);
    F(peak_tensile);
    F(residual_tensile);
    F(thickness);
    F(youngs_modulus);
    F(material_type);
    F(formulation);
    F(include_unit_weight);
    F(unit_weight);
    F(sliding_gap);
    F(area);
    F(moment_of_inertia);
    F(by_thickness);
    F(sliding_gap_strain);
    F(liner_type);
    F(geo_modulus);
    F(geo_peak_tensile);
    F(geo_residual_tensile);
    F(staged);
    // The flag and the factors of a stage are compared whether or not staged is set, so factors
    // left behind in an unstaged liner count as a difference.
    for (std::size_t s = 0; s < std::size_t(c.stages()); ++s) {
        const std::string q = At(p + ".stage", s);
        c.Field(q + ".marked", a.stage_factors[s].marked, b.stage_factors[s].marked);
        Each(c, q + ".factors", a.stage_factors[s].factors, b.stage_factors[s].factors);
    }
}

void Record(ModelComparison& c, const std::string& p, const CJointProperties& a, const CJointProperties& b) {
    F(geo_peak_adhesion);
    F(geo_peak_friction);
    F(geo_tensile_strength);
    F(geo_residual_adhesion);
    F(geo_residual_friction);
    F(duncan_cohesion);
    F(duncan_friction);
    F(duncan_tensile_strength);
    F(duncan_failure_ratio);
    F(duncan_exponent);
    F(duncan_atmospheric_pressure);
    F(additional_pressure);
    F(additional_pressure_on);
    F(liner_side_only);
    F(groundwater_pressure);
    F(staged_slip);
    F(colour);
    F(name);
    F(normal_stiffness);
    F(shear_stiffness);
    F(slip_criterion);
    F(tensile_strength);
    F(cohesion);
    F(jcs);
    F(jrc);
    F(friction);
    F(residual_friction);
    F(initial_deformation);
    F(strength_reduction);
    for (std::size_t s = 0; s < std::size_t(c.stages()); ++s) {
        const std::string q = At(p + ".stage", s);
        c.Field(q + ".slip_allowed", a.stage_factors[s].slip_allowed, b.stage_factors[s].slip_allowed);
        c.Field(q + ".defined", a.stage_factors[s].defined, b.stage_factors[s].defined);
        Each(c, q + ".factors", a.stage_factors[s].factors, b.stage_factors[s].factors);
    }
}

// The loops run over the fixed number of liner and joint slots, not over the slots in use. An
// unused slot is compared like any other, so both records must give the same value for it.
void Record(ModelComparison& c, const std::string& p, const CCompositeProperty& a, const CCompositeProperty& b) {
    F(name);
    F(colour);
    c.Field(p + ".type", a.GetCompositeType(), b.GetCompositeType());
    for (int i = 0; i < CCompositeProperty::kMaxLiners; ++i) {
        c.Field(At(p + ".liner", std::size_t(i)), a.GetLinerPropertyIndex(i), b.GetLinerPropertyIndex(i));
        c.Field(At(p + ".delay", std::size_t(i)), a.GetLinerStageDelay(i), b.GetLinerStageDelay(i));
    }
    for (int i = 0; i < CCompositeProperty::kMaxJoints; ++i)
        c.Field(At(p + ".joint", std::size_t(i)), a.GetJointPropertyIndex(i), b.GetJointPropertyIndex(i));
}

void Record(ModelComparison& c, const std::string& p, const CDistributedLoad& a, const CDistributedLoad& b) {
    F(type);
    F(triangular);
    F(is_groundwater);
    F(angle);
    F(flip_angle);
    F(magnitude1);
    F(magnitude2);
    F(total_head);
    F(is_staged);
    F(stage_factors_on_second_end);
    for (std::size_t s = 0; s < std::size_t(c.stages()); ++s) {
        // A vector shorter than the stage count reads as 0 for the stages it lacks. A load that
        // stores no flags thus equals one that stores zeros for each stage.
        const auto on = [s](const std::vector<std::uint8_t>& x) { return s < x.size() ? int(x[s]) : 0; };
        c.Field(At(p + ".apply_total_head_by_stage", s), on(a.apply_total_head_by_stage), on(b.apply_total_head_by_stage));
    }
    // Same rule for the numbers: with 3 stages, {1} equals {1, 0, 0}, because stages 1 and 2 read
    // as 0.0. Against {1, 0, 0.5} only index 2 is reported. The length of a vector is not reported
    // as a difference in itself, and entries past the last stage are not read.
    const auto staged = [&](const char* name, const std::vector<double>& x, const std::vector<double>& y) {
        for (std::size_t s = 0; s < std::size_t(c.stages()); ++s)
            c.Field(At(p + "." + name, s), s < x.size() ? x[s] : 0.0, s < y.size() ? y[s] : 0.0);
    };
    staged("stage_factors", a.stage_factors, b.stage_factors);
    staged("stage_factors_end2", a.stage_factors_end2, b.stage_factors_end2);
    staged("total_head_by_stage", a.total_head_by_stage, b.total_head_by_stage);
}

// Picks the Record overload by row type. That overload must be declared above this template: the
// lookup made where a call is instantiated searches the namespaces of the argument types, and
// model_fields is not one of them for these global types. Tables of 3 and 2 rows report the count
// and still compare rows 0 and 1.
template <class T>
void Table(ModelComparison& c, const std::string& p, const std::vector<T>& a, const std::vector<T>& b) {
    c.Count(p, a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) Record(c, At(p, i), a[i], b[i]);
}

// Segment data of the boundaries, the traction groups and the discharge
// sections.
void Owned(ModelComparison& c, const std::string& p, const GKT_ObjectHolder& ha, const GKT_ObjectHolder& hb) {
    const GKT_CObject* oa = ha.object();
    const GKT_CObject* ob = hb.object();
    // Settles ownership first. When neither item owns an object there is no difference and nothing
    // further to compare; when only one does, this line records it and the return below avoids
    // casting a null side.
    c.Field(p + ".owned", oa != nullptr, ob != nullptr);
    if (oa == nullptr || ob == nullptr) return;
    const auto* ta = dynamic_cast<const CSegVertData_Traction*>(oa);
    const auto* tb = dynamic_cast<const CSegVertData_Traction*>(ob);
    // Compares whether each cast succeeded, so traction data against discharge data gives two
    // differences, one here and one at the discharge check. Two objects that are neither kind pass
    // both checks and have no contents compared.
    c.Field(p + ".owned.traction", ta != nullptr, tb != nullptr);
    if (ta != nullptr && tb != nullptr) {
        const CSegVertData_Traction& a = *ta;
        const CSegVertData_Traction& b = *tb;
        const std::string q = p + ".traction";
        c.Field(q + ".exists", a.exists, b.exists);
        c.Field(q + ".direction.x", a.direction.x, b.direction.x);
        c.Field(q + ".direction.y", a.direction.y, b.direction.y);
        c.Field(q + ".group_id", a.group_id, b.group_id);
        c.Field(q + ".index_in_group", a.index_in_group, b.index_in_group);
        c.Field(q + ".same_direction", a.same_direction, b.same_direction);
        // Both the final and the raw values are compared, each limited to the model's stages by
        // Staged, so a mistake in deriving one from the other shows up even where the raw input
        // agrees.
        Staged(c, q + ".start_values", a.start_values, b.start_values);
        Staged(c, q + ".end_values", a.end_values, b.end_values);
        Staged(c, q + ".raw_start_values", a.raw_start_values, b.raw_start_values);
        Staged(c, q + ".raw_end_values", a.raw_end_values, b.raw_end_values);
    }
    const auto* da = dynamic_cast<const CSegVertData_Discharge*>(oa);
    const auto* db = dynamic_cast<const CSegVertData_Discharge*>(ob);
    c.Field(p + ".owned.discharge", da != nullptr, db != nullptr);
    if (da != nullptr && db != nullptr) Staged(c, p + ".discharge", da->discharge, db->discharge);
}

// The fixed numbers are walked by index, the lists go through helpers that report their length,
// and the owned object comes last because it needs casts to find out what it is.
void Item(ModelComparison& c, const std::string& p, const CVertexDataItem& a, const CVertexDataItem& b) {
    F(kind);
    F(first_value);
    F(second_value);
    F(flag);
    for (std::size_t k = 0; k < 3; ++k) c.Field(At(p + ".numbers", k), a.numbers[k], b.numbers[k]);
    PointList(c, p + ".points", a.points, b.points);
    Values(c, p + ".integers", a.integers, b.integers);
    Values(c, p + ".reals", a.reals, b.reals);
    Values(c, p + ".bytes", a.bytes, b.bytes);
    Owned(c, p, a.holder(), b.holder());
}

// Entities of a kind, in the manager's order.
std::vector<CEntity*> OfType(GKT_EntityManager& manager, int type) {
    // The pointers are borrowed from the manager and are valid only while its entities live. The
    // manager's order is kept because Entities pairs the two models' items by position.
    std::vector<CEntity*> out;
    for (CEntity* e : manager.entities())
        if (e->get_type_code() == type) out.push_back(e);
    return out;
}

}  // namespace model_fields

using namespace model_fields;

// The heading gives the full number even when the list is cut: 30 differences with a limit of 25
// give "30 differences" and 25 lines. With none it returns "0 differences", so use Same to test
// for equality rather than looking for empty text.
std::string ModelComparison::Report(std::size_t most) const {
    std::string text = std::to_string(differences_.size()) + " differences";
    for (std::size_t i = 0; i < std::min(most, differences_.size()); ++i) text += "\n  " + differences_[i];
    return text;
}

void ModelComparison::Settings(const CProjectSettings& sa, const CProjectSettings& sb) {
    ModelComparison& c = *this;
    // The count comes from the first model and is held between 1 and kStageCount: 0 becomes 1, so
    // stage 0 is compared in any case, and a larger number is cut to what the tables hold. A
    // different count in the second model is reported just below, while the loops keep to the
    // first model's number.
    stages_ = std::max(1, std::min(sa.analysis().GetStageCount(), kStageCount));
    {
        const CAnalysisSettings& a = sa.analysis();
        const CAnalysisSettings& b = sb.analysis();
        const std::string p = "analysis";
        c.Field(p + ".stages", a.GetStageCount(), b.GetStageCount());
        Values(c, p + ".stage_names", a.GetStageNames(), b.GetStageNames());
        Values(c, p + ".reset_stages", a.GetDisplacementResetStages(), b.GetDisplacementResetStages());
        c.Field(p + ".analysis_text", a.GetAnalysisText(), b.GetAnalysisText());
        c.Field(p + ".author", a.GetAuthor(), b.GetAuthor());
        c.Field(p + ".comments", a.GetComments(), b.GetComments());
        c.Field(p + ".company", a.GetCompany(), b.GetCompany());
        c.Field(p + ".title", a.GetTitle(), b.GetTitle());
        c.Field(p + ".strength_reduction", a.IsStrengthReduction(), b.IsStrengthReduction());
        c.Field(p + ".auto_srf", a.IsAutoSRF(), b.IsAutoSRF());
        c.Field(p + ".final_srf", a.GetFinalSRF(), b.GetFinalSRF());
        c.Field(p + ".initial_srf", a.GetInitialSRF(), b.GetInitialSRF());
        c.Field(p + ".srf_step", a.GetSRFStep(), b.GetSRFStep());
        c.Field(p + ".srf_iterations", a.GetMaxIterationsSRF(), b.GetMaxIterationsSRF());
        c.Field(p + ".srf_tolerance", a.GetToleranceSRF(), b.GetToleranceSRF());
        c.Field(p + ".delta_fs", a.GetDeltaFS(), b.GetDeltaFS());
        c.Field(p + ".user_defined_srf", a.GetUserDefinedSRF(), b.GetUserDefinedSRF());
        c.Field(p + ".accelerate_srf", a.GetAccelerateSRF(), b.GetAccelerateSRF());
        c.Field(p + ".srf_convergence_type", a.GetConvergenceTypeSRF(), b.GetConvergenceTypeSRF());
        c.Field(p + ".search_area", a.HasSearchArea(), b.HasSearchArea());
        // Starting at zero gives the comparison defined values even if a getter leaves its outputs
        // unwritten. Whether a search area exists is reported separately above.
        double a1 = 0, a2 = 0, a3 = 0, a4 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
        a.GetSearchArea(a1, a2, a3, a4);
        b.GetSearchArea(b1, b2, b3, b4);
        c.Field(p + ".search_x1", a1, b1);
        c.Field(p + ".search_y1", a2, b2);
        c.Field(p + ".search_x2", a3, b3);
        c.Field(p + ".search_y2", a4, b4);
        c.Field(p + ".analysis_type", a.GetAnalysisType(), b.GetAnalysisType());
        c.Field(p + ".iterations", a.GetMaxIterations(), b.GetMaxIterations());
        c.Field(p + ".tolerance", a.GetTolerance(), b.GetTolerance());
        c.Field(p + ".solver_type", a.GetSolverType(), b.GetSolverType());
        c.Field(p + ".precision", a.GetPrecision(), b.GetPrecision());
        c.Field(p + ".brittle_failure", a.GetBrittleFailure(), b.GetBrittleFailure());
        c.Field(p + ".convergence_criterion", a.GetConvergenceCriterion(), b.GetConvergenceCriterion());
    }
    {
        // Each block binds a, b and p anew to its own part of the settings, which is what lets F
        // and the helpers be used unchanged from block to block.
        const CLoadingSettings& a = sa.loading();
        const CLoadingSettings& b = sb.loading();
        const std::string p = "loading";
        F(field_stress_type);
        Record(c, p + ".gravity", a.gravity, b.gravity);
        Record(c, p + ".constant", a.constant, b.constant);
        c.Field(p + ".seismic_in_stage", a.IsSeismicInStage(), b.IsSeismicInStage());
        c.Field(p + ".seismic_stage", a.GetSeismicStage(), b.GetSeismicStage());
        double ha = 0, va = 0, hb = 0, vb = 0;
        a.GetSeismicCoefficients(ha, va);
        b.GetSeismicCoefficients(hb, vb);
        c.Field(p + ".seismic_horizontal", ha, hb);
        c.Field(p + ".seismic_vertical", va, vb);
        c.Field(p + ".load_split", a.IsLoadSplit(), b.IsLoadSplit());
        for (int s = 0; s < stages_; ++s)
            c.Field(At(p + ".load_split_factor", std::size_t(s)), a.GetLoadSplitFactor(s), b.GetLoadSplitFactor(s));
    }
    {
        const CGroundwaterSettings& a = sa.groundwater();
        const CGroundwaterSettings& b = sb.groundwater();
        const std::string p = "groundwater";
        F(stress_with_groundwater);
        F(iterations);
        F(tolerance);
        F(method);
        F(unit_weight_of_water);
        F(interpolation_method);
        c.Count(p + ".user_functions", a.user_functions.size(), b.user_functions.size());
        // Functions are paired by position, and their points are walked here by hand, giving paths
        // such as "groundwater.user_functions[0].points[2].x".
        for (std::size_t i = 0; i < std::min(a.user_functions.size(), b.user_functions.size()); ++i) {
            const std::string q = At(p + ".user_functions", i);
            c.Field(q + ".name", a.user_functions[i].name, b.user_functions[i].name);
            c.Count(q + ".points", a.user_functions[i].points.size(), b.user_functions[i].points.size());
            for (std::size_t k = 0; k < std::min(a.user_functions[i].points.size(), b.user_functions[i].points.size());
                 ++k) {
                c.Field(At(q + ".points", k) + ".x", a.user_functions[i].points[k].x, b.user_functions[i].points[k].x);
                c.Field(At(q + ".points", k) + ".y", a.user_functions[i].points[k].y, b.user_functions[i].points[k].y);
            }
        }
    }
    {
        const CModelData& a = sa.model_data();
        const CModelData& b = sb.model_data();
        const std::string p = "model_data";
        F(approximate_element_count);
        F(expansion_factor);
        F(mesh_type);
        F(element_type);
        F(excavation_nodes);
        F(external_nodes);
        F(gradation_factor);
        F(advanced_discretization);
        F(default_exterior_condition);
        // The tables start their own paths without the model_data prefix, so a row reads
        // "materials[1].youngs_modulus". The test at the end of the file depends on that exact
        // form.
        Table(c, "materials", a.materials, b.materials);
        Table(c, "bolts", a.bolts, b.bolts);
        Table(c, "liners", a.liners, b.liners);
        Table(c, "joints", a.joints, b.joints);
        Table(c, "composites", a.composite_properties, b.composite_properties);
        Table(c, "structurals", a.structural_properties, b.structural_properties);
    }
    c.Field("settings.discretized", sa.IsDiscretized(), sb.IsDiscretized());
    c.Field("settings.has_nodal_forces", sa.HasNodalForces(), sb.HasNodalForces());
    c.Field("settings.has_nodal_springs", sa.HasNodalSprings(), sb.HasNodalSprings());
    // The cast is there only to make the call on a const settings object; both tables are then
    // held as const references and only read.
    const CDistributedLoadTable& la = const_cast<CProjectSettings&>(sa).DistributedLoadTable();
    const CDistributedLoadTable& lb = const_cast<CProjectSettings&>(sb).DistributedLoadTable();
    c.Count("distributed_loads", la.size(), lb.size());
    // Loads are matched by id, not by position. Only the ids of the first table are walked: with
    // ids 1, 2 against 1, 3, load 2 is reported as "present: 1 / 0" and load 3 is not named. An
    // extra id in the second table alone shows up through the count.
    for (const auto& [id, load] : la) {
        const auto other = lb.find(id);
        c.Field("distributed_loads[" + std::to_string(id) + "].present", true, other != lb.end());
        if (other != lb.end()) Record(c, "distributed_loads[" + std::to_string(id) + "]", load, other->second);
    }
}

void ModelComparison::Polyline(const std::string& p, const CPolyLine& a, const CPolyLine& b) {
    ModelComparison& c = *this;
    c.Field(p + ".closed", a.is_closed(), b.is_closed());
    c.Count(p + ".vertices", std::size_t(a.get_vertex_count()), std::size_t(b.get_vertex_count()));
    const int vertices = std::min(a.get_vertex_count(), b.get_vertex_count());
    // data_index is compared as a raw number. Two lines whose vertices reach equal data through
    // differently ordered items will therefore differ, both here and in the channels below.
    for (int i = 0; i < vertices; ++i) {
        const std::string q = At(p + ".vertices", std::size_t(i));
        const CPolyVertex va = a.get_vertex(i), vb = b.get_vertex(i);
        c.Field(q + ".x", va.x, vb.x);
        c.Field(q + ".y", va.y, vb.y);
        c.Field(q + ".visible", va.visible, vb.visible);
        c.Field(q + ".data_index", va.data_index, vb.data_index);
    }
    // Every line has the same number of channels, so they are paired by index and no channel count
    // is reported; only the items inside a channel can differ in number.
    for (int k = 0; k < kVertexDataChannelCount; ++k) {
        const CVertexDataChannel& ca = a.get_data_channel(k);
        const CVertexDataChannel& cb = b.get_data_channel(k);
        const std::string q = At(p + ".channel", std::size_t(k));
        c.Field(q + ".kind", ca.get_kind(), cb.get_kind());
        c.Count(q, ca.get_count(), cb.get_count());
        for (std::size_t i = 0; i < std::min(ca.get_count(), cb.get_count()); ++i)
            Item(c, At(q + ".item", i), ca.item(i), cb.item(i));
    }
}

void ModelComparison::Entity(const std::string& p, CEntity& ea, CEntity& eb) {
    ModelComparison& c = *this;
    c.Field(p + ".type", ea.get_type_code(), eb.get_type_code());
    c.Field(p + ".group", ea.get_group_code(), eb.get_group_code());
    c.Field(p + ".draw_order", ea.get_draw_order(), eb.get_draw_order());
    c.Field(p + ".name", ea.get_name(), eb.get_name());
    c.Field(p + ".visible", ea.is_visible(), eb.is_visible());
    // From here on, a kind's own fields are compared only when both entities cast to that kind.
    // The blocks are independent, not a chain, so an entity that is a polyline and also one of the
    // kinds below goes through both comparisons.
    const auto* pa = dynamic_cast<const CPolyLine*>(&ea);
    const auto* pb = dynamic_cast<const CPolyLine*>(&eb);
    if (pa != nullptr && pb != nullptr) Polyline(p, *pa, *pb);
    if (const auto* a = dynamic_cast<const CBound_Joint*>(&ea)) {
        if (const auto* b = dynamic_cast<const CBound_Joint*>(&eb)) {
            c.Field(p + ".end_condition", a->GetEndCondition(), b->GetEndCondition());
            c.Field(p + ".install_stage", a->GetInstallStage(), b->GetInstallStage());
            c.Field(p + ".draw_inactive", a->GetDrawInactive(), b->GetDrawInactive());
        }
    }
    if (const auto* a = dynamic_cast<const CSupport_Bolts*>(&ea)) {
        if (const auto* b = dynamic_cast<const CSupport_Bolts*>(&eb)) {
            c.Field(p + ".property", a->GetPropertyIndex(), b->GetPropertyIndex());
            c.Field(p + ".install_stage", a->GetInstallStage(), b->GetInstallStage());
            c.Field(p + ".remove_stage", a->GetRemoveStage(), b->GetRemoveStage());
        }
    }
    if (const auto* a = dynamic_cast<const CPiezometricLineEntity*>(&ea))
        if (const auto* b = dynamic_cast<const CPiezometricLineEntity*>(&eb))
            c.Field(p + ".number", a->GetNumber(), b->GetNumber());
    if (const auto* a = dynamic_cast<const CDischargeSection*>(&ea)) {
        if (const auto* b = dynamic_cast<const CDischargeSection*>(&eb)) {
            c.Field(p + ".interpreter_id", a->GetInterpreterId(), b->GetInterpreterId());
            c.Field(p + ".first_discharge_id", a->GetFirstDischargeId(), b->GetFirstDischargeId());
        }
    }
    // The group's path is a polyline held inside the entity, so it is handed to Polyline under
    // ".path" to keep its vertices apart from those of an entity that is itself a polyline.
    if (const auto* a = dynamic_cast<const CQuarvel_TractionGroup*>(&ea)) {
        if (const auto* b = dynamic_cast<const CQuarvel_TractionGroup*>(&eb)) {
            c.Field(p + ".group_id", a->GetGroupId(), b->GetGroupId());
            c.Field(p + ".segments", a->GetSegmentCount(), b->GetSegmentCount());
            Polyline(p + ".path", a->GetPath(), b->GetPath());
        }
    }
    if (const auto* a = dynamic_cast<const CEnt_WaterPressureGrid*>(&ea)) {
        if (const auto* b = dynamic_cast<const CEnt_WaterPressureGrid*>(&eb)) {
            c.Count(p + ".points", std::size_t(a->GetPointCount()), std::size_t(b->GetPointCount()));
            for (int i = 0; i < std::min(a->GetPointCount(), b->GetPointCount()); ++i) {
                double xa = 0, ya = 0, va = 0, xb = 0, yb = 0, vb = 0;
                a->GetPoint(i, xa, ya, va);
                b->GetPoint(i, xb, yb, vb);
                const std::string q = At(p + ".points", std::size_t(i));
                c.Field(q + ".x", xa, xb);
                c.Field(q + ".y", ya, yb);
                c.Field(q + ".value", va, vb);
            }
        }
    }
    // Every other kind: its anchors.
    if (pa == nullptr) {
        // The condition looks only at whether the first entity is a polyline. A kind that has its
        // own block above but is not a CPolyLine therefore has its anchors compared as well, in
        // addition to its own fields.
        c.Count(p + ".anchors", std::size_t(ea.get_anchor_count()), std::size_t(eb.get_anchor_count()));
        for (int i = 0; i < std::min(ea.get_anchor_count(), eb.get_anchor_count()); ++i) {
            c.Field(At(p + ".anchors", std::size_t(i)) + ".x", ea.get_anchor(i).x, eb.get_anchor(i).x);
            c.Field(At(p + ".anchors", std::size_t(i)) + ".y", ea.get_anchor(i).y, eb.get_anchor(i).y);
        }
    }
}

void ModelComparison::Entities(GKT_EntityManager& a, GKT_EntityManager& b) {
    // The model's kinds and the drawing tools; the mesh entities apart.
    static const int kinds[] = {kTypeExcavation, kTypeExternal, kTypeStage, kTypeMaterial, kTypeStructuralInterface,
                                kTypeJoint, kTypeBolt, kTypePiezometricLine, kTypeTractionGroup,
                                kTypeDischargeSection, CEnt_WaterPressureGrid::kTypeCode, kTypeSSRSearchArea, 1000,
                                1, 2, 3, 4};
    // A kind missing from the list is neither counted nor compared, so a new entity kind must be
    // added there to be covered. Going kind by kind means that the order between different kinds
    // in a manager does not matter, only the order within one kind.
    for (const int kind : kinds) {
        const std::vector<CEntity*> ea = OfType(a, kind), eb = OfType(b, kind);
        const std::string p = "entities(" + std::to_string(kind) + ")";
        Count(p, ea.size(), eb.size());
        for (std::size_t i = 0; i < std::min(ea.size(), eb.size()); ++i) Entity(At(p, i), *ea[i], *eb[i]);
    }
}

void ModelComparison::Meshes(CStageMesh& a, CStageMesh& b) {
    ModelComparison& c = *this;
    c.Count("nodes", std::size_t(a.GetNodeCount()), std::size_t(b.GetNodeCount()));
    c.Field("mesh.quadratic", a.IsQuadratic(), b.IsQuadratic());
    c.Field("mesh.auto_liner_removal", a.GetAutoLinerRemoval(), b.GetAutoLinerRemoval());
    // The count above takes in all node numbers, while the comparison starts at kFirstMeshNode;
    // the numbers below it are left out.
    for (int n = kFirstMeshNode; n < std::min(a.GetNodeCount(), b.GetNodeCount()); ++n) {
        const std::string p = At("nodes", std::size_t(n));
        const CMeshNode& na = *a.GetNode(n);
        const CMeshNode& nb = *b.GetNode(n);
        c.Field(p + ".x", na.x(), nb.x());
        c.Field(p + ".y", na.y(), nb.y());
        c.Field(p + ".boundary", na.boundary, nb.boundary);
        c.Field(p + ".midside", na.midside, nb.midside);
        c.Field(p + ".duplicate", na.duplicate, nb.duplicate);
        c.Field(p + ".restraint", na.restraint, nb.restraint);
        c.Field(p + ".dx", na.dx, nb.dx);
        c.Field(p + ".dy", na.dy, nb.dy);
        CStagedRestraint ra, rb;
        const bool sa = a.GetNodeRestraintStaging(n, ra), sb = b.GetNodeRestraintStaging(n, rb);
        c.Field(p + ".staging", sa, sb);
        // Without staging on both sides, ra or rb holds only what it was constructed with, so the
        // details are compared only when both calls succeeded; a one-sided staging is reported by
        // the line above.
        if (sa && sb) {
            c.Field(p + ".staging.use_both", ra.use_both, rb.use_both);
            c.Field(p + ".staging.staged", ra.staged, rb.staged);
            Staged(c, p + ".staging.factor1", ra.factor1, rb.factor1);
            Staged(c, p + ".staging.factor2", ra.factor2, rb.factor2);
            Staged(c, p + ".staging.free1", ra.free1, rb.free1);
            Staged(c, p + ".staging.free2", ra.free2, rb.free2);
        }
        for (int s = 0; s < stages_; ++s) {
            const std::string q = At(p + ".stage", std::size_t(s));
            const CGroundwaterBC ga = na.GetGroundwater(s), gb = nb.GetGroundwater(s);
            c.Field(q + ".groundwater.type", ga.type, gb.type);
            c.Field(q + ".groundwater.value", ga.value, gb.value);
            c.Field(q + ".groundwater.seep", ga.seep, gb.seep);
            c.Field(q + ".groundwater.interpolation", ga.interpolation, gb.interpolation);
            double fxa = 0, fya = 0, fxb = 0, fyb = 0;
            // The force components are filled in by these two calls, so this line must stay ahead
            // of the two that compare them.
            c.Field(q + ".force", a.GetNodalForce(n, s, fxa, fya), b.GetNodalForce(n, s, fxb, fyb));
            c.Field(q + ".force.x", fxa, fxb);
            c.Field(q + ".force.y", fya, fyb);
        }
    }

    // The element calls that follow, down to the collecting of side loads, work between this build
    // and the FreeElementArray calls further down. Keep element access inside that stretch, and do
    // not return early from it, or the arrays stay built.
    const int ea = a.BuildElementArray(), eb = b.BuildElementArray();
    c.Count("elements", std::size_t(ea), std::size_t(eb));
    for (int e = 0; e < std::min(ea, eb); ++e) {
        const std::string p = At("elements", std::size_t(e));
        int na[8] = {}, nb[8] = {}, ma = 0, mb = 0;
        // The buffers hold 8 nodes, which is the most an element may return here. ma and mb are
        // filled because the call asks for them and are not compared; the materials are read for
        // each stage in the loop below.
        const int ka = a.GetElementNodesRaw(e, 0, ma, na), kb = b.GetElementNodesRaw(e, 0, mb, nb);
        c.Field(p + ".node_count", ka, kb);
        for (int k = 0; k < std::min(ka, kb); ++k) c.Field(At(p + ".nodes", std::size_t(k)), na[k], nb[k]);
        for (int s = 0; s < stages_; ++s) {
            int xa = 0, xb = 0;
            // The stage comes before the element in this call, the other way round from
            // GetNodalForce, where the node comes first. Both are plain integers, so the compiler
            // will not notice a swap.
            a.GetElementMaterial(s, e, xa);
            b.GetElementMaterial(s, e, xb);
            c.Field(At(p + ".material", std::size_t(s)), xa, xb);
        }
    }
    std::vector<CElementSideLoad> la, lb;
    a.CollectElementSideLoads(la);
    b.CollectElementSideLoads(lb);
    c.Count("edge_loads", la.size(), lb.size());
    for (std::size_t i = 0; i < std::min(la.size(), lb.size()); ++i) {
        const std::string p = At("edge_loads", i);
        const CElementSideLoad& x = la[i];
        const CElementSideLoad& y = lb[i];
        c.Field(p + ".element", x.element_number, y.element_number);
        c.Field(p + ".side", x.side, y.side);
        c.Field(p + ".liner", x.liner, y.liner);
        c.Field(p + ".liner_index", x.liner_index, y.liner_index);
        c.Field(p + ".water", x.water, y.water);
        c.Field(p + ".reversed", x.reversed, y.reversed);
        // These lists are compared in full, with their lengths, and are not cut to the model's
        // stages as the staged values of nodes are.
        Values(c, p + ".stages", x.stages, y.stages);
        Values(c, p + ".qx1", x.qx1, y.qx1);
        Values(c, p + ".qx2", x.qx2, y.qx2);
        Values(c, p + ".qy1", x.qy1, y.qy1);
        Values(c, p + ".qy2", x.qy2, y.qy2);
    }
    a.FreeElementArray();
    b.FreeElementArray();

    c.Count("liners", std::size_t(a.GetLinerElementCount()), std::size_t(b.GetLinerElementCount()));
    for (int i = 0; i < std::min(a.GetLinerElementCount(), b.GetLinerElementCount()); ++i) {
        const std::string p = At("liners", std::size_t(i));
        const CMeshLinerElement& x = *a.GetLinerElement(i);
        const CMeshLinerElement& y = *b.GetLinerElement(i);
        c.Field(p + ".first_node", x.first_node, y.first_node);
        c.Field(p + ".last_node", x.last_node, y.last_node);
        c.Field(p + ".first_midside", x.first_midside, y.first_midside);
        c.Field(p + ".second_midside", x.second_midside, y.second_midside);
        c.Field(p + ".property", x.property, y.property);
        c.Field(p + ".composite_layer", x.composite_layer, y.composite_layer);
        c.Field(p + ".joint_side", x.joint_side, y.joint_side);
        c.Field(p + ".joint_attached", x.joint_attached, y.joint_attached);
        c.Field(p + ".added", x.added, y.added);
        FirstStages(c, p + ".presence", x.presence, y.presence);
    }
    c.Count("joints", std::size_t(a.GetJointElementCount()), std::size_t(b.GetJointElementCount()));
    for (int j = 0; j < std::min(a.GetJointElementCount(), b.GetJointElementCount()); ++j) {
        for (int s = 0; s < stages_; ++s) {
            const std::string p = At(At("joints", std::size_t(j)) + ".stage", std::size_t(s));
            // Everything starts at zero so that node slots a call leaves unwritten compare equal.
            // na and nb only receive a value the call returns and are not compared. la2 and lb2,
            // reported as the remove stage, are named to keep clear of the side load lists la and
            // lb.
            int ia = 0, la2 = 0, pa = 0, na = 0, fa = 0, ib = 0, lb2 = 0, pb = 0, nb = 0, fb = 0;
            std::array<int, 6> xa{}, xb{};
            c.Field(p + ".count", a.GetJointElement(j, s, ia, la2, pa, xa, &na, &fa),
                    b.GetJointElement(j, s, ib, lb2, pb, xb, &nb, &fb));
            c.Field(p + ".install", ia, ib);
            c.Field(p + ".remove", la2, lb2);
            c.Field(p + ".property", pa, pb);
            c.Field(p + ".interface", fa, fb);
            for (std::size_t k = 0; k < 6; ++k) c.Field(At(p + ".nodes", k), xa[k], xb[k]);
        }
    }
    c.Count("springs", std::size_t(a.GetSpringCount()), std::size_t(b.GetSpringCount()));
    for (int i = 0; i < std::min(a.GetSpringCount(), b.GetSpringCount()); ++i) {
        const std::string p = At("springs", std::size_t(i));
        const CMeshSpring& x = *a.GetSpringRecord(i);
        const CMeshSpring& y = *b.GetSpringRecord(i);
        c.Field(p + ".node", x.node, y.node);
        c.Field(p + ".kx", x.kx, y.kx);
        c.Field(p + ".ky", x.ky, y.ky);
        c.Field(p + ".fx", x.fx, y.fx);
        c.Field(p + ".fy", x.fy, y.fy);
        c.Field(p + ".install_stage", x.install_stage, y.install_stage);
        c.Field(p + ".remove_stage", x.remove_stage, y.remove_stage);
    }
    std::vector<CLinerMoment> ma, mb;
    a.CopyLinerMoments(ma);
    b.CopyLinerMoments(mb);
    c.Count("liner_moments", ma.size(), mb.size());
    for (std::size_t i = 0; i < std::min(ma.size(), mb.size()); ++i) {
        const std::string p = At("liner_moments", i);
        c.Field(p + ".node", ma[i].node, mb[i].node);
        c.Field(p + ".moment", ma[i].moment, mb[i].moment);
        c.Field(p + ".staged", ma[i].staged, mb[i].staged);
        // Factors matter only for a staged moment. If only the second one is staged, the line
        // above reports it and the factors are left out; if only the first is, they are compared
        // as well.
        if (ma[i].staged) FirstStages(c, p + ".factors", ma[i].factors, mb[i].factors);
    }
    std::vector<CLinerHinge> ha, hb;
    a.CopyLinerHinges(ha);
    b.CopyLinerHinges(hb);
    c.Count("liner_hinges", ha.size(), hb.size());
    for (std::size_t i = 0; i < std::min(ha.size(), hb.size()); ++i) {
        const std::string p = At("liner_hinges", i);
        c.Field(p + ".node", ha[i].node, hb[i].node);
        c.Field(p + ".is_removed", ha[i].is_removed, hb[i].is_removed);
        c.Field(p + ".install_stage", ha[i].install_stage, hb[i].install_stage);
        c.Field(p + ".remove_stage", ha[i].remove_stage, hb[i].remove_stage);
    }
    c.Count("infinite_nodes", std::size_t(a.GetInfiniteNodeCount()), std::size_t(b.GetInfiniteNodeCount()));
    c.Count("infinite_elements", std::size_t(a.GetInfiniteElementCount()), std::size_t(b.GetInfiniteElementCount()));
    for (int i = 0; i < std::min(a.GetInfiniteElementCount(), b.GetInfiniteElementCount()); ++i) {
        int xa[6] = {}, xb[6] = {};
        c.Field(At("infinite_elements", std::size_t(i)) + ".count", a.GetInfiniteElementNodes(i, xa),
                b.GetInfiniteElementNodes(i, xb));
        // All six slots are compared whatever count was returned; both arrays start as zeros, so
        // slots left unwritten on both sides agree.
        for (std::size_t k = 0; k < 6; ++k) c.Field(At(At("infinite_elements", std::size_t(i)), k), xa[k], xb[k]);
    }
    c.Count("mapped_regions", std::size_t(a.GetMappedRegionCount()), std::size_t(b.GetMappedRegionCount()));
    for (int i = 0; i < std::min(a.GetMappedRegionCount(), b.GetMappedRegionCount()); ++i) {
        const CMappedRegion& x = *a.GetMappedRegion(i);
        const CMappedRegion& y = *b.GetMappedRegion(i);
        const std::string p = At("mapped_regions", std::size_t(i));
        Points(c, p + ".corner_points", x.corner_points, y.corner_points);
        // A region has four sides and four corners, held in fixed arrays, so only the lists of
        // points and nodes along each side can differ in length.
        for (std::size_t k = 0; k < 4; ++k) {
            Points(c, At(p + ".side_points", k), x.side_points[k], y.side_points[k]);
            Values(c, At(p + ".side_nodes", k), x.side_nodes[k], y.side_nodes[k]);
            c.Field(At(p + ".corner_nodes", k), x.corner_nodes[k], y.corner_nodes[k]);
        }
    }
}

void ModelComparison::MaterialMeshes(const CMaterialMesh* a, const CMaterialMesh* b) {
    Field("material_mesh", a != nullptr, b != nullptr);
    if (a == nullptr || b == nullptr) return;
    std::vector<CElementTriangle> ta, tb;
    // The stage count is passed on so that the triangles carry their materials for the stages
    // being compared. It is the value Settings stored, or the initial 1 if Settings has not run on
    // this object.
    a->GetElementTriangles(ta, stages_);
    b->GetElementTriangles(tb, stages_);
    Count("material_mesh.triangles", ta.size(), tb.size());
    // Triangles and their corners are paired by position. The same triangle listed from another
    // corner is reported as different, so this checks that the mesh was kept as it was, not merely
    // that it covers the same area.
    for (std::size_t i = 0; i < std::min(ta.size(), tb.size()); ++i) {
        const std::string p = At("material_mesh.triangles", i);
        for (std::size_t k = 0; k < 3; ++k) {
            Field(At(p + ".x", k), ta[i].corners[k].x, tb[i].corners[k].x);
            Field(At(p + ".y", k), ta[i].corners[k].y, tb[i].corners[k].y);
        }
        Values(*this, p + ".materials", ta[i].materials, tb[i].materials);
    }
}

void ModelComparison::Documents(CQuarvelDoc& a, CQuarvelDoc& b) {
    Field("units", a.get_units().get_system(), b.get_units().get_system());
    Field("auto_liner_removal", a.GetAutoLinerRemoval(), b.GetAutoLinerRemoval());
    Field("settings", a.GetSettings() != nullptr, b.GetSettings() != nullptr);
    // Must come before the entities and meshes, which read the stage count it stores. If either
    // model has no settings, the count stays as it was, 1 in a fresh object, and only the first
    // stage is compared.
    if (a.GetSettings() && b.GetSettings()) Settings(*a.GetSettings(), *b.GetSettings());
    Entities(a.get_entity_manager(), b.get_entity_manager());
    // A mesh held by only one model is recorded here as 1 / 0. The details are then skipped, so
    // that a missing mesh gives one difference instead of one for each node.
    Field("analysis_mesh", a.GetStageMesh() != nullptr, b.GetStageMesh() != nullptr);
    if (a.GetStageMesh() && b.GetStageMesh()) Meshes(*a.GetStageMesh(), *b.GetStageMesh());
    MaterialMeshes(a.GetMaterialMesh(), b.GetMaterialMesh());
}

#undef F

// The walker itself: a model equals itself, and one changed value is named
// with its path and both values.

#include <gtest/gtest.h>

// Both tables are resized so that material rows surely exist and the row comparison runs; with
// empty tables the test could pass without looking at a single material field.
TEST(ModelComparisonTest, EqualSettingsHaveNoDifference) {
    CProjectSettings a;
    a.model_data().materials.resize(2);
    CProjectSettings b;
    b.model_data().materials.resize(2);
    ModelComparison comparison;
    comparison.Settings(a, b);
    EXPECT_TRUE(comparison.Same()) << comparison.Report();
}

TEST(ModelComparisonTest, NamesTheFieldThatDiffers) {
    CProjectSettings a;
    a.model_data().materials.resize(2);
    CProjectSettings b;
    b.model_data().materials.resize(2);
    // The values differ by about 2 in more than a million, so a report that rounded to six digits
    // would print both as the same number. The expected text below fails if digits are lost.
    a.model_data().materials[1].youngs_modulus = 1234567.891;
    b.model_data().materials[1].youngs_modulus = 1234570;
    ModelComparison comparison;
    comparison.Settings(a, b);
    // Asserting exactly one difference shows that the change does not leak into other fields, and
    // stops the test before element 0 is read from an empty list.
    ASSERT_EQ(comparison.Differences().size(), 1u) << comparison.Report();
    EXPECT_EQ(comparison.Differences()[0], "materials[1].youngs_modulus: 1234567.891 / 1234570");
}
