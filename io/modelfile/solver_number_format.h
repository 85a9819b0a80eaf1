#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include "plat/text.h"

// printf-style formats of the solver input in the C locale. Each double is
// checked on its way in: a value that is not finite is noted (the solver
// would read "inf" or "nan" as some other number), and a negative zero is
// written as "0".
class CSolverNumberFormat {
public:
    template <class... Args>
    std::string operator()(const char* format, Args... args) {
        return plat::format_c(format, Clean(args)...);
    }

    // Appends the value as "%.<precision>g" writes it, checked as above: the
    // text of operator() without its printf, for the rows written once per
    // node or element.
    void AppendGeneral(std::string& text, double v, int precision = 6) {
        v = Clean(v);
        if (!std::isfinite(v)) {
            text += plat::format_c("%.*g", precision, v);
            return;
        }
        char digits[48];
        text.append(digits,
                    std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, precision).ptr);
    }

    // False once a value that is not finite went through; Reset() starts a
    // new check.
    bool AllFinite() const { return finite_; }
    void Reset() { finite_ = true; }

private:
    double Clean(double v) {
        if (!std::isfinite(v)) finite_ = false;
        return v == 0.0 ? 0.0 : v;
    }
    static int Clean(int v) { return v; }
    static long Clean(long v) { return v; }
    static const char* Clean(const char* s) { return s; }

    bool finite_ = true;
};
