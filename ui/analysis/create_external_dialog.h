#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// Asks, when the external boundary is added around existing excavations,
// which shape to generate around them (or to draw it) and how far out.
class CCreateExternalDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10011,
        IDC_BOUNDARY_TYPE = 16007,
        IDC_FACTOR = 16008,
        IDC_FACTOR_LABEL = 16015,
        IDC_FACTOR_SPIN = 16119,
    };
    // The boundary types, in the list's order.
    enum : int { kBox = 0, kCircle = 1, kHull = 2, kUserDefined = 3 };
    static constexpr double kDefaultFactor = 3.0;
    static constexpr double kLeastFactor = 0.2;
    static constexpr double kGreatestFactor = 1000.0;

    explicit CCreateExternalDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // 0 stands for the default factor.
    void SetExpansionFactor(double factor) { factor_ = factor; }
    void SetBoundaryType(int type) { type_ = type; }
    int GetBoundaryType() const { return type_; }
    double GetExpansionFactor() const { return factor_; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnSelchangeBoundaryType();

private:
    // The factor only matters for a generated shape.
    void enable_factor();

    int type_ = kBox;
    double factor_ = kDefaultFactor;
    CImageButton buttons_;
};
