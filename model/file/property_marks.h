#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CCompositeProperty;
class QXMesh;

// Which records of a property table a model uses, one byte per record.
using CPropertyMarks = std::vector<std::uint8_t>;

// Marks index in the list; false for an index outside it.
bool MarkInside(CPropertyMarks& marks, int index);

// Marks the joints and liners that each record k with used(k) names, in
// lists already sized. False, both lists cleared, at the first record that
// names one outside them.
bool MarkRecordLayers(const std::vector<CCompositeProperty>& records, const std::function<bool(int)>& used,
                      CPropertyMarks& liner_marks, CPropertyMarks& joint_marks);

// The liner layers and slip joints of the structural interfaces that the
// mesh's interface joint elements carry: one mark per liner and per joint
// property of the tables of the counts given. Both lists end empty without
// a mesh, without interface joints, or when a record names a liner or joint
// outside the tables.
void MarkCompositeLayersInUse(const QXMesh* mesh, const std::vector<CCompositeProperty>& structurals, int liner_count,
                              int joint_count, CPropertyMarks& liner_marks, CPropertyMarks& joint_marks);

// Material k (0-based) is in use when an element of the mesh has material
// id k + 1 in one of the first stage_count stages; the first material always
// is. One pass over the elements' stage runs.
void MarkMaterialsInUse(QXMesh& mesh, int stage_count, int material_count, CPropertyMarks& marks);
