#pragma once

#include "plat/dialog.h"
#include "ui/analysis/help_link_notice.h"

// Reports that mapped meshing was not applied to every region, with a link
// to the help that explains which regions can be map meshed.
class CAutoMapMeshDialog : public CHelpLinkNotice {
public:
    enum : int { IDD = 10074 };

    explicit CAutoMapMeshDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();
};
