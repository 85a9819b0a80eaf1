#pragma once

#include <functional>
#include <string>

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/numeric_spin.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "ui/controls/colour_picker.h"

class GKT_PrintVariables;

// The list of "$" variables: a double click asks its dialog to insert.
class CVariableList : public CTipsListCtrl {
public:
    void set_on_double_click(std::function<void()> handler) { on_double_click_ = std::move(handler); }
    void on_mouse(const plat::MouseInput& input) override;

private:
    std::function<void()> on_double_click_;
};

// One printed header or footer line: its left, centre and right texts, which
// may hold "$" variables inserted from the list, its font, colour and height.
class CHeaderFooterDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10081,
        IDC_VARIABLES = 16147,
        IDC_LEFT_TEXT = 16791,
        IDC_CENTER_TEXT = 16170,
        IDC_RIGHT_TEXT = 16171,
        IDC_INSERT_LEFT = 16172,
        IDC_INSERT_CENTER = 16175,
        IDC_INSERT_RIGHT = 16176,
        IDC_FONT = 16788,
        IDC_CHANGE_FONT = 16789,
        IDC_COLOUR = 16790,
        IDC_HEIGHT = 16787,
        IDC_HEIGHT_SPIN = 16163,
    };
    static constexpr double kLeastHeight = 0.1;
    static constexpr double kGreatestHeight = 10.0;

    explicit CHeaderFooterDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // "Arial, 8, Bold, Italic" of the current font.
    std::string FontText() const;
    int insert_target() const { return target_; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;

    bool m_header = true;
    std::string m_left;
    std::string m_center;
    std::string m_right;
    std::string m_font_name = "Arial";
    int m_font_size = 8;
    bool m_bold = false;
    bool m_italic = false;
    int m_char_set = 0;
    plat::Colour m_colour = 0;
    double m_height = 0.0;
    const GKT_PrintVariables* m_variables = nullptr;

private:
    void insert();
    void change_font();

    int target_ = 0;
    CVariableList list_;
    CNumericSpin height_spin_;
    CColourPicker colour_;
    CImageButton buttons_;
};

// The dialog on the request's line: false on Cancel, else the line as the
// user left it.
bool RunHeaderFooterDialog(CAnalysisDialogs::HeaderFooter& request, plat::Wnd* parent);
