#include "ui/analysis/convert_to_dialog.h"

#include "app/product_resources.h"
#include "plat/image.h"
#include "plat/resources.h"

CConvertToDialog::CConvertToDialog(const plat::ResourceChain* resources, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), resources_(resources) {}

plat::DialogTemplate CConvertToDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Convert To";
    t.size = {186, 78};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "&New Boundary Type:", 7, 9, 70, 8);
    t.add(ControlKind::combo_box, IDC_KIND, "", 80, 7, 99, 80,
          plat::CBS_DROPDOWNLIST | plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS | plat::WS_VSCROLL | plat::WS_TABSTOP);
    t.add(ControlKind::static_text, -1, "Pick a boundary type to convert all selected boundaries to.", 7, 27, 172,
          18);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 73, 57, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 57, 50, 14, plat::WS_TABSTOP);
    return t;
}

unsigned CConvertToDialog::AddCommandOfKind(int kind) {
    switch (kind) {
    case kTypeStage: return QV_CMD_ADD_STAGE;
    case kTypeStructuralInterface: return QV_CMD_ADD_STRUCTURAL_INTERFACE;
    case kTypeJoint: return QV_CMD_ADD_JOINT;
    case kTypePiezometricLine: return QV_CMD_ADD_PIEZOMETRIC_LINE;
    default: return QV_CMD_ADD_MATERIAL;
    }
}

bool CConvertToDialog::OnInitDialog() {
    const bool focus = CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    plat::DlgItem* list = GetDlgItem(IDC_KIND);
    if (!list || !list_.SubclassWindow(list)) return focus;
    for (const Item& item : kItems) list->SetItemData(list->AddString(item.name), item.kind);
    // A kind not in the list (none the program remembers) opens on the first
    // item: OK with nothing selected would convert to no kind at all.
    int selected = 0;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == m_kind) selected = i;
    list->SetCurSel(selected);
    build_images();
    list_.SetImageList(&images_, true);
    return focus;
}

void CConvertToDialog::build_images() {
    images_.Create(16, 15, plat::ImageList::ILC_MASK | plat::ImageList::ILC_COLOR16, int(kItems.size()), 0);
    images_.SetBkColor(plat::GetSysColor(plat::COLOR_WINDOW));
    const plat::Loaded<plat::ToolbarSpec> bar =
        resources_ ? resources_->load_toolbar(QV_IDR_BOUNDARIES_TOOLBAR) : plat::Loaded<plat::ToolbarSpec>{};
    for (const Item& item : kItems) {
        // A missing picture leaves a blank icon, so that each item keeps the
        // icon of its position.
        plat::Image icon(16, 15, plat::kResourceMaskColour);
        const int index = bar ? bar.value->image_index(AddCommandOfKind(item.kind)) : -1;
        if (index >= 0)
            for (int y = 0; y < 15 && y < bar.value->cell.cy; ++y)
                for (int x = 0; x < 16 && x < bar.value->cell.cx; ++x)
                    icon.set_pixel(x, y, bar.value->images.pixel(index * bar.value->cell.cx + x, y));
        images_.Add(icon, plat::kResourceMaskColour);
    }
}

void CConvertToDialog::OnOK() {
    if (const plat::DlgItem* list = GetDlgItem(IDC_KIND); list && list->GetCurSel() >= 0)
        m_kind = static_cast<int>(list->GetItemData(list->GetCurSel()));
    CTipsDialog::OnOK();
}

bool RunConvertToDialog(int& kind, const plat::ResourceChain* resources, plat::Wnd* parent) {
    CConvertToDialog dialog(resources, parent);
    dialog.m_kind = kind;
    if (dialog.DoModal() != plat::IDOK) return false;
    kind = dialog.m_kind;
    return true;
}
