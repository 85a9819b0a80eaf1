/*
 * Writes the mesh sections of the model file: node coordinates, coincident nodes and the elements
 * of a stage. A node's id is its mesh index, starting at kFirstMeshNode, while an element's id is
 * its index plus one, and element rows refer to nodes by those same ids. Stage 0 lists the whole
 * mesh and counts what it writes; a later stage lists just the elements that gain a material.
 */
#include <array>
#include <charconv>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "io/modelfile/model_file_document.h"
#include "io/modelfile/model_file_writer.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// An int of 32 bits needs at most 11 characters with its sign, so the buffer cannot run out and
// the error code of to_chars is not looked at.
void AppendInt(std::string& text, int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

// The solver's element kinds by node count; null for a count it has none for.
const char* ElementKind(int nodes) {
    switch (nodes) {
    case 3: return "cst_element";
    case 4: return "lsq_element";
    case 6: return "lst_element";
    case 8: return "qsq_element";
    default: return nullptr;
    }
}

}  // namespace

bool CModelFileWriter::WriteNodes() {
    // Fails before the heading goes out; WriteElements instead writes its heading and succeeds
    // without a mesh.
    if (mesh() == nullptr) return false;
    Out("\nnodes:\n");
    std::string line;
    for (int i = kFirstMeshNode; i < mesh()->GetNodeCount(); ++i) {
        const CMeshNode* node = mesh()->GetNode(i);
        line.clear();
        AppendInt(line, i);
        line += " x: ";
        AppendRoundTrip(line, node->x(), kPositionDigits);
        line += " y: ";
        AppendRoundTrip(line, node->y(), kPositionDigits);
        OutLine(line);
    }
    return true;
}

void CModelFileWriter::WriteSharedNodes() {
    if (mesh() == nullptr || settings().groundwater().method != CGroundwaterSettings::kFiniteElement) return;
    GKT_EntityManager& manager = document().GetEntityManager();
    if (!manager.has_entity_of_kind(kTypeJoint) && !manager.has_entity_of_kind(kTypeStructuralInterface)) return;
    Out("\nshared nodes:\n");
    std::vector<int> group;
    std::string line;
    for (int i = kFirstMeshNode; i < mesh()->GetNodeCount(); ++i) {
        // A result of 0 means no partners. Otherwise each entry of the group gets its own row, so
        // three entries give three rows for node i.
        if (mesh()->GetCoincidentGroup(i, group, false) == 0) continue;
        for (const int other : group) {
            line = "node: ";
            AppendInt(line, i);
            line += "   shared: ";
            AppendInt(line, other);
            OutLine(line);
        }
    }
}

bool CModelFileWriter::WriteElements(int stage) {
    Out("\nelements:\n");
    if (mesh() == nullptr) return true;
    const CAnalysisSettings& analysis = settings().analysis();
    double x_min = 0.0, y_min = 0.0, x_max = 0.0, y_max = 0.0;
    const bool search_area = analysis.HasValidSearchArea();
    if (search_area) analysis.GetSearchArea(x_min, y_min, x_max, y_max);
    std::array<int, 8> nodes{};
    std::string line;
    for (int e = 0; e < GetElementCount(); ++e) {
        int material = 0;
        const int count = mesh()->GetElementNodes(e, stage == 0 ? -1 : stage, material, nodes.data(), false);
        const char* kind = ElementKind(count);
        // A skipped element still uses up its number, so the ids written can have gaps.
        if (kind == nullptr) continue;
        if (stage == 0) {
            ++written_element_count_;
        } else {
            int before = 0;
            // After stage 0 an element is listed only when its material goes from 0 to something
            // else: 0 then 3 is written, 3 then 5 is not.
            if (!mesh()->GetElementMaterial(stage - 1, e, before) || before != 0 || material == 0) continue;
        }
        line.clear();
        AppendInt(line, e + 1);
        line += " type: ";
        line += kind;
        line += " nodes: [";
        // Corners and midsides alternate, midside k between corners k and k + 1.
        const int corners = count == 3 || count == 6 ? 3 : 4;
        // The array holds corners first, then midsides, so six nodes go out in the order 0, 3, 1,
        // 4, 2, 5.
        for (int k = 0; k < corners; ++k) {
            if (k > 0) line += ',';
            AppendInt(line, nodes[std::size_t(k)]);
            if (count > corners) {
                line += ',';
                AppendInt(line, nodes[std::size_t(corners + k)]);
            }
        }
        line += "] material: ";
        // Elements with no node in the search area get the elastic material name and are also
        // marked in the mesh, so writing changes mesh state.
        if (search_area && !mesh()->HasNodeInBox(count, nodes.data(), x_min, y_min, x_max, y_max)) {
            line += "elasticSSR_rock";
            mesh()->MarkElement(e);
        } else {
            line += "rock";
        }
        // Material 0 gets this far at stage 0 alone, and is written as 1.
        AppendInt(line, material == 0 ? 1 : material);
        OutLine(line);
    }
    return true;
}
