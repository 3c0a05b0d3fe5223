#include "text/format_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatText, LongValuesAndNulFreeBytesComeOutWhole) {
    const std::string value(70000, 'v');
    EXPECT_EQ(FormatText("%s|%d|%zu", value.c_str(), -99, std::size_t{7}), value + "|-99|7");
    EXPECT_EQ(FormatText("Pr\xE4sentation %s", "\xC4"), "Pr\xE4sentation \xC4");
    EXPECT_EQ(FormatText("%s", ""), "");
}

}  // namespace
