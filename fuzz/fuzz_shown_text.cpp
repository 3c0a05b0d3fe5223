// The one rule by which the programs show a text from outside, over any
// bytes: what comes out is well-formed UTF-8 without a control character,
// shows every byte (each either as it is or as its escape), stays as it is
// when shown again, and keeps to its limit; with the bytes beyond ASCII kept
// as they are (the installer's texts), it still holds no control.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/shown_text.h"
#include "text/utf8.h"

namespace {

using fuzz_support::Check;

bool HoldsNoControl(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (byte == 0xC2 && at + 1 < text.size() &&
            (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string shown = ShownText(content);
    Check(IsWellFormedUtf8(shown));
    Check(HoldsNoControl(shown));
    Check(shown.size() >= content.size() && shown.size() <= content.size() * 4);
    Check(ShownText(shown) == shown);
    // The text comes back where nothing in it needed an escape.
    if (IsWellFormedUtf8(content) && HoldsNoControl(content)) Check(shown == content);

    // The installer's Windows-1252 texts: bytes beyond ASCII kept, every
    // control escaped all the same.
    const std::string asTheyAre = ShownText(content, ShownBytes::AsTheyAre);
    Check(HoldsNoControl(asTheyAre));
    Check(ShownText(asTheyAre, ShownBytes::AsTheyAre) == asTheyAre);
    if (IsWellFormedUtf8(content)) Check(asTheyAre == shown);

    const std::size_t limit = size == 0 ? 0 : data[0];
    const std::string cut = ShownText(content, limit);
    Check(cut.size() <= limit + 3);
    Check(cut == shown || (cut.size() >= 3 && cut.compare(cut.size() - 3, 3, "...") == 0 &&
                           shown.compare(0, cut.size() - 3, cut, 0, cut.size() - 3) == 0));
    return 0;
}
