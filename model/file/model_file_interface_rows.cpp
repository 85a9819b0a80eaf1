// The interface sections whose rows come from the solver input's data: the
// structural interfaces and composite liners with their mesh rows.

#include <string>
#include <vector>

#include "model/file/model_file_document.h"
#include "model/file/model_file_rows.h"
#include "model/file/model_file_writer.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// The name line and the eleven integers of a composite or structural record.
std::string CompositeRecordLines(const CCompositeProperty& c) {
    std::string text = model_file_rows::OneLineName(c.GetName()) + '\n';
    text += std::to_string(c.GetCompositeType());
    text += ' ' + std::to_string(c.GetJointPropertyIndex(0));
    for (int i = 0; i < CCompositeProperty::kMaxLiners; ++i) text += ' ' + std::to_string(c.GetLinerPropertyIndex(i));
    for (int i = 0; i < CCompositeProperty::kMaxLiners; ++i) text += ' ' + std::to_string(c.GetLinerStageDelay(i));
    text += ' ' + std::to_string(c.GetJointPropertyIndex(1));
    text += '\n';
    return text;
}

}  // namespace

bool CModelFileWriter::WriteStructuralProperties() {
    Out("\nstructural properties:\n");
    for (const CCompositeProperty& s : settings_.model_data().structural_properties) Out(CompositeRecordLines(s));
    return true;
}

// The rows carry the joint numbers that the stage blocks gave the joints.
bool CModelFileWriter::WriteStructuralJoints() {
    if (mesh_ == nullptr || !mesh_->HasStructuralInterfaces()) return true;
    std::vector<int> rows;
    const int count = mesh_->CollectStructuralJoints(rows);
    if (count <= 0) return true;
    Out("\nstructural joints:\n");
    Out(plat::format_c("%d\n", count));
    for (std::size_t r = 0; r + 5 <= rows.size(); r += 5)
        Out(plat::format_c("%d %d %d %d %d\n", rows[r], rows[r + 1], rows[r + 2], rows[r + 3], rows[r + 4]));
    return true;
}

bool CModelFileWriter::WriteCompositeLinerProperties() {
    Out("\ncomposite liner properties:\n");
    for (const CCompositeProperty& c : settings_.model_data().composite_properties) Out(CompositeRecordLines(c));
    return true;
}

// The rows carry the liner and slip joint numbers that the stage blocks gave.
bool CModelFileWriter::WriteCompositeBeams() {
    if (mesh_ == nullptr || !mesh_->HasCompositeLiners()) return true;
    const int stages = settings_.analysis().GetStageCount();
    std::string rows;
    int count = 0;
    for (int i = 0; i < mesh_->GetLinerElementCount(); ++i) {
        const CMeshLinerElement* l = mesh_->GetLinerElement(i);
        if (l == nullptr || !l->IsComposite() || l->joint_attached != 0) continue;
        rows += plat::format_c("%d %d %d %d %d %d %d %d %d", l->number, l->first_node, l->last_node, l->property,
                               l->layer_numbers[0], l->layer_numbers[1], l->layer_numbers[2], l->layer_numbers[3],
                               l->slip_joint_number);
        for (int s = 0; s < stages; ++s) rows += l->IsPresentAt(s) ? " 1" : " 0";
        rows += '\n';
        ++count;
    }
    // The count is that of the rows, so that a reader takes every one.
    Out("\ncomposite beams:\n");
    Out(plat::format_c("%d\n", count));
    Out(rows);
    return true;
}
