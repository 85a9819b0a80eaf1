/*
 * Holds the tables of a model while its file is read, and derives from the raw records what the
 * rest of the program asks for. SetDefaults sizes and fills every property table, so it has to
 * come before SetPropertyBase, which copies only into rows that exist. Boundary, bolt and joint
 * records then accumulate, with maps from element numbers, ids and node pairs to positions in
 * those vectors. BuildJointLines needs the joint records, the mesh, and either the boundary rows
 * or the boundary list, depending on the program version. The getters check their index and answer
 * a fallback, -1, 0 or null when it lies outside.
 */
#include "io/modelfile/model_file_data.h"

#include <algorithm>
#include <cmath>

#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "plat/text.h"

namespace {

// The default colours, red in the low byte; a palette-relative colour has 2
// in its high byte.
constexpr plat::Colour Palette(unsigned r, unsigned g, unsigned b) { return 0x02000000u | r | g << 8 | b << 16; }
// The high byte stays 0, which is the only difference from Palette: Plain(0, 128, 128) is
// 0x00808000, while Palette with the same arguments gives 0x02808000. The two therefore compare
// unequal although red, green and blue agree.
constexpr plat::Colour Plain(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

// Twenty entries, so the material at index 20 has the colour of index 0 again. Adding or removing
// an entry shifts the default colour of every material past the end of the list.
constexpr plat::Colour kMaterialColours[] = {
    Palette(230, 230, 250), Palette(192, 220, 192), Palette(204, 255, 255), Palette(255, 204, 51),
    Palette(255, 204, 204), Palette(153, 255, 204), Palette(255, 51, 153),  Palette(50, 204, 204),
    Palette(102, 102, 255), Palette(255, 255, 153), Palette(255, 128, 128), Palette(192, 192, 255),
    Palette(92, 255, 92),   Palette(255, 192, 133), Palette(16, 160, 64),   Palette(192, 192, 120),
    Palette(255, 224, 92),  Palette(255, 32, 32),   Palette(220, 160, 160), Palette(128, 64, 0),
};
// Bolts and composites both take their colours from here, in SetDefaults as well as in
// DefaultColour, so a change shows in both tables.
constexpr plat::Colour kBoltColours[] = {Palette(0, 0, 255),     Palette(0, 128, 0),     Palette(128, 128, 128),
                                         Palette(255, 157, 0),   Palette(0, 251, 255),   Palette(255, 255, 0)};
constexpr plat::Colour kLinerColours[] = {Palette(19, 172, 204), Palette(170, 21, 202), Palette(255, 157, 0),
                                          Palette(145, 79, 103), Palette(96, 140, 83)};
constexpr plat::Colour kJointColours[] = {Palette(255, 157, 0), Palette(128, 128, 0), Palette(171, 53, 192),
                                          Palette(255, 255, 0), Palette(0, 251, 255)};
constexpr plat::Colour kStructuralColours[] = {Plain(0, 128, 128), Palette(255, 157, 0), Plain(255, 255, 0),
                                               Plain(128, 128, 255), Palette(255, 104, 32)};

// The modulus uses the array's own length, so a table may be lengthened without touching the
// callers: with the six bolt colours, i = 7 gives index 1. A negative i becomes a large unsigned
// value first, so the index stays within the array but does not count backwards from its end.
template <std::size_t N>
plat::Colour Cycle(const plat::Colour (&colours)[N], int i) {
    return colours[std::size_t(i) % N];
}

// A material row's defaults by position, the positions not set being 0.
CMaterialProperties DefaultMaterial(int i) {
    // The trailing numbers are the positions of the values in a material row; assignments follow
    // them except where a value depends on a later one. The function is called with 0 only, and
    // SetDefaults gives the copies their own names and colours.
    CMaterialProperties m;
    m.name = plat::format_c("Material %d", i + 1);
    m.colour = Cycle(kMaterialColours, i);
    m.initial_loading = 0;               // 1
    m.unit_weight = 0.027;               // 2
    m.elastic_type = 0;                  // 3
    m.youngs_modulus = 20000.0;          // 4
    m.poisson = 0.3;                     // 6
    // Derived from position 4 and position 6, so both must be set before it: 20000 / (2 * 1.3) is
    // about 7692.3. Moving this line up into numerical order would read the Poisson's ratio before
    // it has its value.
    m.shear_modulus = m.youngs_modulus / (2.0 * (1.0 + m.poisson));  // 5
    m.anisotropy_angle = 0.0;            // 7
    m.e1 = m.e2 = m.ez = 20000.0;        // 8 to 10
    m.nu12 = m.nu1z = m.nu2z = 0.3;      // 11 to 13
    m.material_type = 0;                 // 14
    m.failure_criterion = 0;             // 15
    m.tensile_strength = 0.0;            // 16
    m.dilation = 0.0;                    // 17
    m.peak_friction = m.residual_friction = 35.0;    // 18, 19
    m.peak_cohesion = m.residual_cohesion = 10.5;    // 20, 21
    m.hb_ucs = 100.0;                    // 22
    m.hb_dilation = 0.0;                 // 23
    m.hb_m = m.hb_residual_m = 1.0;      // 24, 25
    m.hb_s = m.hb_residual_s = 0.001;    // 26, 27
    m.dp_q = m.dp_residual_q = 0.5;      // 28, 29
    m.dp_tensile_strength = 0.0;         // 30
    m.dp_k = m.dp_residual_k = 3.0;      // 31, 32
    m.dp_dilation = 0.0;                 // 33
    m.use_grid_values = 0;               // 34
    m.hu = 1.0;                          // 35
    m.porosity = 0.5;                    // 36
    m.staged_piezo = 0;                  // 37
    m.stage_factors_on = 0;              // 38
    m.ghb_ucs = 100.0;                   // 39
    m.ghb_dilation = 0.0;                // 40
    m.ghb_mb = m.ghb_residual_mb = 1.0;  // 41, 42
    m.ghb_s = m.ghb_residual_s = 0.001;  // 43, 44
    m.ghb_a = m.ghb_residual_a = 0.0;    // 45, 46
    m.SetCamClayGamma(2.5);              // 48
    m.SetCamClayKappa(0.025);            // 49
    m.SetCriticalStateSlope(1.3);        // 50
    m.SetCamClayN(2.5);                  // 51
    m.SetCamClayLambda(0.15);            // 52
    m.dc_modulus_number = 600.0;         // 53
    m.dc_bulk_modulus_number = 500.0;    // 54
    m.dc_poisson = 0.25;                 // 55
    m.dc_modulus_exponent = 0.7;         // 56
    m.dc_bulk_modulus_exponent = 0.5;    // 57
    m.dc_atmospheric_pressure = 0.1013;  // 58
    m.dc_failure_ratio = 0.9;            // 59
    m.dc_unloading_modulus_number = 600.0;  // 60
    m.SetPreconsolidationStress(0.2);    // 61
    m.hydraulic_stage_factors_on = 0;    // 62
    m.unsaturated_friction = 0.0;        // 63
    m.air_entry_value = 0.0;             // 64
    m.cam_clay_poisson_given = 0;        // 65
    m.cam_clay_n = 2.61;                 // 66
    m.further_pressure = 0.2;            // 67
    m.hu_type = 0;                       // 68
    m.ru = 0.0;                          // 69
    m.cam_clay_n_given = 1;              // 70
    m.cam_clay_ocr_given = 1;            // 71
    m.ocr = 2.0;                         // 72
    m.dc_variable_poisson = 0;           // 73
    for (int s = 0; s < kStageSlotCount; ++s) m.SetStagePiezoNumber(s, 0);
    m.datum_modulus = m.datum_cohesion = m.datum_friction = CDatumValues();
    m.datum_on = 0;
    m.own_field_stress = 0;
    m.load_split_on = 0;
    m.load_split_body_forces = 1;
    m.load_split_element_stresses = 1;
    // As the interface part's reader sizes them: initialize with 1.0 in the
    // first stage, add nothing in the later ones.
    for (CMaterialLoadSplit& split : m.load_split) split = {0.0, CMaterialLoadSplit::kAdd};
    // Has to follow the loop, which also writes slot 0 with a factor of 0.0 and kAdd.
    m.load_split[0] = {1.0, CMaterialLoadSplit::kInitialize};
    return m;
}

CBoltProperties DefaultBolt(int i) {
    // As with materials, the numbers at the line ends are positions in the row; the values without
    // a number belong to none of those positions.
    CBoltProperties b;
    b.name = plat::format_c("Bolt %d", i + 1);
    b.colour = Cycle(kBoltColours, i);
    b.bolt_type = kBoltEndAnchored;        // 1
    b.diameter = 19.0;                     // 2
    b.modulus = 200000.0;                  // 3
    b.tensile_capacity = 0.1;              // 4
    // 5: the residual capacity of the type, an end-anchored bolt's.
    b.residual_end_anchored = 0.01;
    // The residual capacity is kept once for each bolt type. Only the end-anchored one is given a
    // value, because that is the default bolt_type above.
    b.residual_fully_bonded = b.residual_swellex = 0.0;
    b.pretension = 0.0;                    // 6
    b.spacing = 1.0;                       // 7
    b.borehole_diameter = 48.0;            // 8
    b.cable_diameter = 19.0;               // 9
    b.cable_modulus = 200000.0;            // 10
    b.cable_peak = 0.1;                    // 11
    b.water_cement_ratio = 0.35;           // 12
    b.cable_spacing = 1.0;                 // 13
    b.face_plates = 1;                     // 14
    b.pull_force_on = 0;                   // 15
    b.pull_force = 0.0;                    // 16
    b.cable_shear_stiffness_on = 0;        // 17
    b.cable_shear_stiffness = 0.0;         // 18
    b.swellex_bilinear_off = 0;            // 19
    b.constant_install = 0;                // 20
    b.tieback_bond_strength = 50.0;        // 21
    b.bond_length_by_percentage = 1;       // 22
    b.bond_length_percentage = 20;         // 23
    b.bond_length = 1.0;                   // 24
    b.swellex_bond_strength = b.shear_stiffness = b.tributary_area = 0.0;
    b.swellex_capacity = b.swellex_pretension = 0.0;
    b.bulges_on = 0;
    b.SetBulges({25.0});
    return b;
}

CLinerProperties DefaultLiner(int i) {
    CLinerProperties l;
    l.name = plat::format_c("Liner %d", i + 1);
    l.colour = Cycle(kLinerColours, i);
    l.thickness = 0.1;               // 1
    l.youngs_modulus = 30000.0;      // 2
    l.poisson = 0.2;                 // 3
    l.material_type = CLinerProperties::kElastic;  // 4
    l.peak_compressive = 30.0;       // 5
    l.residual_compressive = 5.0;    // 6
    l.peak_tensile = 5.0;            // 7
    l.residual_tensile = 0.0;        // 8
    l.formulation = CLinerProperties::kTimoshenko;  // 9
    l.include_unit_weight = 0;       // 10
    l.unit_weight = 0.02;            // 11
    l.by_thickness = 1;              // 12
    // The area and the moment of inertia agree with the default thickness of 0.1 for a strip of
    // unit width: 0.1 * 1 = 0.1 and 0.1 cubed / 12 = 8.33e-05. A change of the default thickness
    // would leave these two describing another section.
    l.area = 0.1;                    // 13
    l.moment_of_inertia = 8.3e-05;   // 14
    l.sliding_gap = 0;               // 15
    l.sliding_gap_strain = 50;       // 16
    l.liner_type = CLinerProperties::kBeam;  // 17
    l.geo_modulus = 0.2;             // 18
    l.geo_peak_tensile = 0.01;       // 19
    l.geo_residual_tensile = 0.0;    // 20
    l.staged = 0;
    return l;
}

CJointProperties DefaultJoint(int i) {
    CJointProperties j;
    j.name = plat::format_c("Joint %d", i + 1);
    j.colour = Cycle(kJointColours, i);
    j.normal_stiffness = 100000.0;   // 1
    j.shear_stiffness = 10000.0;     // 2
    j.slip_criterion = CJointProperties::kNoSlip;  // 4
    j.tensile_strength = 0.0;        // 5
    j.cohesion = 0.0;                // 6
    j.friction = 35.0;               // 7
    j.jcs = 90.0;                    // 8
    j.jrc = 9.0;                     // 9
    j.residual_friction = 35.0;      // 10
    j.initial_deformation = 0;       // 11
    j.geo_peak_adhesion = 0.0;       // 12
    j.geo_peak_friction = 20.0;      // 13
    j.geo_tensile_strength = 0.0;    // 14
    j.geo_residual_adhesion = 0.0;   // 15
    j.geo_residual_friction = 10.0;  // 16
    j.duncan_cohesion = 0.0;         // 17
    j.duncan_friction = 20.0;        // 18
    j.duncan_tensile_strength = 0.0; // 19
    j.duncan_failure_ratio = 0.9;    // 20
    j.duncan_exponent = 0.5;         // 21
    j.duncan_atmospheric_pressure = 0.1013;  // 22
    j.additional_pressure = 0.0;     // 23
    j.additional_pressure_on = 0;    // 24
    j.groundwater_pressure = 0;      // 25
    j.strength_reduction = 0;        // 26
    j.liner_side_only = 0;           // 27
    j.staged_slip = 0;
    return j;
}

// One key for an unordered pair: the smaller number goes into the upper 32 bits, so (9, 4) and (4,
// 9) both give 4 << 32 | 9. The cast through uint32_t keeps a negative number from spreading its
// sign bits over the other half.
std::uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return std::uint64_t(std::uint32_t(a)) << 32 | std::uint32_t(b);
}

// Returns a reference, either into the table or to the fallback itself, so the fallback must
// outlive the call; the callers here pass function-local statics. A reference into the table holds
// only until the table is assigned anew.
template <class T>
const T& EntryOr(const std::vector<T>& table, int i, const T& fallback) {
    return i >= 0 && i < int(table.size()) ? table[std::size_t(i)] : fallback;
}

// Tests against the number of slots the stage arrays have, not against the model's stage count, so
// a stage the model does not use can still pass.
bool ValidStage(int s) { return s >= 0 && s < kStageSlotCount; }

}  // namespace

// The in-plane stresses are equal, so the angle of 0 has no influence on the constant field until
// one of them is changed. The unit weight is the same 0.027 as the default material's. The load
// split puts the whole load into the first stage.
CFileLoadingRecord::CFileLoadingRecord() {
    constant.sigma1 = constant.sigma3 = constant.sigma_z = 10.0;
    constant.angle = 0.0;
    gravity.ground_elevation = 0.0;
    gravity.unit_weight = 0.027;
    gravity.ratio_in_plane = gravity.ratio_out_of_plane = 1.0;
    gravity.locked_in_in_plane = gravity.locked_in_out_of_plane = 0.0;
    gravity.use_actual_ground_surface = false;
    gravity.effective_ratios = false;
    load_split[0] = 1.0;
}

// Runs the full reset so that the tables have their entries from the start, even for an object
// into which nothing is read.
CModelFileData::CModelFileData() { SetDefaults(nullptr); }

CModelFileData::~CModelFileData() = default;

// Can be called again to reuse the object: tables are assigned and records cleared, not appended
// to. The units pointer is stored as given, null included. References and pointers handed out
// earlier by the getters must not be used after this call.
void CModelFileData::SetDefaults(GKT_Units* units) {
    units_ = units;
    analysis_ = CFileAnalysisValues();
    model_ = CFileModelValues();
    groundwater_ = CFileGroundwaterValues();
    loading_ = CFileLoadingRecord();
    // Set on the model's own record only; the material records assigned next keep the value the
    // record type starts with.
    loading_.custom_field_stress = 1;
    material_loading_.assign(kMaterialEntries, CFileLoadingRecord());
    // The entries differ by name and colour only: copies of one made once.
    static const CMaterialProperties material = DefaultMaterial(0);
    static const CBoltProperties bolt = DefaultBolt(0);
    static const CLinerProperties liner = DefaultLiner(0);
    static const CJointProperties joint = DefaultJoint(0);
    materials_.assign(kMaterialEntries, material);
    for (int i = 0; i < kMaterialEntries; ++i) {
        materials_[std::size_t(i)].name = plat::format_c("Material %d", i + 1);
        materials_[std::size_t(i)].colour = Cycle(kMaterialColours, i);
    }
    bolts_.assign(kTableEntries, bolt);
    // Runs parallel to bolts_, one area per bolt entry. The 0.0 is also what GetBoltArea answers
    // for an index outside the table.
    bolt_areas_.assign(kTableEntries, 0.0);
    liners_.assign(kTableEntries, liner);
    joints_.assign(kTableEntries, joint);
    composites_.assign(kTableEntries, CCompositeProperty());
    structurals_.assign(kTableEntries, CCompositeProperty());
    for (int i = 0; i < kTableEntries; ++i) {
        const std::size_t k = std::size_t(i);
        bolts_[k].name = plat::format_c("Bolt %d", i + 1);
        bolts_[k].colour = Cycle(kBoltColours, i);
        liners_[k].name = plat::format_c("Liner %d", i + 1);
        liners_[k].colour = Cycle(kLinerColours, i);
        joints_[k].name = plat::format_c("Joint %d", i + 1);
        joints_[k].colour = Cycle(kJointColours, i);
        CCompositeProperty& c = composites_[k];
        c.SetName(plat::format_c("Composite %d", i + 1));
        c.colour = Cycle(kBoltColours, i);
        CCompositeProperty& st = structurals_[k];
        st.SetName(plat::format_c("Structural %d", i + 1));
        st.colour = Cycle(kStructuralColours, i);
        // Composites and structurals are the same C++ type in two tables; this type is set on the
        // structural entries only, and composite entries keep the one they were constructed with.
        st.SetCompositeType(CCompositeProperty::kTypeStructuralInterface);
    }
    // The maps below hold positions in the vectors, and the lookups use these positions without a
    // further range check. Rows and their maps must therefore be emptied together:
    // bolt_row_by_element_ with bolt_rows_, and joint_by_id_, joint_by_ends_ and the line segments
    // with joint_records_.
    boundary_rows_.clear();
    bolt_rows_.clear();
    bolt_row_by_element_.clear();
    joint_records_.clear();
    joint_corner_keys_.clear();
    joint_by_id_.clear();
    joint_by_ends_.clear();
    joint_nodes_.clear();
    joint_node_set_.clear();
    joint_lines_.clear();
    regions_.clear();
    boundary_list_.Clear();
    bolt_list_.Clear();
    traction_groups_.Clear();
    discharge_sections_.Clear();
    distributed_loads_.clear();
    element_materials_.clear();
}

// Replaces the defaults by the property tables of a base, before values from the file are laid
// over them. Calling it later would overwrite what has been read.
void CModelFileData::SetPropertyBase(const CPropertyTables& base) {
    const auto take = [](auto& table, const auto& from) {
        // Copies as many rows as both sides have and never resizes the target: a base of 3 rows
        // going into a table of 20 replaces rows 0 to 2 and leaves the defaults in the other 17,
        // and surplus base rows are ignored.
        std::copy_n(from.begin(), std::min(table.size(), from.size()), table.begin());
    };
    take(materials_, base.materials);
    take(bolts_, base.bolts);
    take(liners_, base.liners);
    take(joints_, base.joints);
    take(composites_, base.composite_properties);
    take(structurals_, base.structural_properties);
    // A file gives these switches only in a section it leaves out when all
    // are off: they are off unless the section gives them.
    for (CMaterialProperties& m : materials_) {
        m.load_split_on = 0;
        m.datum_on = m.datum_modulus.on = m.datum_cohesion.on = m.datum_friction.on = 0;
    }
    for (CLinerProperties& l : liners_) l.staged = 0;
    for (CJointProperties& j : joints_) j.staged_slip = 0;
    // A material's own field stress likewise; its values stay.
    for (std::size_t i = 0; i < std::min(material_loading_.size(), base.materials.size()); ++i) {
        // Only the constant and gravity values are taken from the base; custom_field_stress and
        // the load split of the record are left as they were.
        material_loading_[i].constant = base.materials[i].own_constant;
        material_loading_[i].gravity = base.materials[i].own_gravity;
    }
}

// The table numbers are 0 material, 1 bolt, 2 liner, 3 joint and 4 composite, and any other number
// means structural. The choice must match the palettes used by SetDefaults: DefaultColour(4, 6)
// wraps to index 0 of the bolt colours, the colour of the first composite.
plat::Colour CModelFileData::DefaultColour(int table, int i) {
    switch (table) {
    case 0: return Cycle(kMaterialColours, i);
    case 1:
    case 4: return Cycle(kBoltColours, i);
    case 2: return Cycle(kLinerColours, i);
    case 3: return Cycle(kJointColours, i);
    default: return Cycle(kStructuralColours, i);
    }
}

// The four coordinates are written even when the result is false, so the caller has to look at the
// result before using them.
bool CModelFileData::GetSearchArea(double& x1, double& y1, double& x2, double& y2) const {
    x1 = model_.search_x1;
    y1 = model_.search_y1;
    x2 = model_.search_x2;
    y2 = model_.search_y2;
    return model_.search_area_defined;
}

void CModelFileData::GetSeismicLoading(double& horizontal, double& vertical, bool& applied, int& stage) const {
    horizontal = model_.seismic_horizontal;
    vertical = model_.seismic_vertical;
    // There is no separate switch: loading counts as applied when at least one seismic entry was
    // counted. The other three values are handed out either way.
    applied = model_.seismic_count > 0;
    stage = model_.seismic_stage;
}

// Tables.

const CMaterialProperties& CModelFileData::GetMaterialEntry(int i) const {
    // For an index outside the table the caller gets the first default entry, named "Material 1"
    // whatever i was, and cannot tell this from a real row. The bolt, liner and joint getters
    // behave the same way.
    static const CMaterialProperties fallback = DefaultMaterial(0);
    return EntryOr(materials_, i, fallback);
}

const CBoltProperties& CModelFileData::GetBoltEntry(int i) const {
    static const CBoltProperties fallback = DefaultBolt(0);
    return EntryOr(bolts_, i, fallback);
}

double CModelFileData::GetBoltArea(int i) const {
    return i >= 0 && i < int(bolt_areas_.size()) ? bolt_areas_[std::size_t(i)] : 0.0;
}

const CLinerProperties& CModelFileData::GetLinerEntry(int i) const {
    static const CLinerProperties fallback = DefaultLiner(0);
    return EntryOr(liners_, i, fallback);
}

const CJointProperties& CModelFileData::GetJointEntry(int i) const {
    static const CJointProperties fallback = DefaultJoint(0);
    return EntryOr(joints_, i, fallback);
}

// Unlike the getters that return a reference, this copies the entry and reports a bad index: the
// result is false and out keeps its old contents. GetStructuralEntry does likewise.
bool CModelFileData::GetCompositeEntry(int i, CCompositeProperty& out) const {
    if (i < 0 || i >= int(composites_.size())) return false;
    out = composites_[std::size_t(i)];
    return true;
}

bool CModelFileData::GetStructuralEntry(int i, CCompositeProperty& out) const {
    if (i < 0 || i >= int(structurals_.size())) return false;
    out = structurals_[std::size_t(i)];
    return true;
}

const CMaterialStageFactors& CModelFileData::GetMaterialStageFactors(int i, int s) const {
    static const CMaterialStageFactors fallback;
    // The stage is tested first, so the array is never indexed outside its slots. A bad stage
    // gives default-constructed factors; a good stage with a bad material index gives those of the
    // fallback material. The four getters that follow work in the same way.
    return ValidStage(s) ? GetMaterialEntry(i).stage_factors[std::size_t(s)] : fallback;
}

const CHydraulicStageFactors& CModelFileData::GetHydraulicStageFactors(int i, int s) const {
    static const CHydraulicStageFactors fallback;
    return ValidStage(s) ? GetMaterialEntry(i).hydraulic_stage_factors[std::size_t(s)] : fallback;
}

const CMaterialLoadSplit& CModelFileData::GetMaterialLoadSplit(int i, int s) const {
    static const CMaterialLoadSplit fallback;
    return ValidStage(s) ? GetMaterialEntry(i).load_split[std::size_t(s)] : fallback;
}

const CLinerStageFactors& CModelFileData::GetLinerStageEntry(int i, int s) const {
    static const CLinerStageFactors fallback;
    return ValidStage(s) ? GetLinerEntry(i).stage_factors[std::size_t(s)] : fallback;
}

const CJointStageFactors& CModelFileData::GetJointStageEntry(int i, int s) const {
    static const CJointStageFactors fallback;
    return ValidStage(s) ? GetJointEntry(i).stage_factors[std::size_t(s)] : fallback;
}

const CFileLoadingRecord& CModelFileData::GetMaterialLoadingRecord(int i) const {
    static const CFileLoadingRecord fallback;
    return EntryOr(material_loading_, i, fallback);
}

// The boundary table.

int CModelFileData::GetBoundaryKind(int i) const {
    return i >= 0 && i < GetBoundaryCount() ? boundary_rows_[std::size_t(i)].kind : -1;
}

int CModelFileData::GetBoundaryVertexCount(int i) const {
    return i >= 0 && i < GetBoundaryCount() ? int(boundary_rows_[std::size_t(i)].records.size()) : 0;
}

// Counts only the records with a number, whereas GetBoundaryVertexCount counts all of them: a row
// of 4 vertices with 3 points between them gives 4 here and 7 there.
int CModelFileData::CountBoundaryVertices(int i) const {
    if (i < 0 || i >= GetBoundaryCount()) return 0;
    const auto& records = boundary_rows_[std::size_t(i)].records;
    return int(std::count_if(records.begin(), records.end(), [](const CBoundaryVertexRecord& r) { return r.number != 0; }));
}

const CBoundaryVertexRecord* CModelFileData::GetBoundaryVertexRecord(int i, int j) const {
    if (i < 0 || i >= GetBoundaryCount()) return nullptr;
    const auto& records = boundary_rows_[std::size_t(i)].records;
    // The pointer goes into the row's own vector and is invalid once records are added to the row
    // or the boundary table is rebuilt.
    return j >= 0 && j < int(records.size()) ? &records[std::size_t(j)] : nullptr;
}

int CModelFileData::GetBoundaryInstallStage(int i) const {
    return i >= 0 && i < GetBoundaryCount() ? boundary_rows_[std::size_t(i)].install_stage : 0;
}

int CModelFileData::GetBoundaryEndCondition(int i) const {
    return i >= 0 && i < GetBoundaryCount() ? boundary_rows_[std::size_t(i)].end_condition : 0;
}

int CModelFileData::GetBoundaryMeshJointId(int i) const {
    return i >= 0 && i < GetBoundaryCount() ? boundary_rows_[std::size_t(i)].mesh_joint_id : -1;
}

int CModelFileData::GetBoundaryJointProperty(int i) const {
    return i >= 0 && i < GetBoundaryCount() ? boundary_rows_[std::size_t(i)].joint_property : -1;
}

// Gives direct write access to the row, null for an index outside the table. The pointer must not
// be kept across a change in the number of rows.
CBoundaryRow* CModelFileData::EditBoundaryRow(int i) {
    return i >= 0 && i < GetBoundaryCount() ? &boundary_rows_[std::size_t(i)] : nullptr;
}

namespace {

// The records of a row in drawing order: vertex k, then the points that
// follow vertex k + 1 (those of the segment from k to k + 1), the last
// vertex followed by the points after vertex 1.
template <class Emit>
int ForEachInDrawingOrder(const CBoundaryRow& row, Emit&& emit) {
    // A stored row V1 p V2 q V3 r comes out as V1 q V2 r V3 p, because the points stored after a
    // vertex lie on the segment that ends at it. Without a vertex nothing is emitted, and points
    // stored before the first vertex are not reached.
    std::vector<std::size_t> vertices;
    for (std::size_t r = 0; r < row.records.size(); ++r) {
        if (row.records[r].number != 0) vertices.push_back(r);
    }
    int emitted = 0;
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        emit(row.records[vertices[k]]);
        ++emitted;
        // The wrap makes the first vertex the successor of the last one, which brings in the
        // points of the closing segment. With a single vertex, next is that vertex itself.
        const std::size_t next = vertices[(k + 1) % vertices.size()];
        for (std::size_t r = next + 1; r < row.records.size() && row.records[r].number == 0; ++r) {
            emit(row.records[r]);
            ++emitted;
        }
    }
    return emitted;
}

}  // namespace

// Walks the records exactly as GetBoundaryVertexIds does, so entry k of the points and entry k of
// the ids describe the same record. BuildJointLines relies on this when it passes both on as one
// line.
int CModelFileData::GetBoundaryPoints(int i, std::vector<DPoint>& points) const {
    points.clear();
    if (i < 0 || i >= GetBoundaryCount()) return 0;
    return ForEachInDrawingOrder(boundary_rows_[std::size_t(i)],
                                 [&](const CBoundaryVertexRecord& r) { points.push_back({r.x, r.y}); });
}

int CModelFileData::GetBoundaryVertexIds(int i, std::vector<int>& ids) const {
    ids.clear();
    if (i < 0 || i >= GetBoundaryCount()) return 0;
    return ForEachInDrawingOrder(boundary_rows_[std::size_t(i)],
                                 [&](const CBoundaryVertexRecord& r) { ids.push_back(r.node); });
}

// Turns rows whose points follow the vertex their segment starts at into the layout
// ForEachInDrawingOrder expects: V1 a V2 b V3 c becomes V1 c V2 a V3 b, which is then drawn as V1
// a V2 b V3 c. It must run once per row, since a second run would shift the points by another
// segment. A row without vertices ends up empty.
void CModelFileData::ReorderLegacyBoundaryRecords(CBoundaryRow& row) {
    std::vector<std::size_t> vertices;
    for (std::size_t r = 0; r < row.records.size(); ++r) {
        if (row.records[r].number != 0) vertices.push_back(r);
    }
    const std::size_t n = vertices.size();
    std::vector<CBoundaryVertexRecord> ordered;
    ordered.reserve(row.records.size());
    for (std::size_t v = 0; v < n; ++v) {
        // The points that followed the vertex before, which start at it.
        const std::size_t before = vertices[(v + n - 1) % n];
        CBoundaryVertexRecord vertex = row.records[vertices[v]];
        // The stored count belongs to the old arrangement, so it starts at 0 again and is raised
        // for each point moved behind this vertex.
        vertex.point_count = 0;
        const std::size_t at = ordered.size();
        ordered.push_back(vertex);
        for (std::size_t r = before + 1; r < row.records.size() && row.records[r].number == 0; ++r) {
            ordered.push_back(row.records[r]);
            ++ordered[at].point_count;
        }
    }
    row.records = std::move(ordered);
}

// Bolt rows.

bool CModelFileData::GetBoltRowEnds(int i, DPoint& first, DPoint& second) const {
    if (i < 0 || i >= GetBoltRowCount()) return false;
    first = bolt_rows_[std::size_t(i)].first;
    second = bolt_rows_[std::size_t(i)].second;
    return true;
}

int CModelFileData::GetBoltRowProperty(int i) const {
    return i >= 0 && i < GetBoltRowCount() ? bolt_rows_[std::size_t(i)].property : 0;
}

int CModelFileData::GetBoltRowInstallStage(int i) const {
    return i >= 0 && i < GetBoltRowCount() ? bolt_rows_[std::size_t(i)].install_stage : 0;
}

int CModelFileData::GetBoltRowRemoveStage(int i) const {
    return i >= 0 && i < GetBoltRowCount() ? bolt_rows_[std::size_t(i)].remove_stage : 0;
}

int CModelFileData::GetBoltRowKind(int i) const {
    return i >= 0 && i < GetBoltRowCount() ? bolt_rows_[std::size_t(i)].kind : -1;
}

const CBoltRow* CModelFileData::GetBoltRow(int i) const {
    return i >= 0 && i < GetBoltRowCount() ? &bolt_rows_[std::size_t(i)] : nullptr;
}

void CModelFileData::EditLastBoltRowEnds(const DPoint* first, const DPoint* second) {
    if (bolt_rows_.empty()) return;
    // A null pointer leaves that end alone, so the two ends can be supplied by separate calls.
    if (first != nullptr) bolt_rows_.back().first = *first;
    if (second != nullptr) bolt_rows_.back().second = *second;
}

void CModelFileData::AddToLastBoltRow(const CBoltElementRecord& record, int solver_number) {
    if (bolt_rows_.empty()) return;
    CBoltRow& row = bolt_rows_.back();
    row.records.push_back(record);
    // A negative solver number means the record is kept in the row but cannot be found by element:
    // it enters neither the element list nor the map.
    if (solver_number < 0) return;
    row.elements.push_back(solver_number);
    // The row is already in the vector here, hence the count minus 1. An element number that is
    // mapped already stays with its first row.
    bolt_row_by_element_.try_emplace(solver_number, GetBoltRowCount() - 1);
}

void CModelFileData::AddBoltRow(CBoltRow row) {
    const int index = GetBoltRowCount();
    // Must run before the push: the elements are read before the row is moved away, and the count
    // taken above is the position the row is about to get.
    for (const int element : row.elements) bolt_row_by_element_.try_emplace(element, index);
    bolt_rows_.push_back(std::move(row));
}

bool CModelFileData::SetBoltRemoveStageByElement(int element, int stage) {
    const auto found = bolt_row_by_element_.find(element);
    if (found == bolt_row_by_element_.end()) return false;
    // The stage belongs to the whole row, so naming any one of its elements changes it for all of
    // them, and the last call decides. The stage is stored without a range check.
    bolt_rows_[std::size_t(found->second)].remove_stage = stage;
    return true;
}

// Joint element records.

void CModelFileData::AddJointRecord(const CJointElementRecord& record) {
    // The count before the push is the index of the new record. When an id comes twice both
    // records are stored, but lookups by id reach only the first.
    joint_by_id_.try_emplace(record.id, GetJointElementCount());
    joint_records_.push_back(record);
}

int CModelFileData::AddJointElement6(int id, const std::array<int, 4>& corners, int m1, int m2, int property) {
    // Corners that were registered before are refused with -1 and nothing is stored. Otherwise the
    // result is the new number of records, so the first element added gives 1, not 0.
    if (!joint_corner_keys_.insert(corners).second) return -1;
    CJointElementRecord record;
    record.id = id;
    std::copy(corners.begin(), corners.end(), record.nodes.begin());
    record.nodes[4] = m1;
    record.nodes[5] = m2;
    record.install_stage = 0;
    // The element lasts to the end of the analysis unless told otherwise. The stage count is read
    // at this moment, so it must be known before elements are added; changing it later does not
    // move the stages already stored.
    record.remove_stage = analysis_.stage_count;
    record.property = property;
    AddJointRecord(record);
    return GetJointElementCount();
}

int CModelFileData::AddJointElement4(int id, const std::array<int, 4>& corners, int property) {
    // Both midside nodes become -1. The check for repeated corners is shared, so a four-node
    // element on the corners of an earlier six-node one is refused too.
    return AddJointElement6(id, corners, -1, -1, property);
}

const CJointElementRecord* CModelFileData::GetJointElementRecord(int i) const {
    return i >= 0 && i < GetJointElementCount() ? &joint_records_[std::size_t(i)] : nullptr;
}

const CJointElementRecord* CModelFileData::FindJointRecord(int id) const {
    const auto found = joint_by_id_.find(id);
    // The pointer holds only until another record is added, because the vector may then move.
    return found == joint_by_id_.end() ? nullptr : &joint_records_[std::size_t(found->second)];
}

bool CModelFileData::SetJointElementInstallStage(int id, int stage, QXMesh* mesh) {
    const auto found = joint_by_id_.find(id);
    // An unknown id or a stage outside the slots changes neither the record nor the mesh. The mesh
    // is optional; when given, it receives the same stage so that both agree. Setting the remove
    // stage follows the same rules.
    if (found == joint_by_id_.end() || !ValidStage(stage)) return false;
    joint_records_[std::size_t(found->second)].install_stage = stage;
    if (mesh != nullptr) mesh->SetJointInstallStage(id, stage);
    return true;
}

bool CModelFileData::SetJointElementRemoveStage(int id, int stage, QXMesh* mesh) {
    const auto found = joint_by_id_.find(id);
    if (found == joint_by_id_.end() || !ValidStage(stage)) return false;
    joint_records_[std::size_t(found->second)].remove_stage = stage;
    if (mesh != nullptr) mesh->SetJointRemoveStage(id, stage);
    return true;
}

void CModelFileData::AddJointNode(int node) {
    // The set rejects repeats while the vector keeps the order of arrival. Both have to change
    // together, as RemoveDuplicateNodes does when it empties them.
    if (joint_node_set_.insert(node).second) joint_nodes_.push_back(node);
}

// Joint lines.

int CModelFileData::GetJointLineSegmentCount(int i) const {
    return i >= 0 && i < GetJointLineCount() ? int(joint_lines_[std::size_t(i)].segment_joints.size()) : 0;
}

int CModelFileData::GetJointLineProperty(int i, int j) const {
    // The segment count is 0 for a bad line index, so this one test covers i as well as j.
    if (j < 0 || j >= GetJointLineSegmentCount(i)) return -1;
    const int record = joint_lines_[std::size_t(i)].segment_joints[std::size_t(j)];
    // A segment on which no joint element lies is stored as -1, so the caller gets -1 for it just
    // as for an index outside the line.
    return record >= 0 ? joint_records_[std::size_t(record)].property : -1;
}

int CModelFileData::GetJointLinePoints(int i, std::vector<DPoint>& points) const {
    points.clear();
    if (i < 0 || i >= GetJointLineCount()) return 0;
    points = joint_lines_[std::size_t(i)].points;
    return int(points.size());
}

int CModelFileData::FindJointOnEnds(int a, int b) const {
    // A node of -1 stands for a point without a mesh node and can match nothing. The map is filled
    // by BuildJointLines; before that every lookup fails.
    if (a < 0 || b < 0) return -1;
    const auto found = joint_by_ends_.find(PairKey(a, b));
    return found == joint_by_ends_.end() ? -1 : found->second;
}

void CModelFileData::AppendJointLine(const std::vector<int>& ids, const std::vector<DPoint>& points,
                                     CBoundaryRow* row) {
    // A boundary without ids adds no line, so the index of a joint line is not in general the
    // index of its boundary.
    if (ids.empty()) return;
    CJointLine line;
    line.points = points;
    for (std::size_t j = 0; j + 1 < ids.size(); ++j) {
        // Each pair of neighbouring ids is one segment: ids 7, 8, 12 look up (7, 8) and (8, 12). A
        // pair without a joint is stored too, so that segment j always runs from id j to id j + 1.
        // No segment is made from the last id back to the first.
        const int record = FindJointOnEnds(ids[j], ids[j + 1]);
        line.segment_joints.push_back(record);
        // The row ends up with the latest install stage among its joints, or keeps its own when
        // that is later.
        if (record >= 0 && row != nullptr)
            row->install_stage = std::max(row->install_stage, joint_records_[std::size_t(record)].install_stage);
    }
    joint_lines_.push_back(std::move(line));
}

void CModelFileData::BuildJointLines(QXMesh& mesh, double program_version) {
    joint_lines_.clear();
    joint_by_ends_.clear();
    for (int r = 0; r < GetJointElementCount(); ++r) {
        CJointElementRecord& record = joint_records_[std::size_t(r)];
        // Ends from an earlier run are discarded, so the function can be repeated after the mesh
        // has changed.
        record.end_a = record.end_b = -1;
        if (!mesh.FindJointByNodes(record.nodes[0], record.nodes[1], record.nodes[2], record.nodes[3], record.end_a,
                                   record.end_b)) {
            // Drops whatever the failed search left in the two ends, so a half-filled pair cannot
            // enter the map.
            record.end_a = record.end_b = -1;
        }
        // When two joint records share the same ends, the one with the lower index is kept for the
        // lookup.
        if (record.end_a >= 0 && record.end_b >= 0) joint_by_ends_.try_emplace(PairKey(record.end_a, record.end_b), r);
    }
    // From 5.9 on the joint boundaries come from boundary_list_; older versions have them in
    // boundary_rows_. Both ways use the end map completed just above.
    if (program_version >= 5.9) {
        BuildJointLinesFromV6(mesh);
        return;
    }
    std::vector<int> ids;
    std::vector<DPoint> points;
    for (int i = 0; i < GetBoundaryCount(); ++i) {
        if (boundary_rows_[std::size_t(i)].kind != kJoint) continue;
        GetBoundaryVertexIds(i, ids);
        GetBoundaryPoints(i, points);
        AppendJointLine(ids, points, &boundary_rows_[std::size_t(i)]);
    }
}

void CModelFileData::BuildJointLinesFromV6(QXMesh& mesh) {
    std::vector<int> ids;
    CPointList list;
    std::vector<DPoint> points;
    for (int i = 0; i < boundary_list_.GetCount(); ++i) {
        if (boundary_list_.GetModelBoundaryType(i) != CBoundaryList::kReaderJoint) continue;
        boundary_list_.GetMeshNodesOfBoundary(mesh, i, ids);
        boundary_list_.GetMeshPoints(i, list);
        points.assign(list.begin(), list.end());
        // No row is passed, so the install stages of the joints are not carried over into the
        // boundary table here.
        AppendJointLine(ids, points, nullptr);
    }
}

void CModelFileData::BuildBoundaryTableFromV6(const QXMesh* mesh) {
    boundary_rows_.clear();
    // Without a mesh, or with one that has nothing at or beyond kFirstMeshNode, the rows are still
    // built, with -1 as the node of each record.
    const bool with_nodes = mesh != nullptr && mesh->GetNodeCount() > kFirstMeshNode;
    std::vector<int> nodes;
    for (int i = 0; i < boundary_list_.GetCount(); ++i) {
        CBoundaryRow row;
        row.kind = boundary_list_.GetModelBoundaryType(i);
        row.install_stage = 0;
        row.end_condition = boundary_list_.GetJointEndCondition(i);
        row.mesh_joint_id = boundary_list_.GetJointMeshId(i);
        if (with_nodes) {
            boundary_list_.GetMeshNodesOfBoundary(*mesh, i, nodes);
        } else {
            nodes.assign(std::size_t(boundary_list_.GetMeshPointCount(i)), -1);
        }
        // The list of nodes may be shorter than the points of the boundary; the points beyond its
        // end get -1.
        const auto node_at = [&](std::size_t k) { return k < nodes.size() ? nodes[k] : -1; };
        if (const CQuarvelMeshablePoly* b = boundary_list_.GetBoundary(i)) {
            for (int k = 0; k <= b->get_last_index(); ++k) {
                // The first vertex's segment is the closing one, which an open boundary has not.
                const bool segment = k > 0 || !b->is_open();
                const CPointList empty;
                const CPointList& between = segment ? b->get_segment_points(k) : empty;
                const std::size_t r = row.records.size();
                const std::size_t c = between.get_count();
                const DPoint v = b->get_vertex_point(k);
                // The node list has the points of a segment before the vertex that ends it, while
                // the row stores the vertex first. With r = 3 and c = 2, nodes 3 and 4 belong to
                // the points and node 5 to the vertex, though the vertex is record 3. The number k
                // + 1 is never 0, which is what marks a record as a vertex.
                row.records.push_back({k + 1, int(c), 0, 1, node_at(r + c), v.x, v.y});
                for (std::size_t l = 0; l < c; ++l)
                    row.records.push_back({0, 0, 0, 0, node_at(r + l), between[l].x, between[l].y});
            }
        }
        // Added even when the list returns no polygon, so that row i always belongs to boundary i.
        boundary_rows_.push_back(std::move(row));
    }
}

// Nodes.

bool CModelFileData::PointsCoincide(const DPoint& a, const DPoint& b) {
    // Relative to the larger coordinate of a, with 1e-9 as the floor: at (5000, 200) the points
    // may differ by less than 5e-6 in each direction. Since b does not enter the tolerance,
    // swapping the arguments can change a result right at the limit.
    const double tolerance = std::max(1e-9, 1e-9 * std::max(std::fabs(a.x), std::fabs(a.y)));
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// Marks candidates, clears the mark of each node still in use, passes the nodal forces of the rest
// on to the nodes at the same place, and only then renumbers. Forces have to move first, because
// the removed nodes' numbers no longer exist afterwards.
void CModelFileData::RemoveDuplicateNodes(QXMesh& mesh) {
    const int count = mesh.GetNodeCount();
    std::vector<std::uint8_t> remove(std::size_t(std::max(count, 0)), 0);
    // A non-empty composite range, its end excluded, takes precedence, and the collected joint
    // nodes are then not looked at. Both ways skip nodes below kFirstMeshNode, so these are never
    // removed.
    if (model_.composite_first < model_.composite_end) {
        for (int n = std::max(model_.composite_first, int(kFirstMeshNode)); n < std::min(model_.composite_end, count); ++n)
            remove[std::size_t(n)] = 1;
    } else {
        for (const int n : joint_nodes_) {
            if (n >= kFirstMeshNode && n < count) remove[std::size_t(n)] = 1;
        }
    }
    // The candidates are used up even when the composite range was taken or nothing is removed in
    // the end; a later call needs them collected again.
    joint_nodes_.clear();
    joint_node_set_.clear();
    // A node that an element or a joint element stands on is no repeat: it stays.
    const auto keep = [&](int n) {
        if (n >= 0 && n < count) remove[std::size_t(n)] = 0;
    };
    for (const CMeshElement* e = mesh.GetFirstElement(); e != nullptr;) {
        for (const int c : e->corners) keep(c);
        for (const int m : e->midsides) keep(m);
        // The elements form a ring, so the walk ends on returning to the first one; a null link
        // ends it as well.
        e = e->next == mesh.GetFirstElement() ? nullptr : e->next;
    }
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> nodes{};
        if (mesh.GetJointElement(j, -1, install, limit, property, nodes) > 0) {
            for (const int n : nodes) keep(n);
        }
    }
    if (std::find(remove.begin(), remove.end(), 1) == remove.end()) return;

    // Highest first, as one at a time would go: the node found at a removed
    // node's place is the lowest there, which no removal above it moves, and
    // its group loses the members already removed.
    std::vector<std::uint8_t> has_forces(remove.size(), 0);
    // Taken once before any copying and kept up to date below, so that forces received during the
    // loop count too.
    for (int n = kFirstMeshNode; n < count; ++n) has_forces[std::size_t(n)] = mesh.GetNode(n)->forces != nullptr;
    std::vector<int> group;
    for (int r = count - 1; r >= kFirstMeshNode; --r) {
        if (!remove[std::size_t(r)] || !has_forces[std::size_t(r)]) continue;
        const CMeshNode* node = mesh.GetNode(r);
        const int at = mesh.FindNodeAt(node->x(), node->y(), kFirstMeshNode, -1.0);
        if (at < 0) continue;
        // A copy of the group, so the loop does not depend on the mesh's own list while forces are
        // being copied.
        group = mesh.GetNode(at)->GetGroup();
        for (const int member : group) {
            // Removed above r already, gone from the group by now.
            if (member < 0 || member >= count || (member > r && remove[std::size_t(member)])) continue;
            // A node that has forces keeps its own. This also skips r itself, which has them by
            // the test at the top of the loop.
            if (has_forces[std::size_t(member)]) continue;
            // A lower member that is itself to be removed receives the forces too and is then
            // treated as a source when its turn comes. With 9 and 7 marked and 5 staying, 9 gives
            // its forces to both 7 and 5.
            if (mesh.CopyNodalForces(r, member)) has_forces[std::size_t(member)] = 1;
        }
    }
    std::vector<int> renumber(remove.size());
    int next = 0;
    // Survivors close up in their old order: of eight nodes with node 5 removed, the table reads
    // 0, 1, 2, 3, 4, -1, 5, 6.
    for (std::size_t n = 0; n < remove.size(); ++n) renumber[n] = remove[n] ? -1 : next++;
    // Only the mesh is given the new numbers; node numbers stored in the boundary rows and joint
    // records are not rewritten here.
    mesh.CompactNodes(renumber);
}
