#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, AsciiIsEveryByteBelow0x80) {
    EXPECT_TRUE(IsAsciiText(""));
    EXPECT_TRUE(IsAsciiText(std::string("Q&A #2\x7F\x01", 8)));
    EXPECT_FALSE(IsAsciiText("M\xE4rz"));
    EXPECT_FALSE(IsAsciiText("Fr\xC3\xBChjahr"));
}

// The forms a Linux name takes, and the Windows-1252 names of the
// product's own parts, which must never pass for UTF-8.
TEST(Utf8, WellFormedOnlyWhereEverySequenceIsWholeAndShortest) {
    const struct {
        const char* bytes;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"Rundgang", true},
        {"Messe Fr\xC3\xBChjahr", true},
        {"Preis 10 \xE2\x82\xAC", true},         // the euro sign, three bytes
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", true},  // Lodz with its Polish letters
        {"\xF0\x9F\x8E\x89", true},              // beyond the first plane
        {"\xF4\x8F\xBF\xBF", true},              // the last code point
        {"M\xE4rz", false},                      // Windows-1252 a-umlaut
        {"Pr\xE4sentation \xDC", false},
        {"\xC3", false},  // cut short
        {"\xE2\x82", false},
        {"\x80", false},      // continuation without a lead
        {"\xC0\xAF", false},  // overlong "/"
        {"\xC1\xBF", false},
        {"\xE0\x80\xAF", false},
        {"\xF0\x80\x80\xAF", false},
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\xC3\xBC\xC3", false},  // the last one cut short
    };
    for (const auto& c : cases) EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed) << c.bytes;
}

}  // namespace
