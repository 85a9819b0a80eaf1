#pragma once

#include <string>

#include "framework/cad/print/printable_rich_edit.h"

// The printable rich-text box of a property report: the report is built as
// one RTF string, run by run, and loaded into the control at the end.
class CRtfPrintReport : public GKT_PrintableRichEdit {
public:
    CRtfPrintReport();
    ~CRtfPrintReport() override;

    // Starts the string anew: Arial, the default colour, US English.
    void BeginDocument();
    // One run in points at an indent level (-1: none, 0: one step of five
    // blanks, 1: two), on a paragraph of its own when asked; the text is
    // escaped (AppendRtfText).
    void AddText(const std::string& text, int points, int indent_level, bool bold, bool italic, bool underline,
                 bool new_paragraph);
    // The string, its group closed, into the control. The string itself stays
    // open, so that more runs may follow.
    void LoadText();

    // The string as built so far, without its closing brace.
    const std::string& GetRtf() const { return rtf_; }

private:
    std::string rtf_;
};

// The run of the report and of the Info Viewer: a paragraph start when asked,
// the size in half-points, the styles switched on, the escaped text between
// two blanks, and the styles switched off again.
void AppendRtfRun(std::string& rtf, const std::string& text, int points, bool bold, bool italic, bool underline);
// "\\par\\plain\\f3\\fs14" and five blanks per indent level plus one.
void AppendRtfIndentedParagraph(std::string& rtf, int indent_level);
