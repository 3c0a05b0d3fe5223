#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// The one rule by which every program shows a text that came from outside
// it - a file's, a member's or a font's name, a link, a value of a settings
// file, a driver's message - on a line of its console output. Well-formed
// UTF-8 stands as it is; every byte of a control character and every byte
// that is no part of well-formed UTF-8 is written as an escape "\xHH"
// (upper-case hexadecimal). Control characters are C0 (U+0000 to U+001F,
// line breaks and ESC among them), DEL (U+007F) and C1 (U+0080 to U+009F,
// in UTF-8 the bytes C2 80 to C2 9F; U+009B starts a terminal's control
// sequence). So a text stays on its one line and can neither move a
// terminal's cursor nor retitle its window, and each byte it holds can be
// told from its escape. A text of printable ASCII or well-formed UTF-8
// without controls comes back unchanged, and so does an escaped text.
//
// One program alone writes texts whose bytes beyond ASCII are Windows-1252
// by design, the installer: its console echoes a Windows caller's name as
// its bytes, which a UTF-8 terminal reads through iconv, and its log is
// Windows-1252. For such a text the bytes that are no UTF-8 stand as they
// are (AsTheyAre); its controls are escaped all the same.
enum class ShownBytes { Utf8, AsTheyAre };
std::string ShownText(std::string_view text, ShownBytes bytes = ShownBytes::Utf8);

// The same, cut at the first character that would take the shown text past
// `limit` bytes, with "..." after it where anything was cut.
std::string ShownText(std::string_view text, std::size_t limit,
                      ShownBytes bytes = ShownBytes::Utf8);

namespace shown_text_detail {
inline std::string Argument(const char* text) {
    return ShownText(text);
}
inline std::string Argument(char* text) {
    return ShownText(text);
}
template <typename Number>
Number Argument(Number number) {
    return number;
}
inline const char* Passed(const std::string& text) {
    return text.c_str();
}
template <typename Number>
Number Passed(Number number) {
    return number;
}
}  // namespace shown_text_detail

// fprintf of one of the program's own message formats whose every text
// argument (a C string) is shown by the rule above, numbers as they are: a
// name from outside cannot break the message's line or reach the terminal
// as a control.
template <typename... Values>
int PrintShown(std::FILE* out, const char* format, Values... values) {
    if constexpr (sizeof...(Values) == 0) {
        return std::fputs(format, out);
    } else {
        return std::fprintf(out, format,
                            shown_text_detail::Passed(shown_text_detail::Argument(values))...);
    }
}
