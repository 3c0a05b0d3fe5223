#include "exporter/deck_notes.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "exporter/messages/export_messages.h"
#include "text/format_text.h"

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
    // Slides by the number the export gives them, as the pictures and the
    // video lines count them: slides the show does not play have none, and
    // one a custom show plays twice is named where it comes first.
    std::map<int, int> shownNumber;
    // A linked video has its own line from the videos' export.
    std::set<std::pair<int, std::string>> linkedVideos;
    int shown = 0;
    for (std::size_t index : deck.ShowOrder()) {
        const DeckSlide& slide = deck.Slides[index];
        shownNumber.emplace(slide.Number, ++shown);
        for (const DeckMedia& media : slide.Media)
            if (media.Linked && media.Kind == MediaKind::Video)
                linkedVideos.emplace(slide.Number, media.Target);
    }
    std::set<std::tuple<int, LinkKind, std::string>> named;
    for (const DeckLink& link : deck.Links) {
        const auto shown = shownNumber.find(link.SlideNumber);
        if (link.SlideNumber > 0 && shown == shownNumber.end()) continue;
        if (link.Kind == LinkKind::Media &&
            linkedVideos.count({link.SlideNumber, link.Target}) != 0)
            continue;
        if (!named.emplace(link.SlideNumber, link.Kind, link.Target).second) continue;
        const std::string target = Printable(link.Target);
        if (link.SlideNumber > 0) {
            std::fprintf(stderr, kLinkLeftOut, shown->second, KindName(link.Kind), target.c_str());
        } else {
            std::fprintf(stderr, kLinkOfLayoutLeftOut, KindName(link.Kind), target.c_str());
        }
    }
}

std::string SuccessNotes(bool endless, const std::vector<PagePicture>& pages,
                         const std::vector<FontSubstitution>& fonts) {
    std::string notes = endless ? kEndlessNote : "";
    // The scaled slides' numbers, runs of three or more as "first-last".
    std::vector<int> scaled;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].Scaled) scaled.push_back(static_cast<int>(i) + 1);
    std::string numbers;
    for (std::size_t i = 0; i < scaled.size();) {
        std::size_t last = i;
        while (last + 1 < scaled.size() && scaled[last + 1] == scaled[last] + 1) ++last;
        if (!numbers.empty()) numbers += ", ";
        numbers += std::to_string(scaled[i]);
        if (last >= i + 2) {
            numbers.append("-").append(std::to_string(scaled[last]));
            i = last + 1;
        } else {
            i += 1;
        }
    }
    if (!scaled.empty())
        notes += FormatText(kScaledNote, scaled.size() == 1 ? "slide" : "slides", numbers.c_str(),
                            picture_bounds::kMaxHeightRatio,
                            static_cast<long long>(picture_bounds::kMaxPixels / 1000000));
    std::string substituted;
    for (const FontSubstitution& font : fonts) {
        if (!substituted.empty()) substituted += ", ";
        substituted.append("\"").append(Printable(font.Asked, 100));
        substituted.append("\" -> \"").append(Printable(font.Drawn, 100)).append("\"");
    }
    if (!substituted.empty()) notes += FormatText(kFontsNote, substituted.c_str());
    return notes;
}
