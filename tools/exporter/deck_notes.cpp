#include "exporter/deck_notes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "exporter/messages/export_messages.h"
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

namespace {

// Slides by the number the export gives them, as the pictures and the
// video lines count them: slides the show does not play have none, and one
// a custom show plays twice is named where it comes first.
std::map<int, int> ShownNumbers(const Deck& deck) {
    std::map<int, int> shownNumber;
    int shown = 0;
    for (std::size_t index : deck.ShowOrder())
        shownNumber.emplace(deck.Slides[index].Number, ++shown);
    return shownNumber;
}

// The shown slides' missing stored pictures, by the slide's number in the
// export.
std::map<int, std::vector<std::string>> MissingPreviews(const Deck& deck) {
    const std::map<int, int> shownNumber = ShownNumbers(deck);
    std::map<int, std::vector<std::string>> missing;
    for (const DeckSkip& skip : deck.Skipped) {
        if (skip.Kind != SkipKind::MissingPreview) continue;
        const auto shown = shownNumber.find(skip.SlideNumber);
        if (shown != shownNumber.end())
            missing[shown->second].push_back(ShownText(skip.Member, kShownLinkBytes));
    }
    return missing;
}

// Names one after the other, the first few of them.
std::string NameList(const std::vector<std::string>& names) {
    constexpr std::size_t kNamed = 3;
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i)
        list.append(i > 0 ? ", " : "").append(names[i]);
    if (names.size() > kNamed)
        list += FormatText(kAndMore, static_cast<int>(names.size() - kNamed));
    return list;
}

std::vector<std::string> UnusedParts(const Deck& deck) {
    std::vector<std::string> parts;
    for (const DeckSkip& skip : deck.Skipped) {
        const std::string shown = ShownText(skip.Member, kShownLinkBytes);
        if (skip.Kind == SkipKind::UnusedPart &&
            std::find(parts.begin(), parts.end(), shown) == parts.end())
            parts.push_back(shown);
    }
    return parts;
}

}  // namespace

void WarnOfMissingPreviews(const Deck& deck) {
    for (const auto& [slide, members] : MissingPreviews(deck))
        std::fprintf(stderr, kPreviewMissing, slide, NameList(members).c_str());
}

std::string SkippedNote(const Deck& deck) {
    const std::vector<std::string> parts = UnusedParts(deck);
    return parts.empty() ? std::string() : FormatText(kSkippedNote, NameList(parts).c_str());
}

std::vector<std::string> SkippedLines(const Deck& deck) {
    std::vector<std::string> lines;
    if (const std::vector<std::string> parts = UnusedParts(deck); !parts.empty())
        lines.push_back(FormatText(kSkippedLine, NameList(parts).c_str()));
    for (const auto& [slide, members] : MissingPreviews(deck))
        lines.push_back(FormatText(kPreviewMissingLine, slide, NameList(members).c_str()));
    return lines;
}

void WarnOfLeftOutLinks(const Deck& deck) {
    const std::map<int, int> shownNumber = ShownNumbers(deck);
    // A linked video has its own line from the videos' export.
    std::set<std::pair<int, std::string>> linkedVideos;
    for (std::size_t index : deck.ShowOrder()) {
        const DeckSlide& slide = deck.Slides[index];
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
                         const std::vector<std::size_t>& shownPages,
                         const std::vector<FontSubstitution>& fonts) {
    std::string notes = endless ? kEndlessNote : "";
    // The scaled slides, by the number the show gives them.
    std::vector<int> scaled;
    for (std::size_t i = 0; i < shownPages.size(); ++i)
        if (pages[shownPages[i]].Scaled) scaled.push_back(static_cast<int>(i) + 1);
    const std::string numbers = NumberRuns(scaled);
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

std::vector<SimplifiedBuilds> SimplifiedBuildsOf(const Deck& deck,
                                                 const std::vector<int>& inFinalState,
                                                 bool allInFinalState) {
    std::vector<SimplifiedBuilds> simplified;
    std::set<int> named;
    int shown = 0;
    for (std::size_t index : deck.ShowOrder()) {
        ++shown;
        const DeckSlide& slide = deck.Slides[index];
        if (!named.insert(slide.Number).second) continue;
        SimplifiedBuilds entry{shown, 0, {}};
        auto reason = [&](const std::string& why) {
            if (std::find(entry.Reasons.begin(), entry.Reasons.end(), why) == entry.Reasons.end())
                entry.Reasons.push_back(why);
        };
        const bool finalState =
            !slide.Builds.empty() &&
            (allInFinalState || std::find(inFinalState.begin(), inFinalState.end(), slide.Number) !=
                                    inFinalState.end());
        if (finalState) {
            entry.Effects = static_cast<int>(slide.Builds.size());
            reason(kBuildsInFinalState);
        } else {
            for (const DeckBuild& build : slide.Builds) {
                if (build.Simplified.empty()) continue;
                ++entry.Effects;
                reason(build.Simplified);
            }
        }
        for (const std::string& why : slide.BuildsLeftOut) {
            ++entry.Effects;
            reason(why);
        }
        if (entry.Effects > 0) simplified.push_back(std::move(entry));
    }
    return simplified;
}

std::string SimplifiedNote(const std::vector<SimplifiedBuilds>& simplified) {
    if (simplified.empty()) return {};
    std::vector<std::string> counts;
    for (const SimplifiedBuilds& entry : simplified)
        counts.push_back(FormatText(kSimplifiedOnSlide, entry.Effects, entry.Slide));
    return FormatText(kSimplifiedNote, NameList(counts).c_str());
}

std::vector<std::string> SimplifiedLines(const std::vector<SimplifiedBuilds>& simplified) {
    std::vector<std::string> lines;
    for (const SimplifiedBuilds& entry : simplified) {
        std::string reasons;
        for (const std::string& why : entry.Reasons)
            reasons.append(reasons.empty() ? "" : "; ").append(why);
        lines.push_back(FormatText(kSimplifiedLine, entry.Slide, entry.Effects,
                                   entry.Effects == 1 ? "effect" : "effects", reasons.c_str()));
    }
    return lines;
}
