#pragma once

#include <cstdint>
#include <vector>

class CCompositeProperty;
class QXMesh;

// Which records of a property table a model uses, one byte per record.
using CPropertyMarks = std::vector<std::uint8_t>;

// The liner layers and slip joints of the structural interfaces that the
// mesh's interface joint elements carry. Both lists end empty without a
// mesh, without interface joints, or when a record names a liner or joint
// outside the lists; otherwise they hold one mark per record of the
// structural table.
void MarkCompositeLayersInUse(const QXMesh* mesh, const std::vector<CCompositeProperty>& structurals,
                              CPropertyMarks& liner_marks, CPropertyMarks& joint_marks);

// Material k (0-based) is in use when an element of the mesh has material
// id k + 1 in one of the first stage_count stages; the first material always
// is. One pass over the elements' stage runs.
void MarkMaterialsInUse(QXMesh& mesh, int stage_count, int material_count, CPropertyMarks& marks);
