/*
 * Pins down the text CSolverNumberFormat gives for printf-style formats, and its memory of values
 * that are not finite. The first test takes a fresh formatter for each text and compares whole
 * strings; the second drives one formatter through its call operator, AppendGeneral and Reset.
 */
#include "io/modelfile/solver_number_format.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

// A row's doubles take the shortest text that reads back whatever their
// conversion says; whole numbers and texts keep printf's.
TEST(SolverNumberFormat, WritesEveryDoubleAsItReadsBack) {
    // The precision still picks the layout: 1e7 has exponent 7, so %g with its default precision
    // of 6 gives 1e+07, while %.12g gives 10000000. It does not cut digits: 12345.0 under %.4g
    // keeps all five.
    const struct {
        const char* name;
        std::string text, expected;
    } cases[] = {
        {"general", CSolverNumberFormat()("E: %g nu: %g", 1234567.891, 0.25), "E: 1234567.891 nu: 0.25"},
        {"a third", CSolverNumberFormat()("f: %g", 1.0 / 3.0), "f: 0.3333333333333333"},
        {"twelve digits", CSolverNumberFormat()("sxx: %.12g", -12.345678), "sxx: -12.345678"},
        {"the layout of the precision", CSolverNumberFormat()("%.12g %g %.4g", 1e7, 1e7, 12345.0),
         "10000000 1e+07 12345"},
        {"fixed", CSolverNumberFormat()("qx1: %.5f", 50.0), "qx1: 50"},
        {"simple values keep their text", CSolverNumberFormat()("%g %g %g", 100000.0, 1e-06, 2e7),
         "100000 1e-06 2e+07"},
        {"negative zero", CSolverNumberFormat()("tx: %g", -0.0), "tx: 0"},
        {"whole numbers", CSolverNumberFormat()("%d nodes: [%d] %5d|%-3d|", 12, -4, 7, 1),
         "12 nodes: [-4]     7|1  |"},
        {"texts and percent", CSolverNumberFormat()("%s%d = %s 100%%", "rock", 3, "x"), "rock3 = x 100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(SolverNumberFormat, NotesAValueThatIsNotFinite) {
    for (const double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        CSolverNumberFormat format;
        format("E: %g", 1.0);
        EXPECT_TRUE(format.AllFinite());
        std::string text;
        format.AppendGeneral(text, v);
        EXPECT_FALSE(format.AllFinite()) << text;
        // Without this reset the last check would pass on the flag AppendGeneral left behind.
        format.Reset();
        EXPECT_TRUE(format.AllFinite());
        format("u: %g", v);
        EXPECT_FALSE(format.AllFinite());
    }
}

}  // namespace
