#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "ui/properties/equation_picture.h"

class GKT_Units;

// A published parameter set of a sample soil for one permeability model.
struct HydraulicSample {
    static constexpr double kNone = -1000.0;  // a third value the source does not give

    std::string name;
    double first = 0.0, second = 0.0, third = kNone;
    std::string reference;
};

// The model's samples in table order, converted from the Metric MPa system
// into the units; empty for a model without samples.
std::vector<HydraulicSample> HydraulicSamplesOf(int model, const GKT_Units& units);

// Picks the three parameters of a permeability model from sample soils; the
// values may be edited before OK. The third is HydraulicSample::kNone when
// the chosen sample gives none.
class CPickHydraulicSampleDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10058,
        IDC_LIST = 16604,
        IDC_FIRST = 16495,
        IDC_SECOND = 16511,
        IDC_THIRD = 16941,
        IDC_FIRST_LABEL = 16606,
        IDC_SECOND_LABEL = 16607,
        IDC_THIRD_LABEL = 16608,
        IDC_FIRST_UNIT = 16609,
        IDC_SECOND_UNIT = 16612,
        IDC_THIRD_UNIT = 16610,
        IDC_REFERENCE = 16611,
        IDC_BROOKS_EQUATION = 16554,
        IDC_BROOKS_SYMBOLS = 16555,
        IDC_FREDLUND_EQUATION = 16556,
        IDC_FREDLUND_SYMBOLS = 16557,
        IDC_GARDNER_EQUATION = 16558,
        IDC_GARDNER_SYMBOLS = 16559,
        IDC_VAN_GENUCHTEN_EQUATION = 16560,
        IDC_VAN_GENUCHTEN_SYMBOLS = 16561,
    };

    CPickHydraulicSampleDialog(int model, const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;
    void OnSelChange();

    // Pads the names with blanks to one text width (three blanks at least)
    // as measured by the width function.
    static void AlignSampleNames(std::vector<HydraulicSample>& samples,
                                 const std::function<int(const std::string&)>& width);
    // The drawn equation and the meaning of its symbols, shown.
    const CEquationPicture& equation() const { return equation_; }
    const CEquationPicture& symbols() const { return symbols_; }
    // The sample's line of the list.
    static std::string SampleLine(int model, const HydraulicSample& sample);

    double m_first = HydraulicSample::kNone, m_second = HydraulicSample::kNone, m_third = HydraulicSample::kNone;

private:
    void ShowValues();

    int model_;
    const GKT_Units& units_;
    std::vector<HydraulicSample> samples_;
    CImageButton buttons_;
    CEquationPicture equation_, symbols_;
};
