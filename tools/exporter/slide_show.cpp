#include "slide_show.h"

#include "export_names.h"

PlayerShow SlideShowOf(const std::string& name, const std::optional<DeckXml>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds) {
    const bool timed = deck && deck->slides.size() == pages.size();
    PlayerShow show;
    show.name = name;
    show.endless = deck && deck->endless;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PlayerSlide slide;
        slide.pictureFile = PictureFileName(name, static_cast<int>(i) + 1);
        slide.widthPx = pages[i].widthPx;
        slide.heightPx = pages[i].heightPx;
        slide.advanceSeconds =
            timed ? deck->slides[i].advanceSeconds.value_or(defaultSeconds) : defaultSeconds;
        slide.text = timed ? deck->slides[i].text : pages[i].text;
        show.slides.push_back(std::move(slide));
    }
    return show;
}
