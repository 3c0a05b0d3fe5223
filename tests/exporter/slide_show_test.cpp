// How the rendered pages and the deck's reading become the player's show.
#include "exporter/slide_show.h"

#include <gtest/gtest.h>

#include "exporter/deck_notes.h"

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

DeckBuild Build(int step, BuildClass kind, const std::string& effect,
                const std::string& simplified = "") {
    DeckBuild build;
    build.Step = step;
    build.StartMs = 100 * step;
    build.DurationMs = 500;
    build.Class = kind;
    build.Kind = effect;
    build.Simplified = simplified;
    return build;
}

// A slide's layers go with it wherever the show plays it, named by the
// slide's number in the show; its builds play on the pictures the map
// gives them, and one that no picture shows is left out. What plays
// otherwise than the deck sets it is counted per slide of the show.
TEST(SlideShow, BuildsPlayOnTheirSlidesLayersWhereverTheShowPlaysIt) {
    Deck deck;
    deck.Slides = {Slide(1000, "Eins"), Slide(2000, "Versteckt", true), Slide(3000, "Drei")};
    for (int i = 0; i < 3; ++i) deck.Slides[i].Number = i + 1;
    deck.ShowSlides = {3, 1, 3};
    deck.Slides[2].Builds = {Build(0, BuildClass::Entrance, "fly"),
                             Build(1, BuildClass::Path, "ooo-motion-path", "a motion path"),
                             Build(2, BuildClass::Exit, "fade"),
                             Build(2, BuildClass::Entrance, "fade", "a footer")};
    LayerMap map;
    map.ShownSlides = 2;
    map.Slides.push_back({3, 2, {}, {1, 0, 1, -1}});
    std::vector<std::vector<LayerPicture>> pictures(2);
    auto picture = [](const std::string& file, int width, int height, SlideBox place) {
        LayerPicture made;
        made.File = file;
        made.WidthPx = width;
        made.HeightPx = height;
        made.Place = place;
        return made;
    };
    pictures[1] = {picture("/w/slide0002-layer01.png", 40, 30, {0.1, 0.2, 0.3, 0.4}),
                   picture("/w/slide0002-layer02.png", 50, 60, {0.5, 0.5, 0.25, 0.25})};
    pictures[1][1].Content.VisibleAtStart = false;
    PlayerShow show = SlideShowOf("Messe", deck, Pages(2), 12);
    AddBuilds(show, deck, map, pictures);

    ASSERT_EQ(show.Slides.size(), 3u);
    EXPECT_TRUE(show.Slides[1].Layers.empty());
    for (std::size_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        const PlayerSlide& slide = show.Slides[i];
        ASSERT_EQ(slide.Layers.size(), 2u);
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(slide.Layers[0].PictureFile, "Messe_slide000" + number + "_layer01.png");
        EXPECT_EQ(slide.Layers[1].PictureFile, "Messe_slide000" + number + "_layer02.png");
        EXPECT_TRUE(slide.Layers[0].VisibleAtStart);
        EXPECT_FALSE(slide.Layers[1].VisibleAtStart);
        EXPECT_DOUBLE_EQ(slide.Layers[1].Left, 0.5);
        EXPECT_DOUBLE_EQ(slide.Layers[0].Height, 0.4);
        EXPECT_EQ(slide.Layers[1].WidthPx, 50);
        ASSERT_EQ(slide.Builds.size(), 3u);
        EXPECT_EQ(slide.Builds[0].Layer, 1);
        EXPECT_EQ(slide.Builds[0].Effect, "entrance");
        EXPECT_EQ(slide.Builds[0].Kind, "fly");
        EXPECT_EQ(slide.Builds[1].Effect, "emphasis") << "a motion path dips";
        EXPECT_EQ(slide.Builds[2].Effect, "exit");
        EXPECT_EQ(slide.Builds[2].Step, 2);
        EXPECT_EQ(slide.Builds[2].StartMs, 200);
    }

    const std::vector<SimplifiedBuilds> simplified = SimplifiedBuildsOf(deck, {}, false);
    ASSERT_EQ(simplified.size(), 1u) << "named where the show plays it first";
    EXPECT_EQ(simplified[0].Slide, 1);
    EXPECT_EQ(SimplifiedNote(simplified), ", effects simplified: 2 on slide 1");
    EXPECT_EQ(SimplifiedLines(simplified),
              std::vector<std::string>{"slide 1: 2 effects simplified: a motion path; a footer"});
    // A slide drawn without its layers shows its final state: every effect.
    EXPECT_EQ(SimplifiedLines(SimplifiedBuildsOf(deck, {3}, false)),
              std::vector<std::string>{"slide 1: 4 effects simplified: the slide's layers could "
                                       "not be drawn; it shows its final state"});
    EXPECT_EQ(SimplifiedBuildsOf(deck, {}, true)[0].Effects, 4);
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
