#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/gdi.h"
#include "plat/types.h"
#include "plat/window.h"

// A rich-text control filled from one string: RTF when the string begins
// with "{\rtf", plain text otherwise. The text is laid out here, through the
// device context's own measuring, so that what is measured on a printer is
// exactly what is drawn there: lines are never cut at a page break and a run
// of pages shows every character once.
//
// Character positions count code points; each break between two paragraphs
// counts as one character, as does a tab or a line break inside a paragraph.
//
// On screen the text is not wrapped: a line ends at a paragraph break or a
// line break, and the control scrolls by whole lines down and by pixels
// across. Lines are measured only as far as they are shown, so a long text
// costs its first screen when it is loaded.
class CRichTextCtrl : public plat::Wnd {
public:
    struct CharFormat {
        std::string face = "Arial";
        int half_points = 20;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool auto_colour = true;  // the default text colour
        plat::Colour colour = 0;
        friend bool operator==(const CharFormat&, const CharFormat&) = default;
    };

    enum class Align : int { left = 0, center = 1, right = 2 };

    // Indents, spacing and tab stops in twips (1/1440 inch).
    struct ParaFormat {
        Align align = Align::left;
        int left_indent = 0;
        int first_indent = 0;  // of the first line, from the left indent
        int right_indent = 0;
        int space_before = 0;
        int space_after = 0;
        std::vector<int> tabs;  // from the left edge; none: every half inch
        friend bool operator==(const ParaFormat&, const ParaFormat&) = default;
    };

    // Text of one format; '\t' is a tab and '\v' a line break.
    struct Run {
        std::string text;
        CharFormat format;
    };

    struct Paragraph {
        std::vector<Run> runs;
        ParaFormat format;
        CharFormat end_format;  // the paragraph mark's, for the height of an empty paragraph
    };

    CRichTextCtrl();
    ~CRichTextCtrl() override;

    // Replaces the whole content. RTF when the text is longer than five
    // characters and begins with "{\rtf" in any letter case.
    void SetContent(const std::string& text);

    const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
    int GetTextLength() const { return length_; }
    // The text without formats: "\n" between paragraphs and for line breaks.
    std::string GetText() const;

    // The format plain text takes.
    void set_default_format(const CharFormat& format) { default_format_ = format; }
    const CharFormat& default_format() const { return default_format_; }

    void LimitText(int limit) { limit_ = limit; }
    int GetLimitText() const { return limit_; }

    // Lays the text out on dc from character `first` into rect, drawing it
    // when render is set, and stops before the line that does not fit or
    // that begins at `last` (-1: the end). Answers the first character not
    // placed (the text length when all were). Some text is always placed
    // when some is left, however small the rectangle.
    int FormatRange(plat::Dc& dc, int first, const plat::Rect& rect, bool render, int last = -1);
    // Forgets the measured widths (they belong to one device).
    void ClearFormatCache();

    // The window: the lines from the first visible one, the selection and,
    // with the focus, the caret.
    void on_paint(plat::Dc& dc) override;
    void on_size(plat::Size size) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& key) override;
    void on_wheel(const plat::WheelInput& wheel) override;
    void on_scroll(plat::ScrollBar bar, int position) override;
    void on_set_focus(bool by_click) override;
    void on_kill_focus() override;
    void on_capture_lost() override { dragging_ = false; }
    bool has_scroll_bars() const override { return true; }

    // A hidden control paints nothing (its parent's background shows).
    void ShowWindow(bool shown);
    bool IsWindowVisible() const { return visible_; }
    // The text cannot be changed by the user; ours never can, the flag is kept.
    void SetReadOnly(bool read_only) { read_only_ = read_only; }
    bool IsReadOnly() const { return read_only_; }
    void SetBackgroundColor(plat::Colour colour);
    plat::Colour GetBackgroundColor() const { return background_; }

    // The selection runs from start to end, the caret at end; end -1 is the
    // end of the text, and both are clamped to the text. start == end: none.
    void SetSel(int start, int end);
    // Ordered: start <= end.
    void GetSel(int& start, int& end) const;
    int GetCaret() const { return caret_; }
    // A hidden selection is kept but not shown.
    void HideSelection(bool hide);
    bool IsSelectionHidden() const { return selection_hidden_; }
    // The selected characters, with "\n" for every break they span.
    std::string GetSelText() const;
    // The selection as text onto the system clipboard; false, with the
    // reason in error, when there is none or it refused the text.
    bool Copy(std::string* error = nullptr);

    // Lines as the screen shows them: one per paragraph and line break.
    int GetLineCount() const { return int(line_starts_.size()); }
    int GetFirstVisibleLine() const { return first_line_; }
    // Scrolls down (negative: up) by lines and right by pixels; the first
    // visible line stays where the last lines still fill the window.
    void LineScroll(int lines, int pixels = 0);
    int GetScrollX() const { return scroll_x_; }
    // The first character of a line (the text length past the last line).
    int LineIndex(int line) const;
    int LineFromChar(int pos) const;
    // The caret's place in client coordinates (its top), and the character
    // nearest to a client point.
    plat::Point PosFromChar(int pos);
    int CharFromPos(plat::Point point);
    // Brings the caret into view.
    void ScrollCaret();

    // The context lines are measured on; not owned; null: one of the
    // control's own at the screen's resolution.
    void set_measure_dc(plat::Dc* dc) { measure_dc_ = dc; }

private:
    friend class CRichTextLayout;
    void set_paragraphs(std::vector<Paragraph> paragraphs);
    int format_range(plat::Dc& dc, int first, const plat::Rect& rect, bool render, int last, bool wrap);
    plat::Dc& measure_dc();
    // The paragraph a line lies in, and the line's end (before its break).
    std::size_t paragraph_of_line(int line) const;
    int line_end(int line) const;
    // Pixels from the line's top to the next line's, with the paragraph's
    // spacing: measured once.
    int line_height(int line);
    // The lines that fit the client area from this one down (at least one).
    int lines_fitting_from(int line);
    int last_first_line();
    // Across the whole line, from its left end.
    int x_of(int line, int pos);
    int char_at_x(int line, int x);
    void set_first_line(int line);
    void update_scroll_bars();
    void move_caret(int pos, bool extend);

    std::vector<Paragraph> paragraphs_;
    std::vector<int> starts_;  // the position of each paragraph
    std::vector<int> line_starts_;  // the position of each screen line
    std::vector<int> line_heights_;  // -1 until measured
    int length_ = 0;
    CharFormat default_format_;
    int limit_ = 32767;
    std::map<std::string, int> widths_;
    std::map<std::string, plat::TextMetrics> metrics_;

    bool visible_ = true;
    bool read_only_ = false;
    plat::Colour background_ = 0xFFFFFF;
    int anchor_ = 0;
    int caret_ = 0;
    bool selection_hidden_ = false;
    bool dragging_ = false;
    int first_line_ = 0;
    int scroll_x_ = 0;
    int widest_ = 0;  // the widest line measured so far
    plat::Dc* measure_dc_ = nullptr;
    std::unique_ptr<plat::Image> measure_image_;
    std::unique_ptr<plat::Dc> own_measure_dc_;
};

// Appends text to an RTF string as the text of a run: backslashes and braces
// get a backslash, tabs become \tab, and every character beyond ASCII is
// written as \u with its signed 16-bit code and a "?" for readers without
// Unicode (two of them for a character beyond 16 bits). Bytes that are not
// UTF-8 are taken as Windows-1252.
void AppendRtfText(std::string& rtf, std::string_view text);

// Reads the RTF the system writes; unknown control words and destinations
// are passed over. Exposed for the control and its tests.
std::vector<CRichTextCtrl::Paragraph> ReadRtf(const std::string& rtf);
