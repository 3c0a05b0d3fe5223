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

std::string PercentEncoded(std::string_view bytes, std::string_view keep) {
    std::string url;
    url.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved || keep.find(c) != std::string_view::npos) {
            url += c;
        } else {
            url += '%';
            AppendHexUpperCase(url, std::string_view(&c, 1));
        }
    }
    return url;
}

std::string PercentDecoded(std::string_view text) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 &&
            digit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}
