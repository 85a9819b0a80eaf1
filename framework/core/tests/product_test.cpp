/*
 * Pins the product title, and checks that the instance name is this title followed by an uppercase
 * GUID in braces.
 */
#include "framework/core/product.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(Product, InstanceNameIsTitleAndBracedGuid) {
    EXPECT_STREQ(ProductTitle, "Quarvel 6.0");
    const std::regex form(R"(Quarvel 6\.0 - \{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    EXPECT_TRUE(std::regex_match(std::string(ProductInstanceName), form)) << ProductInstanceName;
}
