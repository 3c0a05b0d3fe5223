#pragma once

#include <string>
#include <string_view>

// Bytes as hexadecimal text, two digits a byte, high half first, letters
// "A".."F" in upper case: the form the product stores settings values and
// archive fingerprints in.
std::string HexUpperCase(std::string_view bytes);

// The same, appended to text.
void AppendHexUpperCase(std::string& text, std::string_view bytes);

// Bytes as a URL's path: letters, digits and "-._~" stay, and so do the
// bytes of keep; every other byte becomes "%" and its two digits, so a name
// holding "#", "%", "?", a blank or bytes beyond ASCII reaches the same file
// from a file:// folder and over http.
std::string PercentEncoded(std::string_view bytes, std::string_view keep = {});

// "%20" and the like turned back into their bytes (either letter case); a
// "%" without two hexadecimal digits after it stays as it is.
std::string PercentDecoded(std::string_view text);
