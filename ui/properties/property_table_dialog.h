#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "framework/cad/controls/tips_dialog.h"
#include "ui/controls/colour_picker.h"

class GKT_Units;

// What the dialogs of one property table (bolts, liners, joints, materials)
// hold alike: the opener's default colours and used marks beside its copy of
// the records, the shown record's name, the record shown, the tab strip's
// swatches, the colour picker and the image buttons. The records themselves
// and everything else stay with each dialog.
class CPropertyTableDialog : public CTipsDialog {
public:
    int GetCurrentIndex() const { return current_; }
    CColourPicker& picker() { return picker_; }

    // The opener's copies beside the records: each record's default colour
    // and whether the model uses it.
    std::vector<plat::Colour> m_default_colours;
    std::vector<std::uint8_t> m_used;

    // The shown record's name as its control holds it.
    std::string m_name;

protected:
    CPropertyTableDialog(plat::DialogTemplate tmpl, const GKT_Units& units, int initial_index, plat::Wnd* parent)
        : CTipsDialog(std::move(tmpl), parent), units_(units), current_(initial_index) {}

    const GKT_Units& units_;
    int current_;
    CTabColorImageList swatches_;
    CColourPicker picker_;
    CImageButton buttons_;
};
