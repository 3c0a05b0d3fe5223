// How the rendered pages and the deck's reading become the player's show.
#include "slide_show.h"

#include <gtest/gtest.h>

namespace {

std::vector<PagePicture> Pages(int count) {
    std::vector<PagePicture> pages;
    for (int i = 1; i <= count; ++i)
        pages.push_back(
            {"/tmp/page" + std::to_string(i) + ".png", 1920, 1080, "page " + std::to_string(i)});
    return pages;
}

TEST(SlideShow, DeckTimingsTextsAndLoopGoWithTheirPictures) {
    DeckXml deck;
    deck.slides = {{3, "Eins"}, {std::nullopt, "Zwei"}, {86400, ""}};
    deck.endless = true;
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(3), 12);
    EXPECT_EQ(show.name, "Messe");
    EXPECT_TRUE(show.endless);
    ASSERT_EQ(show.slides.size(), 3u);
    const int seconds[] = {3, 12, 86400};
    const char* texts[] = {"Eins", "Zwei", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(show.slides[i].pictureFile, "Messe_slide000" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(show.slides[i].widthPx, 1920);
        EXPECT_EQ(show.slides[i].heightPx, 1080);
        EXPECT_EQ(show.slides[i].advanceSeconds, seconds[i]);
        EXPECT_EQ(show.slides[i].text, texts[i]);
    }
}

TEST(SlideShow, WithoutAMatchingDeckEverySlideGetsTheDefault) {
    DeckXml shorter;
    shorter.slides = {{3, "Eins"}};
    shorter.endless = true;
    for (const std::optional<DeckXml>& deck : {std::optional<DeckXml>(), std::optional(shorter)}) {
        const PlayerShow show = SlideShowOf("Handout", deck, Pages(2), 7);
        ASSERT_EQ(show.slides.size(), 2u);
        EXPECT_EQ(show.slides[0].advanceSeconds, 7);
        EXPECT_EQ(show.slides[1].advanceSeconds, 7);
        EXPECT_EQ(show.slides[1].text, "page 2");
        // The loop is the deck's to say, whether or not its slides match.
        EXPECT_EQ(show.endless, deck.has_value());
    }
}

}  // namespace
