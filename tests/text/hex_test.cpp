#include "text/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Hex, TwoUpperCaseDigitsPerByteHighHalfFirst) {
    EXPECT_EQ(HexUpperCase(""), "");
    EXPECT_EQ(HexUpperCase(std::string("\x00\x0F\xF0\xAB\xFF\x7E", 6)), "000FF0ABFF7E");

    std::string text = "1;KEY;";
    AppendHexUpperCase(text, "\xE4z");
    EXPECT_EQ(text, "1;KEY;E47A");
}

}  // namespace
