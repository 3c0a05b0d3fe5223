#include "deck_notes.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "export_messages.h"

namespace {

const char* KindName(LinkKind kind) {
    switch (kind) {
        case LinkKind::Picture:
            return "picture";
        case LinkKind::Media:
            return "video or sound";
        case LinkKind::Object:
            return "object";
        case LinkKind::Other:
            break;
    }
    return "file";
}

}  // namespace

std::string Printable(std::string_view text, std::size_t limit) {
    std::string shown;
    for (std::size_t i = 0; i < text.size() && shown.size() < limit;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80                 ? 1
                             : c >= 0xC2 && c <= 0xDF ? 2
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xF0 && c <= 0xF4 ? 4
                                                      : 0;
        bool sound = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; sound && k < length; ++k)
            sound = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // C1 controls (U+0080 to U+009F) reach a terminal as escapes too.
        if (sound && length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            sound = false;
        if (!sound || c < 0x20 || c == 0x7F) {
            shown += '?';
            ++i;
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    if (shown.size() < text.size() && shown.size() >= limit) shown += "...";
    return shown;
}

void WarnOfLeftOutLinks(const Deck& deck) {
    std::set<int> hidden;
    for (const DeckSlide& slide : deck.Slides)
        if (slide.Hidden) hidden.insert(slide.Number);
    std::set<std::tuple<int, LinkKind, std::string>> named;
    for (const DeckLink& link : deck.Links) {
        if (hidden.count(link.SlideNumber) != 0) continue;
        if (!named.emplace(link.SlideNumber, link.Kind, link.Target).second) continue;
        const std::string target = Printable(link.Target);
        if (link.SlideNumber > 0) {
            std::fprintf(stderr, kLinkLeftOut, link.SlideNumber, KindName(link.Kind),
                         target.c_str());
        } else {
            std::fprintf(stderr, kLinkOfLayoutLeftOut, KindName(link.Kind), target.c_str());
        }
    }
}
