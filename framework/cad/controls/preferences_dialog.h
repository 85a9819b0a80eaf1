#pragma once

#include <string>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"

// The user's Preferences. The caller fills the members before DoModal and
// reads them after OK; Reset only sets its flag, and the caller clears the
// silenced warnings and the Getting Started choice after OK.
class CPreferencesDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10042,
        IDC_AUTHOR = 16806,
        IDC_AUTHOR_LABEL = 16807,
        IDC_COMPANY_LABEL = 16808,
        IDC_COMPANY = 16809,
        IDC_WINDOW_TABS = 16394,
        IDC_XP_MENUS = 16393,
        IDC_VERTEX_COORDINATES = 16764,
        IDC_SEGMENT_LENGTH = 16803,
        IDC_AUTO_LINER_REMOVAL = 16804,
        IDC_PREFER_UNCOMPRESSED = 16907,
        IDC_DXF_ARC = 16630,
        IDC_DXF_EPSILON = 16631,
        IDC_VERTEX_STYLE = 16230,
        IDC_INFOVIEWER = 17093,
        IDC_INFOVIEWER_LABEL = 17094,
        IDC_RESET_LABEL = 16908,
        IDC_RESET = 16909,
    };
    // Vertex styles and Info Viewer choices by their item data.
    enum : int { kVertexCircle = 0, kVertexCross = 1 };
    enum : int { kInfoAll = 0, kInfoVisibleOnly = 1, kInfoNone = 2 };
    static constexpr unsigned kMinArcSegments = 1;
    static constexpr unsigned kMaxArcSegments = 10000;
    static constexpr const char* kEpsilonRange = "DXF epsilon [0,1e300]";
    static constexpr int kMaxTextLength = 254;

    explicit CPreferencesDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    std::string m_author;
    std::string m_company;
    int m_window_tabs = 0;
    int m_xp_menus = 0;
    int m_vertex_coordinates = 0;
    int m_segment_length = 0;
    int m_auto_liner_removal = 1;
    int m_prefer_uncompressed = 0;
    unsigned m_dxf_arc_segments = 16;
    double m_dxf_epsilon = 1e-8;
    int m_vertex_style = kVertexCircle;
    int m_infoviewer_coordinates = kInfoAll;
    bool m_reset = false;

private:
    CImageButton buttons_;
};
