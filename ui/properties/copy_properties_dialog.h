#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "plat/image_list.h"
#include "ui/properties/property_dialog_helpers.h"

class CMaterialProperties;

// The source's swatch beside its name.
class CSwatchStatic : public plat::ControlWnd {
public:
    void set_colour(plat::Colour colour) { colour_ = colour; }
    plat::Colour colour() const { return colour_; }
    void on_paint(plat::Dc& dc) override;

private:
    plat::Colour colour_ = 0;
};

// Chooses, among the property sets of one kind, those that the shown set's
// values are to be copied to. It only chooses: the opener copies.
class CCopyPropertiesDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10038,
        IDC_FROM = 16377,
        IDC_SWATCH = 16380,
        IDC_TO_LABEL = 16525,
        IDC_LIST = 16524,
        IDC_HINT = 16353,
    };

    // The kind's word with a capital ("Joint") and in lower case ("joint").
    CCopyPropertiesDialog(std::string kind, std::string kind_lower, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Before DoModal: every set's name and colour in table order, and the
    // set whose values are copied.
    void SetNames(const std::vector<std::string>& names, const std::vector<plat::Colour>& colours, int source);
    // After IDOK: one flag a name, 1 for a chosen target; the source's is 0.
    void GetTargets(std::vector<std::uint8_t>& targets) const;

    bool OnInitDialog() override;
    void OnOK() override;

    // The name index of a row of the list, which lacks the source's row.
    int NameIndexOfRow(int row) const { return row < source_ ? row : row + 1; }
    const plat::ImageList& swatches() const { return swatches_; }

private:
    std::string kind_;
    std::string kind_lower_;
    std::vector<std::string> names_;
    std::vector<plat::Colour> colours_;
    int source_ = 0;
    plat::ImageList swatches_;
    std::vector<std::uint8_t> targets_;
    CSwatchStatic source_swatch_;
    CImageButton buttons_;
};

// Asks for a name that differs from every name taken (exactly, letter case
// counting).
class CCopyAsDialog : public CTipsDialog {
public:
    enum : int { IDD = 10059, IDC_NAME = 16044 };

    explicit CCopyAsDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    void OnOK() override;

    std::string m_name;
    std::vector<std::string> m_taken;

private:
    CImageButton buttons_;
};

// Copy To of a table's record source: the records the user chose in
// CCopyPropertiesDialog over the table's entries (never the source), false
// on Cancel.
bool PickCopyTargets(plat::Wnd* owner, const std::string& kind, const std::string& kind_lower,
                     const std::vector<PropertyEntry>& entries, int source, std::vector<std::size_t>& targets);

// Copy To over a table of records that keep their own name and colour and
// take every other value of the source.
template <class Record>
void CopyToKeepingNameAndColour(plat::Wnd* owner, const std::string& kind, const std::string& kind_lower,
                                std::vector<Record>& records, int source) {
    std::vector<std::size_t> targets;
    if (!PickCopyTargets(owner, kind, kind_lower, PropertyEntries(records), source, targets)) return;
    const Record copied = records[std::size_t(source)];
    for (const std::size_t i : targets) {
        Record& target = records[i];
        const std::string name = target.GetName();
        const plat::Colour colour = target.colour;
        target = copied;
        target.SetName(name);
        target.colour = colour;
    }
}

// Copy To over the materials: the chosen ones take the source's hydraulic
// data (hydraulic) or its other properties, and, when the user agrees, the
// rest too.
void CopyMaterialTo(plat::Wnd* owner, std::vector<CMaterialProperties>& materials, int source, bool hydraulic);
