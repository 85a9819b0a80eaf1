#pragma once

#include <cstddef>
#include <string>

// The printf-style rows of the solver input, in the C locale, with every
// double written as FormatRoundTrip writes it: the conversion the row names
// for a double ("%g", "%.12g", "%.5f") gives its place and the layout of
// "%.<N>g" (N 6 unless it names one), never fewer digits than read back. Each double is checked on its way in: a value that is not finite
// is noted (the solver would read "inf" or "nan" as some other number).
class CSolverNumberFormat {
public:
    // One argument of a row: a double, a whole number or a text.
    struct Argument {
        enum Kind { kDouble, kInteger, kText } kind;
        double real = 0.0;
        long long whole = 0;
        const char* text = nullptr;

        Argument(double v) : kind(kDouble), real(v) {}
        Argument(int v) : kind(kInteger), whole(v) {}
        Argument(long v) : kind(kInteger), whole(v) {}
        Argument(long long v) : kind(kInteger), whole(v) {}
        Argument(unsigned v) : kind(kInteger), whole(v) {}
        Argument(unsigned long v) : kind(kInteger), whole((long long)v) {}
        Argument(const char* s) : kind(kText), text(s) {}
    };

    template <class... Args>
    std::string operator()(const char* format, Args... args) {
        const Argument list[] = {Argument(args)..., Argument(0)};
        return Format(format, list, sizeof...(Args));
    }

    // Appends the value as a row writes it, checked as above; digits as
    // FormatRoundTrip takes them.
    void AppendGeneral(std::string& text, double v, int digits = 6);

    // False once a value that is not finite went through; Reset() starts a
    // new check.
    bool AllFinite() const { return finite_; }
    void Reset() { finite_ = true; }

private:
    std::string Format(const char* format, const Argument* arguments, std::size_t count);

    bool finite_ = true;
};
