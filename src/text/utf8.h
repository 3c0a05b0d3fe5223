#pragma once

#include <cstddef>
#include <string_view>

// Which bytes a text holds beyond ASCII. The product's texts are
// Windows-1252; a name given on Linux is UTF-8 as a rule, and the two can be
// told apart: Windows-1252 letters beyond ASCII almost never form
// well-formed UTF-8.

// True when every byte is below 0x80 (the empty text too).
bool IsAsciiText(std::string_view bytes);

// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate, nothing beyond
// U+10FFFF.
bool IsWellFormedUtf8(std::string_view bytes);

// The length in bytes (1 to 4) of the well-formed UTF-8 character at the
// start of the bytes, by the rules above; 0 where none starts there (a
// stray, cut-short, overlong or out-of-range sequence) or the bytes are
// empty.
std::size_t Utf8CharacterLength(std::string_view bytes);
