/*
 * Finds which liner, joint and material records a mesh uses and sets a byte for each. For
 * composite records the mesh tells which are used, MarkRecordLayers follows the indices they name,
 * and MarkInside checks an index before setting its byte. Materials need no such detour: the mesh
 * is asked about each id directly.
 */
#include "model/file/property_marks.h"

#include <algorithm>

#include "mesh/generator/mesh.h"
#include "model/objects/settings/composite_property.h"

bool MarkInside(CPropertyMarks& marks, int index) {
    if (index < 0 || index >= int(marks.size())) return false;
    marks[std::size_t(index)] = 1;
    return true;
}

bool MarkRecordLayers(const std::vector<CCompositeProperty>& records, const std::function<bool(int)>& used,
                      CPropertyMarks& liner_marks, CPropertyMarks& joint_marks) {
    for (int i = 0; i < int(records.size()); ++i) {
        if (!used(i)) continue;
        const CCompositeProperty& record = records[std::size_t(i)];
        bool inside = true;
        for (int k = 0; k < record.GetJointCount() && inside; ++k)
            inside = MarkInside(joint_marks, record.GetJointPropertyIndex(k));
        for (int k = 0; k < record.GetLinerCount() && inside; ++k)
            inside = MarkInside(liner_marks, record.GetLinerPropertyIndex(k));
        if (!inside) {
            // Marks set by earlier records go too, so the caller gets empty lists and not partial
            // ones: with 5 joints, a used record naming joint index 5 empties both.
            liner_marks.clear();
            joint_marks.clear();
            return false;
        }
    }
    return true;
}

void MarkCompositeLayersInUse(const QXMesh* mesh, const std::vector<CCompositeProperty>& structurals, int liner_count,
                              int joint_count, CPropertyMarks& liner_marks, CPropertyMarks& joint_marks) {
    liner_marks.clear();
    joint_marks.clear();
    if (mesh == nullptr || !mesh->HasStructuralInterfaces()) return;
    // The records name liner and joint properties: the marks are theirs.
    liner_marks.assign(std::size_t(std::max(liner_count, 0)), 0);
    // A negative count would become a huge size_t, so it is taken as 0.
    joint_marks.assign(std::size_t(std::max(joint_count, 0)), 0);
    MarkRecordLayers(
        structurals, [&](int i) { return mesh->IsStructuralPropertyUsed(i, false); }, liner_marks, joint_marks);
}

void MarkMaterialsInUse(QXMesh& mesh, int stage_count, int material_count, CPropertyMarks& marks) {
    marks.assign(std::size_t(std::max(material_count, 0)), 0);
    const int stages = std::clamp(stage_count, 0, kStageCount);
    // The mesh keeps the ids in use per stage, rebuilt in one pass over the
    // elements' stage runs when stale.
    for (int k = 0; k < material_count; ++k) {
        // Marks are 0-based and mesh ids 1-based, so marks[2] stands for id 3. The first stage
        // with a hit ends the loop.
        for (int s = 0; s < stages && !marks[std::size_t(k)]; ++s) {
            if (mesh.IsMaterialPresent(k + 1, s)) marks[std::size_t(k)] = 1;
        }
    }
    if (!marks.empty()) marks[0] = 1;
}
