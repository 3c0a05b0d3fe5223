#include "deck_notes.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "export_messages.h"
#include "text/format_text.h"
#include "text/shown_text.h"

namespace {

// How much of a link and a font's name a line shows: enough to tell them
// apart, not a line of its own size for a hostile deck's kilobytes.
constexpr std::size_t kShownLinkBytes = 200;
constexpr std::size_t kShownFontBytes = 100;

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

void WarnOfLeftOutLinks(const Deck& deck) {
    // Slides by the number the export gives them, as the pictures and the
    // video lines count them: hidden ones have none.
    std::map<int, int> shownNumber;
    // A linked video has its own line from the videos' export.
    std::set<std::pair<int, std::string>> linkedVideos;
    for (const DeckSlide& slide : deck.Slides) {
        if (slide.Hidden) continue;
        const int shown = static_cast<int>(shownNumber.size()) + 1;
        shownNumber.emplace(slide.Number, shown);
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
        const std::string target = ShownText(link.Target, kShownLinkBytes);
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
        substituted.append("\"").append(ShownText(font.Asked, kShownFontBytes));
        substituted.append("\" -> \"").append(ShownText(font.Drawn, kShownFontBytes)).append("\"");
    }
    if (!substituted.empty()) notes += FormatText(kFontsNote, substituted.c_str());
    return notes;
}
