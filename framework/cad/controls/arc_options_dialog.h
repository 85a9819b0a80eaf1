#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/numeric_spin.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/entities/polyline_input.h"

// How the boundary drawing mode builds an arc or a circle and into how many
// straight segments it divides it. The caller copies its record into
// m_options before DoModal and takes it back only after IDOK.
class CArcCircleOptionsDialog : public CTipsDialog {
public:
    enum : int {
        IDC_BY_COUNT = 16742,
        IDC_BY_LENGTH = 16743,
        IDC_COUNT = 16744,
        IDC_LENGTH = 16745,
        IDC_COUNT_SPIN = 16748,
        IDC_LENGTH_SPIN = 16749,
    };
    static constexpr const char* kLengthRange = "Segment length (0.0,inf)";

    GKT_ArcOptions m_options;

protected:
    // min_count: the fewest segments the figure takes.
    CArcCircleOptionsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent, int min_count);
    // The conversion group at the given height of a template.
    static void add_conversion_group(plat::DialogTemplate& t, const char* title, int top);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    void OnOK() override;

    // The figure's own method: its radio buttons from and into the record,
    // its edit enabled by them.
    virtual void load_method() = 0;
    virtual void store_method() = 0;
    virtual void enable_method() = 0;
    virtual bool is_method_radio(int id) const = 0;
    void enable_conversion();

    CImageButton buttons_;
    CNumericSpin count_spin_;
    CNumericSpin length_spin_;

private:
    int min_count_;
};

class CArcOptionsDialog : public CArcCircleOptionsDialog {
public:
    enum : int {
        IDD = 10070,
        IDC_THREE_POINTS = 16739,
        IDC_CENTRE_END = 16740,
        IDC_CENTRE_ANGLE = 16741,
        IDC_ANGLE = 16746,
        IDC_ANGLE_SPIN = 16747,
    };
    static constexpr int kMinSegments = 2;
    static constexpr const char* kAngleRange = "Arc angle (-360,360)";
    static constexpr const char* kAngleNotZero = "Arc angle (!0)";

    explicit CArcOptionsDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

protected:
    void DoDataExchange(plat::DataExchange* pDX) override;
    void load_method() override;
    void store_method() override;
    void enable_method() override;
    bool is_method_radio(int id) const override;

private:
    CNumericSpin angle_spin_;
};

class CCircleOptionsDialog : public CArcCircleOptionsDialog {
public:
    enum : int {
        IDD = 10071,
        IDC_CENTRE_POINT = 16751,
        IDC_CENTRE_RADIUS = 16752,
        IDC_RADIUS = 16753,
        IDC_RADIUS_SPIN = 16754,
    };
    static constexpr int kMinSegments = 4;
    static constexpr const char* kRadiusRange = "Circle radius (0.0,inf)";

    explicit CCircleOptionsDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

protected:
    void DoDataExchange(plat::DataExchange* pDX) override;
    void load_method() override;
    void store_method() override;
    void enable_method() override;
    bool is_method_radio(int id) const override;

private:
    CNumericSpin radius_spin_;
};

// The Arc Options dialog (circle false) or the Circle Options dialog over
// the parent on a copy of the record: true after OK, with the record as the
// user left it (its circle flag set by the kind); false leaves it as it was.
bool RunArcOptionsDialog(GKT_ArcOptions& options, bool circle, plat::Wnd* parent);
