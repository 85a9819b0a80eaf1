#include "io/modelfile/round_trip_number.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/formatting.h"

namespace {

// The text must be the formatter's of the framework, byte for byte: the
// files written with it are compared with reviewed files and read back.
void ExpectSameText(double value) {
    for (const int digits : {1, 6, 12, 15, 17}) {
        for (const bool keep_point : {true, false}) {
            std::string text = "x: ";
            AppendSignificantRoundTrip(text, value, digits, keep_point);
            EXPECT_EQ(text, "x: " + FormatSignificantRoundTrip(value, digits, keep_point))
                << std::hexfloat << value << " digits " << digits << " keep point " << keep_point;
        }
    }
}

TEST(RoundTripNumber, WritesTheFrameworksTextForEveryKindOfValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0 / 3.0, 2.0 / 3.0, 9.5, 99.5, 999999.5, 9.9999999999999995,
        123456789012345678.0, 1e15, 1e16, 1e17, 1e-4, 1e-5, 0.000123456, 1.5e-7, 6.02214076e23, 1e300, -2.5e-300,
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 4.9e-320,
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), inf, -inf,
        std::numeric_limits<double>::quiet_NaN(),
        // Real-world positions, whole and at fine sizes.
        500000.0, 4500000.0, -4500000.0, 500000.05, 4500000.05, 500123.456789012, 4499999.999999999};
    for (const double v : values) ExpectSameText(v);
}

TEST(RoundTripNumber, WritesTheFrameworksTextForMeshPositions) {
    // Node positions of a fine mesh near the real-world origin and at it.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> offset(-2000.0, 2000.0);
    for (int i = 0; i < 1000; ++i) {
        const double d = offset(random);
        ExpectSameText(500000.0 + d);
        ExpectSameText(4500000.0 + d);
        ExpectSameText(d * 1e-3);
        ExpectSameText(std::round(d * 20.0) / 20.0);
    }
}

}  // namespace
