#include "framework/cad/view/rtf_print_report.h"

#include "framework/cad/print/rich_text_ctrl.h"

namespace {

constexpr const char kIndentStep[] = "     ";

}  // namespace

void AppendRtfRun(std::string& rtf, const std::string& text, int points, bool bold, bool italic, bool underline) {
    rtf += "\\plain\\f3\\fs";
    rtf += std::to_string(points * 2);
    if (bold) rtf += "\\b";
    if (italic) rtf += "\\i";
    if (underline) rtf += "\\ul";
    rtf += ' ';
    AppendRtfText(rtf, text);
    rtf += ' ';
    if (bold) rtf += "\\b0";
    if (italic) rtf += "\\i0";
    if (underline) rtf += "\\ul0";
}

void AppendRtfIndentedParagraph(std::string& rtf, int indent_level) {
    rtf += "\\par\\plain\\f3\\fs14";
    for (int i = 0; i <= indent_level; ++i) rtf += kIndentStep;
}

CRtfPrintReport::CRtfPrintReport() = default;

CRtfPrintReport::~CRtfPrintReport() = default;

void CRtfPrintReport::BeginDocument() {
    rtf_ = "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\farial Arial;}}\n{\\colortbl\\red0\\green0\\blue0;}\n"
           "\\deflang1033";
}

void CRtfPrintReport::AddText(const std::string& text, int points, int indent_level, bool bold, bool italic,
                              bool underline, bool new_paragraph) {
    if (new_paragraph) {
        rtf_ += '\n';
        AppendRtfIndentedParagraph(rtf_, indent_level);
    }
    AppendRtfRun(rtf_, text, points, bold, italic, underline);
}

void CRtfPrintReport::LoadText() { SetContent(rtf_ + "}"); }
