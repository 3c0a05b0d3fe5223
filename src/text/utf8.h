#pragma once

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
