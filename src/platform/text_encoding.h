#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between UTF-8 and a single-byte character set, named as iconv
// names it ("WINDOWS-1252", "ISO-8859-1"): the platform's own converter
// (POSIX: iconv; Windows: its code pages). Nothing is ever replaced or
// approximated: a letter the other side has not fails the conversion.

// The UTF-8 text in the character set; nothing when the text is not
// well-formed UTF-8, when the set has not one of its letters, or when the
// platform does not know the set.
std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const char* charset);

// The text of the character set as UTF-8; nothing when one of its bytes is
// no letter of the set, or when the platform does not know the set.
std::optional<std::string> ConvertToUtf8(std::string_view text, const char* charset);
