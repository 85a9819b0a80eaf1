/*
 * Checks a two-way lookup between codes and names in which the first matching entry wins and a
 * failed search yields the default entry.
 */
#include "framework/core/name_code_table.h"

#include <gtest/gtest.h>

TEST(NameCodeTable, FirstMatchElseDefault) {
    GKT_NameCodeTable table;
    EXPECT_EQ(table.default_code(), -1);
    EXPECT_EQ(table.name_of(1), "");
    table.add(1, "Line");
    table.add(2, "Arrow", true);
    table.add(1, "Second line");
    table.add(3, "line");
    EXPECT_EQ(table.name_of(1), "Line");
    // Code 7 is unknown, so the entry added with the default flag answers.
    EXPECT_EQ(table.name_of(7), "Arrow");
    EXPECT_EQ(table.code_of("line", true), 3);
    EXPECT_EQ(table.code_of("LINE", false), 1);
    EXPECT_EQ(table.code_of("LINE", true), 2);

    std::string name;
    EXPECT_TRUE(table.name_of(3, name));
    EXPECT_EQ(name, "line");
    // The result reports the miss, yet the output still receives the default name.
    EXPECT_FALSE(table.name_of(8, name));
    EXPECT_EQ(name, "Arrow");
    int code = 0;
    EXPECT_FALSE(table.code_of("Circle", false, code));
    EXPECT_EQ(code, 2);

    table.set_default(0, "None");
    EXPECT_EQ(table.code_of("Circle", false), 0);
    table.reset();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.code_of("Line", false), -1);
    EXPECT_EQ(table.default_name(), "");
}
