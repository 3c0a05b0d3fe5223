#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Every control and every byte outside well-formed UTF-8 as its escape;
// everything else as it is.
TEST(ShownText, ControlsAndBytesOutsideUtf8AsEscapes) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"", ""},
        {"Rundgang 2017_script.js", "Rundgang 2017_script.js"},
        {"Messe Fr\xC3\xBChjahr", "Messe Fr\xC3\xBChjahr"},
        {"Preis 10 \xE2\x82\xAC", "Preis 10 \xE2\x82\xAC"},
        {"\xF0\x9F\x8E\x89", "\xF0\x9F\x8E\x89"},
        {"aws_\\..\\..\\Orvantica_php", "aws_\\..\\..\\Orvantica_php"},
        // C0: a line break, a tab, a NUL, the terminal's ESC and BEL.
        {"film\n2.mp4", "film\\x0A2.mp4"},
        {"a\tb\r", "a\\x09b\\x0D"},
        {"a\0b"s, "a\\x00b"},
        {"Deck\n\x1B]0;Titel\x07.pptx", "Deck\\x0A\\x1B]0;Titel\\x07.pptx"},
        {"\x7F", "\\x7F"},
        // C1 in UTF-8: U+0080, U+009B (the control sequence's start), U+009F;
        // U+00A0 is the first character after them.
        {"\xC2\x80|\xC2\x9B"
         "31m|\xC2\x9F|\xC2\xA0",
         "\\xC2\\x80|\\xC2\\x9B"
         "31m|\\xC2\\x9F|\xC2\xA0"},
        // Windows-1252 letters, stray and cut-short sequences, overlong
        // forms, surrogates.
        {"M\xE4rz", "M\\xE4rz"},
        {"\x80\xBF", "\\x80\\xBF"},
        {"\xC3", "\\xC3"},
        {"\xE2\x82", "\\xE2\\x82"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        // A single C1 byte (Windows-1252's "›") is no UTF-8 at all.
        {"\x9B", "\\x9B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
        // Shown once more, it stays as it is.
        EXPECT_EQ(ShownText(c.shown), c.shown) << c.shown;
    }
}

// The installer's Windows-1252 texts keep their bytes beyond ASCII; their
// controls are escaped as in any other text.
TEST(ShownText, BytesAsTheyAreStillEscapeControls) {
    const auto asTheyAre = ShownBytes::AsTheyAre;
    EXPECT_EQ(ShownText("M\xE4rz \x80 \x9B", asTheyAre), "M\xE4rz \x80 \x9B");
    EXPECT_EQ(ShownText("Fr\xC3\xBChjahr", asTheyAre), "Fr\xC3\xBChjahr");
    EXPECT_EQ(ShownText("M\xE4rz\n\x1B]0;x\x07\x7F", asTheyAre), "M\xE4rz\\x0A\\x1B]0;x\\x07\\x7F");
    EXPECT_EQ(ShownText("Messe \xC2\x9B"
                        "31m",
                        asTheyAre),
              "Messe \\xC2\\x9B31m");
}

// A cut never splits a character or an escape.
TEST(ShownText, CutWithinTheLimit) {
    EXPECT_EQ(ShownText("abcdef", 6), "abcdef");
    EXPECT_EQ(ShownText("abcdefg", 6), "abcdef...");
    EXPECT_EQ(ShownText("abcde\xC3\xBC", 6), "abcde...");
    EXPECT_EQ(ShownText("ab\ncd", 4), "ab...");
    EXPECT_EQ(ShownText("ab\ncd", 6), "ab\\x0A...");
    EXPECT_EQ(ShownText("", 0), "");
}

}  // namespace
