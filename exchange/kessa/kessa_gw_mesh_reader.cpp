#include "exchange/kessa/kessa_gw_mesh_reader.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/element_nodes_check.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr std::array<const char*, 13> kSectionNames = {
    "nodes",       "groundwaters",       "suction",       "restraints",
    "tractions",   "forces",             "heads at p0",   "zero flow external",
    "dischargeSections", "geometry info", "mapped meshing regions", "dischargeSectionsIDs",
    "program version"};
enum : int {
    kNodesSection = 1,
    kGroundwatersSection = 2,
    kRestraintsSection = 4,
    kTractionsSection = 5,
    kForcesSection = 6,
    kHeadsAtP0Section = 7,
    kMappedRegionsSection = 11,
};
// The DOS end-of-file mark: what follows a line that begins with it is not read.
constexpr std::string_view kStopMarker = "\x1a";
constexpr std::string_view kHeader = "model description";

constexpr char kUndefinedReference[] = "\n\nLine %d refers to a node or element that the file does not define.";
constexpr char kRefusedElement[] = "\n\nLine %d gives an element without area or with its corners clockwise.";
constexpr char kStrayLine[] = "\n\nLine %d is not %s; a blank line ends the section.";
// The last lines of a stage's input: a file without either was cut short.
constexpr std::string_view kSolveLine = "solve";
constexpr std::string_view kQuitLine = "quit";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The text before the first ':' (all of it without one), trimmed.
std::string_view LineName(std::string_view line) { return Trim(line.substr(0, line.find(':'))); }

// What follows the first occurrence of the key, trimmed and cut at its first blank.
bool GetKeyToken(std::string_view key, std::string_view line, std::string_view& token) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return false;
    token = Trim(line.substr(at + key.size()));
    std::size_t end = 0;
    while (end < token.size() && !IsBlank(token[end])) ++end;
    token = token.substr(0, end);
    return true;
}

// The leading integer of the text, as "%d" reads it; the rest is left in text.
bool ParseInt(std::string_view& text, int& value) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc()) return false;
    text.remove_prefix(std::size_t(end - text.data()));
    return true;
}

// The whole token as one number, as "%lg" reads it: one out of range reads
// as an infinity or 0. Text after the number fails, where "%lg" would read
// "1\r5" as 1 and drop the rest without a word.
bool ParseDouble(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return false;
    if (error == std::errc::result_out_of_range) {
        value = std::strtod(std::string(text).c_str(), nullptr);
        return true;
    }
    return error == std::errc();
}

// The whole token as one integer.
bool ParseWholeInt(std::string_view text, int& value) { return ParseInt(text, value) && text.empty(); }

// A key the line may leave out: false only when it is there and does not read.
template <class Value>
bool OptionalKey(std::string_view key, std::string_view line, Value& value) {
    std::string_view token;
    if (!GetKeyToken(key, line, token)) return true;
    if constexpr (std::is_same_v<Value, int>) return ParseWholeInt(token, value);
    else return ParseDouble(token, value);
}

bool GetKeyDouble(std::string_view key, std::string_view line, double& value) {
    std::string_view token;
    return GetKeyToken(key, line, token) && ParseDouble(token, value);
}

// "[%d,%d,...]" with count numbers.
bool ParseNodeList(std::string_view token, int count, int* numbers) {
    if (token.empty() || token.front() != '[') return false;
    token.remove_prefix(1);
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            if (token.empty() || token.front() != ',') return false;
            token.remove_prefix(1);
        }
        if (!ParseInt(token, numbers[k])) return false;
    }
    return !token.empty() && token.front() == ']';
}

bool IsSectionName(std::string_view name) {
    for (const char* known : kSectionNames)
        if (name == known) return true;
    return false;
}

// A line that ends a section without belonging to it: a blank line, the stop
// marker, a section heading (a name and a colon, or a known name alone) or
// a stage's closing line.
bool EndsSection(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || line.starts_with(kStopMarker) || text == kSolveLine || text == kQuitLine) return true;
    if (text.back() == ':' && text.find(':') == text.size() - 1) return true;
    return IsSectionName(LineName(line));
}

struct ElementKind {
    std::string_view name;
    int nodes;
    bool quadratic;
};
constexpr std::array<ElementKind, 4> kElementKinds = {{
    {"cst_elementw", 3, false},
    {"lst_elementw", 6, true},
    {"lsq_elementw", 4, false},
    {"qsq_elementw", 8, true},
}};

}  // namespace

// Ends the read with a message: the section's "Failed at" message followed
// by the detail, or, without a section, the text alone after the prefix.
struct CKessaGwMeshReader::Failure {
    std::string detail;
    bool whole = false;
};

CKessaGwMeshReader::CKessaGwMeshReader(QXMesh* mesh, bool add_midside_nodes)
    : add_midside_nodes_(add_midside_nodes), mesh_(mesh) {
    nodal_.reserve(100);
}

CKessaGwMeshReader::~CKessaGwMeshReader() = default;

bool CKessaGwMeshReader::Read(const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::size_t slash = text.find_last_of("/\\");
    const std::string prefix =
        "Could not read \"" + (slash == std::string::npos ? text : text.substr(slash + 1)) + "\" file:\n\n";
    {
        GKT_TextFile file;
        if (!file.open_read(path)) {
            const int error = errno;
            plat::message_box(OpenErrorText(error), std::string(),
                              plat::MB_OK | plat::MB_ICONERROR);
            return false;
        }
        lines_.clear();
        std::string line;
        while (file.read_line(line)) lines_.push_back(std::move(line));
    }
    next_ = 0;
    int section = 0;
    try {
        if (!CheckHeader()) {
            plat::message_box(prefix + "Cannot find file header. Is this a valid kgw file?", std::string(),
                              plat::MB_OK | plat::MB_ICONERROR);
            return false;
        }
        for (;;) {
            section = ReadSectionName();
            if (section <= 0) break;
            bool read = true;
            switch (section) {
            case kNodesSection: read = ReadNodes(); break;
            case kGroundwatersSection: read = ReadElements(); break;
            case kRestraintsSection: read = ReadRestraints(); break;
            case kTractionsSection: read = ReadTractions(); break;
            case kForcesSection: read = ReadForces(); break;
            case kHeadsAtP0Section: read = ReadHeadsAtP0(); break;
            case kMappedRegionsSection: read = ReadMappedRegions(); break;
            default: break;
            }
            if (!read) throw Failure{};
        }
        // A file cut at a blank line between sections reads like a whole one
        // up to there: what a groundwater mesh cannot lack is asked for.
        section = 0;
        if (!nodes_read_) throw Failure{"The file has no \"nodes:\" section.", true};
        if (!elements_section_read_) throw Failure{"The file has no \"groundwaters:\" section.", true};
        if (elements_read_ == 0) throw Failure{"The file's \"groundwaters:\" section holds no element.", true};
        if (!closed_)
            throw Failure{"The file ends before its \"solve\" or \"quit\" line: it may have been cut short.", true};
        return true;
    } catch (const Failure& failure) {
        const std::string text = failure.whole ? failure.detail
                                               : "Failed at \"" + std::string(kSectionNames[std::size_t(section - 1)]) +
                                                     ":\" header" + failure.detail;
        plat::message_box(prefix + text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
}

bool CKessaGwMeshReader::NextLine(std::string_view& line) {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    if (line.size() > kMaxLineLength) throw Failure{plat::format_c("Line %d is too long.", int(next_)), true};
    return true;
}

bool CKessaGwMeshReader::CheckHeader() { return FindHeader(kHeader); }

bool CKessaGwMeshReader::FindHeader(std::string_view name) {
    const std::size_t start = next_;
    std::string_view line;
    while (NextLine(line)) {
        if (LineName(line) == name) return true;
    }
    next_ = start;
    return false;
}

int CKessaGwMeshReader::ReadSectionName() {
    std::string_view line;
    while (NextLine(line)) {
        // The stop marker ends a file as its end would, whole.
        if (line.starts_with(kStopMarker)) {
            closed_ = true;
            return -1;
        }
        const std::string_view text = Trim(line);
        if (text == kSolveLine || text == kQuitLine) closed_ = true;
        const std::string_view name = LineName(line);
        for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
            if (name == kSectionNames[i]) return int(i) + 1;
        }
    }
    return 0;
}

int CKessaGwMeshReader::NodeIndex(int number) const {
    if (!node_by_number_.empty()) {
        const auto found = node_by_number_.find(number);
        if (found != node_by_number_.end()) return found->second;
    } else if (number >= kFirstMeshNode && mesh_ != nullptr && number < mesh_->GetNodeCount()) {
        return number;
    }
    throw Failure{plat::format_c(kUndefinedReference, int(next_))};
}

bool CKessaGwMeshReader::EndOfSection(std::string_view line, const char* kind) {
    if (!EndsSection(line)) throw Failure{plat::format_c(kStrayLine, int(next_), kind)};
    // A heading or closing line is the next section's to read.
    if (!Trim(line).empty()) --next_;
    return true;
}

void CKessaGwMeshReader::AddCondition(int node, int type, double value, bool seep) {
    CImportedNodeRecord record = InitMeshEdgeRecords();
    record.addressing = 1;
    record.node = node;
    record.condition.type = type;
    record.condition.value = value;
    record.condition.seep = seep ? 1 : 0;
    nodal_.push_back(record);
}

bool CKessaGwMeshReader::ReadNodes() {
    struct Row {
        double x, y;
        int number;
        bool numbered;
        int line;
    };
    std::vector<Row> rows;
    bool all_numbered = true;
    std::string_view line;
    for (;;) {
        if (!NextLine(line)) return false;
        std::string_view x, y;
        if (!GetKeyToken("y:", line, y) || !GetKeyToken("x:", line, x)) {
            EndOfSection(line, "a node line");
            break;
        }
        Row row{0.0, 0.0, 0, false, int(next_)};
        if (!ParseDouble(x, row.x) || !ParseDouble(y, row.y) || !std::isfinite(row.x) || !std::isfinite(row.y))
            return false;
        std::string_view head = Trim(line);
        row.numbered = !head.empty() && head.front() >= '0' && head.front() <= '9' && ParseInt(head, row.number);
        all_numbered = all_numbered && row.numbered;
        rows.push_back(row);
    }
    nodes_read_ = true;
    if (mesh_ == nullptr) return true;
    // Numbered lines keep their numbers, gaps and all; otherwise the nodes
    // are numbered by order, as the mesh numbers them.
    const bool keyed = all_numbered && !rows.empty();
    for (const Row& row : rows) {
        const int index = mesh_->AddNode(row.x, row.y, false, false);
        if (index < 0) return false;
        if (keyed && !node_by_number_.emplace(row.number, index).second)
            throw Failure{plat::format_c("\n\nLine %d repeats node number %d.", row.line, row.number)};
    }
    return true;
}

bool CKessaGwMeshReader::ReadElements() {
    const ElementKind* kind = &kElementKinds[0];
    std::string_view line;
    elements_section_read_ = true;
    for (;;) {
        if (!NextLine(line)) return false;
        std::string_view list;
        // "nodes;" for "nodes:" is no element line, and no end either.
        if (!GetKeyToken("nodes:", line, list)) return EndOfSection(line, "an element line");
        std::string_view token;
        if (GetKeyToken("type:", line, token)) {
            kind = nullptr;
            for (const ElementKind& k : kElementKinds) {
                if (k.name == token) kind = &k;
            }
            if (kind == nullptr) return false;
        }
        int material = 1;
        if (GetKeyToken("material:", line, token) && token.starts_with("water")) {
            token.remove_prefix(5);
            if (!ParseInt(token, material)) material = 1;
        }
        if (material < 1 || material > QXMesh::kMaterialCount)
            throw Failure{plat::format_c(kUndefinedReference, int(next_))};
        int n[8];
        if (!ParseNodeList(list, kind->nodes, n)) return false;
        for (int k = 0; k < kind->nodes; ++k) n[k] = NodeIndex(n[k]);
        quadratic_ = kind->quadratic ? 1 : 0;
        if (mesh_ == nullptr) continue;
        // The mesh takes midside nodes as given: one that is also a corner,
        // or the midside of two sides, would tangle its rings of edges.
        int corners[4], midsides[4];
        const int sides = kind->quadratic ? kind->nodes / 2 : kind->nodes;
        for (int k = 0; k < sides; ++k) {
            corners[k] = kind->quadratic ? n[2 * k] : n[k];
            midsides[k] = kind->quadratic ? n[2 * k + 1] : -1;
        }
        const std::string conflict = ElementNodesConflict(*mesh_, corners, sides, midsides);
        if (!conflict.empty()) throw Failure{plat::format_c("\n\nLine %d: %s.", int(next_), conflict.c_str())};
        const CMeshElement* element = nullptr;
        switch (kind->nodes) {
        case 3: element = mesh_->AddTriangle3(n[0], n[1], n[2], material, false); break;
        case 6: element = mesh_->AddTriangle6(n[0], n[2], n[4], n[1], n[3], n[5], material, false); break;
        case 4: element = mesh_->AddQuad4(n[0], n[1], n[2], n[3], material); break;
        default: element = mesh_->AddQuad8(n[0], n[2], n[4], n[6], n[1], n[3], n[5], n[7], material); break;
        }
        // A refused element would shift the numbers the infiltrations use.
        if (element == nullptr) throw Failure{plat::format_c(kRefusedElement, int(next_))};
        if (kind->quadratic) {
            for (int k = 1; k < kind->nodes; k += 2) mesh_->MarkMidsideNode(n[k]);
        }
        ++elements_read_;
    }
}

bool CKessaGwMeshReader::ReadRestraints() {
    std::string_view line, token;
    for (;;) {
        if (!NextLine(line)) return false;
        if (!GetKeyToken("n:", line, token)) return EndOfSection(line, "a restraint line");
        int number = 0;
        if (!ParseWholeInt(token, number)) return false;
        const int node = NodeIndex(number);
        double head = 0.0;
        if (GetKeyDouble("tx:", line, head)) {
            if (!std::isfinite(head)) return false;
            last_restraint_value_ = head;
            AddCondition(node, kGroundwaterTotalHead, head, false);
        } else if (line.find("f:") != std::string_view::npos) {
            AddCondition(node, kGroundwaterUnknown, last_restraint_value_, false);
        }
    }
}

bool CKessaGwMeshReader::ReadTractions() {
    std::string_view line, token;
    for (;;) {
        if (!NextLine(line)) return false;
        if (!GetKeyToken("e:", line, token)) return EndOfSection(line, "an infiltration line");
        int element = -1, side = 0, check = 0;
        // Unreadable, the line would be ignored as one without an element.
        if (!ParseWholeInt(token, element)) return false;
        if (!OptionalKey("side:", line, side)) return false;
        double q[3] = {0.0, 0.0, 0.0};
        const char* keys[3] = {"qx1:", "qy1:", "qn1:"};
        for (int k = 0; k < 3; ++k) {
            if (!OptionalKey(keys[k], line, q[k]) || !std::isfinite(q[k])) return false;
        }
        if (!OptionalKey("elevCheck:", line, check)) return false;
        if (element < 0 || side < 1) continue;
        if (element < 1 || element > elements_read_ || side > 4)
            throw Failure{plat::format_c(kUndefinedReference, int(next_))};
        edges_.push_back({element - 1, side, std::uint8_t(check != 0 ? 1 : 0), q[0], q[1], q[2]});
    }
}

bool CKessaGwMeshReader::ReadForces() {
    std::string_view line;
    for (;;) {
        if (!NextLine(line)) return false;
        int number = 0, check = 0;
        double flow = 0.0;
        std::string_view token;
        if (!GetKeyToken("n:", line, token)) return EndOfSection(line, "a flow line");
        // Unreadable, the line would end the section and drop the flows after it.
        if (!ParseWholeInt(token, number) || !GetKeyDouble("fx:", line, flow)) return false;
        if (!std::isfinite(flow) || !OptionalKey("elevCheck:", line, check)) return false;
        AddCondition(NodeIndex(number), kGroundwaterNodalFlow, flow, check != 0);
    }
}

bool CKessaGwMeshReader::ReadHeadsAtP0() {
    std::string_view line, token;
    for (;;) {
        if (!NextLine(line)) return false;
        if (!GetKeyToken("n:", line, token)) return EndOfSection(line, "a zero-pressure line");
        int number = 0;
        if (!ParseWholeInt(token, number)) return false;
        AddCondition(NodeIndex(number), kGroundwaterZeroPressure, 0.0, false);
    }
}

bool CKessaGwMeshReader::ReadMappedRegions() {
    // Each block is read from a copy of the rest of the file, and a second
    // would only replace the first: one is all a file has.
    if (mapped_regions_read_)
        throw Failure{plat::format_c("\n\nLine %d repeats the section.", int(next_))};
    mapped_regions_read_ = true;
    if (mesh_ == nullptr) return true;
    // The mesh reads the block from a file of its own over the lines left;
    // the lines it did not take tell where reading goes on.
    std::string rest;
    for (std::size_t i = next_; i < lines_.size(); ++i) {
        rest += lines_[i];
        rest += '\n';
    }
    GKT_TextFile block;
    block.open_text(std::move(rest));
    std::string error;
    const bool read = mesh_->ReadMappedRegions(block, error);
    std::size_t left = 0;
    std::string line;
    while (block.read_line(line)) ++left;
    next_ = lines_.size() - left;
    if (!read) throw Failure{"\n\n" + error};
    return true;
}

void CKessaGwMeshReader::ApplyToMesh() {
    if (mesh_ == nullptr) return;
    if (add_midside_nodes_ && quadratic_ == 0) mesh_->GenerateMidsideNodes(nullptr, &nodal_);
    if (!nodal_.empty()) {
        std::vector<CNodalGroundwaterEntry> list;
        list.reserve(nodal_.size());
        for (const CImportedNodeRecord& record : nodal_) list.push_back({record.node, record.condition});
        mesh_->SetNodalGroundwaterBCsFromList(list);
    }
    if (!edges_.empty()) mesh_->SetEdgeGroundwaterBCsFromList(edges_);
}
