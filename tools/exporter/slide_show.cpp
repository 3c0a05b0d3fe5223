#include "exporter/slide_show.h"

#include "exporter/export/export_names.h"

PlayerShow SlideShowOf(const std::string& name, const std::optional<Deck>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds) {
    std::vector<const DeckSlide*> visible;
    if (deck) {
        for (const DeckSlide& slide : deck->Slides) {
            if (!slide.Hidden) visible.push_back(&slide);
        }
    }
    const bool matched = deck && visible.size() == pages.size();
    PlayerShow show;
    show.Name = name;
    show.Endless = deck && deck->Endless;
    if (deck) show.Language = deck->Language;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PlayerSlide slide;
        slide.PictureFile = PictureFileName(name, static_cast<int>(i) + 1);
        slide.WidthPx = pages[i].WidthPx;
        slide.HeightPx = pages[i].HeightPx;
        slide.AdvanceMs = defaultSeconds * 1000;
        slide.Text = pages[i].Text;
        if (matched) {
            const DeckSlide& from = *visible[i];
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
