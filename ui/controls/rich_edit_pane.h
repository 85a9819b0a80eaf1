#pragma once

#include <string>
#include <vector>

#include "framework/cad/print/rich_text_ctrl.h"
#include "plat/dialog.h"

class GKT_InfoSection;

// A read-only rich edit of a dialog (the staged dialogs' summaries): RTF or
// plain text on white inside a margin, its paragraphs scrolled with the
// wheel and the arrow and page keys.
class CRichEditPane : public plat::ControlWnd {
public:
    static constexpr int kMargin = 4;

    // RTF when it begins with "{\rtf", plain text otherwise; shown from the top.
    void SetContent(const std::string& text);
    CRichTextCtrl& text() { return text_; }
    const CRichTextCtrl& text() const { return text_; }
    // The text without formats, paragraphs separated by "\n".
    std::string GetText() const { return text_.GetText(); }
    int first_paragraph() const { return first_; }
    // Scrolls by paragraphs; the last one stays in view.
    void ScrollParagraphs(int delta);

    void on_paint(plat::Dc& dc) override;
    void on_wheel(const plat::WheelInput& input) override;
    void on_key(const plat::KeyInput& input) override;

private:
    // The character position where a paragraph begins.
    int paragraph_start(int paragraph) const;

    CRichTextCtrl text_;
    int first_ = 0;
};

// The RTF of a property summary: the title in bold at 10 points, then the
// report lines, each kind in its size and style (the property texts at 8
// points, headings bold or underlined), indented by their level. Text is
// escaped for RTF.
std::string PropertySummaryRtf(const std::string& title, const GKT_InfoSection& lines);
// The title, then a message in place of the lines (a summary that cannot be
// made).
std::string PropertySummaryRtf(const std::string& title, const std::string& message);
// Several titled texts one after the other, each title as above.
struct PropertySummarySection {
    std::string title;
    std::string text;
};
std::string PropertySummaryRtf(const std::vector<PropertySummarySection>& sections);
