#pragma once

// What the describers' tests share: the unit system their texts are in, and
// tables of cases, each a change to a round record and the text that
// describes the changed record.
#include <gtest/gtest.h>

#include "framework/core/units.h"

namespace describer_cases {

inline const GKT_Units kUnits(kUnitsMetricMPa);

// For each case (its name, its make changing a record, its expected text):
// the round record changed by make and described by describe(case, record).
template <class Cases, class Record, class Describe>
void ExpectEachDescribed(const Cases& cases, const Record& round, const Describe& describe) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record record = round;
        c.make(record);
        EXPECT_EQ(describe(c, record), c.expected);
    }
}

}  // namespace describer_cases
