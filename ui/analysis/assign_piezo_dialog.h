#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/check_list_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/image_list.h"

class CMaterialProperties;

// The materials with their colours and the piezometric line each uses now,
// one tick each: the ticked ones are to take the line just drawn. The opener
// gives the materials before DoModal and reads the ticks after OK.
class CAssignPiezoDialog : public CTipsDialog {
public:
    enum : int { IDD = 10089, IDC_LIST = 16811, IDC_SELECT_ALL = 16632, IDC_CLEAR_ALL = 16633 };
    // The assignment of a material that uses a line of its own per stage.
    static constexpr int kStaged = -1;

    explicit CAssignPiezoDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Each material's name, colour and assignment: kStaged, else the line of
    // the first stage (0 for none).
    void SetMaterials(const std::vector<CMaterialProperties>& materials);
    // One tick a material, after OK.
    void GetAssignments(std::vector<std::uint8_t>& ticks) const { ticks = ticks_; }
    // "None", "Staged Piezo Lines" or "Piezo n".
    static std::string AssignmentText(int assignment);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    CCheckListCtrl& list() { return list_; }

private:
    void tick_all(bool on);

    std::vector<std::string> names_;
    std::vector<plat::Colour> colours_;
    std::vector<int> assignments_;
    std::vector<std::uint8_t> ticks_;
    plat::ImageList swatches_;
    CCheckListCtrl list_;
    CImageButton buttons_;
};

// The dialog over parent on the request's materials: false on Cancel, one
// tick a material in the request after OK.
bool RunAssignPiezoDialog(CAnalysisDialogs::AssignPiezo& request, plat::Wnd* parent);
