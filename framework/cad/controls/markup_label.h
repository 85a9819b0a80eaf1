#pragma once

#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/types.h"

// A static label whose text may hold inline tags (<b>, <color=red>,
// <size=+2>, <sup> ...). The text is split into text runs and tag runs, and
// the runs are painted one after the other, each tag changing the font,
// colour or position of what follows.
//
// In a dialog the label is a custom control of class "CMarkupLabel" (see
// add_to), which the dialog subclasses in OnInitDialog: the control's text
// is then the label's, and the dialog's font its window font. A plain static
// would have its text drawn as written beneath the label's.
class CMarkupLabel : public plat::ControlWnd {
public:
    enum : unsigned char { text_run = 0, tag_run = 1 };
    static constexpr const char* class_name = "CMarkupLabel";

    struct Run {
        std::string text;       // a tag run: the tag as written ("<Color=")
        std::string parameter;  // what a tag ending in "=" takes, up to ">"
        std::string second;     // in the tag table: the tag's description
        unsigned char kind = text_run;
        std::string written;    // a tag run: all of it as written ("<Color=red>")
    };

    CMarkupLabel();
    ~CMarkupLabel() override;

    // The process's tag table, filled when the first label is made.
    static void RegisterTags();
    static void AddTag(const std::string& tag, const std::string& description);
    static const std::vector<Run>& tags();
    // The colours <color_global=N> picks from.
    static std::vector<plat::Colour>& global_colours();

    // A label control in a dialog template, in dialog units.
    static plat::ControlTemplate& add_to(plat::DialogTemplate& tmpl, int id, std::string text, int x, int y, int cx,
                                         int cy);

    // The subclassed control's text, else the label's own.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // The window's font, which every paint starts from.
    void SetFont(const plat::Font& font) {
        font_ = font;
        font_set_ = true;
    }
    const plat::Font& GetFont() const { return font_; }
    // The colours <color_object=N> picks from.
    std::vector<plat::Colour>& colour_table() { return colours_; }
    void set_ignore_case(bool ignore) { ignore_case_ = ignore; }

    // The runs of the window text, parsed again when the text changed.
    const std::vector<Run>& runs();

    // A subclassed control takes the dialog's font unless one was set.
    void PreSubclassWindow() override;
    void on_paint(plat::Dc& dc) override;
    // The paint of the client rectangle.
    void draw(plat::Dc& dc, const plat::Rect& client);

private:
    struct PaintState;
    void parse();
    // Applies a tag run; false when its parameter is refused.
    bool apply_tag(const Run& run, PaintState& state) const;

    std::string text_;
    std::string parsed_;
    bool parsed_once_ = false;
    std::string standard_face_;
    std::vector<plat::Colour> colours_;
    std::vector<Run> runs_;
    plat::Colour saved_colour_ = 0;
    bool ignore_case_ = true;
    plat::Font font_;
    bool font_set_ = false;
};
