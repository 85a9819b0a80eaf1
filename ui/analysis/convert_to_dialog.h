#pragma once

#include <array>

#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/dialog.h"
#include "plat/image_list.h"

namespace plat {
class ResourceChain;
}

// Asks which kind of boundary every selected boundary becomes: one of five
// kinds, each with its Add button's icon, the one given selected to start
// with.
class CConvertToDialog : public CTipsDialog {
public:
    enum : int { IDD = 10082, IDC_KIND = 16190 };

    struct Item {
        const char* name;
        int kind;
    };
    // In the list's order; each item's data is its kind code.
    static constexpr std::array<Item, 5> kItems{{
        {"Material Boundary", kTypeMaterial},
        {"Stage Boundary", kTypeStage},
        {"Joint Boundary", kTypeJoint},
        {"Structural Interface", kTypeStructuralInterface},
        {"Piezometric Line", kTypePiezometricLine},
    }};

    // resources: where the icons of the boundary toolbar's Add buttons come
    // from (none: no icons).
    explicit CConvertToDialog(const plat::ResourceChain* resources, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The command that adds a kind, whose toolbar button gives its icon.
    static unsigned AddCommandOfKind(int kind);

    bool OnInitDialog() override;
    // The kind becomes the selected item's.
    void OnOK() override;

    // Set before DoModal, read after IDOK.
    int m_kind = kTypeMaterial;

    // One 16 by 15 icon per item, in the items' order, on the window colour.
    const plat::ImageList& images() const { return images_; }
    const CFlatComboBoxEx& list() const { return list_; }

private:
    void build_images();

    const plat::ResourceChain* resources_;
    plat::ImageList images_;
    CFlatComboBoxEx list_;
    CImageButton buttons_;
};

// The provider's dialog over the parent on the kind to convert to: false on
// Cancel, the chosen kind after OK.
bool RunConvertToDialog(int& kind, const plat::ResourceChain* resources, plat::Wnd* parent);
