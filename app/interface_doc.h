#pragma once

#include "framework/cad/document/cad_doc.h"

// The model document's first layer: the framework's document whose one
// entity manager starts with the modeler's drawing aids, and the kind of
// input the move modes read.
class CInterfaceDoc : public GKT_Doc {
public:
    static constexpr plat::ClassInfo class_info{"CInterfaceDoc", &GKT_Doc::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // Grid snap toggles with the snap, ortho is on, snapping on and the grid
    // hidden, none of it stored.
    explicit CInterfaceDoc(const GKT_DocServices& services);

    // 1: points are taken as they are clicked; the move modes set others.
    int move_input_kind() const { return move_input_kind_; }
    void set_move_input_kind(int kind) { move_input_kind_ = kind; }

private:
    int move_input_kind_ = 1;
};
