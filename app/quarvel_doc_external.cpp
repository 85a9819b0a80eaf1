#include "app/quarvel_doc.h"

#include <string>
#include <utility>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_external.h"
#include "plat/message_box.h"

bool CQuarvelDoc::AddExternalBoundary(std::unique_ptr<CBound_External> boundary, int kind) {
    if (!boundary || kind < CBound_External::kCreateBox || kind > CBound_External::kCreateUserDefined) return false;
    GKT_EntityManager& manager = get_entity_manager();
    std::string error;
    bool built = true;
    switch (kind) {
    case CBound_External::kCreateBox: built = boundary->CreateBox(manager, error); break;
    case CBound_External::kCreateCircle: built = boundary->CreateCircle(manager, error); break;
    case CBound_External::kCreateHull: built = boundary->CreateHull(manager, error); break;
    default: break;
    }
    if (!built) {
        plat::message_box("Cannot create the external boundary: " + error, std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    CBound_External* external = boundary.get();
    manager.add_entity(boundary.release(), true);
    CheckLargeCoordinates();
    // Only what this edit touched reaches the commit.
    change_flags_.Clear();
    change_flags_.MarkGeometryEdited();
    // A failed commit puts the snapshot back, which takes the boundary away
    // when the snapshot was taken before it.
    const bool snapshot = HasBoundarySnapshot();
    const bool committed = CommitEdit("Add External Boundary");
    if (!committed && !snapshot) manager.remove_entity(external, true);
    return committed;
}
