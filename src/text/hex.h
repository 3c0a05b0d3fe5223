#pragma once

#include <string>
#include <string_view>

// Bytes as hexadecimal text, two digits a byte, high half first, letters
// "A".."F" in upper case: the form the product stores settings values and
// archive fingerprints in.
std::string HexUpperCase(std::string_view bytes);

// The same, appended to text.
void AppendHexUpperCase(std::string& text, std::string_view bytes);
