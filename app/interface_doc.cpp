#include "app/interface_doc.h"

#include "framework/cad/drawing/entity_manager.h"

CInterfaceDoc::CInterfaceDoc(const GKT_DocServices& services) : GKT_Doc(services) {
    GKT_EntityManager& manager = get_entity_manager();
    manager.set_grid_snap_toggle(true);
    manager.set_option(kOptionOrtho, kActionOn, false);
    manager.set_snap_mode(kSnapOn);
    manager.set_grid(kGridHidden, false);
}
