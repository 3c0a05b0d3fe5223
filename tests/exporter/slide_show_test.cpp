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

DeckSlide Slide(std::optional<int> advanceMs, const std::string& text, bool hidden = false) {
    DeckSlide slide;
    slide.AdvanceMs = advanceMs;
    slide.Text = text;
    slide.Hidden = hidden;
    return slide;
}

// Hidden slides are in the deck but not among the pages.
TEST(SlideShow, DeckTimingsTextsAndLoopGoWithTheirPictures) {
    Deck deck;
    deck.Slides = {Slide(3000, "Eins"), Slide(2000, "Versteckt", true), Slide(std::nullopt, "Zwei"),
                   Slide(4976, ""), Slide(86400000, "Lang")};
    deck.Endless = true;
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(4), 12);
    EXPECT_EQ(show.Name, "Messe");
    EXPECT_TRUE(show.Endless);
    ASSERT_EQ(show.Slides.size(), 4u);
    const int seconds[] = {3, 12, 5, 86400};
    const char* texts[] = {"Eins", "Zwei", "", "Lang"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(show.Slides[i].PictureFile, "Messe_slide000" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(show.Slides[i].WidthPx, 1920);
        EXPECT_EQ(show.Slides[i].HeightPx, 1080);
        EXPECT_EQ(show.Slides[i].AdvanceSeconds, seconds[i]);
        EXPECT_EQ(show.Slides[i].Text, texts[i]);
    }
}

TEST(SlideShow, AnAuthorWhoAdvancesByHandGetsTheDefaultEverywhere) {
    Deck deck;
    deck.Slides = {Slide(3000, "Eins"), Slide(std::nullopt, "Zwei")};
    deck.ManualAdvance = true;
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(2), 7);
    EXPECT_EQ(show.Slides[0].AdvanceSeconds, 7);
    EXPECT_EQ(show.Slides[1].AdvanceSeconds, 7);
    EXPECT_EQ(show.Slides[0].Text, "Eins");
}

TEST(SlideShow, WithoutAMatchingDeckEverySlideGetsTheDefault) {
    Deck shorter;
    shorter.Slides = {Slide(3000, "Eins")};
    shorter.Endless = true;
    for (const std::optional<Deck>& deck : {std::optional<Deck>(), std::optional(shorter)}) {
        const PlayerShow show = SlideShowOf("Handout", deck, Pages(2), 7);
        ASSERT_EQ(show.Slides.size(), 2u);
        EXPECT_EQ(show.Slides[0].AdvanceSeconds, 7);
        EXPECT_EQ(show.Slides[1].AdvanceSeconds, 7);
        EXPECT_EQ(show.Slides[1].Text, "page 2");
        // The loop is the deck's to say, whether or not its slides match.
        EXPECT_EQ(show.Endless, deck.has_value());
    }
}

}  // namespace
