/*
 * Turns the analysis mesh, the materials and the project settings into the text input of a staged
 * groundwater computation. Write opens the target, lets WriteTo produce the text and then commits
 * it, or discards it on failure. WriteTo first checks the model, numbers the nodes and marks the
 * materials in use, because the section writers rely on those results. It then writes the
 * model-wide sections once and a block of sections for each stage. previous_ and current_ hold the
 * element materials of two neighbouring stages, so that later stages give element definitions,
 * deletions and material changes as differences.
 */
#include "io/modelfile/groundwater_input_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "framework/core/version.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/staged_values.h"
#include "mesh/model/element_array_scope.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

constexpr const char* kNoMemory = "The groundwater input could not be written: there is not enough memory.";

// Continues each material definition on a new line.
constexpr const char* kContinuation = "\n            ";

// Values as they read back, in the layout of "%.15g".
std::string Number(double value) { return FormatRoundTrip(value, 15); }

// Positions and heads: plain digits at real-world coordinates.
std::string Position(double value) { return FormatRoundTrip(value, kPositionDigits); }

const char* ElementKeyword(int node_count) {
    switch (node_count) {
    case 3: return "cst_elementw ";
    case 4: return "lsq_elementw ";
    case 6: return "lst_elementw ";
    case 8: return "qsq_elementw ";
    default: return "";
    }
}

// The node list without blanks: corners, or for quadratic elements each
// corner followed by the midside node after it (the mesh keeps the corners
// first, then the midside nodes).
std::string NodeList(int count, const int* nodes) {
    // Room for 8 nodes, so count must not be above that. Six nodes 1,2,3,4,5,6, with the corners 1
    // to 3 first, come out as 1,4,2,5,3,6.
    int order[8];
    if (count == 6 || count == 8) {
        const int corners = count / 2;
        for (int k = 0; k < corners; ++k) {
            order[2 * k] = nodes[k];
            order[2 * k + 1] = nodes[corners + k];
        }
    } else {
        std::copy(nodes, nodes + count, order);
    }
    std::string text;
    for (int k = 0; k < count; ++k) {
        if (k > 0) text += ',';
        text += std::to_string(order[k]);
    }
    return text;
}

// The title on one line, without the quotes that would end it.
std::string TitleText(const std::string& title) {
    std::string text;
    for (const char c : title) {
        if (c == '\'' || c == '"') continue;
        text += c == '\r' || c == '\n' ? ' ' : c;
    }
    return text;
}

}  // namespace

// The file's text as the layout gives it, "\n" ending each line; every line
// goes to the file with its CRLF.
class CGroundwaterInputWriter::Output {
public:
    explicit Output(GKT_TextFile& file) : file_(file) {}

    // Text after the last line feed waits in line_ for a later call, so a line can be put together
    // from several pieces. A last piece that never gets its line feed is not written, so a section
    // has to end with one. "\nnodes:\n" gives an empty line, then "nodes:".
    void Put(std::string_view text) {
        for (;;) {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos) break;
            line_.append(text.substr(0, end));
            file_.write_line(line_);
            line_.clear();
            text.remove_prefix(end + 1);
        }
        line_.append(text);
    }

private:
    GKT_TextFile& file_;
    std::string line_;
};

CGroundwaterInputWriter::CGroundwaterInputWriter() = default;
CGroundwaterInputWriter::~CGroundwaterInputWriter() = default;

void CGroundwaterInputWriter::SetMeshes(CStageMesh* analysis_mesh, CMaterialMesh* material_mesh) {
    mesh_ = analysis_mesh;
    materials_ = material_mesh;
}

bool CGroundwaterInputWriter::Write(const std::filesystem::path& path) {
    GKT_TextFile file;
    std::string error;
    if (!file.open_write(path, error)) {
        error_ = error;
        return false;
    }
    if (!WriteTo(file)) {
        file.discard();
        return false;
    }
    if (!file.commit(error, GKT_WriteKind::user_save)) {
        error_ = error;
        return false;
    }
    return true;
}

// Writes into a file the caller has opened and leaves the commit or discard to the caller. On
// false, part of the text may already have gone to the file, as memory can run out between
// sections.
bool CGroundwaterInputWriter::WriteTo(GKT_TextFile& file) {
    error_.clear();
    if (!Check()) return false;
    try {
        const CElementArrayScope elements(*mesh_);
        element_count_ = elements.GetCount();
        node_count_ = mesh_->GetNodeCount();
        // -1 marks a node without a number of its own. The max keeps a negative count from turning
        // into a huge size.
        file_numbers_.assign(std::size_t(std::max(node_count_, 0)), -1);
        int next = kFirstMeshNode;
        for (int n = kFirstMeshNode; n < node_count_; ++n) {
            // Numbers run without gaps: if the second node is a skipped duplicate, the third gets
            // the number right after the first.
            if (IsNodeWritten(n)) file_numbers_[std::size_t(n)] = next++;
        }

        // A material is defined when the material mesh has it in any stage.
        const int table = std::min(int(settings_->model_data().materials.size()), int(CPropertyTables::kMaterialCount));
        // Indexed by material number from 1; slot 0 stays unused. The smaller of the two sizes
        // bounds it, so table[m - 1] is valid wherever the loops run up to used_.size().
        used_.assign(std::size_t(table) + 1, 0);
        for (int m = 1; m <= table; ++m) {
            for (int s = 0; s < stage_count_ && !used_[std::size_t(m)]; ++s) {
                used_[std::size_t(m)] = materials_->IsMaterialPresent(m, s) ? 1 : 0;
            }
        }

        // Comes before the first line of text, and WriteMaterials depends on it: it dereferences
        // the user function without a test.
        if (!CheckFunctions()) return false;

        Output out(file);
        WriteModelDescription(out);
        WriteMaterials(out, 0);
        WriteElementTypes(out);
        WriteSuction(out);
        WriteNodes(out);
        WriteDischargeSections(out);
        previous_.assign(std::size_t(element_count_), 0);
        current_.assign(std::size_t(element_count_), 0);
        for (int s = 0; s < stage_count_; ++s) {
            for (int e = 0; e < element_count_; ++e) {
                // A material of 0 or less means that the element is absent in this stage; the
                // section writers below test for that.
                int material = 0;
                mesh_->GetElementMaterial(s, e, material);
                current_[std::size_t(e)] = material;
            }
            WriteGroundwaters(out, s);
            WriteDeletedElements(out, s);
            if (s > 0) {
                WriteMaterialChanges(out);
                WriteMaterials(out, s);
            }
            WriteRestraints(out, s);
            WriteNodalFlows(out, s);
            WriteInfiltration(out, s);
            if (s == 0) WriteLoadCurve(out);
            WriteStageEnd(out, s == stage_count_ - 1);
            // The stage just written becomes the previous one. The other buffer needs no clearing,
            // since the loop above fills every element of current_ again.
            previous_.swap(current_);
        }
    } catch (const std::bad_alloc&) {
        error_ = kNoMemory;
    } catch (const CMeshException&) {
        // The mesh's only failure while it is read: an allocation.
        error_ = kNoMemory;
    }
    previous_.clear();
    current_.clear();
    file_numbers_.clear();
    return error_.empty();
}

bool CGroundwaterInputWriter::Check() {
    const auto refuse = [this](const std::string& cause) {
        error_ = "The groundwater input could not be written: " + cause + ".";
        return false;
    };
    if (mesh_ == nullptr) return refuse("the model has no analysis mesh");
    if (materials_ == nullptr) return refuse("the model has no material mesh");
    if (settings_ == nullptr) return refuse("the model has no project settings");
    // Later steps use the stage as an index, as in hydraulic_stage_factors, so the count is
    // bounded before any of them runs.
    stage_count_ = settings_->analysis().GetStageCount();
    if (stage_count_ < 1 || stage_count_ > kStageCount) {
        return refuse(plat::format_c("the model's stage count %d is outside 1 to %d", stage_count_, kStageCount));
    }
    return true;
}

// Tests only materials in use that have a custom model, so a missing function in an unused
// material does not stop the writing. The function index counts from 0 and the message from 1:
// index 2 is reported as function 3.
bool CGroundwaterInputWriter::CheckFunctions() {
    const CGroundwaterSettings& groundwater = settings_->groundwater();
    const std::vector<CMaterialProperties>& table = settings_->model_data().materials;
    for (std::size_t m = 1; m < used_.size(); ++m) {
        const CHydraulicProperty& hydraulic = table[m - 1].GetHydraulic();
        if (!used_[m] || hydraulic.model != CHydraulicProperty::kCustom) continue;
        if (groundwater.GetUserFunction(hydraulic.function_index) == nullptr) {
            error_ = plat::format_c(
                "The groundwater input could not be written: material %d uses permeability function %d, which the "
                "model does not have.",
                int(m), hydraulic.function_index + 1);
            return false;
        }
        // The negated comparison also catches a NaN, which fails every ordering test; isfinite is
        // there for infinity.
        if (!(groundwater.unit_weight_of_water > 0.0) || !std::isfinite(groundwater.unit_weight_of_water)) {
            error_ = plat::format_c(
                "The groundwater input could not be written: the permeability function of material %d needs a unit "
                "weight of water above 0.",
                int(m));
            return false;
        }
    }
    return true;
}

// Maps a mesh node to its number in the file. A node with no number of its own takes its master's:
// with node 12 a duplicate of node 7, and node 7 numbered 5, both give 5. Where neither has a
// number, the mesh number comes back unchanged.
int CGroundwaterInputWriter::FileNodeNumber(int node) const {
    if (node < 0 || node >= int(file_numbers_.size())) return node;
    const int number = file_numbers_[std::size_t(node)];
    if (number >= 0) return number;
    const CMeshNode* n = mesh_->GetNode(node);
    if (n == nullptr || n->master < 0 || n->master >= int(file_numbers_.size())) return node;
    const int master = file_numbers_[std::size_t(n->master)];
    return master >= 0 ? master : node;
}

// Decides which nodes get numbers. The node, restraint and flow sections use the same test, so
// none of them lists a node that was not numbered. Duplicates are left out only when the mesh has
// joint elements and the master exists; otherwise they are nodes like the others.
bool CGroundwaterInputWriter::IsNodeWritten(int node) const {
    const CMeshNode* n = mesh_->GetNode(node);
    if (n == nullptr || node < kFirstMeshNode) return false;
    // Elements name a duplicate's master instead (the element nodes' rule).
    return !(mesh_->GetJointElementCount() > 0 && n->duplicate && mesh_->GetNode(n->master) != nullptr);
}

void CGroundwaterInputWriter::WriteModelDescription(Output& out) const {
    const CGroundwaterSettings& groundwater = settings_->groundwater();
    out.Put("model description:\n");
    out.Put("  version: " + GetProgramVersionText() + "\n");
    out.Put("  title: \"" + TitleText(settings_->analysis().GetTitle()) + "\"\n");
    out.Put("  analysis:  nonlinear groundwater\n");
    out.Put("  method:  initial stiffness\n");
    out.Put("  strain:  small\n");
    out.Put("  displacement: small\n");
    out.Put(plat::format_c("  maxiter: %d\n", groundwater.iterations));
    out.Put("  tolerance: " + Number(groundwater.tolerance) + "\n");
    out.Put("  solvertype: gauss elimination\n");
    out.Put("  option: plane strain\n");
    out.Put(plat::format_c("  stages: %d\n", stage_count_));
}

// Stage 0 gives the full definition of each material in use; a later stage gives only those whose
// factors are switched on and active in it. "water3" is material 3, kept in table[2], and the
// element lines refer to it by this name.
void CGroundwaterInputWriter::WriteMaterials(Output& out, int stage) const {
    const CGroundwaterSettings& groundwater = settings_->groundwater();
    const std::vector<CMaterialProperties>& table = settings_->model_data().materials;
    const double gamma_w = groundwater.unit_weight_of_water;
    if (stage == 0) {
        out.Put("\nmaterial types:\n");
        const CHydraulicStageFactors ones;
        for (std::size_t m = 1; m < used_.size(); ++m) {
            if (!used_[m]) continue;
            const CHydraulicProperty& hydraulic = table[m - 1].GetHydraulic();
            std::string text = plat::format_c("  water%d = formulation: groundwater", int(m));
            text += hydraulic.FormatHeadText(ones, "", gamma_w);
            text += kContinuation;
            text += " conductivity: " + GetHydraulicModelName(hydraulic.model);
            text += hydraulic.FormatModelText(ones, kContinuation, true);
            if (hydraulic.model == CHydraulicProperty::kCustom) {
                text += FormatUserFunctionText(*groundwater.GetUserFunction(hydraulic.function_index), gamma_w,
                                               kContinuation);
            }
            out.Put(text + "\n");
        }
        return;
    }
    const bool any_active = std::any_of(table.begin(), table.end(), [stage](const CMaterialProperties& m) {
        return m.hydraulic_stage_factors[std::size_t(stage)].active != 0;
    });
    if (!any_active) return;
    out.Put("\nchange material prop:\n");
    for (std::size_t m = 1; m < used_.size(); ++m) {
        const CMaterialProperties& material = table[m - 1];
        const CHydraulicStageFactors& factors = material.hydraulic_stage_factors[std::size_t(stage)];
        const CHydraulicProperty& hydraulic = material.GetHydraulic();
        // A material with a user function keeps its stage 0 definition, as the stage factors are
        // not applied to it.
        if (!used_[m] || !material.hydraulic_stage_factors_on || !factors.active ||
            hydraulic.model == CHydraulicProperty::kCustom) {
            continue;
        }
        out.Put(plat::format_c("material: water%d", int(m)) + hydraulic.FormatShortHeadText(factors, " ") +
                hydraulic.FormatModelText(factors, " ", true) + "\n");
    }
}

// The four names are those that ElementKeyword can return, so the two must change together. All
// are declared, whichever the mesh uses.
void CGroundwaterInputWriter::WriteElementTypes(Output& out) const {
    out.Put("\nelement types:\n");
    out.Put("cst_elementw = type: solid order: linear shape: triw\n");
    out.Put("lst_elementw = type: solid order: quadratic shape: triw\n");
    out.Put("lsq_elementw = type: solid order: linear shape: quadw\n");
    out.Put("qsq_elementw = type: solid order: quadratic shape: quadw\n");
}

void CGroundwaterInputWriter::WriteSuction(Output& out) const {
    out.Put("\nsuction:\n");
    out.Put("  negative pressure head: 0\n");
}

void CGroundwaterInputWriter::WriteNodes(Output& out) const {
    out.Put("\nnodes:\n");
    std::string row;
    for (int n = kFirstMeshNode; n < node_count_; ++n) {
        if (!IsNodeWritten(n)) continue;
        const CMeshNode* node = mesh_->GetNode(n);
        // An int needs at most 11 characters, so 16 are enough. to_chars adds no terminator, so
        // the text ends at the returned pointer.
        char number[16];
        row.assign(number, std::to_chars(number, number + sizeof number, FileNodeNumber(n)).ptr);
        row += " x: ";
        AppendRoundTrip(row, node->x(), kPositionDigits);
        row += " y: ";
        AppendRoundTrip(row, node->y(), kPositionDigits);
        row += '\n';
        out.Put(row);
    }
}

void CGroundwaterInputWriter::WriteDischargeSections(Output& out) const {
    if (manager_ == nullptr) return;
    CDischargeSectionList list;
    list.CollectFromEntityManager(*manager_);
    std::vector<const CDischargeSection*> sections;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (const CDischargeSection* section = list.GetSection(i)) sections.push_back(section);
    }
    // By the results program's ids; sections not yet numbered keep the model's order.
    std::stable_sort(sections.begin(), sections.end(), [](const CDischargeSection* a, const CDischargeSection* b) {
        return a->GetInterpreterId() < b->GetInterpreterId();
    });

    std::string lines;
    // Groups count sections, discharges their segments and crossings the pieces. One section with
    // two segments across 3 and 2 elements, then one with a single segment across 4, give groups
    // 1, 1 and 2, discharges 1, 2 and 3, and the heading "num: 3 totalele: 9". The lines are
    // collected first because that heading stands above them.
    int groups = 0, discharges = 0, crossings = 0;
    std::vector<int> elements;
    std::vector<DPoint> points;
    for (const CDischargeSection* section : sections) {
        const int vertices = section->get_vertex_count();
        if (vertices < 2) continue;
        bool grouped = false;
        for (int v = 0; v + 1 < vertices; ++v) {
            const CPolyVertex a = section->get_vertex(v), b = section->get_vertex(v + 1);
            const int pieces = mesh_->FindSectionElements(a.x, a.y, b.x, b.y, elements, points);
            if (pieces == 0) continue;
            // The number is taken at the first segment that meets the mesh, so a section wholly
            // outside it leaves no gap in the groups.
            if (!grouped) {
                grouped = true;
                ++groups;
            }
            ++discharges;
            for (int k = 0; k < pieces; ++k) {
                // Piece k runs between points 2k and 2k + 1. Pieces are numbered from 0, while
                // elements get 1 added for the file.
                const DPoint& p1 = points[std::size_t(2 * k)];
                const DPoint& p2 = points[std::size_t(2 * k + 1)];
                lines += plat::format_c("  group: %d discharge: %d n: %d element: %d", groups, discharges, k,
                                        elements[std::size_t(k)] + 1);
                lines += " x1: " + Position(p1.x) + " y1: " + Position(p1.y);
                lines += " x2: " + Position(p2.x) + " y2: " + Position(p2.y) + "\n";
                ++crossings;
            }
        }
    }
    if (crossings == 0) return;
    out.Put("\ndischargeSections:\n");
    out.Put(plat::format_c(" num: %d totalele: %d\n", discharges, crossings));
    out.Put(lines);
}

// Stage 0 goes through all elements, giving material 1 to the absent ones, which
// WriteDeletedElements then takes out; a later stage defines only elements that appear. An element
// with materials 0, 0, 2 is written as water1 and deleted in stage 0, passed over in stage 1 and
// written as water2 in stage 2.
void CGroundwaterInputWriter::WriteGroundwaters(Output& out, int stage) const {
    out.Put("\ngroundwaters:\n");
    int nodes[8];
    for (int e = 0; e < element_count_; ++e) {
        const int material = current_[std::size_t(e)];
        int written = 0;
        if (stage == 0) {
            written = material > 0 ? material : 1;
        } else if (material > 0 && previous_[std::size_t(e)] <= 0) {
            written = material;
        } else {
            continue;
        }
        int ignored = 0;
        const int count = mesh_->GetElementNodes(e, stage, ignored, nodes, true);
        if (count == 0) continue;
        // A duplicate left out of the node section appears here under its master's number.
        for (int k = 0; k < count; ++k) nodes[k] = FileNodeNumber(nodes[k]);
        out.Put(plat::format_c("%d type: %snodes: [%s] material: water%d\n", e + 1, ElementKeyword(count),
                               NodeList(count, nodes).c_str(), written));
    }
}

// Stage 0 deletes each element without a material, later stages only those that had one in the
// stage before. It has to follow WriteGroundwaters, which defines the absent elements in stage 0.
void CGroundwaterInputWriter::WriteDeletedElements(Output& out, int stage) const {
    out.Put("\ndelete:\n");
    for (int e = 0; e < element_count_; ++e) {
        if (current_[std::size_t(e)] > 0) continue;
        if (stage == 0 || previous_[std::size_t(e)] > 0) out.Put(plat::format_c("element: %d\n", e + 1));
    }
}

// Needs a material in both stages, so it does not overlap with the two writers above: a change
// from 2 to 3 is listed here, from 0 to 3 under "groundwaters" and from 2 to 0 under "delete".
void CGroundwaterInputWriter::WriteMaterialChanges(Output& out) const {
    out.Put("\nset:\n");
    for (int e = 0; e < element_count_; ++e) {
        const int before = previous_[std::size_t(e)], now = current_[std::size_t(e)];
        if (before > 0 && now > 0 && before != now) out.Put(plat::format_c("element: %d   material: water%d\n", e + 1, now));
    }
}

void CGroundwaterInputWriter::WriteRestraints(Output& out, int stage) const {
    out.Put("\nrestraints:\n");
    for (int n = kFirstMeshNode; n < node_count_; ++n) {
        if (!IsNodeWritten(n)) continue;
        const CMeshNode* node = mesh_->GetNode(n);
        const CGroundwaterBC bc = node->GetGroundwater(stage);
        switch (bc.type) {
        case kGroundwaterTotalHead:
            out.Put(plat::format_c("n: %d  tx: ", FileNodeNumber(n)) + Position(bc.value) + "\n");
            break;
        case kGroundwaterZeroPressure:
            // At zero pressure the total head equals the elevation, so the node's y is written as
            // its head: a node at y 12.5 gets "tx: 12.5".
            out.Put(plat::format_c("n: %d  tx: ", FileNodeNumber(n)) + Position(node->y()) + "\n");
            break;
        case kGroundwaterUnknown: out.Put(plat::format_c("n: %d  f: 0\n", FileNodeNumber(n))); break;
        default: break;
        }
    }
}

void CGroundwaterInputWriter::WriteNodalFlows(Output& out, int stage) const {
    out.Put("\nforces:\n");
    for (int n = kFirstMeshNode; n < node_count_; ++n) {
        if (!IsNodeWritten(n)) continue;
        // IsNodeWritten is true only for a node that exists, so GetNode needs no null test here.
        const CGroundwaterBC bc = mesh_->GetNode(n)->GetGroundwater(stage);
        if (bc.type != kGroundwaterNodalFlow) continue;
        out.Put(plat::format_c("n: %d  fx: %s  elevCheck: %d\n", FileNodeNumber(n), Number(bc.value).c_str(),
                               bc.seep ? 1 : 0));
    }
}

void CGroundwaterInputWriter::WriteInfiltration(Output& out, int stage) const {
    out.Put("\ntractions:\n");
    std::vector<CInfiltrationSide> sides;
    mesh_->CollectGroundwaterBCs(stage, sides);
    const int type = mesh_->GetElementType();
    // One triple for each node of a side: two on linear elements, three where a midside node is
    // added. The same values are repeated in each, so the flow is uniform along the side.
    const int triples = type == kMeshElementT3 || type == kMeshElementQ4 ? 2 : 3;
    for (const CInfiltrationSide& side : sides) {
        const std::string qx = Number(side.qx), qy = Number(side.qy), qn = Number(side.qn);
        std::string text = plat::format_c("e: %d side: %d", side.element, side.side);
        for (int k = 1; k <= triples; ++k) {
            text += plat::format_c(" qx%d: %s qy%d: %s qn%d: %s", k, qx.c_str(), k, qy.c_str(), k, qn.c_str());
        }
        out.Put(text + plat::format_c(" elevCheck: %d\n", side.seep ? 1 : 0));
    }
}

void CGroundwaterInputWriter::WriteLoadCurve(Output& out) const {
    out.Put("\nload curve:\n");
    out.Put("scale: 1.0 steps: 0\n");
    out.Put("\n");
}

void CGroundwaterInputWriter::WriteStageEnd(Output& out, bool last) const {
    // The section before has ended its line, so the two leading line feeds give two empty lines.
    // With three stages the file has three "solve" lines and, after the last, one "quit".
    out.Put("\n\nsolve\n\n");
    out.Put("append to: \"*.low\"\n");
    out.Put("dump: log\n");
    if (last) out.Put("\nquit\n");
}
