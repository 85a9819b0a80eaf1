/*
 * Reads a model file from top to bottom into the reader's own tables and a mesh: settings first,
 * then mesh, stages and interface part, then a finishing pass over the mesh. The parts share the
 * line reader and line_, the last line taken, so each part must leave the file where the next one
 * expects it. Errors in the parts are thrown by the Fail functions and turned by Guard into a
 * false result and one error text. Later steps depend on values read earlier, such as the stage
 * count, the program version and the presence of a mesh.
 */
#include "io/modelfile/model_file_reader.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>

#include "framework/core/file_section.h"
#include "framework/core/progress.h"
#include "io/modelfile/interface_keywords.h"
#include "io/modelfile/text_scan.h"
#include "mesh/model/stage_mesh.h"
#include "plat/text.h"

namespace {

// The exception of the Fail functions. It is local to this file, and Guard is what catches it, so
// code that can fail has to run inside a Guard.
struct CModelFileReadFailure {
    std::string message;
};

// FindKeyword's result is used as a position in this list counted from 1, and SettingsKey names
// those positions. "stages" is the eleventh entry and kStages is 11. Adding or moving a word here
// needs the same change in the enum, or a line is handled as another setting.
constexpr const char* kSettingsKeywords[] = {
    "title",          "analysis",      "method",          "strain",
    "displacement",   "maxiter",       "tolerance",       "precision",
    "solvertype",     "option",        "stages",          "units",
    "mesh",           "GKTunits",      "strength_reduction_analysis", "auto_SRF",
    "change_in_SRF",  "initial_SRF",   "final_SRF",       "brittleFailure",
    "maxiter_SRF",    "tolerance_SRF", "delta_FS",        "auto_liner_removal",
    "accelerate_SRF", "userdefined_SRF", "convergencetype_SRF", "convergence_criterion",
};
constexpr int kSettingsKeywordCount = int(std::size(kSettingsKeywords));

// The first program version whose files end with every keyed block their
// writer always writes.
constexpr double kAllBlocksVersion = 6.001;

// Starts at 1 because a result of 0 or less from the keyword search means that no keyword was
// found.
enum SettingsKey : int {
    kTitle = 1, kAnalysis, kMethod, kStrain, kDisplacement, kMaxIter, kTolerance, kPrecision, kSolverType, kOption,
    kStages, kUnits, kMeshKey, kUnitSystem, kStrengthReduction, kAutoSRF, kChangeInSRF, kInitialSRF, kFinalSRF,
    kBrittleFailure, kMaxIterSRF, kToleranceSRF, kDeltaFS, kAutoLinerRemoval, kAccelerateSRF, kUserDefinedSRF,
    kConvergenceTypeSRF, kConvergenceCriterion,
};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && plat::equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// Takes off blanks and tabs at the end only. Callers use it before tests on the end of a line or
// before parsing a whole line as a number, which trailing blanks could upset.
std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A line in a message: at most 60 bytes of it, control characters as "?".
std::string QuotedForMessage(std::string_view text) {
    constexpr std::size_t kLongest = 60;
    std::string out = "\"";
    // If a three-byte character starts at byte 59, the cut at 60 would fall on its second byte;
    // the loop below steps back to 59, and the character is left out whole.
    std::size_t length = std::min(text.size(), kLongest);
    // Never cut inside a UTF-8 sequence.
    while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    // The cast matters where char is signed: the bytes of a UTF-8 sequence would otherwise be
    // negative, count as below 0x20 and turn into "?".
    for (const char c : text.substr(0, length)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (length < text.size()) out += "...";
    out += '"';
    return out;
}

// The mesh's message of its mapped regions, "..., line K after the header:
// TEXT": K and TEXT; false for any other form.
bool SplitRegionMessage(const std::string& error, int& after, std::string& text) {
    const std::size_t at = error.find("line ");
    if (at == std::string::npos) return false;
    const std::size_t number_end = error.find(' ', at + 5);
    const std::size_t colon = error.find(": ", at);
    if (number_end == std::string::npos || colon == std::string::npos) return false;
    if (!ParseWholeInt(std::string_view(error).substr(at + 5, number_end - at - 5), after)) return false;
    text = error.substr(colon + 2);
    return true;
}

}  // namespace

// The reader.

CModelFileReader::CModelFileReader(const std::filesystem::path& path, GKT_Units* units)
    : path_(path), document_units_(units) {
    // Defaults are set before the file is opened, so the reader has defined values even when
    // opening fails. The message stored here survives until Read, which finds the file not open
    // and returns false without replacing it.
    SetDefaults(units);
    if (!lines_.Open(path)) {
        error_text_ = "Cannot open file \"" + path.string() + "\":\n" + std::strerror(errno);
    }
}

CModelFileReader::CModelFileReader(std::string text, std::string name, GKT_Units* units)
    : path_(name), document_units_(units) {
    SetDefaults(units);
    lines_.OpenText(std::move(text), std::move(name));
}

CModelFileReader::~CModelFileReader() = default;

// Names the line last taken and quotes what stood there. It does not return, and callers rely on
// this: they use the parsed value right after the check.
void CModelFileReader::Fail(std::string_view expected, std::string_view found) const {
    throw CModelFileReadFailure{plat::format_c("%s, line %d: expected ", lines_.GetName().c_str(),
                                               lines_.GetLineNumber()) +
                                std::string(expected) + ", found " + QuotedForMessage(found)};
}

// The line number is one past the last line read, the place where the missing line would have
// been.
void CModelFileReader::FailAtEnd(std::string_view expected) const {
    throw CModelFileReadFailure{plat::format_c("%s, line %d: expected ", lines_.GetName().c_str(),
                                               lines_.GetLineNumber() + 1) +
                                std::string(expected) + ", found the end of the file"};
}

void CModelFileReader::FailAtLine(std::string_view text) const {
    throw CModelFileReadFailure{plat::format_c("%s, line %d: ", lines_.GetName().c_str(), lines_.GetLineNumber()) +
                                std::string(text)};
}

// Takes the message as it is, without adding the file name or line number, so the caller has to
// put them in when they matter.
void CModelFileReader::FailWith(std::string message) {
    throw CModelFileReadFailure{std::move(message)};
}

// Runs one part of the reading and turns a thrown failure into false. Standard exceptions, such as
// a failed allocation, are caught too and get the file name and current line in front. Guards may
// be nested or follow one another, since a text already stored is kept.
bool CModelFileReader::Guard(const std::function<void()>& part) {
    std::string message;
    try {
        part();
        return true;
    } catch (const CModelFileReadFailure& failure) {
        message = failure.message;
    } catch (const std::exception& e) {
        message = plat::format_c("%s, line %d: ", lines_.GetName().c_str(), lines_.GetLineNumber()) + e.what();
    }
    // The first failure is the one reported.
    if (error_text_.empty()) error_text_ = message;
    return false;
}

void CModelFileReader::UpdateProgress(GKT_ReadProgress* progress, bool done) const {
    if (progress == nullptr) return;
    // The place counts a line end as one byte: a little behind on CRLF text.
    const std::size_t length = lines_.GetLength();
    // The position is held to the length so that the report cannot pass the end; done reports the
    // full length whatever the position is.
    progress->update_from_position(std::int64_t(done ? length : std::min(lines_.GetPosition(), length)),
                                   std::int64_t(length));
}

// Runs the whole reading in file order and stops at the first part that fails. Parts read before
// the failure stay in the reader and the mesh, so after a false result neither should be used as a
// complete model.
bool CModelFileReader::Read(CStageMesh* mesh, GKT_ReadProgress* progress, bool import) {
    import_ = import;
    // These lists are emptied before the checks below, so a call refused for want of a mesh or an
    // open file still leaves them empty.
    boundary_list().Clear();
    bolt_list().Clear();
    traction_groups().Clear();
    discharge_sections().Clear();
    if (mesh == nullptr || !IsOpen()) {
        if (error_text_.empty()) error_text_ = lines_.GetName() + ": there is no mesh to read into";
        return false;
    }
    error_text_.clear();
    mesh->ClearPendingLiners();
    if (!ReadAnalysisSettings(mesh)) return false;
    UpdateProgress(progress);
    // The settings block decides where the mesh comes from. A binary mesh path takes precedence
    // over mesh rows in the text, and with neither the mesh may stay empty, in which case the
    // stage blocks are not read.
    if (!binary_mesh_path_.empty()) {
        if (!mesh->LoadMesh(binary_mesh_path_)) {
            error_text_ = mesh->GetFileError();
            return false;
        }
        last_node_ = mesh->GetNodeCount() - 1;
    } else if (analysis_.mesh_present) {
        if (!ReadMesh(*mesh, progress)) return false;
    }
    UpdateProgress(progress);
    if (mesh->GetNodeCount() > 0) {
        // The element array exists only for the reading of the stages. The result is held in a
        // variable so that the array is freed on failure as well.
        mesh->BuildElementArray();
        const bool read = ReadStages(*mesh, progress);
        mesh->FreeElementArray();
        if (!read) return false;
    }
    UpdateProgress(progress);
    if (!ReadInterface(*mesh)) return false;
    // The program version is known only once the interface part has been read, so this choice
    // cannot be made earlier.
    if (program_version_ >= 5.9) BuildBoundaryTableFromV6(mesh);
    if (mesh->GetNodeCount() > 0 && !Guard([&] { Finish(*mesh); })) return false;
    if (!ApplyDeferredMeshBlocks(*mesh)) return false;
    // The document's unit system is changed only here, after every part has succeeded; a failed
    // read leaves it as it was.
    if (document_units_ != nullptr) document_units_->set_system(file_units_.get_system());
    UpdateProgress(progress, true);
    return true;
}

// Completes the mesh once the stages and the interface part are in. Duplicate nodes go first, so
// the later passes see the final set of nodes. Read calls it inside a Guard and only for a mesh
// with nodes.
void CModelFileReader::Finish(QXMesh& mesh) {
    RemoveDuplicateNodes(mesh);
    mesh.MarkBoundaryMidsideNodes();
    if (binary_mesh_path_.empty()) {
        // A restraint the stage blocks gave without its staging gets the
        // staging of all factors 1.
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
            double dx = 0.0, dy = 0.0;
            const int type = mesh.GetNodeRestraint(n, dx, dy);
            // Nodes without one of these restraints are passed over, and a staging that the file
            // did give is left alone by the test below.
            if (type < kRestraintX || type > kRestraintXY) continue;
            CStagedRestraint staging;
            if (mesh.GetNodeRestraintStaging(n, staging)) continue;
            mesh.SetNodeRestraint(n, type, dx, dy, mesh.GetRestraintSide(n), false);
        }
        // The file keeps no side for the restraint symbols, and the external
        // boundary they face away from comes after the restraints: the sides
        // are found now, as the mesh's own restraints found them.
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
            // The restraint is packed into 16 bits: the type in the low byte, the side above it.
            // Side 2 with type 3 gives 2 * 256 + 3 = 515.
            CMeshNode& node = *mesh.GetNode(n);
            const int type = node.GetRestraintType();
            if (type >= kRestraintX && type <= kRestraintXY)
                node.restraint = std::uint16_t(mesh.ComputeRestraintSide(n, type) << 8 | type);
        }
    }
    // Joint lines are built for an imported file and for versions before 5.9; otherwise this step
    // is left out.
    if (import_ || program_version_ < 5.9) BuildJointLines(mesh, program_version_);
    // The liner chains are built with this reader's data, and the pending liners are dropped only
    // afterwards. Read also clears them at its start, so that a read that failed before this point
    // leaves none for the next one.
    mesh.BuildLinerChains(*this);
    mesh.ClearPendingLiners();
}

// The analysis settings block.

bool CModelFileReader::ReadAnalysisSettings(QXMesh* mesh) {
    return Guard([&] { ReadSettingsLines(mesh); });
}

// Goes from the "model description" line to "material types", taking keyword lines in whatever
// order they come. A setting that is missing keeps its default, and a repeated one generally
// overwrites the earlier value.
void CModelFileReader::ReadSettingsLines(QXMesh* mesh) {
    if (!lines_.FindLine("model description", line_)) FailAtEnd("the line \"model description:\"");
    if (document_units_ != nullptr) file_units_.set_system(document_units_->get_system());
    analysis_.unit_system_name.clear();
    const auto value_after = [&](const char* key, std::string_view& value) {
        return GetValueAfterKey(key, line_, value);
    };
    // A missing key or an empty value leaves the field at its default; only a value that is there
    // and cannot be parsed is an error. read_int follows the same rule.
    const auto read_double = [&](const char* key, double& field) {
        std::string_view value;
        if (!value_after(key, value) || value.empty()) return;
        if (!ParseWholeDouble(value, field)) Fail(std::string("a finite number after \"") + key + "\"", value);
    };
    const auto read_int = [&](const char* key, int& field) {
        std::string_view value;
        if (!value_after(key, value) || value.empty()) return;
        if (!ParseWholeInt(value, field)) Fail(std::string("a whole number after \"") + key + "\"", value);
    };
    // Once the key is found, a value that does not begin with "ON", in any letter case, switches
    // the field off; there is no error for an unknown word.
    const auto read_on = [&](const char* key, bool& field) {
        std::string_view value;
        if (value_after(key, value)) field = StartsWithIgnoringCase(value, "ON");
    };
    for (;;) {
        const int key = lines_.FindKeyword(kSettingsKeywords, kSettingsKeywordCount, line_, "material types");
        if (key <= 0) break;
        std::string_view value;
        switch (key) {
        case kTitle: {
            std::string title;
            if (GetDelimitedToken(line_, '"', 1, title)) analysis_.title = title;
            break;
        }
        case kAnalysis: {
            const std::size_t colon = line_.find(':');
            // The rest of the line is kept as text. If the line has no colon, find gives npos, and
            // npos + 1 wraps to 0, so the whole line is taken.
            std::string_view rest = std::string_view(line_).substr(colon + 1);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            analysis_.analysis = std::string(TrimmedEnd(rest));
            break;
        }
        case kMethod:
            if (value_after("method:", value)) analysis_.explicit_method = value.starts_with("explici");
            break;
        case kStrain:
            if (value_after("strain:", value)) analysis_.large_strain = value.starts_with("large");
            break;
        case kDisplacement:
            if (value_after("displacement:", value)) analysis_.large_displacement = value.starts_with("large");
            break;
        case kMaxIter: read_int("maxiter:", analysis_.max_iterations); break;
        case kTolerance: read_double("tolerance:", analysis_.tolerance); break;
        case kPrecision: {
            int precision = 0;
            read_int("precision:", precision);
            if (precision != 0) analysis_.precision = true;
            break;
        }
        case kSolverType:
            if (value_after("solvertype:", value)) {
                if (value.starts_with("gauss")) analysis_.solver = CFileAnalysisValues::kSolverGauss;
                if (value.starts_with("jacob")) analysis_.solver = CFileAnalysisValues::kSolverJacobi;
                if (value.starts_with("conju")) analysis_.solver = CFileAnalysisValues::kSolverConjugateGradient;
            }
            break;
        case kOption: {
            // The option is recognised by the last word of the line, so trailing blanks have to go
            // first or ends_with would miss it.
            const std::string_view line = TrimmedEnd(line_);
            if (line.ends_with("strain")) analysis_.option = CFileAnalysisValues::kPlaneStrain;
            if (line.ends_with("stress")) analysis_.option = CFileAnalysisValues::kPlaneStress;
            if (line.ends_with("axisymmetric")) analysis_.option = CFileAnalysisValues::kAxisymmetric;
            if (line.ends_with("solid3")) analysis_.option = CFileAnalysisValues::kSolid;
            break;
        }
        case kStages: {
            // The count sizes the reading of the stage blocks.
            int stages = 0;
            if (!value_after("stages:", value) || value.empty()) break;
            if (!ParseWholeInt(value, stages) || stages < CAnalysisSettings::kMinStages ||
                stages > CAnalysisSettings::kMaxStages) {
                Fail("a stage count from 1 to 300", value);
            }
            analysis_.stage_count = stages;
            break;
        }
        case kUnits:
            if (value_after("units:", value)) analysis_.imperial = value.starts_with("imper");
            break;
        case kMeshKey:
            // Any value that does not begin with "no" counts as a mesh being present; Read then
            // expects the mesh rows in the text unless there is a binary mesh.
            if (value_after("mesh:", value)) analysis_.mesh_present = !StartsWithIgnoringCase(value, "no");
            break;
        case kUnitSystem: {
            std::string name;
            if (!GetDelimitedToken(line_, ':', 1, name)) break;
            // The system of the name as written, psi and ksi included.
            GKT_Units probe(0);
            // The probe starts at system 0 and is set from the name; if it is still 0, the name
            // was not known. Checking here reports the error at its own line, while file_units_
            // itself is set after the loop.
            probe.exchange_system_name(false, name);
            if (probe.get_system() == 0) Fail("the name of a unit system", name);
            analysis_.unit_system_name = name;
            break;
        }
        case kStrengthReduction: read_on("strength_reduction_analysis:", analysis_.strength_reduction); break;
        case kAutoSRF: read_on("auto_SRF:", analysis_.auto_srf); break;
        case kChangeInSRF: read_double("change_in_SRF:", analysis_.srf_step); break;
        case kInitialSRF: read_double("initial_SRF:", analysis_.initial_srf); break;
        case kFinalSRF: read_double("final_SRF:", analysis_.final_srf); break;
        case kBrittleFailure:
            if (value_after("brittleFailure:", value)) analysis_.brittle_failure = value.starts_with("1");
            break;
        case kMaxIterSRF: read_int("maxiter_SRF:", analysis_.srf_iterations); break;
        case kToleranceSRF: read_double("tolerance_SRF:", analysis_.srf_tolerance); break;
        case kDeltaFS: read_double("delta_FS:", analysis_.delta_fs); break;
        case kAutoLinerRemoval: {
            int flag = 0;
            if (!value_after("auto_liner_removal:", value) || value.empty()) break;
            read_int("auto_liner_removal:", flag);
            if (mesh != nullptr) mesh->SetAutoLinerRemoval(flag != 0);
            break;
        }
        case kAccelerateSRF: read_int("accelerate_SRF:", analysis_.accelerate_srf); break;
        case kUserDefinedSRF: read_int("userdefined_SRF:", analysis_.user_defined_srf); break;
        case kConvergenceTypeSRF: read_int("convergencetype_SRF:", analysis_.srf_convergence_type); break;
        case kConvergenceCriterion: read_int("convergence_criterion:", analysis_.convergence_criterion); break;
        default: break;
        }
    }
    // A file that names no unit system is taken as metric with MPa, whatever system the document
    // uses.
    if (analysis_.unit_system_name.empty()) {
        file_units_.set_system(kUnitsMetricMPa);
    } else {
        std::string name = analysis_.unit_system_name;
        file_units_.exchange_system_name(false, name);
    }
}

// The interface part.

bool CModelFileReader::ReadInterface(QXMesh& mesh) {
    return Guard([&] {
        if (!lines_.FindLine("interface", line_)) FailAtEnd("the line \"interface:\"");
        if (!lines_.Next(line_)) FailAtEnd("the interface version line \"Version 2.0\"");
        if (line_.starts_with("Version")) {
            // The number after the first word.
            const std::string_view first = CTextScan(line_).NextWord();
            // Scanning goes on behind the first word: for "Version 2.0" the scan sees " 2.0" and
            // yields 2. A first line that does not begin with "Version" means version 1.0.
            CTextScan rest(std::string_view(line_).substr(first.size()));
            double version = 0.0;
            if (!rest.Number(version) || !std::isfinite(version))
                Fail("an interface version number after \"Version\"", line_);
            interface_version_ = version;
        } else {
            interface_version_ = 1.0;
        }
        // The exact comparison works because 1.0 is assigned directly above and a written "1.0"
        // parses to the same value.
        if (interface_version_ == 1.0) {
            ReadLegacyInterface(mesh);
        } else {
            ReadInterfaceSections(mesh);
        }
        if (mesh.GetNodeCount() > 0) PlaceBoundariesInMesh(mesh);
    });
}

// Dispatches the keyed sections in the order the file has them. Short ones are handled here, the
// rest by ReadInterfaceSection. The loop ends at "solve", at the end of the file or after the
// geometry rows, and the checks after it decide whether enough was read.
void CModelFileReader::ReadInterfaceSections(QXMesh& mesh) {
    bool program_version_read = false;
    bool discretized_read = false;
    bool at_end = false;
    // One bit per keyword, with a spare at index 0 because keys count from 1. A bit says that the
    // keyword was met, and the checks after the loop use it to detect a file cut short.
    std::bitset<kInterfaceKeywordCount + 1> read;
    std::string_view value;
    for (;;) {
        const int key = lines_.FindKeyword(kInterfaceKeywords, kInterfaceKeywordCount, line_, "solve");
        // Zero marks the end of the file. A loop ended by "solve" or by the geometry rows leaves
        // at_end false, and the checks for the closing blocks are then skipped.
        at_end = key == 0;
        if (key <= 0) break;
        read.set(std::size_t(key));
        bool finished = false;
        switch (key) {
        case kKeyProgramVersion: {
            if (!lines_.Next(line_)) FailAtEnd("the program version");
            CTextScan scan(line_);
            double version = 0.0;
            // The line holds a word and then the number; the word is taken off first and is what
            // the error message quotes.
            const std::string word(scan.NextWord());
            if (!scan.Number(version) || !std::isfinite(version)) Fail("the program version number", word);
            program_version_ = version;
            program_version_read = true;
            break;
        }
        case kKeyDiscretized: {
            int flag = 0;
            if (GetValueAfterKey("discretized:", line_, value)) {
                if (!ParseWholeInt(value, flag)) Fail("a whole number after \"discretized:\"", value);
                model_.discretized = flag != 0;
            }
            discretized_read = true;
            break;
        }
        case kKeyCompositeNodeRange: {
            if (!lines_.Next(line_)) FailAtEnd("the composite node range");
            CTextScan scan(line_);
            int first = 0, end = 0;
            if (!scan.Integer(first) || !scan.Integer(end)) Fail("two node counts", line_);
            model_.composite_first = first;
            model_.composite_end = end;
            break;
        }
        case kKeyPiezos: ReadPiezoLines(); break;
        case kKeyMappedMeshingRegions: ReadMappedRegionLines(mesh); break;
        case kKeyAutoLinerRemoval: {
            int flag = 0;
            if (GetValueAfterKey(QXMesh::kAutoLinerRemovalKey, line_, value)) {
                if (!ParseWholeInt(value, flag)) Fail("a whole number after \"auto_liner_removal:\"", value);
                mesh.SetAutoLinerRemoval(flag != 0);
            }
            break;
        }
        case kKeyGluedJoints: {
            // Without mesh nodes the count and its rows are not taken here, and the keyword search
            // goes on from them.
            if (mesh.GetNodeCount() == 0) break;
            if (!lines_.Next(line_)) FailAtEnd("the glued joint count");
            int count = 0;
            if (!ParseWholeInt(TrimmedEnd(line_), count) || count < 0) Fail("the glued joint count", line_);
            // The rows are read and not kept.
            for (int i = 0; i < count; ++i) {
                if (!lines_.Next(line_)) FailAtEnd("a glued joint row");
            }
            break;
        }
        case kKeyGeometryInfo:
            // The geometry rows of older files end the interface part.
            ReadGeometryInfo(mesh);
            finished = true;
            break;
        default: ReadInterfaceSection(key, mesh); break;
        }
        if (finished) break;
    }
    // Every interface part this version writes has them; a file cut short
    // before them is refused.
    if (!program_version_read) FailAtEnd("the line \"program version:\"");
    if (!discretized_read) FailAtEnd("the line \"discretized:\"");
    // The interface part has no end mark: a file that ends before the blocks
    // its writer always writes was cut short. The keyed geometry holds the
    // boundaries of every file from 5.9 on; from 6.001 on the discharge
    // sections close a model without a mesh and the liner hinges one with a
    // mesh. A cut drops the tail, so the last of them is the one to find.
    if (!at_end || program_version_ < 5.9) return;
    if (!read[kKeyV6Geometry]) FailAtEnd("the block \"v6 geometry start:\"");
    if (program_version_ < kAllBlocksVersion) return;
    if (!read[kKeyDischargeSections]) FailAtEnd("the block \"discharge sections start:\"");
    if (mesh.GetNodeCount() > 0 && !read[kKeyLinerHingeBcs]) FailAtEnd("the block \"liner hinge bcs start:\"");
}

// The entry for reading the lines on their own, with a Guard around it. ReadInterfaceSections
// calls ReadPiezoLines directly instead, because it already runs inside the Guard of
// ReadInterface.
bool CModelFileReader::ReadPiezos() {
    return Guard([&] { ReadPiezoLines(); });
}

// Reads a line count, then for each line its number, its vertex count and its vertices.
// Coordinates of all lines go into one flat list, x before y, and the counts tell where each line
// begins: with counts 3 and 2 the list holds ten values and the second line starts at index 6.
void CModelFileReader::ReadPiezoLines() {
    CFileGroundwaterValues& g = groundwater_;
    g.piezo_numbers.clear();
    g.piezo_counts.clear();
    g.piezo_coordinates.clear();
    // A failure leaves no partial lists.
    struct ClearOnFailure {
        CFileGroundwaterValues& g;
        // Set only after the last vertex; an exception before that makes the destructor empty all
        // three lists, so counts and coordinates cannot disagree.
        bool done = false;
        ~ClearOnFailure() {
            if (done) return;
            g.piezo_numbers.clear();
            g.piezo_counts.clear();
            g.piezo_coordinates.clear();
        }
    } guard{g};
    const auto next_int = [&](const char* what) {
        if (!lines_.Next(line_)) FailAtEnd(what);
        int v = 0;
        if (!ParseWholeInt(TrimmedEnd(line_), v) || v < 0) Fail(what, line_);
        return v;
    };
    const int lines = next_int("the piezometric line count");
    for (int i = 0; i < lines; ++i) {
        g.piezo_numbers.push_back(next_int("a piezometric line number"));
        const int count = next_int("a piezometric line's vertex count");
        g.piezo_counts.push_back(count);
        for (int v = 0; v < count; ++v) {
            if (!lines_.Next(line_)) FailAtEnd("a piezometric line vertex \"x y\"");
            CTextScan scan(line_);
            double x = 0.0, y = 0.0;
            if (!scan.Number(x) || !scan.Number(y) || !std::isfinite(x) || !std::isfinite(y))
                Fail("a piezometric line vertex \"x y\"", line_);
            g.piezo_coordinates.push_back(x);
            g.piezo_coordinates.push_back(y);
        }
    }
    guard.done = true;
}

// The mesh reads its regions straight from the text file, past the line reader's count. This
// method therefore turns the mesh's messages into file lines and brings the count up to date
// afterwards.
void CModelFileReader::ReadMappedRegionLines(QXMesh& mesh) {
    const int header = lines_.GetLineNumber();
    std::string error;
    if (!mesh.ReadMappedRegions(lines_.text_file(), error)) {
        int after = 0;
        std::string text;
        if (SplitRegionMessage(error, after, text)) {
            throw CModelFileReadFailure{plat::format_c("%s, line %d: ", lines_.GetName().c_str(), header + after) +
                                        text + " (mapped meshing regions)"};
        }
        throw CModelFileReadFailure{plat::format_c("%s, line %d: ", lines_.GetName().c_str(), header) + error};
    }
    // Works out how many lines the mesh took from what it now holds. It begins with 1 for the
    // block and adds for each region 1 plus its corners, 1 plus the size of each side list, and 2
    // more. One region with 4 corners, four sides of 3 points and four of 5 nodes gives 1 + 5 + 16
    // + 24 + 2 = 48. A change to the region format must be matched here, or later messages name
    // wrong lines.
    int read = 1;
    for (int r = 0; r < mesh.GetMappedRegionCount(); ++r) {
        const CMappedRegion* region = mesh.GetMappedRegion(r);
        read += 1 + int(region->corner_points.size());
        for (const auto& side : region->side_points) read += 1 + int(side.size());
        for (const auto& side : region->side_nodes) read += 1 + int(side.size());
        read += 2;
    }
    lines_.CountLines(read);
}
