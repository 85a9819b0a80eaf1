#include "framework/cad/print/rich_text_ctrl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "framework/core/text_utils.h"
#include "plat/clipboard.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "plat/text.h"

namespace {

using Paragraph = CRichTextCtrl::Paragraph;
using CharFormat = CRichTextCtrl::CharFormat;
using ParaFormat = CRichTextCtrl::ParaFormat;

// The length of a valid UTF-8 sequence starting at s[i], 0 when it is not one.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;
    return n;
}

int count_chars(const std::string& text, std::size_t begin, std::size_t end) {
    int n = 0;
    for (std::size_t i = begin; i < end; ++i) n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return n;
}

// The byte offset of character `chars` from begin.
std::size_t advance_chars(const std::string& text, std::size_t begin, int chars) {
    std::size_t i = begin;
    while (i < text.size() && chars > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        --chars;
    }
    return i;
}

void append_text(Paragraph& p, const CharFormat& format, std::string_view text) {
    if (text.empty()) return;
    if (!p.runs.empty() && p.runs.back().format == format) {
        p.runs.back().text += text;
        return;
    }
    // A report's paragraph has its indent and its text.
    if (p.runs.empty()) p.runs.reserve(2);
    p.runs.push_back({std::string(text), format});
}

// The characters that stand for themselves in RTF: printable ASCII but the
// backslash and the braces.
struct PlainRtfCharacters {
    bool plain[256] = {};
    constexpr PlainRtfCharacters() {
        for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '\\' && c != '{' && c != '}';
    }
    bool operator()(char c) const { return plain[static_cast<unsigned char>(c)]; }
};
constexpr PlainRtfCharacters is_plain_rtf;

class RtfReader {
public:
    explicit RtfReader(const std::string& rtf) : in_(rtf) {}

    std::vector<Paragraph> read() {
        // About one paragraph a source line: the vector grows once or not at all.
        paragraphs_.reserve(std::size_t(std::count(in_.begin(), in_.end(), '\n')) + 1);
        State state;
        state.cf.half_points = 24;
        state.cf.face.clear();  // the document's default font
        std::vector<State> stack;
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                stack.push_back(state);
                continue;
            }
            if (c == '}') {
                ++pos_;
                end_destination(state);
                // The document's group ends: its last paragraph has this format.
                if (stack.size() == 1) {
                    tail_ = state;
                    closed_ = true;
                }
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                continue;
            }
            if (c == '\\') {
                control(state);
                continue;
            }
            if (c != '\r' && c != '\n' && c != '\t' && static_cast<unsigned char>(c) < 0x80) {
                // A stretch of plain characters is one piece of text.
                std::size_t end = pos_ + 1;
                while (end < in_.size() && is_plain(in_[end])) ++end;
                text(state, std::string_view(in_).substr(pos_, end - pos_));
                pos_ = end;
                continue;
            }
            ++pos_;
            if (c == '\r' || c == '\n') continue;
            if (c == '\t') {
                text(state, "\t");
                continue;
            }
            // Bytes beyond ASCII: UTF-8 when they form it, else Windows-1252.
            const std::size_t n = utf8_sequence(in_, pos_ - 1);
            if (n > 1) {
                text(state, std::string_view(in_).substr(pos_ - 1, n));
                pos_ += n - 1;
            } else {
                std::string s;
                append_utf8(s, cp1252_to_unicode(static_cast<unsigned char>(c)));
                text(state, s);
            }
        }
        if (!current_.runs.empty() || paragraphs_.empty()) finish_paragraph(closed_ ? tail_ : state);
        return std::move(paragraphs_);
    }

private:
    enum class Dest { body, font_table, colour_table, skip };

    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    static bool is_plain(char c) { return is_plain_rtf(c); }

    struct State {
        CharFormat cf;
        ParaFormat pf;
        Dest dest = Dest::body;
        int uc = 1;  // characters that stand in for a \u character
    };

    void control(State& state) {
        ++pos_;  // the backslash
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!is_letter(c)) {
            ++pos_;
            switch (c) {
                case '\\':
                case '{':
                case '}': text(state, std::string_view(&in_[pos_ - 1], 1)); break;
                case '~': text(state, "\xC2\xA0"); break;
                case '_': text(state, "\xE2\x80\x91"); break;
                case '\'': hex_byte(state); break;
                case '*': state.dest = Dest::skip; break;
                case '\r':
                case '\n': paragraph(state); break;
                default: break;  // \- optional hyphen, \| \: and others
            }
            return;
        }
        const std::size_t word_begin = pos_;
        while (pos_ < in_.size() && is_letter(in_[pos_])) ++pos_;
        const std::string word = in_.substr(word_begin, pos_ - word_begin);
        bool has_param = false;
        long param = 0;
        if (pos_ < in_.size() && (in_[pos_] == '-' || is_digit(in_[pos_]))) {
            const std::size_t num_begin = pos_;
            const bool negative = in_[pos_] == '-';
            if (negative) ++pos_;
            while (pos_ < in_.size() && is_digit(in_[pos_]) && pos_ - num_begin < 11) param = param * 10 + (in_[pos_++] - '0');
            if (negative) param = -param;
            has_param = true;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        keyword(state, word, has_param, param);
    }

    void keyword(State& state, const std::string& w, bool has_param, long param) {
        if (state.dest == Dest::skip) return;
        const bool on = !has_param || param != 0;
        // The words of every run first: a long report has several a line.
        if (state.dest == Dest::body && body_format(state, w, has_param, param, on)) return;
        static const std::set<std::string> skipped = {
            "info",      "stylesheet",  "pict",    "object",    "header",       "headerl",   "headerr",
            "headerf",   "footer",      "footerl", "footerr",   "footerf",      "footnote",  "listtable",
            "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
            "latentstyles", "datastore", "filetbl", "revtbl", "fldinst", "nonshppict", "shp", "title",
            "author", "operator", "company", "comment", "subject", "keywords", "doccomm"};
        if (skipped.count(w)) {
            state.dest = Dest::skip;
            return;
        }
        if (w == "fonttbl") {
            state.dest = Dest::font_table;
            return;
        }
        if (w == "colortbl") {
            state.dest = Dest::colour_table;
            colour_pending_ = false;
            return;
        }
        if (state.dest == Dest::font_table) {
            if (w == "f") {
                font_number_ = param;
                font_name_.clear();
            }
            return;
        }
        if (state.dest == Dest::colour_table) {
            const unsigned v = unsigned(std::clamp(param, 0L, 255L));
            if (w == "red") red_ = v, colour_pending_ = true;
            if (w == "green") green_ = v, colour_pending_ = true;
            if (w == "blue") blue_ = v, colour_pending_ = true;
            return;
        }
        if (w == "line") {
            text(state, "\v");
        } else if (w == "tab") {
            text(state, "\t");
        } else if (w == "pard") {
            state.pf = ParaFormat();
        } else if (w == "ulnone") {
            state.cf.underline = false;
        } else if (w == "deff") {
            default_font_ = param;
        } else if (w == "cf") {
            if (param > 0 && std::size_t(param) < colours_.size() && colours_[std::size_t(param)].first) {
                state.cf.auto_colour = false;
                state.cf.colour = colours_[std::size_t(param)].second;
            } else {
                state.cf.auto_colour = true;
                state.cf.colour = 0;
            }
        } else if (w == "ql" || w == "qj") {
            state.pf.align = CRichTextCtrl::Align::left;
        } else if (w == "qc") {
            state.pf.align = CRichTextCtrl::Align::center;
        } else if (w == "qr") {
            state.pf.align = CRichTextCtrl::Align::right;
        } else if (w == "li") {
            state.pf.left_indent = int(param);
        } else if (w == "fi") {
            state.pf.first_indent = int(param);
        } else if (w == "ri") {
            state.pf.right_indent = int(param);
        } else if (w == "sb") {
            state.pf.space_before = int(std::max(0L, param));
        } else if (w == "sa") {
            state.pf.space_after = int(std::max(0L, param));
        } else if (w == "tx") {
            if (param > 0) state.pf.tabs.push_back(int(param));
        } else if (w == "uc") {
            state.uc = int(std::clamp(param, 0L, 10L));
        } else if (w == "u") {
            long cp = param < 0 ? param + 65536 : param;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // The first half of a character beyond 16 bits: the second follows.
                flush_high_surrogate(state);
                high_surrogate_ = char32_t(cp);
                skip_fallback(state.uc);
                return;
            }
            if (cp >= 0xDC00 && cp <= 0xDFFF && high_surrogate_ != 0) {
                cp = 0x10000 + ((long(high_surrogate_) - 0xD800) << 10) + (cp - 0xDC00);
                high_surrogate_ = 0;
            }
            if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            std::string s;
            append_utf8(s, char32_t(cp));
            text(state, s);
            skip_fallback(state.uc);
        } else if (w == "emdash") {
            text(state, "\xE2\x80\x94");
        } else if (w == "endash") {
            text(state, "\xE2\x80\x93");
        } else if (w == "bullet") {
            text(state, "\xE2\x80\xA2");
        } else if (w == "lquote") {
            text(state, "\xE2\x80\x98");
        } else if (w == "rquote") {
            text(state, "\xE2\x80\x99");
        } else if (w == "ldblquote") {
            text(state, "\xE2\x80\x9C");
        } else if (w == "rdblquote") {
            text(state, "\xE2\x80\x9D");
        }
    }

    // The paragraph break and the character formats; false for other words.
    bool body_format(State& state, const std::string& w, bool has_param, long param, bool on) {
        // By length first: most words of a run are one or two letters.
        switch (w.size()) {
            case 1:
                if (w[0] == 'f') {
                    // A number the table does not declare shows in the default font.
                    state.cf.face = font_face(param, std::string());
                } else if (w[0] == 'b') {
                    state.cf.bold = on;
                } else if (w[0] == 'i') {
                    state.cf.italic = on;
                } else {
                    return false;
                }
                return true;
            case 2:
                if (w == "fs") {
                    state.cf.half_points = has_param && param > 0 ? int(std::min(param, 3276L)) : 24;
                } else if (w == "ul") {
                    state.cf.underline = on;
                } else {
                    return false;
                }
                return true;
            case 3:
                if (w != "par") return false;
                paragraph(state);
                return true;
            case 5:
                if (w != "plain") return false;
                state.cf = CharFormat();
                state.cf.half_points = 24;
                state.cf.face.clear();
                return true;
            default: return false;
        }
    }

    // A first half of a character with no second half stands for nothing known.
    void flush_high_surrogate(State& state) {
        if (high_surrogate_ == 0) return;
        high_surrogate_ = 0;
        emit(state, "\xEF\xBF\xBD");
    }

    // The characters after a \u that readers without Unicode would show.
    void skip_fallback(int count) {
        while (count > 0 && pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{' || c == '}') return;
            if (c == '\\') {
                if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
                    pos_ = std::min(in_.size(), pos_ + 4);
                } else {
                    std::size_t p = pos_ + 1;
                    if (p < in_.size() && std::isalpha(static_cast<unsigned char>(in_[p]))) {
                        while (p < in_.size() && std::isalpha(static_cast<unsigned char>(in_[p]))) ++p;
                        while (p < in_.size() && (in_[p] == '-' || std::isdigit(static_cast<unsigned char>(in_[p])))) ++p;
                        if (p < in_.size() && in_[p] == ' ') ++p;
                    } else {
                        ++p;
                    }
                    pos_ = p;
                }
            } else if (c != '\r' && c != '\n') {
                ++pos_;
            } else {
                ++pos_;
                continue;
            }
            --count;
        }
    }

    void hex_byte(State& state) {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
            const char h = plat::lower_ascii(in_[pos_++]);
            value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
            ++digits;
        }
        if (digits == 0) return;
        std::string s;
        append_utf8(s, cp1252_to_unicode(static_cast<unsigned char>(value)));
        text(state, s);
    }

    void text(State& state, std::string_view s) {
        flush_high_surrogate(state);
        emit(state, s);
    }

    void emit(State& state, std::string_view s) {
        switch (state.dest) {
            case Dest::body:
                // The default font, once, for the text of this group.
                if (state.cf.face.empty()) state.cf.face = font_face(default_font_, "Arial");
                append_text(current_, state.cf, s);
                break;
            case Dest::font_table:
                for (char c : s) {
                    if (c == ';') {
                        if (font_number_ >= 0) fonts_[font_number_] = trimmed(font_name_);
                        font_name_.clear();
                    } else {
                        font_name_ += c;
                    }
                }
                break;
            case Dest::colour_table:
                for (char c : s)
                    if (c == ';') {
                        colours_.emplace_back(colour_pending_, plat::rgb(red_, green_, blue_));
                        red_ = green_ = blue_ = 0;
                        colour_pending_ = false;
                    }
                break;
            case Dest::skip: break;
        }
    }

    void end_destination(State& state) {
        if (state.dest == Dest::font_table && !font_name_.empty() && font_number_ >= 0) {
            fonts_[font_number_] = trimmed(font_name_);
            font_name_.clear();
        }
    }

    void paragraph(State& state) {
        if (state.dest != Dest::body) return;
        flush_high_surrogate(state);
        finish_paragraph(state);
    }

    CharFormat resolved(CharFormat f) const {
        if (f.face.empty()) f.face = font_face(default_font_, "Arial");
        return f;
    }

    void finish_paragraph(const State& state) {
        current_.format = state.pf;
        current_.end_format = resolved(state.cf);
        paragraphs_.push_back(std::move(current_));
        current_ = Paragraph();
    }

    std::string font_face(long number, const std::string& fallback) const {
        const auto it = fonts_.find(number);
        return it != fonts_.end() && !it->second.empty() ? it->second : fallback;
    }

    static std::string trimmed(const std::string& s) {
        const std::size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    }

    const std::string& in_;
    std::size_t pos_ = 0;
    State tail_;
    bool closed_ = false;
    std::vector<Paragraph> paragraphs_;
    Paragraph current_;
    std::map<long, std::string> fonts_;
    long font_number_ = -1;
    std::string font_name_;
    long default_font_ = 0;
    std::vector<std::pair<bool, plat::Colour>> colours_;  // defined, colour
    unsigned red_ = 0, green_ = 0, blue_ = 0;
    bool colour_pending_ = false;
    char32_t high_surrogate_ = 0;
};

bool starts_with_rtf(const std::string& text) {
    if (text.size() <= 5) return false;
    static const char opener[] = "{\\rtf";
    for (int i = 0; i < 5; ++i)
        if (plat::lower_ascii(text[std::size_t(i)]) != opener[i]) return false;
    return true;
}

std::vector<Paragraph> plain_paragraphs(const std::string& text, const CharFormat& format) {
    std::vector<Paragraph> out(1);
    std::size_t i = 0, begin = 0;
    auto flush = [&](std::size_t end) {
        append_text(out.back(), format, text.substr(begin, end - begin));
        out.back().end_format = format;
    };
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            flush(i);
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            begin = i;
            out.emplace_back();
        } else {
            ++i;
        }
    }
    flush(text.size());
    return out;
}

}  // namespace

std::vector<CRichTextCtrl::Paragraph> ReadRtf(const std::string& rtf) { return RtfReader(rtf).read(); }

// One paragraph's lines, one at a time, from a character that begins a line.
class CRichTextLayout {
public:
    struct Item {
        int run = 0;
        std::size_t byte_begin = 0, byte_end = 0;
        int char_begin = 0;  // in the paragraph
        int chars = 0;
        int x = 0;
        int width = 0;
        bool space = false;
        bool tab = false;
    };
    struct Line {
        std::vector<Item> items;
        int char_begin = 0;
        int char_end = 0;
        int ascent = 0;
        int descent = 0;
        int indent = 0;     // where the line starts, from the left edge
        int right = 0;      // where it must end
        int content = 0;    // the right end of the last item that is not a space
    };

    // Without wrap a line ends only at a break: it may run past width.
    CRichTextLayout(CRichTextCtrl& ctrl, plat::Dc& dc, const Paragraph& p, int start_char, int width,
                    bool wrap = true)
        : ctrl_(ctrl), dc_(dc), p_(p), width_(width), dpi_(std::max(1, dc.GetDeviceCaps(plat::LOGPIXELSX))),
          wrap_(wrap) {
        build_pieces(start_char);
    }

    // The width of an item's first chars characters.
    int prefix_width(const Item& item, int chars) {
        if (chars <= 0) return 0;
        if (chars >= item.chars || item.tab) return item.width;
        if (item.space) return int((long long)(item.width) * chars / std::max(1, item.chars));
        const std::string& t = p_.runs[std::size_t(item.run)].text;
        const std::size_t cut = advance_chars(t, item.byte_begin, chars);
        return measure(p_.runs[std::size_t(item.run)].format, t.substr(item.byte_begin, cut - item.byte_begin));
    }

    bool done() { return !more(next_) && emitted_; }

    Line next_line() {
        Line line;
        const bool first = !emitted_ && start_char_ == 0;
        emitted_ = true;
        line.indent = std::max(0, twips(p_.format.left_indent + (first ? p_.format.first_indent : 0)));
        line.right = std::max(line.indent + 1, width_ - std::max(0, twips(p_.format.right_indent)));
        int x = line.indent;
        line.char_begin = more(next_) ? pieces_[next_].char_begin : total_chars_;
        bool has_content = false;
        while (more(next_)) {
            Item piece = pieces_[next_];
            const char kind = piece_kind(piece);
            if (kind == ' ') {
                piece.x = x;
                x += piece.width;
                line.items.push_back(piece);
                ++next_;
                continue;
            }
            if (kind == '\v') {
                piece.x = x;
                piece.width = 0;
                line.items.push_back(piece);
                ++next_;
                break;
            }
            if (kind == '\t') {
                const int stop = next_tab_stop(x);
                if (wrap_ && has_content && stop > line.right) break;
                piece.x = x;
                piece.width = stop - x;
                piece.tab = true;
                x = stop;
                line.items.push_back(piece);
                has_content = true;
                ++next_;
                continue;
            }
            // A word: the text pieces up to the next space, tab or break,
            // whatever their formats, stay together when they can.
            std::size_t end = next_;
            int word = 0;
            while (more(end) && piece_kind(pieces_[end]) == 'w') word += pieces_[end++].width;
            if (!wrap_ || x + word <= line.right) {
                for (; next_ < end; ++next_) {
                    Item w = pieces_[next_];
                    w.x = x;
                    x += w.width;
                    line.items.push_back(w);
                }
                has_content = true;
                line.content = x;
                continue;
            }
            if (has_content) break;
            // Wider than the line: as many characters as fit, at least one.
            split_word(line, x, end);
            has_content = true;
            break;
        }
        for (const Item& item : line.items) {
            if (!item.space) line.content = std::max(line.content, item.x + item.width);
            const plat::TextMetrics& tm = metrics(p_.runs[std::size_t(item.run)].format);
            line.ascent = std::max(line.ascent, tm.ascent);
            line.descent = std::max(line.descent, tm.descent);
        }
        if (line.items.empty()) {
            const plat::TextMetrics& tm = metrics(p_.runs.empty() ? p_.end_format : p_.runs.front().format);
            line.ascent = tm.ascent;
            line.descent = tm.descent;
        }
        line.char_end = more(next_) ? pieces_[next_].char_begin : total_chars_;
        return line;
    }

    int twips(int value) const { return int((long long)(value) * dpi_ / 1440); }

    plat::Font font_of(const CharFormat& f) const {
        plat::Font font;
        font.face = f.face;
        const long long n = (long long)(dc_.GetDeviceCaps(plat::LOGPIXELSY)) * f.half_points;
        font.height = -int((n + 72) / 144);
        font.weight = f.bold ? plat::FW_BOLD : plat::FW_NORMAL;
        font.italic = f.italic;
        font.underline = f.underline;
        return font;
    }

private:
    char piece_kind(const Item& item) const {
        if (item.space) return ' ';
        const char c = p_.runs[std::size_t(item.run)].text[item.byte_begin];
        return c == '\t' ? '\t' : c == '\v' ? '\v' : 'w';
    }

    static std::string key_of(const CharFormat& f, int dpi) {
        return f.face + '\x1f' + std::to_string(f.half_points) + (f.bold ? "b" : "") + (f.italic ? "i" : "") +
               (f.underline ? "u" : "") + '\x1f' + std::to_string(dpi) + '\x1f';
    }

    int measure(const CharFormat& f, const std::string& text) {
        const std::string key = key_of(f, dpi_) + text;
        const auto it = ctrl_.widths_.find(key);
        if (it != ctrl_.widths_.end()) return it->second;
        dc_.SelectObject(font_of(f));
        const int w = dc_.GetTextExtent(text).cx;
        ctrl_.widths_.emplace(key, w);
        return w;
    }

    const plat::TextMetrics& metrics(const CharFormat& f) {
        const std::string key = key_of(f, dpi_);
        auto it = ctrl_.metrics_.find(key);
        if (it == ctrl_.metrics_.end()) {
            dc_.SelectObject(font_of(f));
            it = ctrl_.metrics_.emplace(key, dc_.GetTextMetrics()).first;
        }
        return it->second;
    }

    int next_tab_stop(int x) const {
        for (int t : p_.format.tabs)
            if (twips(t) > x) return twips(t);
        const int step = std::max(1, twips(720));
        return (x / step + 1) * step;
    }

    // The paragraph is split into words, runs of spaces, tabs and breaks
    // from start_char on, as far as the lines need them: a page that ends
    // early in a long paragraph measures no more than it shows.
    void build_pieces(int start_char) { start_char_ = start_char; }

    // True when piece k exists, splitting more of the paragraph if needed.
    bool more(std::size_t k) {
        while (pieces_.size() <= k) {
            if (scan_run_ >= p_.runs.size()) {
                total_chars_ = scan_chars_;
                return false;
            }
            const std::string& t = p_.runs[scan_run_].text;
            if (scan_byte_ >= t.size()) {
                ++scan_run_;
                scan_byte_ = 0;
                continue;
            }
            const std::size_t i = scan_byte_;
            const char c = t[i];
            std::size_t j = i + 1;
            if (c == ' ') {
                while (j < t.size() && t[j] == ' ') ++j;
            } else if (c != '\t' && c != '\v') {
                while (j < t.size() && t[j] != ' ' && t[j] != '\t' && t[j] != '\v') ++j;
            }
            Item item;
            item.run = int(scan_run_);
            item.byte_begin = i;
            item.byte_end = j;
            item.char_begin = scan_chars_;
            item.chars = count_chars(t, i, j);
            item.space = c == ' ';
            scan_chars_ += item.chars;
            scan_byte_ = j;
            if (item.char_begin + item.chars <= start_char_) continue;
            if (item.char_begin < start_char_) {
                // The line begins inside this piece.
                const int skip = start_char_ - item.char_begin;
                item.byte_begin = advance_chars(t, item.byte_begin, skip);
                item.char_begin = start_char_;
                item.chars -= skip;
            }
            if (c != '\t' && c != '\v')
                item.width = measure(p_.runs[scan_run_].format, t.substr(item.byte_begin, item.byte_end - item.byte_begin));
            pieces_.push_back(item);
        }
        return true;
    }

    void split_word(Line& line, int x, std::size_t end) {
        const int room = line.right - x;
        int used = 0;
        while (next_ < end) {
            Item& piece = pieces_[next_];
            if (used + piece.width <= room) {
                Item w = piece;
                w.x = x + used;
                used += w.width;
                line.items.push_back(w);
                ++next_;
                continue;
            }
            // The longest start of this piece that fits; one character when
            // the line has nothing yet.
            const std::string& t = p_.runs[std::size_t(piece.run)].text;
            const CharFormat& f = p_.runs[std::size_t(piece.run)].format;
            int lo = line.items.empty() ? 1 : 0, hi = piece.chars - 1;
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                const std::size_t cut = advance_chars(t, piece.byte_begin, mid);
                if (used + measure(f, t.substr(piece.byte_begin, cut - piece.byte_begin)) <= room)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            if (lo >= piece.chars) {
                Item w = piece;
                w.x = x + used;
                line.items.push_back(w);
                ++next_;
                return;
            }
            if (lo > 0) {
                Item head = piece;
                head.byte_end = advance_chars(t, piece.byte_begin, lo);
                head.chars = lo;
                head.x = x + used;
                head.width = measure(f, t.substr(head.byte_begin, head.byte_end - head.byte_begin));
                line.items.push_back(head);
                piece.byte_begin = head.byte_end;
                piece.char_begin += lo;
                piece.chars -= lo;
                piece.width = measure(f, t.substr(piece.byte_begin, piece.byte_end - piece.byte_begin));
            }
            return;
        }
    }

    CRichTextCtrl& ctrl_;
    plat::Dc& dc_;
    const Paragraph& p_;
    int width_;
    int dpi_;
    std::vector<Item> pieces_;
    std::size_t next_ = 0;
    int start_char_ = 0;
    int total_chars_ = 0;
    std::size_t scan_run_ = 0;
    std::size_t scan_byte_ = 0;
    int scan_chars_ = 0;
    bool emitted_ = false;
    bool wrap_ = true;
};

CRichTextCtrl::CRichTextCtrl() { set_paragraphs(plain_paragraphs(std::string(), default_format_)); }

CRichTextCtrl::~CRichTextCtrl() = default;

void CRichTextCtrl::SetContent(const std::string& text) {
    set_paragraphs(starts_with_rtf(text) ? ReadRtf(text) : plain_paragraphs(text, default_format_));
}

void CRichTextCtrl::set_paragraphs(std::vector<Paragraph> paragraphs) {
    if (paragraphs.empty()) paragraphs.emplace_back();
    paragraphs_ = std::move(paragraphs);
    starts_.clear();
    line_starts_.clear();
    int pos = 0;
    for (const Paragraph& p : paragraphs_) {
        starts_.push_back(pos);
        line_starts_.push_back(pos);
        for (const Run& r : p.runs) {
            for (const char c : r.text) {
                if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
                ++pos;
                if (c == '\v') line_starts_.push_back(pos);
            }
        }
        ++pos;  // the break after it
    }
    length_ = pos - 1;
    line_heights_.assign(line_starts_.size(), -1);
    anchor_ = caret_ = 0;
    first_line_ = 0;
    scroll_x_ = 0;
    widest_ = 0;
    ClearFormatCache();
    update_scroll_bars();
    Invalidate();
}

std::string CRichTextCtrl::GetText() const {
    std::string out;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i > 0) out += '\n';
        for (const Run& r : paragraphs_[i].runs)
            for (char c : r.text) out += c == '\v' ? '\n' : c;
    }
    return out;
}

void CRichTextCtrl::ClearFormatCache() {
    widths_.clear();
    metrics_.clear();
}

int CRichTextCtrl::FormatRange(plat::Dc& dc, int first, const plat::Rect& rect, bool render, int last) {
    return format_range(dc, first, rect, render, last, true);
}

int CRichTextCtrl::format_range(plat::Dc& dc, int first, const plat::Rect& rect, bool render, int last, bool wrap) {
    int pos = std::clamp(first, 0, length_);
    if (pos >= length_) return length_;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    std::size_t p = std::size_t(it - starts_.begin()) - 1;
    int offset = pos - starts_[p];
    const int chars = (p + 1 < starts_.size() ? starts_[p + 1] - 1 : length_) - starts_[p];
    // The break after a paragraph begins the next one.
    if (offset >= chars && chars > 0 && p + 1 < starts_.size()) ++p, offset = 0;
    const int width = std::max(1, rect.width());
    const int saved = dc.SaveDC();
    if (render) {
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SetTextAlign(plat::TA_LEFT | plat::TA_BASELINE);
    }
    const plat::Colour text_colour = dc.GetTextColor();
    int y = rect.top;
    bool placed = false;
    int result = length_;
    for (; p < paragraphs_.size(); ++p, offset = 0) {
        const Paragraph& para = paragraphs_[p];
        CRichTextLayout layout(*this, dc, para, offset, width, wrap);
        bool first_line = offset == 0;
        bool stopped = false;
        while (!layout.done()) {
            const CRichTextLayout::Line line = layout.next_line();
            const int start = starts_[p] + line.char_begin;
            const int top = y + (first_line ? layout.twips(para.format.space_before) : 0);
            const int height = line.ascent + line.descent;
            if ((last >= 0 && start >= last) || (placed && top + height > rect.bottom)) {
                result = start;
                stopped = true;
                break;
            }
            if (render) {
                int shift = 0;
                const int room = line.right - line.indent, used = line.content - line.indent;
                if (para.format.align == Align::center) shift = std::max(0, (room - used) / 2);
                if (para.format.align == Align::right) shift = std::max(0, room - used);
                // Neighbouring pieces of one run are drawn as one text.
                for (std::size_t i = 0; i < line.items.size();) {
                    // Spaces only move the pen: a text never begins with one.
                    if (line.items[i].space || line.items[i].tab) {
                        ++i;
                        continue;
                    }
                    const CRichTextLayout::Item& item = line.items[i];
                    std::size_t j = i + 1;
                    std::size_t byte_end = item.byte_end;
                    if (!item.tab) {
                        while (j < line.items.size() && !line.items[j].tab && line.items[j].run == item.run &&
                               line.items[j].byte_begin == byte_end) {
                            byte_end = line.items[j].byte_end;
                            ++j;
                        }
                    }
                    const Run& run = para.runs[std::size_t(item.run)];
                    std::string text = item.tab ? std::string() : run.text.substr(item.byte_begin, byte_end - item.byte_begin);
                    text.erase(std::remove(text.begin(), text.end(), '\v'), text.end());
                    if (!text.empty()) {
                        dc.SelectObject(layout.font_of(run.format));
                        dc.SetTextColor(run.format.auto_colour ? text_colour : run.format.colour);
                        dc.TextOut(rect.left + item.x + shift, top + line.ascent, text);
                    }
                    i = j;
                }
            }
            placed = true;
            first_line = false;
            y = top + height;
        }
        if (stopped) break;
        y += layout.twips(para.format.space_after);
    }
    dc.RestoreDC(saved);
    return result;
}

void CRichTextCtrl::on_paint(plat::Dc& dc) {
    if (!visible_) return;
    const plat::Rect client = GetClientRect();
    dc.FillSolidRect(client, background_);
    int start = 0, end = 0;
    GetSel(start, end);
    const bool show_selection = start < end && !selection_hidden_;
    const int width = std::max(1, client.width());
    int y = client.top;
    for (int line = first_line_; line < GetLineCount() && y < client.bottom; ++line) {
        const int height = line_height(line);
        const int first = LineIndex(line);
        const int last = line_end(line);
        if (show_selection && start <= last && end > first) {
            // A selected break shows as a little room after the line's text.
            const int left = x_of(line, std::max(start, first)) - scroll_x_;
            const int right = end > last ? x_of(line, last) + 6 : x_of(line, end);
            dc.FillSolidRect({left, y, right - scroll_x_, y + height}, plat::rgb(173, 214, 255));
        }
        const int next = line + 1 < GetLineCount() ? LineIndex(line + 1) : -1;
        format_range(dc, first, {client.left - scroll_x_, y, client.left - scroll_x_ + width, client.bottom}, true, next,
                     false);
        if (HasFocus() && caret_ >= first && caret_ <= last) {
            const int x = x_of(line, caret_) - scroll_x_;
            dc.FillSolidRect({x, y, x + 1, y + height}, plat::rgb(0, 0, 0));
        }
        y += height;
    }
}

void CRichTextCtrl::on_size(plat::Size) {
    set_first_line(first_line_);
    update_scroll_bars();
    Invalidate();
}

void CRichTextCtrl::ShowWindow(bool shown) {
    if (visible_ == shown) return;
    visible_ = shown;
    Invalidate();
}

void CRichTextCtrl::SetBackgroundColor(plat::Colour colour) {
    background_ = colour;
    Invalidate();
}

void CRichTextCtrl::SetSel(int start, int end) {
    anchor_ = std::clamp(start, 0, length_);
    caret_ = end < 0 ? length_ : std::clamp(end, 0, length_);
    Invalidate();
}

void CRichTextCtrl::GetSel(int& start, int& end) const {
    start = std::min(anchor_, caret_);
    end = std::max(anchor_, caret_);
}

void CRichTextCtrl::HideSelection(bool hide) {
    if (selection_hidden_ == hide) return;
    selection_hidden_ = hide;
    Invalidate();
}

std::string CRichTextCtrl::GetSelText() const {
    int start = 0, end = 0;
    GetSel(start, end);
    if (start == end) return {};
    const std::string text = GetText();
    const std::size_t begin = advance_chars(text, 0, start);
    return text.substr(begin, advance_chars(text, begin, end - start) - begin);
}

bool CRichTextCtrl::Copy(std::string* error) {
    const std::string text = GetSelText();
    if (text.empty()) {
        if (error) *error = "Nothing is selected.";
        return false;
    }
    plat::Clipboard* clipboard = plat::system_clipboard();
    if (!clipboard) {
        if (error) *error = "There is no clipboard.";
        return false;
    }
    return clipboard->put_text(text, error);
}

int CRichTextCtrl::LineIndex(int line) const {
    if (line < 0) return 0;
    return line < GetLineCount() ? line_starts_[std::size_t(line)] : length_;
}

int CRichTextCtrl::LineFromChar(int pos) const {
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), std::clamp(pos, 0, length_));
    return std::max(0, int(it - line_starts_.begin()) - 1);
}

std::size_t CRichTextCtrl::paragraph_of_line(int line) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), LineIndex(line));
    return std::size_t(std::max(0, int(it - starts_.begin()) - 1));
}

int CRichTextCtrl::line_end(int line) const {
    return line + 1 < GetLineCount() ? line_starts_[std::size_t(line + 1)] - 1 : length_;
}

plat::Dc& CRichTextCtrl::measure_dc() {
    if (measure_dc_) return *measure_dc_;
    if (!own_measure_dc_) {
        measure_image_ = std::make_unique<plat::Image>(4, 4, plat::rgb(255, 255, 255));
        own_measure_dc_ = std::make_unique<plat::CairoDc>(*measure_image_);
    }
    return *own_measure_dc_;
}

int CRichTextCtrl::line_height(int line) {
    if (line < 0 || line >= GetLineCount()) return 0;
    int& height = line_heights_[std::size_t(line)];
    if (height >= 0) return height;
    const std::size_t p = paragraph_of_line(line);
    const Paragraph& para = paragraphs_[p];
    const int offset = LineIndex(line) - starts_[p];
    plat::Dc& dc = measure_dc();
    CRichTextLayout layout(*this, dc, para, offset, std::max(1, GetClientRect().width()), false);
    const CRichTextLayout::Line measured = layout.next_line();
    const bool last_of_paragraph = p + 1 >= starts_.size() ? line + 1 == GetLineCount()
                                                           : LineIndex(line + 1) >= starts_[p + 1];
    height = std::max(1, measured.ascent + measured.descent + (offset == 0 ? layout.twips(para.format.space_before) : 0) +
                             (last_of_paragraph ? layout.twips(para.format.space_after) : 0));
    widest_ = std::max(widest_, measured.content);
    return height;
}

int CRichTextCtrl::lines_fitting_from(int line) {
    const int room = GetClientRect().height();
    int used = 0, n = 0;
    for (int l = std::max(0, line); l < GetLineCount(); ++l) {
        used += line_height(l);
        if (used > room && n > 0) break;
        ++n;
    }
    return std::max(1, n);
}

int CRichTextCtrl::last_first_line() {
    const int count = GetLineCount();
    const int room = GetClientRect().height();
    if (room <= 0) return std::max(0, count - 1);
    int used = 0, first = count;
    while (first > 0) {
        used += line_height(first - 1);
        if (used > room) break;
        --first;
    }
    return std::min(first, std::max(0, count - 1));
}

void CRichTextCtrl::set_first_line(int line) {
    line = std::clamp(line, 0, last_first_line());
    if (line == first_line_) return;
    first_line_ = line;
    update_scroll_bars();
    Invalidate();
}

void CRichTextCtrl::LineScroll(int lines, int pixels) {
    set_first_line(first_line_ + lines);
    const int x = std::clamp(scroll_x_ + pixels, 0, std::max(0, widest_ - GetClientRect().width()));
    if (x != scroll_x_) {
        scroll_x_ = x;
        update_scroll_bars();
        Invalidate();
    }
}

void CRichTextCtrl::update_scroll_bars() {
    if (!host()) return;
    // The lines shown are measured here, outside painting, so that the bar
    // across knows how wide they are.
    lines_fitting_from(first_line_);
    const int last_first = last_first_line();
    SetScrollBar(plat::ScrollBar::vertical, {GetLineCount(), GetLineCount() - last_first, first_line_});
    SetScrollBar(plat::ScrollBar::horizontal, {widest_ + 2, GetClientRect().width(), scroll_x_});
}

int CRichTextCtrl::x_of(int line, int pos) {
    const std::size_t p = paragraph_of_line(line);
    const int offset = LineIndex(line) - starts_[p];
    CRichTextLayout layout(*this, measure_dc(), paragraphs_[p], offset, std::max(1, GetClientRect().width()), false);
    const CRichTextLayout::Line measured = layout.next_line();
    const int at = std::clamp(pos, LineIndex(line), line_end(line)) - starts_[p];
    for (const CRichTextLayout::Item& item : measured.items)
        if (at < item.char_begin + item.chars) return item.x + layout.prefix_width(item, at - item.char_begin);
    if (!measured.items.empty()) {
        const CRichTextLayout::Item& back = measured.items.back();
        return back.x + back.width;
    }
    return measured.indent;
}

plat::Point CRichTextCtrl::PosFromChar(int pos) {
    const int line = LineFromChar(pos);
    int y = 0;
    for (int l = first_line_; l < line; ++l) y += line_height(l);
    for (int l = line; l < first_line_; ++l) y -= line_height(l);
    return {x_of(line, pos) - scroll_x_, y};
}

int CRichTextCtrl::CharFromPos(plat::Point point) {
    int line = first_line_;
    for (int y = 0; line + 1 < GetLineCount(); ++line) {
        y += line_height(line);
        if (point.y < y) break;
    }
    if (point.y < 0) line = std::max(0, first_line_ - 1);
    return char_at_x(line, point.x + scroll_x_);
}

int CRichTextCtrl::char_at_x(int line, int x) {
    line = std::clamp(line, 0, GetLineCount() - 1);
    const std::size_t p = paragraph_of_line(line);
    const int offset = LineIndex(line) - starts_[p];
    CRichTextLayout layout(*this, measure_dc(), paragraphs_[p], offset, std::max(1, GetClientRect().width()), false);
    const CRichTextLayout::Line measured = layout.next_line();
    for (const CRichTextLayout::Item& item : measured.items) {
        if (x >= item.x + item.width) continue;
        // The boundary nearest to x: the first one at or past it, or the one before.
        int lo = 0, hi = item.chars;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (item.x + layout.prefix_width(item, mid) < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0) {
            const int after = item.x + layout.prefix_width(item, lo);
            const int before = item.x + layout.prefix_width(item, lo - 1);
            if (x - before < after - x) --lo;
        }
        return std::min(starts_[p] + item.char_begin + lo, line_end(line));
    }
    return line_end(line);
}

void CRichTextCtrl::ScrollCaret() {
    const int line = LineFromChar(caret_);
    if (line < first_line_) {
        set_first_line(line);
    } else if (line >= first_line_ + lines_fitting_from(first_line_)) {
        // The caret's line at the foot of the window.
        const int room = GetClientRect().height();
        int first = line, used = line_height(line);
        while (first > 0 && used + line_height(first - 1) <= room) used += line_height(--first);
        set_first_line(first);
    }
    const int x = x_of(line, caret_);
    const int width = GetClientRect().width();
    int scroll = scroll_x_;
    if (x < scroll) scroll = x;
    if (width > 0 && x >= scroll + width - 1) scroll = x - width + 2;
    if (scroll != scroll_x_) {
        scroll_x_ = std::max(0, scroll);
        update_scroll_bars();
        Invalidate();
    }
}

void CRichTextCtrl::move_caret(int pos, bool extend) {
    caret_ = std::clamp(pos, 0, length_);
    if (!extend) anchor_ = caret_;
    ScrollCaret();
    Invalidate();
}

void CRichTextCtrl::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    switch (input.kind) {
        case Kind::left_down:
            SetFocus();
            move_caret(CharFromPos(input.point), (input.flags & plat::MK_SHIFT) != 0);
            SetCapture();
            dragging_ = true;
            break;
        case Kind::move:
            if (!dragging_ || !(input.flags & plat::MK_LBUTTON)) break;
            if (input.point.y < 0) LineScroll(-1);
            if (input.point.y >= GetClientRect().height()) LineScroll(1);
            move_caret(CharFromPos(input.point), true);
            break;
        case Kind::left_up:
            if (!dragging_) break;
            dragging_ = false;
            ReleaseCapture();
            break;
        case Kind::left_double: {
            // The word under the pointer.
            const std::string text = GetText();
            const int at = CharFromPos(input.point);
            std::vector<std::size_t> bytes;  // the byte offset of each character
            for (std::size_t i = 0; i < text.size(); ++i)
                if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) bytes.push_back(i);
            const auto word = [&](int pos) {
                if (pos < 0 || pos >= int(bytes.size())) return false;
                const char c = text[bytes[std::size_t(pos)]];
                return c != ' ' && c != '\t' && c != '\n';
            };
            int start = at, end = at;
            while (word(start - 1)) --start;
            while (word(end)) ++end;
            anchor_ = start;
            move_caret(end, true);
            break;
        }
        default: break;
    }
}

void CRichTextCtrl::on_key(const plat::KeyInput& key) {
    if (!key.down) return;
    const bool shift = plat::key_down(plat::VK_SHIFT);
    const bool ctrl = plat::key_down(plat::VK_CONTROL);
    const int line = LineFromChar(caret_);
    // Up and down keep the caret's distance from the left edge.
    const auto on_line = [&](int target) { return char_at_x(target, x_of(line, caret_)); };
    switch (key.vk) {
        case plat::VK_LEFT: move_caret(caret_ - 1, shift); break;
        case plat::VK_RIGHT: move_caret(caret_ + 1, shift); break;
        case plat::VK_UP: move_caret(on_line(line - 1), shift); break;
        case plat::VK_DOWN: move_caret(on_line(line + 1), shift); break;
        case plat::VK_PRIOR: move_caret(on_line(line - lines_fitting_from(first_line_)), shift); break;
        case plat::VK_NEXT: move_caret(on_line(line + lines_fitting_from(first_line_)), shift); break;
        case plat::VK_HOME: move_caret(ctrl ? 0 : LineIndex(line), shift); break;
        case plat::VK_END: move_caret(ctrl ? length_ : line_end(line), shift); break;
        case 'A':
            if (ctrl) SetSel(0, -1);
            break;
        case 'C':
            if (ctrl) Copy();
            break;
        default: break;
    }
}

void CRichTextCtrl::on_wheel(const plat::WheelInput& wheel) { LineScroll(-wheel.delta / 120 * 3); }

void CRichTextCtrl::on_scroll(plat::ScrollBar bar, int position) {
    if (bar == plat::ScrollBar::vertical) {
        set_first_line(position);
        return;
    }
    LineScroll(0, position - scroll_x_);
}

void CRichTextCtrl::on_set_focus(bool) { Invalidate(false); }

void CRichTextCtrl::on_kill_focus() { Invalidate(false); }

void AppendRtfText(std::string& rtf, std::string_view text) {
    const auto unicode = [&rtf](char32_t cp) {
        const auto unit = [&rtf](unsigned u) {
            rtf += "\\u";
            rtf += std::to_string(u > 32767 ? int(u) - 65536 : int(u));
            rtf += '?';
        };
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit(0xD800 + unsigned(cp >> 10));
            unit(0xDC00 + unsigned(cp & 0x3FF));
        } else {
            unit(unsigned(cp));
        }
    };
    const std::string_view s = text;
    for (std::size_t i = 0; i < s.size();) {
        // Plain characters go over as they are, a stretch at a time.
        std::size_t plain = i;
        while (plain < s.size() && (is_plain_rtf(s[plain]) || (s[plain] < 0x20 && s[plain] >= 0 && s[plain] != '\t'))) ++plain;
        rtf.append(s.substr(i, plain - i));
        i = plain;
        if (i >= s.size()) break;
        const char c = s[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            if (c == '\t') {
                rtf += "\\tab ";
            } else {
                rtf += '\\';
                rtf += c;
            }
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence(s, i);
        if (n > 1) {
            char32_t cp = u & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
            for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            unicode(cp);
            i += n;
        } else {
            unicode(cp1252_to_unicode(u));
            ++i;
        }
    }
}
