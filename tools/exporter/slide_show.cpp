#include "slide_show.h"

#include <algorithm>

#include "export_names.h"

PlayerShow SlideShowOf(const std::string& name, const std::optional<DeckXml>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds) {
    const bool timed = deck && deck->Slides.size() == pages.size();
    PlayerShow show;
    show.Name = name;
    show.Endless = deck && deck->Endless;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PlayerSlide slide;
        slide.PictureFile = PictureFileName(name, static_cast<int>(i) + 1);
        slide.WidthPx = pages[i].WidthPx;
        slide.HeightPx = pages[i].HeightPx;
        const long long seconds =
            timed ? deck->Slides[i].AdvanceSeconds.value_or(defaultSeconds) : defaultSeconds;
        slide.AdvanceMs = static_cast<int>(std::min(seconds * 1000, 2147483647LL));
        slide.Text = timed ? deck->Slides[i].Text : pages[i].Text;
        show.Slides.push_back(std::move(slide));
    }
    return show;
}
