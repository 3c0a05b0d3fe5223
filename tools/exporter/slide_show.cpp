#include "exporter/slide_show.h"

#include "exporter/export/export_names.h"
#include "exporter/render/slide_picture.h"

namespace {

bool DeckMatchesPages(const std::optional<Deck>& deck, std::size_t pageCount) {
    return deck && static_cast<std::size_t>(deck->VisibleSlides()) == pageCount;
}

}  // namespace

std::vector<std::size_t> ShowPages(const std::optional<Deck>& deck, std::size_t pageCount) {
    std::vector<std::size_t> pages;
    if (DeckMatchesPages(deck, pageCount)) {
        for (std::size_t index : deck->ShowOrder()) pages.push_back(deck->PageOf(index));
    } else {
        for (std::size_t page = 0; page < pageCount; ++page) pages.push_back(page);
    }
    return pages;
}

PlayerShow SlideShowOf(const std::string& name, const std::optional<Deck>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds) {
    const bool matched = DeckMatchesPages(deck, pages.size());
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
            if (from.AdvanceMs && !deck->ManualAdvance) slide.AdvanceMs = *from.AdvanceMs;
            slide.Title = from.Title;
            slide.Text = from.Text;
            slide.Transition = {from.Transition.Type, from.Transition.Direction,
                                from.Transition.DurationMs};
        }
        show.Slides.push_back(std::move(slide));
    }
    return show;
}
