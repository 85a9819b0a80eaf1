#pragma once

#include <map>
#include <string>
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

    // Shows the text from its beginning in the client area.
    void on_paint(plat::Dc& dc) override;

private:
    friend class CRichTextLayout;
    void set_paragraphs(std::vector<Paragraph> paragraphs);

    std::vector<Paragraph> paragraphs_;
    std::vector<int> starts_;  // the position of each paragraph
    int length_ = 0;
    CharFormat default_format_;
    int limit_ = 32767;
    std::map<std::string, int> widths_;
    std::map<std::string, plat::TextMetrics> metrics_;
};

// Reads the RTF the system writes; unknown control words and destinations
// are passed over. Exposed for the control and its tests.
std::vector<CRichTextCtrl::Paragraph> ReadRtf(const std::string& rtf);
