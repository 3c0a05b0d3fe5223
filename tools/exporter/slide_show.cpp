#include "slide_show.h"

#include <cmath>

#include "export_names.h"

namespace {

// The player counts whole seconds; a fraction goes to the nearer one.
int WholeSeconds(int milliseconds) {
    return static_cast<int>(std::lround(milliseconds / 1000.0));
}

}  // namespace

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
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PlayerSlide slide;
        slide.PictureFile = PictureFileName(name, static_cast<int>(i) + 1);
        slide.WidthPx = pages[i].WidthPx;
        slide.HeightPx = pages[i].HeightPx;
        slide.AdvanceSeconds = defaultSeconds;
        slide.Text = pages[i].Text;
        if (matched) {
            const DeckSlide& from = *visible[i];
            if (from.AdvanceMs && !deck->ManualAdvance)
                slide.AdvanceSeconds = WholeSeconds(*from.AdvanceMs);
            slide.Text = from.Text;
        }
        show.Slides.push_back(std::move(slide));
    }
    return show;
}
