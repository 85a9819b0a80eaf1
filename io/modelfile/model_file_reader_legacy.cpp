// The interface part of the oldest project files (version 1.0): a fixed
// sequence of numeric rows without keywords, read into the same model data
// as the keyed sections of later files.

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/text_scan.h"
#include "mesh/generator/mesh.h"
#include "plat/text.h"

namespace {

// The number of material rows is fixed and not given in the file. The name lines further down are
// counted by the same constant.
constexpr int kLegacyMaterialRows = 10;
// pi / 4 with a diameter in millimetres and the area in square metres.
constexpr double kCircleAreaFromMillimetres = 7.853981633974483e-7;

// The values of a row as a C scanf format takes them: 'd' a whole number,
// 'g' a real, upper case for one read and not stored. The number of values
// stored before the first item that does not parse.
int ScanRow(std::string_view line, std::string_view format, double* values) {
    CTextScan scan(line);
    // Also the index of the next free place in values, which needs room for as many numbers as the
    // format has lower case letters.
    int stored = 0;
    for (const char item : format) {
        double value = 0.0;
        int whole = 0;
        const bool integer = item == 'd' || item == 'D';
        if (integer ? !scan.Integer(whole) : !scan.Number(value)) break;
        // The format "dDg" on the row "3 7 2.5" stores 3 and 2.5 and returns 2. An upper case item
        // must still parse, else the row ends there.
        if (item == 'd' || item == 'g') values[stored++] = integer ? double(whole) : value;
    }
    return stored;
}

// Only the first count values are looked at. Callers pass the number that ScanRow stored or one
// they have checked against it, since the places after that are not set.
bool AllFinite(const double* values, int count) {
    return std::all_of(values, values + count, [](double x) { return std::isfinite(x); });
}

// Returns a copy, so a name taken from line_ stays valid when the next line overwrites it.
std::string Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Code 3 is the default case: the caller has already refused codes outside 0 to 3.
int LoadingOfFile(int code) {
    switch (code) {
    case 0: return CMaterialProperties::kLoadingNone;
    case 1: return CMaterialProperties::kLoadingFieldStress;
    case 2: return CMaterialProperties::kLoadingBodyForce;
    default: return CMaterialProperties::kLoadingFieldStressAndBodyForce;
    }
}

// The boundaries of a group before their ordering lists: per boundary its
// mesh nodes in file order, the closing one left out.
using NodeLists = std::vector<std::vector<int>>;

}  // namespace

void CModelFileReader::NextLegacyLine(std::string_view what, bool block_start) {
    // Comment lines are skipped only before the first line of a block. Further rows are read with
    // block_start false, so a row or name that looks like a comment is still counted as one.
    if (block_start) lines_.SkipCommentLines();
    if (!lines_.Next(line_)) FailAtEnd(what);
}

int CModelFileReader::ReadLegacyCount(std::string_view what) {
    NextLegacyLine(what);
    int count = 0;
    // The whole trimmed line has to be the number; trailing text is an error and not ignored.
    if (!ParseWholeInt(Trimmed(line_), count) || count < 0) Fail(std::string(what) + " (one whole number, not negative)", line_);
    return count;
}

// Reads a count followed by count * per_item + extra whole numbers, which may run over several
// lines. A count of 3 with per_item 2 and extra 0 takes 6 numbers. The result is the count, not
// the size of values.
int CModelFileReader::ReadLegacyList(std::string_view what, int per_item, int extra, std::vector<int>& values) {
    values.clear();
    NextLegacyLine(what);
    // The scanner works on this copy, as line_ changes with each line read.
    std::string current = line_;
    CTextScan scan(current);
    int count = 0;
    if (!scan.Integer(count) || count < 0) Fail(std::string(what) + " starting with its count", line_);
    // The values are taken as they come; the count sizes nothing.
    const long long wanted = (long long)count * per_item + extra;
    while ((long long)values.size() < wanted) {
        int value = 0;
        if (scan.Integer(value)) {
            values.push_back(value);
            continue;
        }
        // Integer fails both at the end of a line and at something that is no number. No further
        // word means the line is used up and the list goes on in the next one.
        if (!scan.NextWord().empty()) Fail(std::string(what) + " of whole numbers", scan.NextWord());
        NextLegacyLine(std::string(what) + plat::format_c(" (%lld numbers)", wanted), false);
        current = line_;
        scan = CTextScan(current);
    }
    return count;
}

void CModelFileReader::ReadLegacyInterface(QXMesh& mesh) {
    // A part without its head line starts at the line that ReadInterface took.
    if (!line_.starts_with("Version")) lines_.PutBack(line_);
    // The rows have no keywords, so the order of these calls is the file format itself. A part
    // that took one line too many or too few would shift all that follow.
    ReadLegacyMaterials();
    ReadLegacyBolts();
    ReadLegacyFieldStress();
    // The order of the kinds is their order in the file, not that of the table's constants. Joints
    // come much later and are read by ReadLegacyJoints.
    const int kinds[] = {CBoundaryTable::kExcavation, CBoundaryTable::kExternal, CBoundaryTable::kMaterial,
                         CBoundaryTable::kStage};
    for (const int kind : kinds) {
        const int count = ReadLegacyCount("a boundary count");
        ReadLegacyBoundaryGroup(kind, count, mesh);
    }
    ReadLegacyBoltRows();
    // Two lists of groups that the modeler no longer keeps.
    NextLegacyLine("two group counts");
    double counts[2] = {0.0, 0.0};
    // Both counts must be there and not negative before they drive the loops below.
    if (ScanRow(line_, "dd", counts) < 2 || counts[0] < 0 || counts[1] < 0)
        Fail("two group counts, not negative", line_);
    // The lines of these groups are read and dropped, so that the liner part starts at its own
    // first line. Each group has a line with its count and then that many lines.
    for (const double groups : counts) {
        for (int g = 0; g < int(groups); ++g) {
            const int lines = ReadLegacyCount("the line count of a group");
            for (int k = 0; k < lines; ++k) {
                NextLegacyLine("a line of a group", false);
            }
        }
    }
    ReadLegacyLiners();
    // Names stand far behind the property rows they belong to and are matched by position: the
    // first name belongs to the first material row.
    for (int i = 0; i < kLegacyMaterialRows; ++i) {
        NextLegacyLine("a material name", i == 0);
        materials_[std::size_t(i)].name = Trimmed(line_);
    }
    // The file's own bolt count limited to the table's size. Entry 1 of table_sizes counts bolts,
    // entry 2 liners and entry 3 joints.
    const int bolts = std::min(model_.table_sizes[1], int(bolts_.size()));
    for (int i = 0; i < bolts; ++i) {
        NextLegacyLine("a bolt name", i == 0);
        bolts_[std::size_t(i)].name = Trimmed(line_);
    }
    // Taken and not looked at, but it has to be there.
    NextLegacyLine("the line before the joint boundaries");
    ReadLegacyJoints(mesh);
    ReadLegacyMeshSetup();
    // Done last, when the boundary rows are complete, joints included.
    for (int i = 0; i < GetBoundaryCount(); ++i) ReorderLegacyBoundaryRecords(*EditBoundaryRow(i));
}

void CModelFileReader::ReadLegacyMaterials() {
    // One place for each of the 13 items in the row format below.
    double v[13];
    for (int i = 0; i < kLegacyMaterialRows; ++i) {
        NextLegacyLine("a material row", i == 0);
        const int values = ScanRow(line_, "dddgggggggggd", v);
        // The thirteenth number may be missing; 12 are enough.
        if (values < 12) Fail("a material row of 13 numbers", line_);
        if (!AllFinite(v, values))
            Fail("a material row of finite numbers", line_);
        // The file counts these three from 1 and the constants start one lower, so a 1 in the
        // first column becomes kIsotropic.
        const int elastic = int(v[0]) - 1, type = int(v[1]) - 1, criterion = int(v[2]) - 1;
        if (elastic < CMaterialProperties::kIsotropic || elastic > CMaterialProperties::kDuncanChang)
            Fail("an elastic type from 1 to 4", line_);
        if (type < CMaterialProperties::kElastic || type > CMaterialProperties::kPlastic)
            Fail("a material type of 1 or 2", line_);
        if (criterion < CMaterialProperties::kMohrCoulomb || criterion > CMaterialProperties::kModifiedCamClay)
            Fail("a failure criterion from 1 to 6", line_);
        // Without the thirteenth number the material gets code 3, which is field stress and body
        // force.
        const int loading = values == 13 ? int(v[12]) : 3;
        if (loading < 0 || loading > 3) Fail("an initial element loading from 0 to 3", line_);
        CMaterialProperties& m = materials_[std::size_t(i)];
        m.elastic_type = elastic;
        m.material_type = type;
        m.failure_criterion = criterion;
        m.unit_weight = v[3];
        m.youngs_modulus = v[4];
        m.poisson = v[5];
        // The six strength columns start at the seventh number. What they mean depends on the
        // failure criterion, so the same column is a tensile strength in one case and hb_ucs in
        // the other.
        const double* s = v + 6;
        if (criterion == CMaterialProperties::kMohrCoulomb) {
            m.tensile_strength = s[0];
            m.peak_cohesion = s[1];
            m.peak_friction = s[2];
            m.residual_cohesion = s[3];
            m.residual_friction = s[4];
            m.dilation = s[5];
        } else if (criterion == CMaterialProperties::kHoekBrown) {
            m.hb_ucs = s[0];
            m.hb_m = s[1];
            m.hb_s = s[2];
            m.hb_residual_m = s[3];
            m.hb_residual_s = s[4];
            m.hb_dilation = s[5];
        }
        m.initial_loading = LoadingOfFile(loading);
        // These two come from the main row for all materials. The remaining elastic values are
        // derived for an isotropic one and read from a second row for the others.
        m.e1 = m.youngs_modulus;
        m.nu2z = m.poisson;
        if (elastic == CMaterialProperties::kIsotropic) {
            m.e2 = m.ez = m.youngs_modulus;
            m.nu12 = m.nu1z = m.poisson;
            // The isotropic relation G = E / (2 (1 + v)): with E = 20000 and v = 0.25 it gives
            // 8000.
            m.shear_modulus = m.youngs_modulus / (2.0 * (1.0 + m.poisson));
            m.anisotropy_angle = 0.0;
            // An isotropic material has no second row; reading one here would take the next
            // material's row.
            continue;
        }
        NextLegacyLine("the anisotropic values \"E2 Ez v12 v2 G12 angle\"", false);
        double a[6];
        if (ScanRow(line_, "gggggg", a) < 6 || !AllFinite(a, 6))
            Fail("the anisotropic values \"E2 Ez v12 v2 G12 angle\"", line_);
        m.e2 = a[0];
        m.ez = a[1];
        m.nu12 = a[2];
        m.nu1z = a[3];
        m.shear_modulus = a[4];
        m.anisotropy_angle = a[5];
    }
}

// Accepts two row forms, told apart by how many numbers parse: 10 or 7. A row with another count
// is passed over and its table entry keeps its values.
void CModelFileReader::ReadLegacyBolts() {
    const int bolts = std::min(model_.table_sizes[1], int(bolts_.size()));
    double v[10];
    for (int i = 0; i < bolts; ++i) {
        NextLegacyLine("a bolt property row", i == 0);
        const int values = ScanRow(line_, "ggggggggdd", v);
        // Checks just the numbers that were found, as the short form leaves the rest of v unset.
        if (!AllFinite(v, values))
            Fail("a bolt property row of finite numbers", line_);
        CBoltProperties& b = bolts_[std::size_t(i)];
        // Held back until the bolt type is settled, because the type picks which of the three
        // residual fields takes it.
        double residual = 0.0;
        if (values == 10) {
            if (v[9] < double(kBoltEndAnchored) || v[9] > double(kBoltTieback)) Fail("a bolt type from 0 to 4", line_);
            b.borehole_diameter = v[0];
            // One number of the row goes to both the bar's and the cable's field, so the entry
            // holds it whichever type is used. The pairs below work the same way.
            b.cable_diameter = b.diameter = v[1];
            b.cable_modulus = b.modulus = v[2];
            b.cable_peak = b.tensile_capacity = v[3];
            residual = v[4];
            b.pretension = v[5];
            b.water_cement_ratio = v[6];
            b.spacing = b.cable_spacing = v[7];
            b.face_plates = v[8] != 0.0 ? 1 : 0;
            b.bolt_type = int(v[9]);
        } else if (values == 7) {
            // The short form has no type column, so bolt_type keeps the value that the table entry
            // already had.
            b.diameter = b.cable_diameter = v[0];
            b.modulus = b.cable_modulus = v[2];
            b.spacing = b.cable_spacing = v[3];
            b.tensile_capacity = b.cable_peak = v[4];
            residual = v[5];
            b.pretension = v[6];
        } else {
            continue;
        }
        // The bar's (a plain strand cable's strand) area from its diameter in
        // millimetres.
        const double diameter = b.bolt_type == kBoltPlainStrandCable ? b.cable_diameter : b.diameter;
        // The area table may be shorter than the bolt table. A diameter of 20 mm gives 400 *
        // 7.853981633974483e-7, about 0.000314 square metres.
        if (std::size_t(i) < bolt_areas_.size())
            bolt_areas_[std::size_t(i)] = diameter * diameter * kCircleAreaFromMillimetres;
        // These rows give one residual capacity; the loader spreads it as
        // for every file of their age.
        if (b.bolt_type == kBoltFullyBonded) {
            b.residual_fully_bonded = residual;
        } else if (b.bolt_type == kBoltSwellex) {
            b.residual_swellex = residual;
        } else {
            b.residual_end_anchored = residual;
        }
    }
}

// The type at the start of the row decides how many numbers must follow, so it is scanned on its
// own first. The row is then scanned again from its beginning with a format that skips the type.
void CModelFileReader::ReadLegacyFieldStress() {
    NextLegacyLine("the field stress row");
    CTextScan scan(line_);
    int type = 0;
    if (!scan.Integer(type)) Fail("the field stress row starting with its type", line_);
    CFileLoadingRecord& l = loading_;
    double v[8];
    // Type 1 is constant stress with 6 numbers; any other whole number is taken as gravity stress
    // with 8.
    const bool constant = type == 1;
    const int wanted = constant ? 6 : 8;
    if (ScanRow(line_, constant ? "Dgggggg" : "Dgggggggg", v) < wanted ||
        !AllFinite(v, wanted)) {
        Fail(plat::format_c("a %s field stress row of %d finite numbers after the type", constant ? "constant" : "gravity",
                            wanted),
             line_);
    }
    if (constant) {
        l.field_stress_type = CLoadingSettings::kConstantFieldStress;
        l.constant.sigma1 = v[0];
        l.constant.sigma3 = v[1];
        l.constant.sigma_z = v[2];
        l.constant.angle = v[3];
        // In an axisymmetric analysis the stress out of plane equals sigma1 and there is no angle,
        // so the row's own values for both are replaced.
        if (analysis_.option == CFileAnalysisValues::kAxisymmetric) {
            l.constant.sigma_z = l.constant.sigma1;
            l.constant.angle = 0.0;
        }
    } else {
        l.field_stress_type = CLoadingSettings::kGravityFieldStress;
        l.gravity.ground_elevation = v[0];
        l.gravity.unit_weight = v[1];
        l.gravity.ratio_in_plane = v[2];
        l.gravity.ratio_out_of_plane = v[3];
        l.gravity.locked_in_in_plane = v[4];
        l.gravity.locked_in_out_of_plane = v[5];
    }
    // The load split is the last pair of either form: v[4] and v[5] for constant stress, v[6] and
    // v[7] for gravity.
    l.load_split[0] = v[wanted - 2];
    l.load_split[1] = v[wanted - 1];
}

// The file gives the node lists of the whole group first, and only then, boundary by boundary, the
// ordering list and what belongs to it. Hence the two passes, with the node lists kept in between.
void CModelFileReader::ReadLegacyBoundaryGroup(int kind, int count, const QXMesh& mesh) {
    const bool joints = kind == CBoundaryTable::kJoint;
    std::vector<int> list;
    NodeLists nodes;
    for (int b = 0; b < count; ++b) {
        ReadLegacyList("a boundary's node list", 1, 1, list);
        // The list was read with one extra number, so there is an element to drop even when the
        // count is 0.
        list.pop_back();  // the closing node repeats the first
        for (const int node : list) {
            // Tested before the range, so that a file without nodes gets a message about the mesh
            // and not a range that makes no sense.
            if (mesh.GetNodeCount() <= kFirstMeshNode) Fail("a boundary on a mesh (the file gives no nodes)", line_);
            if (node < kFirstMeshNode || node >= mesh.GetNodeCount())
                Fail(plat::format_c("node numbers of the mesh, from %d to %d", int(kFirstMeshNode),
                                    mesh.GetNodeCount() - 1),
                     plat::format_c("%d", node));
        }
        nodes.push_back(list);
    }
    // Rows are collected here and added to the table at the end, since the last one may still grow
    // when the next joint continues it.
    std::vector<CBoundaryRow> rows;
    for (int b = 0; b < count; ++b) {
        CBoundaryRow row;
        row.kind = kind;
        std::unordered_map<int, std::size_t> record_of_node;
        for (const int node : nodes[std::size_t(b)]) {
            CBoundaryVertexRecord record;
            record.node = node;
            const CMeshNode* at = mesh.GetNode(node);
            record.x = at->x();
            record.y = at->y();
            // A node that occurs twice in the list keeps its first record, and the ordering list
            // then refers to that one.
            record_of_node.try_emplace(node, row.records.size());
            row.records.push_back(record);
        }
        ReadLegacyList("a boundary's ordering list", 1, 1, list);
        list.pop_back();
        std::vector<std::size_t> record_of_order;
        for (const int node : list) {
            const auto found = record_of_node.find(node);
            // A node of the ordering list that is not on this boundary is passed over and uses up
            // no number.
            if (found == record_of_node.end()) continue;
            record_of_order.push_back(found->second);
            // Numbers run from 1 in the order of the ordering list. Nodes 10, 11, 12, 13 with the
            // ordering 10, 12 get the numbers 1, 0, 2, 0.
            row.records[found->second].number = int(record_of_order.size());
        }
        // A record with number 0 was not named in the ordering list and stays a plain mesh node of
        // the boundary.
        for (CBoundaryVertexRecord& record : row.records) record.visible = record.number != 0 ? 1 : 0;
        if (!joints) {
            const int pairs = ReadLegacyList("a boundary's segment list", 2, 0, list);
            // Pair c belongs to the c-th vertex of the ordering list; only its first value is
            // used, less one and never below 0. A pair starting with 5 gives a point count of 4.
            // Pairs beyond the ordered vertices are ignored.
            for (int c = 0; c < pairs && std::size_t(c) < record_of_order.size(); ++c)
                row.records[record_of_order[std::size_t(c)]].point_count = std::max(list[std::size_t(2 * c)] - 1, 0);
        } else {
            NextLegacyLine("a joint's end marks");
            double marks[2];
            if (ScanRow(line_, "dd", marks) < 2) Fail("a joint's two end marks", line_);
            if (!row.records.empty()) {
                // The marks are clamped because the field is one byte wide and a larger number
                // would wrap around.
                row.records.front().selected = std::uint8_t(std::clamp(int(marks[0]), 0, 255));
                row.records.back().selected = std::uint8_t(std::clamp(int(marks[1]), 0, 255));
            }
            NextLegacyLine("a joint's property and flag");
            double property[2];
            if (ScanRow(line_, "dd", property) < 2) Fail("a joint's property and flag", line_);
            // The property is counted from 1; none outside the table.
            const int joint_property = int(property[0]) - 1;
            row.joint_property = joint_property >= 0 && joint_property < int(joints_.size()) ? joint_property : -1;
            row.end_condition = int(property[1]);
        }
        // A joint that goes on where the one before it ends is one joint.
        if (joints && !rows.empty() && !rows.back().records.empty() && !row.records.empty() &&
            rows.back().records.back().node == row.records.front().node) {
            // Nodes 5, 6, 7 followed by a joint 7, 8, 9 become one row 5 to 9. The shared node
            // keeps the earlier record with its end mark cleared, as it is no longer an end, and
            // the joined row keeps the first part's property and end condition.
            std::vector<CBoundaryVertexRecord>& joined = rows.back().records;
            joined.back().selected = 0;
            joined.insert(joined.end(), row.records.begin() + 1, row.records.end());
            continue;
        }
        rows.push_back(std::move(row));
    }
    for (CBoundaryRow& row : rows) {
        int number = 0;
        // Joining leaves two runs of numbers in one row, such as 1, 2, 3 and then 2, 3. They are
        // counted anew along the row to 1 to 5, while records with 0 stay 0.
        if (joints) {
            for (CBoundaryVertexRecord& record : row.records) {
                if (record.number != 0) record.number = ++number;
            }
        }
        AddBoundaryRow(std::move(row));
    }
}

void CModelFileReader::ReadLegacyBoltRows() {
    const int count = ReadLegacyCount("the bolt count");
    // A bolt already stored with both ends is not added again.
    std::set<std::array<double, 4>> ends;
    // Starts from the bolts already in the table, so the comparison covers those as well as
    // earlier rows of this block.
    for (int i = 0; i < GetBoltRowCount(); ++i) {
        const CBoltRow& row = *GetBoltRow(i);
        ends.insert({row.first.x, row.first.y, row.second.x, row.second.y});
    }
    double v[7];
    for (int i = 0; i < count; ++i) {
        NextLegacyLine("a bolt row \"property kind stage x1 y1 x2 y2\"", false);
        // The check for finite values also protects the set below: its ordering does not hold for
        // a coordinate that is not a number.
        if (ScanRow(line_, "dddgggg", v) < 7 || !AllFinite(v, 7))
            Fail("a bolt row \"property kind stage x1 y1 x2 y2\"", line_);
        // Coordinates are compared exactly and in order, so the same bolt with its ends exchanged
        // counts as another one.
        if (!ends.insert({v[3], v[4], v[5], v[6]}).second) continue;
        CBoltRow row;
        row.present = true;
        row.property = int(v[0]);
        row.kind = int(v[1]);
        // The file counts stages from 1 and the row from 0. The removal stage is set to the stage
        // count, one past the last stage index.
        row.install_stage = int(v[2]) - 1;
        row.remove_stage = analysis_.stage_count;
        row.first = {v[3], v[4]};
        row.second = {v[5], v[6]};
        AddBoltRow(std::move(row));
    }
}

void CModelFileReader::ReadLegacyLiners() {
    const int skipped = ReadLegacyCount("the liner line count");
    // With a count of 0 the file has neither property rows nor names for liners, so nothing more
    // may be read here.
    if (skipped == 0) return;
    // The lines are counted and dropped; the property rows follow directly after them.
    for (int i = 0; i < skipped; ++i) {
        NextLegacyLine("a liner line", false);
    }
    const int liners = std::min(model_.table_sizes[2], int(liners_.size()));
    double v[8];
    for (int i = 0; i < liners; ++i) {
        NextLegacyLine("a liner property row", false);
        // Of the 13 columns, the second, the ninth to eleventh and the last are not stored. The
        // eighth value stored is therefore the twelfth column, the peak compressive strength.
        if (ScanRow(line_, "dDggggggGGGgD", v) < 8 || !AllFinite(v, 8))
            Fail("a liner property row of 13 numbers", line_);
        CLinerProperties& l = liners_[std::size_t(i)];
        l.material_type = int(v[0]) - 1;
        l.youngs_modulus = v[1];
        l.poisson = v[2];
        l.thickness = v[3];
        l.residual_compressive = v[4];
        l.peak_tensile = v[5];
        l.residual_tensile = v[6];
        l.peak_compressive = v[7];
    }
    // The names follow after all the property rows, so they need a loop of their own.
    for (int i = 0; i < liners; ++i) {
        NextLegacyLine("a liner name", false);
        liners_[std::size_t(i)].name = Trimmed(line_);
    }
}

void CModelFileReader::ReadLegacyJoints(const QXMesh& mesh) {
    const int count = ReadLegacyCount("the joint boundary count");
    // Without joint boundaries the property rows and names are absent too, and the mesh set-up row
    // comes next.
    if (count == 0) return;
    ReadLegacyBoundaryGroup(CBoundaryTable::kJoint, count, mesh);
    const int joints = std::min(model_.table_sizes[3], int(joints_.size()));
    double v[12];
    for (int i = 0; i < joints; ++i) {
        NextLegacyLine("a joint property row", false);
        if (ScanRow(line_, "gggddggggggd", v) < 12 || !AllFinite(v, 12))
            Fail("a joint property row of 12 numbers", line_);
        // Checked even when the slip flag is off and the criterion goes unused.
        if (v[4] < double(CJointProperties::kNoSlip) || v[4] > double(CJointProperties::kDuncanHyperbolic))
            Fail("a joint slip criterion from 0 to 4", line_);
        CJointProperties& j = joints_[std::size_t(i)];
        j.normal_stiffness = v[0];
        j.shear_stiffness = v[1];
        // A joint whose slip flag is off does not slip: the record says so by
        // having no slip criterion, as the old properties file reads it.
        j.slip_criterion = v[3] != 0.0 ? int(v[4]) : CJointProperties::kNoSlip;
        j.tensile_strength = v[5];
        j.cohesion = v[6];
        j.friction = v[7];
        j.jcs = v[8];
        j.jrc = v[9];
        j.residual_friction = v[10];
        // Any number other than 0 switches the flag on.
        j.initial_deformation = v[11] != 0.0 ? 1 : 0;
    }
    for (int i = 0; i < joints; ++i) {
        NextLegacyLine("a joint name", false);
        joints_[std::size_t(i)].name = Trimmed(line_);
    }
}

// The first seven of the 13 columns are skipped, so v[0] is the eighth column and v[5] the
// thirteenth. Six stored values thus mean that the whole row was there.
void CModelFileReader::ReadLegacyMeshSetup() {
    NextLegacyLine("the mesh set-up row");
    double v[6];
    if (ScanRow(line_, "DDDDGDDddddgg", v) < 6 || !AllFinite(v, 6))
        Fail("a mesh set-up row of 13 numbers", line_);
    model_.mesh_type = int(v[0]);
    model_.element_type = int(v[1]);
    model_.excavation_nodes = int(v[2]);
    model_.external_nodes = int(v[3]);
    model_.radial_expansion = v[4];
    model_.gradation = v[5];
}
