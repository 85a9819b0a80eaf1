#pragma once

#include <array>
#include <string>

#include "plat/dialog.h"
#include "plat/types.h"

// The colour picker of the property dialogs: a button showing the current
// colour that opens a palette of its own, "Default" (the default colour)
// first, then the 40 standard colours and a row for red, green and blue.
// A completed choice tells the dialog through WM_COMMAND with the button's
// id and CPN_SELENDOK.
enum : int { CPN_SELENDOK = 0x0F01 };

// One square a colour in a grid of 8 by 5; a click chooses the colour under it.
class CColourCells : public plat::ControlWnd {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;

    // The colours in the palette's order, left to right, top to bottom.
    static const std::array<plat::Colour, kColumns * kRows>& StandardColours();
    // The square of colour index i, in client coordinates.
    plat::Rect CellRect(int index) const;
    // The index under the point, or -1.
    int IndexAt(plat::Point client) const;

    // The current colour's square is framed.
    void set_current(plat::Colour colour) { current_ = colour; }
    int hot() const { return hot_; }

    void on_paint(plat::Dc& dc) override;
    void on_mouse(const plat::MouseInput& input) override;
    void OnMouseLeave() override;

private:
    plat::Colour current_ = 0;
    int hot_ = -1;
};

// The "Default" row of the palette: the default colour's swatch and its text.
class CDefaultColourButton : public plat::ControlWnd {
public:
    void set_colour(plat::Colour colour) { colour_ = colour; }
    plat::Colour colour() const { return colour_; }
    void DrawItem(plat::DrawItemStruct& item) override;

private:
    plat::Colour colour_ = 0;
};

// The palette. IDOK when a colour was chosen (chosen() tells which).
class CColourPaletteDialog : public plat::Dialog {
public:
    enum : int {
        IDD = 20110,
        IDC_DEFAULT = 20111,
        IDC_CELLS = 20112,
        IDC_RED = 20113,
        IDC_GREEN = 20114,
        IDC_BLUE = 20115,
        IDC_SET = 20116,
    };

    CColourPaletteDialog(plat::Colour current, plat::Colour default_colour, const std::string& default_text,
                         plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template(const std::string& default_text);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    // Enter takes the red, green and blue typed in the row.
    void OnOK() override;
    // A square of the palette was clicked.
    void Choose(plat::Colour colour);

    plat::Colour chosen() const { return chosen_; }
    CColourCells& cells() { return cells_; }

    int m_red = 0, m_green = 0, m_blue = 0;

private:
    plat::Colour current_;
    plat::Colour default_;
    plat::Colour chosen_;
    CColourCells cells_;
    CDefaultColourButton default_button_;
};

class CColourPicker : public plat::ControlWnd {
public:
    CColourPicker() = default;

    void SetColour(plat::Colour colour);
    plat::Colour GetColour() const { return colour_; }
    // Offered first in the palette under the default text.
    void SetDefaultColour(plat::Colour colour) { default_ = colour; }
    plat::Colour GetDefaultColour() const { return default_; }
    void SetDefaultText(const std::string& text) { default_text_ = text; }
    const std::string& GetDefaultText() const { return default_text_; }

    // Shows the palette; on a choice takes the colour, redraws and tells the
    // dialog. True when a colour was chosen.
    bool ChooseColour();

    // A push button of the dialog becomes owner-drawn.
    void PreSubclassWindow() override;
    void DrawItem(plat::DrawItemStruct& item) override;
    bool OnChildNotify(int code) override;

private:
    plat::Colour colour_ = 0;
    plat::Colour default_ = 0;
    std::string default_text_ = "Default";
};

// Binds the picker on the first pass and exchanges its colour.
void DDX_ColourPicker(plat::DataExchange* pDX, int id, CColourPicker& picker, plat::Colour& colour);
