/*
 * Turns label text with inline tags into a list of runs and paints those runs from left to right.
 * The tag table is shared by the process; parse makes one pass over the text for each table entry,
 * and runs keeps the result until the text changes. draw refreshes that list, then carries a
 * PaintState through it: apply_tag alters the state for a tag, while text is drawn with it and
 * moves the left edge on. A tag that apply_tag refuses is drawn as it was written.
 */
#include "framework/cad/controls/markup_label.h"

#include <algorithm>
#include <cstdlib>

#include "plat/text.h"

namespace {

constexpr plat::Colour kMagenta = plat::rgb(255, 0, 255);

std::vector<CMarkupLabel::Run>& tag_table() {
    static std::vector<CMarkupLabel::Run> table;
    return table;
}

bool same(const std::string& a, const std::string& b, bool ignore_case) {
    return ignore_case ? plat::equal_ignoring_ascii_case(a, b) : a == b;
}

// MulDiv: a * b / c rounded half away from zero.
int mul_div(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is formed in 64 bits, as two large ints would overflow before the division
    // brings them back into range.
    const long long n = (long long)(a) * b;
    // Half the divisor is added before the truncating division: 11 points at 96 pixels per inch
    // give (1056 + 36) / 72 = 15. This form of rounding expects a positive c.
    const long long q = (n >= 0 ? n + c / 2 : n - c / 2) / c;
    return int(q);
}

}  // namespace

// Lives for one draw call. typical_height is measured once, before the first run, so the distances
// of <up=>, <down=>, <sup> and <sub> stay the same when a tag changes the font size.
struct CMarkupLabel::PaintState {
    plat::Font font;
    unsigned flags = plat::DT_NOPREFIX | plat::DT_VCENTER;
    plat::Rect rect;
    plat::Colour colour = 0;
    int typical_height = 0;
    int pixels_per_inch = 96;
};

CMarkupLabel::CMarkupLabel() {
    if (tag_table().empty()) RegisterTags();
}

CMarkupLabel::~CMarkupLabel() = default;

void CMarkupLabel::RegisterTags() {
    // The order matters, because parse works through the table from the top and a tag found by an
    // earlier entry is no longer searched by later ones. A trailing "=" is what marks a tag as
    // taking a parameter.
    static const char* const tags[][2] = {
        {"<face=", "Font Face Name"},
        {"<size=", "Font Point Size"},
        {"<color=", "Font Colour"},
        {"<up=", "Move Vertical by N percent (of a typical text height)"},
        {"<down=", "Move Vertical by N percent (of a typical text height)"},
        {"<color_object=", "Set the font colour (only for this object)"},
        {"<color_global=", "Set the font colour (for all objects - ie. static)"},
        {"<center>", "Center text horizontally"},
        {"<wordbreak>", "Automatically break words"},
        {"<b>", "Bold On"},
        {"</b>", "Bold Off"},
        {"<i>", "Italics On"},
        {"</i>", "Italics Off"},
        {"<u>", "Underline On"},
        {"</u>", "Underline Off"},
        {"<sup>", ""},
        {"</sup>", ""},
        {"<sub>", ""},
        {"</sub>", ""},
        {"<sym>", ""},
        {"</sym>", ""},
        {"<std>", ""},
        {"</std>", ""},
        {"</color>", ""},
    };
    std::vector<Run>& table = tag_table();
    // Registering again starts from an empty table, which also drops whatever AddTag had put in.
    table.clear();
    table.reserve(24);
    for (const auto& t : tags) AddTag(t[0], t[1]);
}

void CMarkupLabel::AddTag(const std::string& tag, const std::string& description) {
    Run run;
    run.text = tag;
    run.second = description;
    tag_table().push_back(run);
}

const std::vector<CMarkupLabel::Run>& CMarkupLabel::tags() { return tag_table(); }

std::vector<plat::Colour>& CMarkupLabel::global_colours() {
    static std::vector<plat::Colour> colours;
    return colours;
}

plat::ControlTemplate& CMarkupLabel::add_to(plat::DialogTemplate& tmpl, int id, std::string text, int x, int y,
                                            int cx, int cy) {
    plat::ControlTemplate& control = tmpl.add(plat::ControlKind::custom, id, std::move(text), x, y, cx, cy);
    control.class_name = class_name;
    return control;
}

// With a control attached, the text goes to the control alone, and runs copies it back into text_
// at the next paint.
void CMarkupLabel::SetWindowText(const std::string& text) {
    if (item())
        plat::ControlWnd::SetWindowText(text);
    else
        text_ = text;
    Invalidate();
}

std::string CMarkupLabel::GetWindowText() const { return item() ? plat::ControlWnd::GetWindowText() : text_; }

void CMarkupLabel::PreSubclassWindow() {
    if (!font_set_) font_ = plat::dialog_font();
}

const std::vector<CMarkupLabel::Run>& CMarkupLabel::runs() {
    if (item()) text_ = plat::ControlWnd::GetWindowText();
    // A change of text is the only thing that causes a new parse, so set_ignore_case has to be
    // called before a text is first parsed.
    if (!parsed_once_ || text_ != parsed_) parse();
    return runs_;
}

// Starts with the whole text as one text run and splits the text runs once for each tag. With
// "a<b>c", the pass for <b> leaves the text "a", the tag "<b>" and the text "c"; the later passes
// copy the tag run through untouched.
void CMarkupLabel::parse() {
    parsed_ = text_;
    parsed_once_ = true;
    runs_.clear();
    if (text_.empty()) return;
    runs_.push_back({text_, {}, {}, text_run, {}});
    for (const Run& tag_entry : tag_table()) {
        const std::string& tag = tag_entry.text;
        // An empty tag has no last character to look at, and it would match at offset 0 without
        // ever moving forward.
        if (tag.empty()) continue;
        const std::string wanted = ignore_case_ ? plat::lower_ascii(tag) : tag;
        const bool takes_parameter = tag.back() == '=';
        std::vector<Run> out;
        for (const Run& run : runs_) {
            if (run.kind != text_run) {
                out.push_back(run);
                continue;
            }
            std::string rest = run.text;
            while (!rest.empty()) {
                // The folded copy serves only for searching. The offset found in it is applied to
                // rest, which keeps the case as written, so folding must not change the number of
                // bytes.
                const std::string haystack = ignore_case_ ? plat::lower_ascii(rest) : rest;
                const std::size_t d = haystack.find(wanted);
                if (d == std::string::npos) break;
                Run tag_run_made;
                bool made = false;
                std::size_t after = d;
                if (takes_parameter) {
                    // For "<size=+2>" d is 0, the tag is 6 long and close is 8, so the parameter
                    // is the two characters "+2" and written takes all nine.
                    const std::size_t close = rest.find('>', d + tag.size());
                    if (close != std::string::npos) {
                        tag_run_made = {rest.substr(d, tag.size()), rest.substr(d + tag.size(), close - d - tag.size()),
                                        {}, tag_run, rest.substr(d, close - d + 1)};
                        made = true;
                        after = close + 1;
                    }
                } else {
                    tag_run_made = {rest.substr(d, tag.size()), {}, {}, tag_run, rest.substr(d, tag.size())};
                    made = true;
                    after = d + tag.size();
                }
                if (d > 0) out.push_back({rest.substr(0, d), {}, {}, text_run, {}});
                if (!made) {
                    // No ">" follows, so no later copy of the tag has one
                    // either: the rest stays text, and the search ends here.
                    out.push_back({rest.substr(d), {}, {}, text_run, {}});
                    // Emptying rest keeps the line after the loop from adding the same text a
                    // second time.
                    rest.clear();
                    break;
                }
                out.push_back(tag_run_made);
                rest = rest.substr(after);
            }
            if (!rest.empty()) out.push_back({rest, {}, {}, text_run, {}});
        }
        runs_ = std::move(out);
    }
}

// Each refusal returns before s is changed, so draw can paint the tag's own text with the state
// that was in force before it.
bool CMarkupLabel::apply_tag(const Run& run, PaintState& s) const {
    const std::string& t = run.text;
    const std::string& p = run.parameter;
    auto is = [&](const char* tag) { return same(t, tag, ignore_case_); };
    const int dy = s.typical_height * 2 / 3;
    const int three_points = mul_div(3, s.pixels_per_inch, 72);
    auto move = [&](int by) {
        s.rect.top += by;
        s.rect.bottom += by;
    };
    if (is("<center>")) {
        s.flags |= plat::DT_CENTER;
    } else if (is("<wordbreak>")) {
        s.flags |= plat::DT_WORDBREAK;
    } else if (is("<b>")) {
        s.font.weight = plat::FW_BOLD;
    } else if (is("</b>")) {
        s.font.weight = plat::FW_NORMAL;
    } else if (is("<i>")) {
        s.font.italic = true;
    } else if (is("</i>")) {
        s.font.italic = false;
    } else if (is("<u>")) {
        s.font.underline = true;
    } else if (is("</u>")) {
        s.font.underline = false;
    } else if (is("<sup>") || is("</sub>")) {
        // A closing tag takes the step opposite to its opener, which is why <sup> shares a branch
        // with </sub>. With a typical height of 15 the shift is 10 pixels, and </sup> takes back
        // both the shift and the change of height.
        move(-dy);
        s.font.height -= three_points;
    } else if (is("<sub>") || is("</sup>")) {
        move(dy);
        s.font.height += three_points;
    } else if (is("<sym>")) {
        s.font.face = "Symbol";
    } else if (is("</sym>") || is("<std>") || is("</std>")) {
        // Goes back to the face of the label's own font, not to one chosen by an earlier <face=>.
        s.font.face = standard_face_;
    } else if (is("<face=")) {
        s.font.face = p;
    } else if (is("<size=")) {
        if (!p.empty() && p[0] == '*') {
            const double f = std::atof(p.c_str() + 1);
            // atof gives 0 for text it can't read, so this refuses "*abc" as well as "*0".
            if (f == 0) return false;
            s.font.height = int(s.font.height * f);
        } else {
            const bool relative = !p.empty() && (p[0] == '+' || p[0] == '-');
            // The sign is skipped here and read again below to pick the direction. At 96 pixels
            // per inch "+2" gives n = 2 and a step of 3 pixels.
            const int n = std::atoi(p.c_str() + (relative ? 1 : 0));
            if (n == 0 || n > 400) return false;
            const int h = mul_div(n, s.pixels_per_inch, 72);
            if (!relative)
                s.font.height = h;
            else if (p[0] == '+')
                s.font.height -= h;
            else
                s.font.height += h;
        }
    } else if (is("<color=")) {
        // Exactly two commas mean a red, green, blue triple; anything else is looked up as a name.
        // "255,104,32" has its commas at 3 and 7 and splits into 255, 104 and 32.
        if (std::count(p.begin(), p.end(), ',') == 2) {
            const std::size_t a = p.find(','), b = p.find(',', a + 1);
            const std::string parts[3] = {p.substr(0, a), p.substr(a + 1, b - a - 1), p.substr(b + 1)};
            int v[3];
            for (int i = 0; i < 3; ++i) {
                // atoi would read an empty part as 0, so "1,,3" has to be refused here.
                if (parts[i].empty()) return false;
                v[i] = std::atoi(parts[i].c_str());
                if (v[i] < 0 || v[i] > 255) return false;
            }
            s.colour = plat::rgb(unsigned(v[0]), unsigned(v[1]), unsigned(v[2]));
            return true;
        }
        static const std::pair<const char*, plat::Colour> names[] = {
            {"red", plat::rgb(255, 0, 0)},          {"green", plat::rgb(0, 255, 0)},
            {"blue", plat::rgb(0, 0, 255)},         {"cyan", plat::rgb(0, 255, 255)},
            {"magenta", plat::rgb(255, 0, 255)},    {"yellow", plat::rgb(255, 255, 0)},
            {"lightgray", plat::rgb(192, 192, 192)}, {"mediumgray", plat::rgb(160, 160, 164)},
            {"orange", plat::rgb(255, 104, 32)},
        };
        for (const auto& [name, colour] : names)
            if (same(p, name, ignore_case_)) {
                s.colour = colour;
                return true;
            }
        return false;
    } else if (is("</color>")) {
        // Colours don't nest: this returns to the colour the device context had when draw began,
        // even after two <color=> tags in a row.
        s.colour = saved_colour_;
    } else if (is("<up=") || is("<down=")) {
        const int n = std::atoi(p.c_str());
        if (n == 0 || n > 100000) return false;
        // A percentage of the typical height, cut to whole pixels: 50 percent of 15 moves by 7. A
        // negative n passes the check above and reverses the direction.
        const int by = int((long long)(s.typical_height) * n / 100);
        move(is("<up=") ? -by : by);
    } else if (is("<color_object=")) {
        const int n = std::atoi(p.c_str());
        // An index outside the table paints in magenta and the tag still counts as applied. A
        // parameter that isn't a number reads as 0 and picks the first colour.
        s.colour = n >= 0 && std::size_t(n) < colours_.size() ? colours_[std::size_t(n)] : kMagenta;
    } else if (is("<color_global=")) {
        const int n = std::atoi(p.c_str());
        const std::vector<plat::Colour>& global = global_colours();
        s.colour = n >= 0 && std::size_t(n) < global.size() ? global[std::size_t(n)] : kMagenta;
    } else {
        // A tag added to the table without a meaning here is painted as written.
        return false;
    }
    return true;
}

void CMarkupLabel::on_paint(plat::Dc& dc) { draw(dc, GetClientRect()); }

void CMarkupLabel::draw(plat::Dc& dc, const plat::Rect& client) {
    runs();
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Font previous_font = dc.SelectObject(font_);
    // apply_tag is const and sees only the run and the state, so the values that </sym>, <std> and
    // </color> return to are stored in the label before the loop.
    standard_face_ = font_.face;
    saved_colour_ = dc.GetTextColor();

    PaintState s;
    s.font = font_;
    s.rect = client;
    s.colour = saved_colour_;
    s.pixels_per_inch = dc.GetDeviceCaps(plat::LOGPIXELSY);
    plat::Rect measure = client;
    // DT_CALCRECT makes DrawText size the rectangle instead of drawing. The label's own font is
    // selected at this point, before a tag could change it.
    dc.DrawText("ABC", measure, s.flags | plat::DT_CALCRECT);
    s.typical_height = measure.height();

    for (const Run& run : runs_) {
        if (run.kind == tag_run && apply_tag(run, s)) continue;
        const std::string& text = run.kind == tag_run ? run.written : run.text;
        dc.SelectObject(s.font);
        dc.SetTextColor(s.colour);
        plat::Rect r = s.rect;
        dc.DrawText(text, r, s.flags);
        // A second, measuring call gives the run's width, and moving the left edge by it makes the
        // next run start where this one ends.
        plat::Rect extent = s.rect;
        dc.DrawText(text, extent, s.flags | plat::DT_CALCRECT);
        s.rect.left += extent.width();
    }

    dc.SetTextColor(saved_colour_);
    dc.SelectObject(previous_font);
    dc.SetBkMode(old_mode);
}
