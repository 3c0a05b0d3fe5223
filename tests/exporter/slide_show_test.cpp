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
    deck.Slides = {{3, "Eins"}, {std::nullopt, "Zwei"}, {86400, ""}};
    deck.Endless = true;
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(3), 12);
    EXPECT_EQ(show.Name, "Messe");
    EXPECT_TRUE(show.Endless);
    ASSERT_EQ(show.Slides.size(), 3u);
    const int seconds[] = {3, 12, 86400};
    const char* texts[] = {"Eins", "Zwei", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(show.Slides[i].PictureFile, "Messe_slide000" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(show.Slides[i].WidthPx, 1920);
        EXPECT_EQ(show.Slides[i].HeightPx, 1080);
        EXPECT_EQ(show.Slides[i].AdvanceMs, seconds[i] * 1000);
        EXPECT_EQ(show.Slides[i].Text, texts[i]);
    }
}

TEST(SlideShow, WithoutAMatchingDeckEverySlideGetsTheDefault) {
    DeckXml shorter;
    shorter.Slides = {{3, "Eins"}};
    shorter.Endless = true;
    for (const std::optional<DeckXml>& deck : {std::optional<DeckXml>(), std::optional(shorter)}) {
        const PlayerShow show = SlideShowOf("Handout", deck, Pages(2), 7);
        ASSERT_EQ(show.Slides.size(), 2u);
        EXPECT_EQ(show.Slides[0].AdvanceMs, 7000);
        EXPECT_EQ(show.Slides[1].AdvanceMs, 7000);
        EXPECT_EQ(show.Slides[1].Text, "page 2");
        // The loop is the deck's to say, whether or not its slides match.
        EXPECT_EQ(show.Endless, deck.has_value());
    }
}

}  // namespace
