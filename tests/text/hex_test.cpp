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

TEST(Hex, PercentEncodingKeepsOnlyTheUnreservedAndWhatIsAsked) {
    const struct {
        std::string_view bytes, keep, url;
    } cases[] = {
        {"Messe_slide0001.png", "", "Messe_slide0001.png"},
        {"Tour #1 100%?&", "", "Tour%20%231%20100%25%3F%26"},
        {"/tmp/a b/\xE4", "/", "/tmp/a%20b/%E4"},
        {"/tmp/a", "", "%2Ftmp%2Fa"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentEncoded(c.bytes, c.keep), c.url) << c.bytes;
}

TEST(Hex, PercentDecodingUndoesTheEncodingAndKeepsBrokenEscapes) {
    const struct {
        std::string_view url, bytes;
    } cases[] = {
        {"Tour%20%231%20100%25%3F%26", "Tour #1 100%?&"},
        {"/tmp/a%20b/%e4", "/tmp/a b/\xE4"},
        {"100%", "100%"},
        {"%2", "%2"},
        {"%zz%4", "%zz%4"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentDecoded(c.url), c.bytes) << c.url;
}
