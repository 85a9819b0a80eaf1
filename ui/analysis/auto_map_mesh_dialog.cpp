#include "ui/analysis/auto_map_mesh_dialog.h"

CAutoMapMeshDialog::CAutoMapMeshDialog(plat::Wnd* parent) : CHelpLinkNotice(make_template(), parent) {}

plat::DialogTemplate CAutoMapMeshDialog::make_template() {
    return make_notice(IDD, "Automatic Map Mesh", "Click here for more information", 210, 56, 120);
}
