#pragma once

#include <cstdint>
#include <vector>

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
    // How the figure is defined: its radio buttons with the record's value
    // of each, and the edit (with its spin) that only the last one enables.
    struct Method {
        std::vector<std::pair<int, std::int32_t>> radios;
        std::int32_t GKT_ArcOptions::*field;
        int edit;
        int spin;
        double minimum, maximum, step;
    };
    // min_count: the fewest segments the figure takes.
    CArcCircleOptionsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent, int min_count, Method method);
    // The conversion group at the given height of a template.
    static void add_conversion_group(plat::DialogTemplate& t, const char* title, int top);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    // The radio buttons into the record first; nothing changes for a group
    // without one checked.
    void OnOK() override;

private:
    void enable_controls();

    CImageButton buttons_;
    CNumericSpin method_spin_;
    CNumericSpin count_spin_;
    CNumericSpin length_spin_;
    int min_count_;
    Method method_;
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
};

// The Arc Options dialog (circle false) or the Circle Options dialog over
// the parent on a copy of the record: true after OK, with the record as the
// user left it (its circle flag set by the kind); false leaves it as it was.
bool RunArcOptionsDialog(GKT_ArcOptions& options, bool circle, plat::Wnd* parent);
