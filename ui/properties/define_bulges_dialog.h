#pragma once

#include <vector>

#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/bolt_properties.h"

// The bulges of a plain strand cable: their kind and their positions along
// the cable, in percent of its length from the face, strictly increasing.
// Edits a copy of the record; only the bulges change.
class CDefineBulgesDialog : public CTipsDialog {
public:
    enum : int { IDD = 10054, IDC_TYPE = 16648, IDC_GRID = 16649, IDC_ADD = 16447, IDC_DELETE = 16291 };

    explicit CDefineBulgesDialog(const CBoltProperties& record, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Read back after IDOK.
    CBoltProperties m_record;

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void OnAddBulge();
    void OnDeleteBulges();

    CGridCtrl& grid() { return grid_; }

private:
    void Renumber();

    CGridCtrl grid_;
    CImageButton buttons_;
};
