#include "ui/controls/rich_edit_pane.h"

#include <algorithm>

#include "framework/core/info_document.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

int code_points(const std::string& text) {
    int n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The code point of the UTF-8 sequence at i and its length; a byte that
// starts no valid sequence stands for itself (Windows-1252 text is not
// expected here).
std::size_t decode_utf8(const std::string& text, std::size_t i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > text.size()) {
        cp = c;
        return 1;
    }
    cp = c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            cp = c;
            return 1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    return std::size_t(length);
}

// RTF text: the control characters escaped, other than ASCII as \u.
void append_escaped(std::string& out, const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c == '\t') {
            out += "\\tab ";
            ++i;
        } else if (c == '\r') {
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else {
            char32_t cp = 0;
            i += decode_utf8(text, i, cp);
            // \u takes a signed 16-bit number; beyond the plane its pair.
            const auto unit = [&](unsigned u) { out += "\\u" + std::to_string(int(short(u))) + "?"; };
            if (cp > 0xFFFF) {
                cp -= 0x10000;
                unit(0xD800 + (cp >> 10));
                unit(0xDC00 + (cp & 0x3FF));
            } else {
                unit(cp);
            }
        }
    }
}

constexpr const char* kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\uc1";

void append_title(std::string& rtf, const std::string& title) {
    rtf += "\\pard\\plain\\f0\\fs20\\b ";
    append_escaped(rtf, title);
    rtf += "\\b0\\par\n";
}

void append_line(std::string& rtf, const GKT_InfoLine& line) {
    const char* style = "\\fs16 ";
    switch (line.kind) {
        case GKT_InfoLineKind::title: style = "\\fs24\\b "; break;
        case GKT_InfoLineKind::heading: style = "\\fs20\\b "; break;
        case GKT_InfoLineKind::sub_heading:
        case GKT_InfoLineKind::bold_line: style = "\\fs18\\b "; break;
        case GKT_InfoLineKind::small_heading: style = "\\fs16\\ul "; break;
        case GKT_InfoLineKind::text:
        case GKT_InfoLineKind::run: style = "\\fs18 "; break;
        case GKT_InfoLineKind::small_text: break;
    }
    rtf += "\\pard\\plain\\f0\\li" + std::to_string(std::max(0, int(line.indent_level)) * 360) + style;
    append_escaped(rtf, line.text);
    rtf += "\\par\n";
}

}  // namespace

void CRichEditPane::SetContent(const std::string& text) {
    text_.SetContent(text);
    first_ = 0;
    if (item()) item()->Invalidate();
}

int CRichEditPane::paragraph_start(int paragraph) const {
    int at = 0;
    const auto& paragraphs = text_.paragraphs();
    for (int p = 0; p < paragraph && p < static_cast<int>(paragraphs.size()); ++p) {
        for (const CRichTextCtrl::Run& run : paragraphs[std::size_t(p)].runs) at += code_points(run.text);
        ++at;
    }
    return at;
}

void CRichEditPane::ScrollParagraphs(int delta) {
    const int last = std::max(0, static_cast<int>(text_.paragraphs().size()) - 1);
    first_ = std::clamp(first_ + delta, 0, last);
    if (item()) item()->Invalidate();
}

void CRichEditPane::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect client{0, 0, item()->rect().width(), item()->rect().height()};
    dc.FillSolidRect(client, plat::rgb(255, 255, 255));
    // The sunken border of an edit.
    dc.FillSolidRect({0, 0, client.right, 1}, plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({0, 0, 1, client.bottom}, plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({0, client.bottom - 1, client.right, client.bottom}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect({client.right - 1, 0, client.right, client.bottom}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    const plat::Rect inside{kMargin, kMargin, client.right - kMargin, client.bottom - kMargin};
    if (inside.is_empty() || text_.GetTextLength() == 0) return;
    dc.SaveDC();
    dc.IntersectClipRect(inside);
    text_.FormatRange(dc, paragraph_start(first_), inside, true);
    dc.RestoreDC(-1);
}

void CRichEditPane::on_wheel(const plat::WheelInput& input) { ScrollParagraphs(-input.delta / 120 * 3); }

void CRichEditPane::on_key(const plat::KeyInput& input) {
    if (!input.down) return;
    switch (input.vk) {
        case plat::VK_UP: ScrollParagraphs(-1); break;
        case plat::VK_DOWN: ScrollParagraphs(1); break;
        case plat::VK_PRIOR: ScrollParagraphs(-10); break;
        case plat::VK_NEXT: ScrollParagraphs(10); break;
        case plat::VK_HOME: ScrollParagraphs(-first_); break;
        default: break;
    }
}

std::string PropertySummaryRtf(const std::string& title, const GKT_InfoSection& lines) {
    std::string rtf = kHead;
    append_title(rtf, title);
    for (int p = 0; p <= lines.last_paragraph_index(); ++p)
        for (const GKT_InfoLine& line : lines.get_paragraph(p)->lines()) append_line(rtf, line);
    return rtf + "}";
}

namespace {

void append_message(std::string& rtf, const std::string& message) {
    std::size_t from = 0;
    while (from <= message.size()) {
        const std::size_t end = std::min(message.find('\n', from), message.size());
        GKT_InfoLine line;
        line.kind = GKT_InfoLineKind::small_text;
        line.text = message.substr(from, end - from);
        append_line(rtf, line);
        from = end + 1;
    }
}

}  // namespace

std::string PropertySummaryRtf(const std::string& title, const std::string& message) {
    std::string rtf = kHead;
    append_title(rtf, title);
    append_message(rtf, message);
    return rtf + "}";
}

std::string PropertySummaryRtf(const std::vector<PropertySummarySection>& sections) {
    std::string rtf = kHead;
    for (const PropertySummarySection& section : sections) {
        append_title(rtf, section.title);
        append_message(rtf, section.text);
    }
    return rtf + "}";
}
