#pragma once

#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/check_list_box.h"
#include "plat/dialog.h"

// Which kinds of boundary the running selection may pick: one checked row
// per kind, in the order the opener added them; an unchecked kind is left
// out of the pick.
class CSelectionFilterDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10044,
        IDC_KINDS = 16226,
        IDC_SELECT_ALL = 16632,
        IDC_CLEAR_ALL = 16633,
    };
    static constexpr const char* kNoneSelectable = "At least one boundary should be selectable";

    explicit CSelectionFilterDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Before DoModal.
    void AddKind(int kind_code, const std::string& name, bool selectable);
    int GetKindCount() const { return static_cast<int>(kinds_.size()); }
    // i from 0 to GetKindCount() - 1.
    int GetKindCode(int i) const { return kinds_.at(static_cast<std::size_t>(i)).code; }
    // The row's check as OK read it.
    bool IsKindSelectable(int i) const { return kinds_.at(static_cast<std::size_t>(i)).selectable; }

    bool OnInitDialog() override;
    // Refuses a list without a checked row, keeping the checks just read.
    void OnOK() override;
    bool OnCommand(int id, int code) override;
    void OnSelectAll() { check_all(plat::BST_CHECKED); }
    void OnClearAll() { check_all(plat::BST_UNCHECKED); }

    plat::CheckListBox& list() { return list_; }

private:
    struct Kind {
        std::string name;
        int code = 0;
        bool selectable = true;
    };
    void check_all(int check);

    std::vector<Kind> kinds_;
    plat::CheckListBox list_;
    CImageButton buttons_;
};

// The provider's dialog over the parent: the request's kinds in their order,
// false on Cancel; after OK each kind's check as the user left it.
bool RunSelectionFilterDialog(CAnalysisDialogs::SelectionFilter& request, plat::Wnd* parent);
