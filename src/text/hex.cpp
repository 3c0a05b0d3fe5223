#include "text/hex.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

void AppendHexUpperCase(std::string& text, std::string_view bytes) {
    text.reserve(text.size() + 2 * bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
}

std::string HexUpperCase(std::string_view bytes) {
    std::string text;
    AppendHexUpperCase(text, bytes);
    return text;
}
