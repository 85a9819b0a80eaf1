#include "ui/properties/equation_picture.h"

#include <algorithm>
#include <utility>

#include "plat/image.h"

struct MathNode {
    enum class Kind { text, row, sup, sub, frac, brackets };
    Kind kind = Kind::text;
    std::string text;
    bool italic = false;
    std::vector<Math> parts;  // row; base and script; numerator and denominator; inner
    char open = '(', close = ')';
};

namespace math {

namespace {
Math make(MathNode node) { return std::make_shared<const MathNode>(std::move(node)); }
}  // namespace

Math Var(std::string text) { return make({MathNode::Kind::text, std::move(text), true, {}}); }
Math Up(std::string text) { return make({MathNode::Kind::text, std::move(text), false, {}}); }
Math Row(std::vector<Math> parts) { return make({MathNode::Kind::row, {}, false, std::move(parts)}); }
Math Sup(Math base, Math exponent) {
    return make({MathNode::Kind::sup, {}, false, {std::move(base), std::move(exponent)}});
}
Math Sub(Math base, Math index) { return make({MathNode::Kind::sub, {}, false, {std::move(base), std::move(index)}}); }
Math Frac(Math numerator, Math denominator) {
    return make({MathNode::Kind::frac, {}, false, {std::move(numerator), std::move(denominator)}});
}
Math Brackets(Math inner, char open, char close) {
    MathNode node{MathNode::Kind::brackets, {}, false, {std::move(inner)}};
    node.open = open;
    node.close = close;
    return make(std::move(node));
}

}  // namespace math

namespace {

using Kind = MathNode::Kind;

constexpr int kFractionGap = 2;

int script_size(int tenths) { return std::max(50, tenths * 7 / 10); }

void select_font(plat::Dc& dc, int tenths, bool italic) {
    plat::Font font = plat::point_font(tenths, "Arial", dc);
    font.italic = italic;
    dc.SelectObject(font);
}

// Where a fraction's bar lies above the baseline: about half an "x".
int axis_height(plat::Dc& dc, int tenths) {
    select_font(dc, tenths, false);
    return std::max(2, dc.GetTextMetrics().ascent * 3 / 10);
}

// A bracket as wide as a thin stroke needs for the height it spans.
int bracket_width(const MathBox& inner) { return 3 + inner.height() / 10; }

MathBox measure(const MathNode& n, plat::Dc& dc, int tenths) {
    switch (n.kind) {
        case Kind::text: {
            select_font(dc, tenths, n.italic);
            const plat::TextMetrics m = dc.GetTextMetrics();
            // An italic run leans past its advance: a pixel more keeps it whole.
            return {dc.GetTextExtent(n.text).cx + (n.italic ? 1 : 0), m.ascent, m.descent};
        }
        case Kind::row: {
            MathBox box;
            for (const Math& part : n.parts) {
                const MathBox b = measure(*part, dc, tenths);
                box.width += b.width;
                box.ascent = std::max(box.ascent, b.ascent);
                box.descent = std::max(box.descent, b.descent);
            }
            return box;
        }
        case Kind::sup:
        case Kind::sub: {
            const MathBox base = measure(*n.parts[0], dc, tenths);
            const MathBox script = measure(*n.parts[1], dc, script_size(tenths));
            MathBox box{base.width + script.width + 1, base.ascent, base.descent};
            if (n.kind == Kind::sup) {
                const int raise = base.ascent / 2;
                box.ascent = std::max(base.ascent, raise + script.ascent);
                box.descent = std::max(base.descent, script.descent - raise);
            } else {
                const int lower = script.ascent / 2;
                box.descent = std::max(base.descent, lower + script.descent);
            }
            return box;
        }
        case Kind::frac: {
            const MathBox num = measure(*n.parts[0], dc, tenths);
            const MathBox den = measure(*n.parts[1], dc, tenths);
            const int axis = axis_height(dc, tenths);
            return {std::max(num.width, den.width) + 6, axis + kFractionGap + num.height(),
                    den.height() + kFractionGap - axis};
        }
        case Kind::brackets: {
            const MathBox inner = measure(*n.parts[0], dc, tenths);
            const int w = bracket_width(inner);
            return {inner.width + 2 * (w + 1), inner.ascent + 1, inner.descent + 1};
        }
    }
    return {};
}

// A bracket over the rows top to bottom with its open side at x (facing
// right for an opening one).
void draw_bracket(plat::Dc& dc, char shape, bool opening, int x, int top, int bottom, int width) {
    const int inner = opening ? x + width : x;
    const int outer = opening ? x : x + width;
    switch (shape) {
        case '[':
        case ']':
            dc.Polyline(std::vector<plat::Point>{{inner, top}, {outer, top}, {outer, bottom}, {inner, bottom}});
            break;
        case '|': dc.Polyline(std::vector<plat::Point>{{x + width / 2, top}, {x + width / 2, bottom}}); break;
        default: {
            // A round bracket: a bow through the middle of its height.
            const int third = (bottom - top) / 3;
            dc.Polyline(std::vector<plat::Point>{{inner, top},
                                                 {outer, top + third},
                                                 {outer, bottom - third},
                                                 {inner, bottom}});
            break;
        }
    }
}

void draw(const MathNode& n, plat::Dc& dc, int x, int y, int tenths) {
    switch (n.kind) {
        case Kind::text:
            select_font(dc, tenths, n.italic);
            dc.SetTextAlign(plat::TA_LEFT | plat::TA_BASELINE);
            dc.TextOut(x, y, n.text);
            return;
        case Kind::row:
            for (const Math& part : n.parts) {
                draw(*part, dc, x, y, tenths);
                x += measure(*part, dc, tenths).width;
            }
            return;
        case Kind::sup:
        case Kind::sub: {
            const MathBox base = measure(*n.parts[0], dc, tenths);
            draw(*n.parts[0], dc, x, y, tenths);
            const int small = script_size(tenths);
            const int shift = n.kind == Kind::sup ? -base.ascent / 2 : measure(*n.parts[1], dc, small).ascent / 2;
            draw(*n.parts[1], dc, x + base.width + 1, y + shift, small);
            return;
        }
        case Kind::frac: {
            const MathBox num = measure(*n.parts[0], dc, tenths);
            const MathBox den = measure(*n.parts[1], dc, tenths);
            const MathBox box = measure(n, dc, tenths);
            const int bar = y - axis_height(dc, tenths);
            draw(*n.parts[0], dc, x + (box.width - num.width) / 2, bar - kFractionGap - num.descent, tenths);
            draw(*n.parts[1], dc, x + (box.width - den.width) / 2, bar + kFractionGap + 1 + den.ascent, tenths);
            dc.MoveTo(x + 1, bar);
            dc.LineTo(x + box.width - 1, bar);
            return;
        }
        case Kind::brackets: {
            const MathBox inner = measure(*n.parts[0], dc, tenths);
            const int w = bracket_width(inner);
            const int top = y - inner.ascent, bottom = y + inner.descent;
            draw_bracket(dc, n.open, true, x, top, bottom, w);
            draw(*n.parts[0], dc, x + w + 1, y, tenths);
            draw_bracket(dc, n.close, false, x + w + 2 + inner.width, top, bottom, w);
            return;
        }
    }
}

}  // namespace

MathBox MeasureMath(const Math& formula, plat::Dc& dc, int tenths) {
    return formula ? measure(*formula, dc, tenths) : MathBox{};
}

void DrawMath(const Math& formula, plat::Dc& dc, int x, int y, int tenths) {
    if (!formula) return;
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, dc.GetTextColor()});
    draw(*formula, dc, x, y, tenths);
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
}

void CEquationPicture::SetLines(std::vector<Math> lines, int tenths) {
    lines_ = std::move(lines);
    tenths_ = tenths;
    if (item()) item()->Invalidate();
}

void CEquationPicture::Draw(plat::Dc& dc, plat::Size size) const {
    dc.FillSolidRect({0, 0, size.cx, size.cy}, plat::GetSysColor(plat::COLOR_BTNFACE));
    dc.SetTextColor(plat::GetSysColor(plat::COLOR_BTNTEXT));
    int y = 2;
    for (const Math& line : lines_) {
        const MathBox box = MeasureMath(line, dc, tenths_);
        DrawMath(line, dc, 4, y + box.ascent, tenths_);
        y += box.height() + tenths_ / 20;
    }
}

void CEquationPicture::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect client = item()->GetClientRect();
    plat::Image buffer(std::max(1, client.width()), std::max(1, client.height()));
    plat::CairoDc off(buffer);
    Draw(off, {buffer.width(), buffer.height()});
    dc.BitBlt(0, 0, buffer.width(), buffer.height(), buffer, 0, 0);
}
