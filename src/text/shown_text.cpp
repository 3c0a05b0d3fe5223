#include "text/shown_text.h"

#include "text/hex.h"
#include "text/utf8.h"

namespace {

bool IsControl(std::string_view character) {
    const auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return first < 0x20 || first == 0x7F;
    return character.size() == 2 && first == 0xC2 &&
           static_cast<unsigned char>(character[1]) < 0xA0;
}

void AppendEscapes(std::string& shown, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        shown += "\\x";
        AppendHexUpperCase(shown, bytes.substr(i, 1));
    }
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t limit, ShownBytes bytes) {
    std::string shown;
    shown.reserve(text.size() < limit ? text.size() : limit);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8CharacterLength(text.substr(at));
        // A byte that starts no character stands alone, as its escape.
        const std::string_view character = text.substr(at, length == 0 ? 1 : length);
        std::string piece;
        if ((length == 0 && bytes == ShownBytes::Utf8) || (length > 0 && IsControl(character))) {
            AppendEscapes(piece, character);
        } else {
            piece.assign(character);
        }
        if (shown.size() + piece.size() > limit) return shown + "...";
        shown += piece;
        at += character.size();
    }
    return shown;
}

std::string ShownText(std::string_view text, ShownBytes bytes) {
    return ShownText(text, std::string_view::npos, bytes);
}
