#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr char kWindows1252[] = "WINDOWS-1252";
constexpr char kLatin1[] = "ISO-8859-1";

TEST(TextEncoding, Utf8BecomesTheSingleByteLettersOrNothing) {
    const struct {
        const char* utf8;
        const char* charset;
        std::optional<std::string> converted;
    } cases[] = {
        {"Rundgang", kWindows1252, "Rundgang"},
        {"", kWindows1252, ""},
        {"Messe Fr\xC3\xBChjahr", kWindows1252, "Messe Fr\xFChjahr"},
        {"Messe Fr\xC3\xBChjahr", kLatin1, "Messe Fr\xFChjahr"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F \xC3\x81\xC3\x8D\xC3\x8F\xC3\x90\xC3\x9D", kWindows1252,
         "\xC4\xD6\xDC\xDF \xC1\xCD\xCF\xD0\xDD"},
        // The euro sign and the dashes are Windows-1252's own, not Latin-1's.
        {"10 \xE2\x82\xAC \xE2\x80\x93", kWindows1252, "10 \x80 \x96"},
        {"10 \xE2\x82\xAC", kLatin1, std::nullopt},
        // Letters neither set has: replaced by nothing, never by a best fit.
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", kWindows1252, std::nullopt},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", kWindows1252, std::nullopt},
        // Not UTF-8 at all.
        {"M\xE4rz", kWindows1252, std::nullopt},
        {"Rundgang", "NO-SUCH-SET", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertFromUtf8(c.utf8, c.charset), c.converted) << c.utf8 << " " << c.charset;
}

TEST(TextEncoding, SingleByteLettersBecomeUtf8) {
    EXPECT_EQ(ConvertToUtf8("Messe Fr\xFChjahr", kWindows1252), "Messe Fr\xC3\xBChjahr");
    EXPECT_EQ(ConvertToUtf8("\x80", kWindows1252), "\xE2\x82\xAC");
    EXPECT_EQ(ConvertToUtf8("\x80", kLatin1), "\xC2\x80");
    EXPECT_EQ(ConvertToUtf8("", kLatin1), "");
    EXPECT_EQ(ConvertToUtf8("x", "NO-SUCH-SET"), std::nullopt);

    // Every letter from 0xA0 on comes back as it went.
    std::string upper;
    for (int byte = 0xA0; byte <= 0xFF; ++byte) upper += static_cast<char>(byte);
    for (const char* charset : {kWindows1252, kLatin1}) {
        const std::optional<std::string> utf8 = ConvertToUtf8(upper, charset);
        ASSERT_TRUE(utf8.has_value()) << charset;
        EXPECT_EQ(utf8->size(), 2 * upper.size());
        EXPECT_EQ(ConvertFromUtf8(*utf8, charset), upper) << charset;
    }
}

}  // namespace
