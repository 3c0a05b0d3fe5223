// How the rendered pages and the deck's reading become the player's show.
#include "exporter/slide_show.h"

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
    slide.Title = text.substr(0, text.find('\n'));
    slide.Hidden = hidden;
    return slide;
}

// Hidden slides are in the deck but not among the pages.
TEST(SlideShow, DeckTimingsTextsAndLoopGoWithTheirPictures) {
    Deck deck;
    deck.Slides = {Slide(3000, "Eins\nmehr"), Slide(2000, "Versteckt", true),
                   Slide(std::nullopt, "Zwei"), Slide(4976, ""), Slide(86400000, "Lang")};
    deck.Slides[2].Transition = {"push", "left", 2000, ""};
    deck.Endless = true;
    deck.Language = "de-AT";
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(4), 12);
    EXPECT_EQ(show.Name, "Messe");
    EXPECT_TRUE(show.Endless);
    EXPECT_EQ(show.Language, "de-AT");
    ASSERT_EQ(show.Slides.size(), 4u);
    const int milliseconds[] = {3000, 12000, 4976, 86400000};
    const char* texts[] = {"Eins\nmehr", "Zwei", "", "Lang"};
    const char* titles[] = {"Eins", "Zwei", "", "Lang"};
    const char* transitions[] = {"cut", "push", "cut", "cut"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(show.Slides[i].PictureFile, "Messe_slide000" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(show.Slides[i].WidthPx, 1920);
        EXPECT_EQ(show.Slides[i].HeightPx, 1080);
        EXPECT_EQ(show.Slides[i].AdvanceMs, milliseconds[i]);
        EXPECT_EQ(show.Slides[i].Text, texts[i]);
        EXPECT_EQ(show.Slides[i].Title, titles[i]);
        EXPECT_EQ(show.Slides[i].Transition.Type, transitions[i]);
    }
    EXPECT_EQ(show.Slides[1].Transition.Direction, "left");
    EXPECT_EQ(show.Slides[1].Transition.DurationMs, 2000);
}

// LibreOffice draws every visible slide; the show plays the part the deck
// names, in its order, each slide with its own page's picture.
TEST(SlideShow, APartOfTheDeckPlaysWithItsOwnPages) {
    Deck deck;
    deck.Slides = {Slide(1000, "Eins"), Slide(2000, "Versteckt", true), Slide(3000, "Drei"),
                   Slide(4000, "Vier")};
    for (int i = 0; i < 4; ++i) deck.Slides[i].Number = i + 1;
    deck.ShowSlides = {4, 1, 4};
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(3), 12);
    ASSERT_EQ(show.Slides.size(), 3u);
    EXPECT_EQ(show.Slides[0].Text, "Vier");
    EXPECT_EQ(show.Slides[0].AdvanceMs, 4000);
    EXPECT_EQ(show.Slides[1].Text, "Eins");
    EXPECT_EQ(show.Slides[2].PictureFile, "Messe_slide0003.png");
    EXPECT_EQ(ShowPages(deck, 3), (std::vector<std::size_t>{2, 0, 2}));
    // Pages that do not match the deck are shown one by one.
    EXPECT_EQ(ShowPages(deck, 2), (std::vector<std::size_t>{0, 1}));
}

TEST(SlideShow, AnAuthorWhoAdvancesByHandGetsTheDefaultEverywhere) {
    Deck deck;
    deck.Slides = {Slide(3000, "Eins"), Slide(std::nullopt, "Zwei")};
    deck.ManualAdvance = true;
    const PlayerShow show = SlideShowOf("Messe", deck, Pages(2), 7);
    EXPECT_EQ(show.Slides[0].AdvanceMs, 7000);
    EXPECT_EQ(show.Slides[1].AdvanceMs, 7000);
    EXPECT_EQ(show.Slides[0].Text, "Eins");
}

TEST(SlideShow, WithoutAMatchingDeckEverySlideGetsTheDefault) {
    Deck shorter;
    shorter.Slides = {Slide(3000, "Eins")};
    shorter.Endless = true;
    for (const std::optional<Deck>& deck : {std::optional<Deck>(), std::optional(shorter)}) {
        const PlayerShow show = SlideShowOf("Handout", deck, Pages(2), 7);
        ASSERT_EQ(show.Slides.size(), 2u);
        EXPECT_EQ(show.Slides[0].AdvanceMs, 7000);
        EXPECT_EQ(show.Slides[1].AdvanceMs, 7000);
        EXPECT_EQ(show.Slides[1].Text, "page 2");
        // No deck that goes with the pages says how they change.
        EXPECT_EQ(show.Slides[1].Transition.Type, "");
        // The loop is the deck's to say, whether or not its slides match.
        EXPECT_EQ(show.Endless, deck.has_value());
    }
}

}  // namespace
