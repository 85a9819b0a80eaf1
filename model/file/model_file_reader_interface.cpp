/*
 * Turns the keyword sections of a model file into the reader's records, and passes the boundary
 * rows on to the mesh. ReadInterfaceSection picks a reader by key; that reader pulls its lines
 * into line_ with NextSectionLine, parses them, often through ReadRowValues, and stores the
 * results in model_, loading_, groundwater_ or the mesh. line_ is shared by all of this and holds
 * one line at a time. Rows may stop short, and the fields they do not reach then keep their values
 * unless the reader sets a default. The load split and mesh setup sections need analysis_ filled
 * beforehand. PlaceBoundariesInMesh is a separate step for when the boundary rows are there.
 */
#include "model/file/model_file_reader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/file/interface_keywords.h"
#include "mesh/generator/mesh.h"
#include "plat/text.h"

namespace {

// The blank-separated items of a row.
template <class Item>
void ForEachItem(std::string_view line, Item&& item) {
    // Items are views into line and live only as long as its buffer. The callback returns false to
    // end the walk early, which is how ReadRowValues ignores whatever follows the values it wants.
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // Blanks at the end of a row lead here with nothing left. Without this stop the callback
        // would get an empty item and take it for one more value.
        if (at >= line.size()) break;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (!item(line.substr(at, end - at))) return;
        at = end;
    }
}

// Cuts spaces and tabs off both ends by narrowing the view; nothing is copied, and a text of
// blanks alone comes back empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The methods of "gw_interp" by the first three letters of their names.
int InterpolationMethodOf(std::string_view name) {
    // The place in this list is the code stored as the interpolation setting, so entries must keep
    // their order: a name that begins with "lin" gives 5.
    static constexpr const char* kPrefixes[] = {"thi", "mod", "loc", "tin", "inv", "lin", "chu"};
    for (int code = 0; code < int(std::size(kPrefixes)); ++code) {
        // The comparison minds upper and lower case, and a name of fewer than three letters equals
        // no prefix. Both end in -1, on which ReadGroundwaterValue leaves the setting alone.
        if (name.substr(0, 3) == kPrefixes[code]) return code;
    }
    return -1;
}

// The region kinds of the file: 1 made from an excavation, 2 from the
// external boundary, anything else drawn by the user.
int RegionKindOf(int file_kind) {
    switch (file_kind) {
    case 1: return 1002;
    case 2: return 1003;
    default: return -1;
    }
}

}  // namespace

// Rows.

void CModelFileReader::NextSectionLine(std::string_view what) {
    // The new line replaces the old one in line_, so views into the old line must not be used
    // afterwards. Callers parse line_ at once without testing for the end of the file; they count
    // on FailAtEnd not returning.
    if (!lines_.Next(line_)) FailAtEnd(what);
}

// Parses the items of line_ by types, one letter per value: 'd' asks for a whole number, any other
// letter for a finite one. The result is the number of values read. Entries of values beyond it
// are not touched, so a caller must test the count or put defaults there first. values needs room
// for types.size() entries; row only names the row in messages.
int CModelFileReader::ReadRowValues(std::string_view types, double* values, std::string_view row) {
    int count = 0;
    ForEachItem(line_, [&](std::string_view item) {
        // Surplus items are ignored, not refused: with the types "ggdd" a row of five items
        // returns 4 and the fifth is not parsed.
        if (count >= int(types.size())) return false;
        if (types[std::size_t(count)] == 'd') {
            int v = 0;
            if (!ParseWholeInt(item, v))
                Fail(plat::format_c("a whole number as value %d of ", count + 1) + std::string(row), item);
            // Whole numbers share the array of doubles and are cast back by the caller. A double
            // holds a 32-bit int exactly, so the round trip loses nothing.
            values[count] = v;
        } else if (!ParseWholeDouble(item, values[count])) {
            Fail(plat::format_c("a finite number as value %d of ", count + 1) + std::string(row), item);
        }
        ++count;
        return true;
    });
    return count;
}

// Table 0 is the material table, whose size bounds the loops of the material sections.
// ReadMaterialIndexing fills the sizes and checks them against the room in the tables.
int CModelFileReader::TableSize(int table) const { return model_.table_sizes[std::size_t(table)]; }

// Dispatch.

void CModelFileReader::ReadInterfaceSection(int key, QXMesh& mesh) {
    // Two ways of reporting trouble meet here. The void readers stop the read themselves through
    // Fail, while those returning bool give false and have their message in error_text_, passed on
    // after the switch. A key without a case leaves this true, and nothing is read.
    bool read = true;
    switch (key) {
    case kKeyMaterialIndexing: ReadMaterialIndexing(); break;
    case kKeyMaterialProperties: ReadMaterialRows(); break;
    case kKeyMaterialPiezos: ReadMaterialPiezoRows(); break;
    case kKeyAdvancedMaterialProperties: ReadAdvancedMaterialRows(); break;
    case kKeyMaterialStageFactors: ReadMaterialStageFactorRows(); break;
    case kKeyGroundwaterStageFactors: ReadGroundwaterStageFactorRows(); break;
    case kKeyLoadSplitFactors: ReadLoadSplitFactorRows(); break;
    case kKeyDatumMaterialProperties: ReadDatumMaterialRows(); break;
    case kKeyGroundwaterMaterialProperties: ReadGroundwaterMaterialProperties(); break;
    case kKeyBoltProperties: ReadBoltRows(); break;
    case kKeyBoltBulges: ReadBoltBulgeLines(); break;
    case kKeyJointProperties: ReadJointRows(); break;
    case kKeyLinerProperties: ReadLinerRows(); break;
    case kKeyColors: ReadColors(); break;
    case kKeyJointStageFactors: ReadJointStageFactorLines(); break;
    case kKeyLinerStageFactors: ReadLinerStageFactorLines(); break;
    // One reader serves this section and the composite liner properties below; the argument tells
    // it which of the two it is reading.
    case kKeyStructuralProperties: ReadCompositeRecords(true); break;
    case kKeyStructuralJoints: ReadStructuralJointRows(mesh); break;
    case kKeyCompositeLinerProperties: ReadCompositeRecords(false); break;
    case kKeyCompositeBeams: ReadCompositeBeamRows(mesh); break;
    case kKeySeismic: ReadSeismicRow(); break;
    case kKeyFieldStress: ReadFieldStressRow(); break;
    case kKeyLoadSplit: ReadLoadSplitRow(); break;
    case kKeyDisplacementControl: ReadDisplacementControl(); break;
    case kKeySSRZone: ReadSSRZoneRow(); break;
    case kKeyChangedBeamNodes: ReadChangedBeamNodeRows(mesh); break;
    case kKeyStageNames: ReadStageNameLines(); break;
    case kKeyMeshSetup: ReadMeshSetupRow(); break;
    case kKeyDiscRegions: ReadDiscRegionLines(); break;
    case kKeyGwInterp:
    case kKeyGwType:
    case kKeyPoreFluidUw:
    case kKeyWaterAndStress:
    case kKeyToleranceWater:
    case kKeyIterationsWater: ReadGroundwaterValue(key); break;
    case kKeyGwGrids: ReadGroundwaterGridLines(); break;
    case kKeyDefaultExteriorBC: read = ReadDefaultExteriorBC(mesh); break;
    case kKeyMaterialsMesh: read = ReadMaterialsMesh(); break;
    case kKeyV6Geometry: read = ReadV6Geometry(); break;
    case kKeyBolts: read = ReadBolts(); break;
    case kKeyUserDefinedGroundwaterFunction: read = ReadUserDefinedGroundwaterFunctions(); break;
    case kKeyProjectSummaryText: read = ReadProjectSummary(); break;
    case kKeyTractionGroups: read = ReadTractionGroups(); break;
    case kKeyGroundwaterBoundaryConditions: read = ReadGroundwaterBoundaryConditions(mesh); break;
    case kKeyDischargeSections: read = ReadDischargeSections(); break;
    case kKeyStagedDisplacements: read = ReadStagedDisplacements(mesh); break;
    case kKeyLinerMomentBcs: read = ReadLinerMomentBcs(mesh); break;
    case kKeyLinerHingeBcs: read = ReadLinerHingeBcs(mesh); break;
    default: break;
    }
    // The block's message, with the file and its line, ends the read.
    if (!read) FailWith(error_text_);
}

// Loading and stage sections.

void CModelFileReader::ReadSeismicRow() {
    NextSectionLine("the seismic row");
    double v[4];
    const int n = ReadRowValues("ggdd", v, "the seismic row");
    // Each field is set only if the row reaches it: a row of two numbers leaves seismic_count and
    // seismic_stage as they were.
    if (n > 0) model_.seismic_horizontal = v[0];
    if (n > 1) model_.seismic_vertical = v[1];
    if (n > 2) model_.seismic_count = int(v[2]);
    if (n > 3) model_.seismic_stage = int(v[3]);
}

void CModelFileReader::ReadFieldStressRow() {
    NextSectionLine("the field stress row");
    double v[16];
    const int n = ReadRowValues("dggggggggggggddd", v, "the field stress row");
    CFileLoadingRecord& r = loading_;
    // Indexed by position in the row, hence the null at 0: that value is the stress type, which is
    // cast and stored on its own. The loop below runs from 1 to 12, the last entry here, and the
    // three values after that are a mode and two switches.
    double* const targets[] = {
        nullptr, &r.constant.sigma1, &r.constant.sigma3, &r.constant.sigma_z, &r.constant.angle,
        &r.gravity.ground_elevation, &r.gravity.unit_weight, &r.gravity.ratio_in_plane, &r.gravity.ratio_out_of_plane,
        &r.gravity.locked_in_in_plane, &r.gravity.locked_in_out_of_plane,
        // The literals 1 and 0 land on the first two split factors; "load
        // split" gives them again.
        &r.load_split[0], &r.load_split[1],
    };
    if (n > 0) r.field_stress_type = int(v[0]);
    for (int k = 1; k < std::min(n, 13); ++k) *targets[k] = v[k];
    if (n > 13) r.load_split_mode = int(v[13]);
    if (n > 14) r.gravity.use_actual_ground_surface = v[14] != 0;
    if (n > 15) r.gravity.effective_ratios = v[15] != 0;
}

void CModelFileReader::ReadLoadSplitRow() {
    NextSectionLine("the load split row");
    // Held to the slots of load_split, so that more stages than slots cannot write past its end. A
    // negative stage count becomes 0, and then no value is taken from the row.
    const int stages = std::min(analysis_.stage_count, int(loading_.load_split.size()));
    std::vector<double> v(std::size_t(std::max(stages, 0)));
    const int n = ReadRowValues(std::string(v.size(), 'g'), v.data(), "the load split row");
    // Only the n values read are copied. Stages beyond them keep their earlier factors, such as
    // the two that ReadFieldStressRow stores.
    std::copy(v.begin(), v.begin() + n, loading_.load_split.begin());
}

void CModelFileReader::ReadDisplacementControl() {
    NextSectionLine("the line \"number:\" of the displacement control");
    std::string_view value;
    int count = 0;
    // A line without "number:" is no error: count stays 0 and the list ends up empty. The read
    // stops only if the key is there and its value is not a whole number of 0 or more.
    if (GetValueAfterKey("number:", line_, value) && (!ParseWholeInt(value, count) || count < 0))
        Fail("a stage count of 0 or more after \"number:\"", value);
    std::vector<int>& stages = model_.displacement_control_stages;
    stages.clear();
    for (int i = 0; i < count; ++i) {
        NextSectionLine("a line \"stage:\" of the displacement control");
        int stage = 0;
        // A line without "stage:" still counts and adds a 0, so the list ends with count entries.
        if (GetValueAfterKey("stage:", line_, value) && !ParseWholeInt(value, stage))
            Fail("a whole number after \"stage:\"", value);
        stages.push_back(stage);
    }
}

void CModelFileReader::ReadSSRZoneRow() {
    NextSectionLine("the strength reduction zone row");
    double v[5];
    const int n = ReadRowValues("dgggg", v, "the strength reduction zone row");
    if (n > 0) model_.search_area_defined = v[0] != 0;
    // The switch takes position 0 of the row, so value k belongs to corners[k - 1]. A full row
    // gives n = 5 and fills all four.
    double* const corners[] = {&model_.search_x1, &model_.search_y1, &model_.search_x2, &model_.search_y2};
    for (int k = 1; k < n; ++k) *corners[k - 1] = v[k];
}

void CModelFileReader::ReadChangedBeamNodeRows(QXMesh& mesh) {
    NextSectionLine("the changed beam node count");
    int count = 0;
    if (!ParseWholeInt(Trimmed(line_), count) || count < 0) Fail("the changed beam node count", line_);
    for (int i = 0; i < count; ++i) {
        NextSectionLine("a changed beam node row");
        double v[4];
        const int n = ReadRowValues("dddd", v, "the changed beam node row");
        const auto node = [&](int k) { return int(v[k]); };
        // The range is half open: kFirstMeshNode is the lowest number accepted, and the node count
        // itself is already too high.
        const auto inside = [&](int k) { return node(k) >= kFirstMeshNode && node(k) < mesh.GetNodeCount(); };
        // The count has to be tested first. Entries of v past n are not set, and inside() would
        // read them.
        if (n < 4 || !inside(0) || !inside(1) || !inside(2) || !inside(3))
            Fail("four node numbers of the mesh in the changed beam node row", line_);
        // The liner the writer moved onto other nodes takes its own back.
        mesh.ReplaceLinerNodes(node(0), node(1), node(2), node(3));
    }
}

void CModelFileReader::ReadStageNameLines() {
    NextSectionLine("the line \"number:\" of the stage names");
    std::string_view value;
    int count = 0;
    if (GetValueAfterKey("number:", line_, value) && (!ParseWholeInt(value, count) || count < 0))
        Fail("a name count of 0 or more after \"number:\"", value);
    std::vector<std::string>& names = model_.stage_names;
    names.clear();
    for (int i = 0; i < count; ++i) {
        NextSectionLine("a stage name");
        // The whole line is the name, so it may contain spaces; nothing is trimmed here.
        names.push_back(line_);
    }
}

// Set-up sections.

void CModelFileReader::ReadMeshSetupRow() {
    NextSectionLine("the mesh setup row");
    const bool solid = analysis_.option == CFileAnalysisValues::kSolid;
    double v[9];
    // The layout depends on the analysis option: nine values for a solid analysis, six otherwise.
    // If the option were not yet known, the last three values of a solid row would be dropped as
    // surplus.
    const int n = ReadRowValues(solid ? "ddddggggg" : "ddddgg", v, "the mesh setup row");
    CFileModelValues& m = model_;
    int* const ints[] = {&m.mesh_type, &m.element_type, &m.excavation_nodes, &m.external_nodes};
    for (int k = 0; k < std::min(n, 4); ++k) *ints[k] = int(v[k]);
    if (n > 4) m.radial_expansion = v[4];
    if (n > 5) m.gradation = v[5];
    if (solid) {
        // Set before the loop so that a solid row that stops early has 1.0 for the rest: with n =
        // 7 only solid_factors[0] comes from the row.
        m.solid_factors = {1.0, 1.0, 1.0};
        for (int k = 6; k < n; ++k) m.solid_factors[std::size_t(k - 6)] = v[k];
    }
}

void CModelFileReader::ReadDiscRegionLines() {
    double v[4];
    NextSectionLine("the discretization switch and element count");
    // Here both values are required, unlike in the rows that may stop short.
    if (ReadRowValues("dd", v, "the discretization switch and element count") != 2)
        Fail("the discretization switch and the element count", line_);
    model_.region_mode = int(v[0]);
    model_.wanted_element_count = int(v[1]);
    NextSectionLine("the discretization region count");
    int count = 0;
    if (!ParseWholeInt(Trimmed(line_), count) || count < 0) Fail("the discretization region count", line_);
    std::vector<CDiscretizationRegion>& regions = discretization_regions();
    // Emptied first, so a second section of this kind replaces the regions and does not add to
    // them.
    regions.clear();
    std::string_view fields[4];
    // Cuts line_ at its commas into fields and returns how many were filled, at most wanted. "1,
    // 0.5, 0.1, 4" gives 4, the last piece being the one without a comma; "1, 0.5" gives 2, which
    // fails the test for a region row. Anything after the last wanted field is dropped. The fields
    // are views into line_, so they must be parsed before the next line is read.
    const auto split = [&](int wanted) {
        int n = 0;
        std::string_view rest = line_;
        for (; n < wanted; ++n) {
            const std::size_t comma = rest.find(',');
            fields[n] = Trimmed(rest.substr(0, comma));
            if (comma == std::string_view::npos) {
                // The break skips the loop's own increment, so the last field is counted here.
                ++n;
                break;
            }
            rest.remove_prefix(comma + 1);
        }
        return n;
    };
    for (int r = 0; r < count; ++r) {
        NextSectionLine("a discretization region \"kind, length, gradation, points\"");
        int kind = 0, points = 0;
        CDiscretizationRegion region;
        // The point count must be in an int by the end of this test, because the loop over the
        // points overwrites both line_ and fields.
        if (split(4) != 4 || !ParseWholeInt(fields[0], kind) || !ParseWholeDouble(fields[1], region.element_length) ||
            !ParseWholeDouble(fields[2], region.gradation) || !ParseWholeInt(fields[3], points) || points < 0)
            Fail("a discretization region \"kind, length, gradation, points\"", line_);
        region.kind = RegionKindOf(kind);
        for (int p = 0; p < points; ++p) {
            NextSectionLine("a discretization region point \"x, y\"");
            DPoint at{0.0, 0.0};
            if (split(2) != 2 || !ParseWholeDouble(fields[0], at.x) || !ParseWholeDouble(fields[1], at.y))
                Fail("a discretization region point \"x, y\"", line_);
            region.polygon.append(at);
        }
        regions.push_back(std::move(region));
    }
}

bool CModelFileReader::GetDiscRegion(int index, int& kind, double& element_length, double& gradation,
                                     std::vector<DPoint>& points) const {
    const std::vector<CDiscretizationRegion>& regions = discretization_regions();
    // On a bad index the output arguments stay as the caller left them. On success points is
    // replaced, not extended.
    if (index < 0 || index >= int(regions.size())) return false;
    const CDiscretizationRegion& region = regions[std::size_t(index)];
    kind = region.kind;
    element_length = region.element_length;
    gradation = region.gradation;
    points.assign(region.polygon.begin(), region.polygon.end());
    return true;
}

void CModelFileReader::ReadGroundwaterValue(int key) {
    // A value missing or not read leaves the setting as it was.
    std::string_view value;
    // No line is fetched here, unlike in the other section readers: each of these settings is
    // looked for in the line already in line_.
    CFileGroundwaterValues& g = groundwater_;
    const auto value_of = [&](const char* name) { return GetValueAfterKey(name, line_, value) && !value.empty(); };
    int whole = 0;
    double real = 0.0;
    switch (key) {
    case kKeyGwInterp:
        if (value_of("gw_interp:")) {
            const int method = InterpolationMethodOf(value);
            if (method >= 0) g.interpolation = method;
        }
        break;
    case kKeyGwType:
        if (value_of("gw_type:")) g.method_word = std::string(value);
        break;
    case kKeyPoreFluidUw:
        // The number is parsed into a local and stored only on success, so unreadable text cannot
        // disturb the setting. The cases below do the same.
        if (value_of("pore_fluid_uw:") && ParseWholeDouble(value, real)) g.unit_weight_of_water = real;
        break;
    case kKeyWaterAndStress:
        if (value_of("water_and_stress:") && ParseWholeInt(value, whole)) g.water_and_stress = whole != 0;
        break;
    case kKeyToleranceWater:
        if (value_of("tolerance_water:") && ParseWholeDouble(value, real)) g.tolerance = real;
        break;
    case kKeyIterationsWater:
        if (value_of("iterations_water:") && ParseWholeInt(value, whole)) g.iterations = whole;
        break;
    default: break;
    }
}

// The boundaries to the mesh.

void CModelFileReader::PlaceBoundariesInMesh(QXMesh& mesh) {
    // ReadGeometryInfo returns at once from the same version on, so the rows it adds are the ones
    // converted here. The two limits must stay equal.
    if (program_version_ >= 5.9) {
        boundary_list().AddToMesh(mesh, true);
    } else {
        ConvertOldBoundaries(mesh);
    }
}

// Makes mesh boundaries from the boundary rows according to their kind: external and excavation
// boundaries go over whole, others are split into runs of valid node ids. Rows without ids are
// passed over. The result is the number of rows, not of mesh boundaries made.
int CModelFileReader::ConvertOldBoundaries(QXMesh& mesh) {
    std::vector<int> ids;
    for (int i = 0; i < GetBoundaryCount(); ++i) {
        GetBoundaryVertexIds(i, ids);
        const int kind = GetBoundaryKind(i);
        if (kind == kExternal) {
            if (!ids.empty()) mesh.SetExternalBoundary(ids.data(), int(ids.size()), false);
            continue;
        }
        if (kind == kExcavation) {
            if (!ids.empty()) mesh.AddExcavationBoundary(ids.data(), int(ids.size()));
            continue;
        }
        // A negative id ends a run; a run of one node makes no line.
        std::size_t start = 0;
        // k goes one past the end so that the last run is closed too. With the ids 4, 7, -1, 9 the
        // run 4, 7 is closed at k = 2 and makes a line; start becomes 3, and the lone 9, closed at
        // k = 4, makes none.
        for (std::size_t k = 0; k <= ids.size(); ++k) {
            if (k < ids.size() && ids[k] >= 0) continue;
            if (k - start >= 2) {
                const int index = mesh.AddInternalBoundary(ids.data() + start, int(k - start), kind);
                EditBoundaryRow(i)->mesh_boundary = index;
            }
            start = k + 1;
        }
    }
    return GetBoundaryCount();
}
