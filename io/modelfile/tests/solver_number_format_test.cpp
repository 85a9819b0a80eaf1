#include "io/modelfile/solver_number_format.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "plat/text.h"

namespace {

// The appended text is printf's, byte for byte, with the same check of the
// values on their way in.
TEST(SolverNumberFormat, AppendsTheTextOfTheFormat) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1.0 / 3.0, 999999.0, 999999.5, 1e6, 1e-4, 1e-5,
                                  -123.4565, 9.9999949999, 9.99999500001, 1e300, -2.5e-300,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
    // Pore pressures in kPa, and values across the exponents.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> pressure(-500.0, 5000.0);
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(pressure(random));
        values.push_back(std::pow(10.0, exponent(random)));
    }
    for (const double v : values) {
        CSolverNumberFormat format;
        std::string text = "u: ";
        format.AppendGeneral(text, v);
        EXPECT_EQ(text, "u: " + CSolverNumberFormat()("%g", v)) << std::hexfloat << v;
        text = "sxx: ";
        format.AppendGeneral(text, v, 12);
        EXPECT_EQ(text, "sxx: " + CSolverNumberFormat()("%.12g", v)) << std::hexfloat << v;
        EXPECT_TRUE(format.AllFinite());
    }
    for (const double v : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        for (const int precision : {6, 12}) {
            CSolverNumberFormat format;
            std::string text;
            format.AppendGeneral(text, v, precision);
            EXPECT_EQ(text, plat::format_c("%.*g", precision, v));
            EXPECT_FALSE(format.AllFinite()) << text;
        }
    }
}

}  // namespace
