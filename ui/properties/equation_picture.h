#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/gdi.h"

// A formula as the dialogs draw it: runs of text, sub- and superscripts,
// fractions and brackets that stretch to what they hold. Scripts are drawn
// smaller; a run of a variable is italic.
struct MathNode;
using Math = std::shared_ptr<const MathNode>;

namespace math {
// A variable (italic) or an upright run such as "ln", "1 +" or "=".
Math Var(std::string text);
Math Up(std::string text);
Math Row(std::vector<Math> parts);
Math Sup(Math base, Math exponent);
Math Sub(Math base, Math index);
Math Frac(Math numerator, Math denominator);
// open and close: '(' ')', '[' ']', '|' '|'.
Math Brackets(Math inner, char open = '(', char close = ')');
}  // namespace math

// The size of a formula drawn on a device: its width, and how far it
// reaches above and below its baseline.
struct MathBox {
    int width = 0, ascent = 0, descent = 0;
    int height() const { return ascent + descent; }
};

// The layout at a size (tenths of a point; scripts at 70 percent).
MathBox MeasureMath(const Math& formula, plat::Dc& dc, int tenths = 100);
// Drawn with its baseline at y, from x, in the dc's text colour.
void DrawMath(const Math& formula, plat::Dc& dc, int x, int y, int tenths = 100);

// A static that shows lines of formulas, one under the other, on the
// dialog's face.
class CEquationPicture : public plat::ControlWnd {
public:
    // The lines at a size in tenths of a point.
    void SetLines(std::vector<Math> lines, int tenths = 100);
    const std::vector<Math>& lines() const { return lines_; }
    void Draw(plat::Dc& dc, plat::Size size) const;
    void on_paint(plat::Dc& dc) override;

private:
    std::vector<Math> lines_;
    int tenths_ = 100;
};
