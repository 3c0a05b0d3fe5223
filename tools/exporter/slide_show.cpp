/*
 * Builds the player's show from the rendered page pictures and an optional deck. ShowPages decides
 * which page each show slide is drawn from: the deck's show order turned into pages when the
 * deck's visible slide count equals the page count, else every page in turn. SlideShowOf walks
 * that list to make one PlayerSlide per entry, taking times, titles, text and transitions from the
 * deck only when it matched. AddBuilds then adds layers and builds to those same slides, so slide
 * i of the show must still be ShowOrder()[i] of the deck.
 */
#include "exporter/slide_show.h"

#include <algorithm>

#include "exporter/export/export_names.h"
#include "exporter/render/slide_picture.h"

namespace {

// Only entrances and exits keep an effect of their own; every other class falls through the switch
// to "emphasis".
const char* EffectName(BuildClass kind) {
    switch (kind) {
        case BuildClass::Entrance:
            return "entrance";
        case BuildClass::Exit:
            return "exit";
        case BuildClass::Emphasis:
        case BuildClass::Path:
        case BuildClass::Other:
            break;
    }
    // The player plays a motion path and any other as a dip, on a layer
    // that stays as it was.
    return "emphasis";
}

// With no deck this is false, so a PDF always takes the every-page path.
bool DeckMatchesPages(const std::optional<Deck>& deck, std::size_t pageCount) {
    return deck && static_cast<std::size_t>(deck->VisibleSlides()) == pageCount;
}

}  // namespace

std::vector<std::size_t> ShowPages(const std::optional<Deck>& deck, std::size_t pageCount) {
    std::vector<std::size_t> pages;
    if (DeckMatchesPages(deck, pageCount)) {
        // ShowOrder gives deck slide indices in play order and PageOf turns each into the page it
        // was drawn on, so a show that plays only part of the deck yields fewer entries than
        // pageCount.
        for (std::size_t index : deck->ShowOrder()) pages.push_back(deck->PageOf(index));
    } else {
        for (std::size_t page = 0; page < pageCount; ++page) pages.push_back(page);
    }
    return pages;
}

PlayerShow SlideShowOf(const std::string& name, const std::optional<Deck>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds) {
    const bool matched = DeckMatchesPages(deck, pages.size());
    // order is only filled when matched, and only read under the same condition below; its entries
    // line up with shownPages because both come from ShowOrder.
    const std::vector<std::size_t> order = matched ? deck->ShowOrder() : std::vector<std::size_t>();
    const std::vector<std::size_t> shownPages = ShowPages(deck, pages.size());
    PlayerShow show;
    show.Name = name;
    show.Endless = deck && deck->Endless;
    if (deck) show.Language = deck->Language;
    for (std::size_t i = 0; i < shownPages.size(); ++i) {
        const PagePicture& page = pages[shownPages[i]];
        PlayerSlide slide;
        slide.PictureFile =
            PictureFileName(name, static_cast<int>(i) + 1, PictureExtensionOf(page.File));
        slide.WidthPx = page.WidthPx;
        slide.HeightPx = page.HeightPx;
        slide.AdvanceMs = defaultSeconds * 1000;
        slide.Text = page.Text;
        if (matched) {
            const DeckSlide& from = deck->Slides[order[i]];
            // The deck's time replaces the default only when the slide has one and the deck does
            // not advance by hand.
            if (from.AdvanceMs && !deck->ManualAdvance) slide.AdvanceMs = *from.AdvanceMs;
            slide.Title = from.Title;
            // The deck's text replaces the page's text, which stays only on the unmatched path.
            slide.Text = from.Text;
            slide.Transition = {from.Transition.Type, from.Transition.Direction,
                                from.Transition.DurationMs};
        }
        show.Slides.push_back(std::move(slide));
    }
    return show;
}

void AddBuilds(PlayerShow& show, const Deck& deck, const LayerMap& map,
               const std::vector<std::vector<LayerPicture>>& pageLayers) {
    // The same count test as DeckMatchesPages; without it pageLayers could be indexed past its end
    // by PageOf.
    if (static_cast<std::size_t>(deck.VisibleSlides()) != pageLayers.size()) return;
    const std::vector<std::size_t> order = deck.ShowOrder();
    for (std::size_t i = 0; i < order.size() && i < show.Slides.size(); ++i) {
        const DeckSlide& from = deck.Slides[order[i]];
        const std::vector<LayerPicture>& pictures = pageLayers[deck.PageOf(order[i])];
        const auto mapped = std::find_if(
            map.Slides.begin(), map.Slides.end(),
            [&](const SlideLayers& slide) { return slide.SlideNumber == from.Number; });
        // A slide with no map entry or no layer pictures keeps no layers and no builds.
        if (mapped == map.Slides.end() || pictures.empty()) continue;
        PlayerSlide& slide = show.Slides[i];
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const LayerPicture& picture = pictures[k];
            slide.Layers.push_back(
                {LayerFileName(show.Name, static_cast<int>(i) + 1, static_cast<int>(k) + 1,
                               PictureExtensionOf(picture.File)),
                 picture.WidthPx, picture.HeightPx, picture.Place.Left, picture.Place.Top,
                 picture.Place.Width, picture.Place.Height, picture.Content.VisibleAtStart});
        }
        // Builds and their layer numbers pair by position; the shorter list bounds the loop.
        for (std::size_t b = 0; b < from.Builds.size() && b < mapped->BuildPictures.size(); ++b) {
            const int layer = mapped->BuildPictures[b];
            // A negative or too-high layer number means no picture shows the target, so the build
            // is dropped.
            if (layer < 0 || layer >= static_cast<int>(pictures.size())) continue;
            const DeckBuild& build = from.Builds[b];
            slide.Builds.push_back({layer, build.Step, build.StartMs, build.DurationMs,
                                    EffectName(build.Class), build.Kind, build.Direction,
                                    build.Amount});
        }
    }
}
