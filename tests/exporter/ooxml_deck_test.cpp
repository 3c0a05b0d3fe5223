// OOXML decks of the tests' making read through ReadDeckFile: the order,
// hidden slides, times, loop, transitions, texts, language, fonts, media and
// links as the file sets them, and the damage that makes a deck unshowable.
#include <gtest/gtest.h>

#include <functional>

#include "deck_maker.h"
#include "exporter/deck/deck.h"
#include "support/case_label.h"
#include "support/test_files.h"

namespace {

using namespace test_decks;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Builds small presentation packages with the deck_maker helpers, writes each one to a fresh
// TempFolder as deck.pptx and reads it back through ReadDeckFile while the folder still exists.
// The tests then compare the returned DeckReading or Deck with what each case expects. Sound cases
// go through ReadSound, which also checks the format, the fault and the content. Parameterised
// suites keep their cases in const arrays whose labels PrintTo and CaseLabel turn into test names.
// Damage and leniency cases hold a function that builds their bytes, so each package is made only
// when its test runs.
DeckReading ReadBytesAsDeck(const std::string& bytes) {
    TempFolder folder;
    WriteBytes(folder.Path() / "deck.pptx", bytes);
    return ReadDeckFile((folder.Path() / "deck.pptx").string());
}

// Uses EXPECT rather than ASSERT so a failed reading still returns. value_or then hands back an
// empty Deck, and the caller's later size ASSERTs fail cleanly instead of touching absent slides.
// Streaming Problem.Member names the package member behind any fault.
Deck ReadSound(const std::string& bytes) {
    DeckReading reading = ReadBytesAsDeck(bytes);
    EXPECT_EQ(reading.Format, DeckFormat::Ooxml);
    EXPECT_EQ(reading.Problem.Fault, PackageFault::None) << reading.Problem.Member;
    EXPECT_TRUE(reading.Content);
    return reading.Content.value_or(Deck{});
}

// Zips the described package with PptxBytes and checks it like raw bytes, so cases can stay at the
// Pptx level unless they must edit members.
Deck ReadSound(const Pptx& pptx) {
    return ReadSound(PptxBytes(pptx));
}

// Leaves every other Pptx field at its default; with no arguments beyond the slides, there are no
// show properties and no extra media members.
Pptx DeckOf(std::vector<PptxSlide> slides, std::string showProperties = "",
            std::vector<Member> media = {}) {
    Pptx pptx;
    pptx.Slides = std::move(slides);
    pptx.ShowProperties = std::move(showProperties);
    pptx.Media = std::move(media);
    return pptx;
}

// Fills the slide's fields in order: one text shape with id 2 holding the single paragraph, the
// transition XML, the p:sld attributes (such as show="0"), then empty relationships and empty
// notes.
PptxSlide Slide(const std::string& text, const std::string& transition = "",
                const std::string& attributes = "") {
    return {PptxTextShape(2, {text}), transition, attributes, "", ""};
}

std::string Alternate(const std::string& required, const std::string& choice,
                      const std::string& fallback) {
    // Declares the p14, p15, p159 and a14 prefixes on the Choice, so Requires can name any of them
    // and the Choice's XML may use them. Only the Fallback's content comes after the Choice.
    return std::string("<mc:AlternateContent ") + kMcNamespace + "><mc:Choice " + kP14Namespace +
           " xmlns:p15=\"http://schemas.microsoft.com/office/powerpoint/2012/main\" "
           "xmlns:p159=\"http://schemas.microsoft.com/office/powerpoint/2015/09/main\" "
           "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" Requires=\"" +
           required + "\">" + choice + "</mc:Choice><mc:Fallback>" + fallback +
           "</mc:Fallback></mc:AlternateContent>";
}

// -- Order, hidden slides, times, loop -----------------------------------------

struct Timing {
    // Names the case for gtest output.
    const char* label;
    std::vector<PptxSlide> slides;
    std::string showProperties;
    // One entry per expected slide in file order; nullopt means the slide has no automatic
    // advance. The test takes the slide count from this vector and indexes hidden with the same
    // index, so both must be equally long.
    std::vector<std::optional<int>> advanceMs;
    std::vector<bool> hidden;
    // Expected Deck::Endless, the looping show.
    bool endless;
    // Expected Deck::ManualAdvance, which is set when the show ignores the slides' timings.
    bool manual;
};

void PrintTo(const Timing& timing, std::ostream* out) {
    *out << timing.label;
}

class OoxmlTiming : public ::testing::TestWithParam<Timing> {};

TEST_P(OoxmlTiming, IsTheFiles) {
    const Timing& timing = GetParam();
    const Deck deck = ReadSound(DeckOf(timing.slides, timing.showProperties));
    ASSERT_EQ(deck.Slides.size(), timing.advanceMs.size());
    for (std::size_t i = 0; i < deck.Slides.size(); ++i) {
        // Number is the 1-based position in the deck, so the third slide read must carry 3.
        EXPECT_EQ(deck.Slides[i].Number, static_cast<int>(i) + 1);
        EXPECT_EQ(deck.Slides[i].AdvanceMs, timing.advanceMs[i]) << "slide " << i + 1;
        EXPECT_EQ(deck.Slides[i].Hidden, timing.hidden[i]) << "slide " << i + 1;
    }
    EXPECT_EQ(deck.Endless, timing.endless);
    EXPECT_EQ(deck.ManualAdvance, timing.manual);
}

// The Choice advances at 2500 ms and the Fallback at 3000 ms, so a read AdvanceMs of 2500 proves
// the reader took the Choice. The Choice also carries a 2000 ms p14:dur that the transition cases
// reuse.
const std::string kFadeChoice =
    "<p:transition spd=\"slow\" p14:dur=\"2000\" advTm=\"2500\"><p14:vortex dir=\"r\"/>"
    "</p:transition>";
const std::string kFadeFallback =
    "<p:transition spd=\"slow\" advTm=\"3000\"><p:fade/></p:transition>";

// Reading across the cases: an advTm of 0 stays 0 rather than becoming nullopt. A transition with
// only an effect, or with advClick="0" and no advTm, yields no advance. show="0" and show="false"
// hide a slide, while "1" or no attribute leave it shown. loop="1" and p:kiosk each make the deck
// endless. useTimings="0" keeps each advTm but sets ManualAdvance.
const Timing kTimings[] = {
    // PowerPoint's kiosk deck: "after N seconds" without an effect.
    {"EmptyTransitionWithFractionalTime",
     {Slide("a", "<p:transition advTm=\"4976\"/>"), Slide("b"),
      Slide("c", "<p:transition spd=\"med\" advTm=\"1200\"><p:fade/></p:transition>")},
     "",
     {4976, std::nullopt, 1200},
     {false, false, false},
     false,
     false},
    {"ZeroAndClickOnly",
     {Slide("a", "<p:transition advTm=\"0\"/>"),
      Slide("b", "<p:transition spd=\"slow\"><p:fade/></p:transition>"),
      Slide("c", "<p:transition advClick=\"0\"/>")},
     "",
     {0, std::nullopt, std::nullopt},
     {false, false, false},
     false,
     false},
    {"AlternateContentItsChoice",
     {Slide("a", Alternate("p14", kFadeChoice, kFadeFallback))},
     "",
     {2500},
     {false},
     false,
     false},
    // The author's transition of a kind this reader does not know: its
    // time, not the fallback's.
    {"AlternateContentUnknownChoiceKeepsItsTime",
     {Slide("a", Alternate("p159", "<p:transition advTm=\"2500\"><p159:morph/></p:transition>",
                           kFadeFallback))},
     "",
     {2500},
     {false},
     false,
     false},
    {"HiddenSlides",
     {Slide("a", "", "show=\"0\""), Slide("b", "<p:transition advTm=\"2000\"/>"),
      Slide("c", "", "show=\"1\""), Slide("d", "", "show=\"false\"")},
     "",
     {std::nullopt, 2000, std::nullopt, std::nullopt},
     {true, false, false, true},
     false,
     false},
    {"Loop",
     {Slide("a")},
     "<p:showPr loop=\"1\" showNarration=\"1\"/>",
     {std::nullopt},
     {false},
     true,
     false},
    {"Kiosk",
     {Slide("a")},
     "<p:showPr><p:kiosk/></p:showPr>",
     {std::nullopt},
     {false},
     true,
     false},
    {"NoLoop", {Slide("a")}, "<p:showPr loop=\"0\"/>", {std::nullopt}, {false}, false, false},
    {"TimingsNotUsed",
     {Slide("a", "<p:transition advTm=\"2000\"/>")},
     "<p:showPr useTimings=\"0\"/>",
     {2000},
     {false},
     false,
     true},
};

// CaseLabel names each generated test after the case's label.
INSTANTIATE_TEST_SUITE_P(Cases, OoxmlTiming, ::testing::ValuesIn(kTimings),
                         testing_support::CaseLabel{});

TEST(OoxmlDeck, SlidesComeInTheListsOrderNotTheFilesNames) {
    // PptxMembers yields the package as editable members; in its presentation.xml slide list,
    // rId11 through rId13 name slide1.xml through slide3.xml in that order.
    std::vector<Member> members =
        PptxMembers(DeckOf({Slide("eins"), Slide("zwei"), Slide("drei")}));
    for (Member& member : members) {
        if (member.Name != "ppt/presentation.xml") continue;
        const std::size_t first = member.Bytes.find("rId11");
        const std::size_t third = member.Bytes.find("rId13");
        // Both ids are five characters long, so replacing one leaves the other's offset from find
        // still valid. After the swap the list names slide3.xml first, while the file names still
        // run 1 to 3.
        member.Bytes.replace(third, 5, "rId11");
        member.Bytes.replace(first, 5, "rId13");
    }
    const Deck deck = ReadSound(ZipBytes(members));
    ASSERT_EQ(deck.Slides.size(), 3u);
    EXPECT_EQ(deck.Slides[0].Text, "drei");
    EXPECT_EQ(deck.Slides[1].Text, "zwei");
    EXPECT_EQ(deck.Slides[2].Text, "eins");
}

// -- Transitions --------------------------------------------------------------

struct Transition {
    const char* label;
    // Transition XML placed after the slide's p:clrMapOvr; an empty string gives a slide with no
    // transition.
    std::string xml;  // what follows the slide's p:clrMapOvr
    // Expected Transition.Type; the name can differ from the element's, as with p:pull read as
    // uncover.
    const char* type;
    // Empty when the effect has no direction. For wheel it holds the spoke count as text.
    const char* direction;
    // Derived from spd unless p14:dur gives it directly.
    int durationMs;
};

void PrintTo(const Transition& transition, std::ostream* out) {
    *out << transition.label;
}

class OoxmlTransition : public ::testing::TestWithParam<Transition> {};

TEST_P(OoxmlTransition, HasThePlayersNameDirectionAndDuration) {
    const Transition& expected = GetParam();
    const Deck deck = ReadSound(DeckOf({Slide("a", expected.xml)}));
    ASSERT_EQ(deck.Slides.size(), 1u);
    EXPECT_EQ(deck.Slides[0].Transition.Type, expected.type);
    EXPECT_EQ(deck.Slides[0].Transition.Direction, expected.direction);
    EXPECT_EQ(deck.Slides[0].Transition.DurationMs, expected.durationMs);
}

std::string Effect(const std::string& attributes, const std::string& effect) {
    return "<p:transition " + attributes + ">" + effect + "</p:transition>";
}

// The durations follow spd: none or fast gives 500 ms, med 750 and slow 1000. For example,
// FadeThroughBlackSlow gives 1000, while DurationOfPowerPoint2010 is also slow but reads 2000 from
// the Choice's p14:dur. An effect without attributes takes its default direction, such as left for
// push or horizontal-out for split. Unknown kinds such as newsflash, prstTrans and morph keep
// their own names.
const Transition kTransitions[] = {
    {"None", "", "cut", "", 0},
    {"EmptyTransition", "<p:transition advTm=\"3000\"/>", "cut", "", 0},
    {"CutThroughBlack", Effect("", "<p:cut thruBlk=\"1\"/>"), "cut", "black", 0},
    // Without a speed a transition is fast.
    {"Fade", Effect("", "<p:fade/>"), "fade", "", 500},
    {"FadeThroughBlackSlow", Effect("spd=\"slow\"", "<p:fade thruBlk=\"true\"/>"), "fade", "black",
     1000},
    {"PushUpMedium", Effect("spd=\"med\"", "<p:push dir=\"u\"/>"), "push", "up", 750},
    {"PushItsDefaultDirection", Effect("", "<p:push/>"), "push", "left", 500},
    {"WipeRight", Effect("", "<p:wipe dir=\"r\"/>"), "wipe", "right", 500},
    {"CoverLeftDown", Effect("", "<p:cover dir=\"ld\"/>"), "cover", "left-down", 500},
    {"PullIsUncover", Effect("", "<p:pull dir=\"r\"/>"), "uncover", "right", 500},
    {"SplitVerticalIn", Effect("", "<p:split orient=\"vert\" dir=\"in\"/>"), "split", "vertical-in",
     500},
    {"SplitItsDefaults", Effect("", "<p:split/>"), "split", "horizontal-out", 500},
    {"ZoomItsDefault", Effect("", "<p:zoom/>"), "zoom", "out", 500},
    {"ZoomIn", Effect("", "<p:zoom dir=\"in\"/>"), "zoom", "in", 500},
    {"BlindsVertical", Effect("", "<p:blinds dir=\"vert\"/>"), "blinds", "vertical", 500},
    {"CheckerItsDefault", Effect("", "<p:checker/>"), "checker", "horizontal", 500},
    {"StripsRightUp", Effect("", "<p:strips dir=\"ru\"/>"), "strips", "right-up", 500},
    {"RandomBars", Effect("", "<p:randomBar dir=\"vert\"/>"), "random-bars", "vertical", 500},
    {"Circle", Effect("", "<p:circle/>"), "circle", "", 500},
    {"WheelThreeSpokes", Effect("", "<p:wheel spokes=\"3\"/>"), "wheel", "3", 500},
    {"WheelItsDefault", Effect("", "<p:wheel/>"), "wheel", "4", 500},
    {"NewsflashKeepsItsName", Effect("", "<p:newsflash/>"), "newsflash", "", 500},
    {"DurationOfPowerPoint2010",
     Alternate("p14", Effect("spd=\"slow\" p14:dur=\"2000\"", "<p:push dir=\"d\"/>"),
               Effect("spd=\"slow\"", "<p:fade/>")),
     "push", "down", 2000},
    {"KindOfPowerPoint2010", Alternate("p14", kFadeChoice, kFadeFallback), "vortex", "right", 2000},
    {"PresetOfPowerPoint2013",
     Alternate("p15", Effect("p14:dur=\"1250\"", "<p15:prstTrans prst=\"curtains\"/>"),
               Effect("", "<p:fade/>")),
     "curtains", "", 1250},
    // PowerPoint's morph, which the player plays as a fade: of the author's
    // duration, not the fallback's.
    {"MorphKeepsTheChoicesDuration",
     Alternate("p159", Effect("spd=\"slow\" p14:dur=\"2000\"", "<p159:morph option=\"byObject\"/>"),
               Effect("spd=\"slow\"", "<p:fade/>")),
     "morph", "", 2000},
};

// Each case becomes its own test named by its label.
INSTANTIATE_TEST_SUITE_P(Cases, OoxmlTransition, ::testing::ValuesIn(kTransitions),
                         testing_support::CaseLabel{});

TEST(OoxmlDeck, TransitionSoundIsNamed) {
    // p:sndAc inside the transition plays the sound that relationship rId2 points to; the name
    // attribute is only the file's display name.
    PptxSlide slide = Slide("a", Effect("",
                                        "<p:fade/><p:sndAc><p:stSnd><p:snd r:embed=\"rId2\" "
                                        "name=\"chimes.wav\"/></p:stSnd></p:sndAc>"));
    // The target is relative to ppt/slides, so ../media/audio1.wav resolves to the package path
    // ppt/media/audio1.wav that Sound must hold.
    slide.Relationships = PptxRelationship("rId2", "audio", "../media/audio1.wav");
    // The audio member is supplied so the relationship's target exists in the package.
    const Deck deck = ReadSound(DeckOf({slide}, "", {{"ppt/media/audio1.wav", "RIFF"}}));
    EXPECT_EQ(deck.Slides.at(0).Transition.Type, "fade");
    EXPECT_EQ(deck.Slides.at(0).Transition.Sound, "ppt/media/audio1.wav");
}

// -- The part of the deck the show plays --------------------------------------

struct ShowPart {
    const char* label;
    // The p:showPr XML; an empty string writes none.
    std::string showProperties;
    // The p:custShowLst XML for presentation.xml; its p:sld entries use the slide-list ids rId11
    // to rId14.
    std::string customShows;
    // Deck::ShowSlides as read: 1-based slide numbers, and empty when the show plays every slide.
    std::vector<int> showSlides;     // as read
    // The 0-based indices into Slides that ShowOrder returns.
    std::vector<std::size_t> order;  // what the show plays, by index, slide 3 being hidden
};

void PrintTo(const ShowPart& part, std::ostream* out) {
    *out << part.label;
}

class OoxmlShowPart : public ::testing::TestWithParam<ShowPart> {};

TEST_P(OoxmlShowPart, IsTheRangeOrCustomShowTheDeckNames) {
    const ShowPart& part = GetParam();
    // Four slides with the third (index 2) hidden, so every expected order can show whether hidden
    // slides drop out.
    Pptx pptx = DeckOf({Slide("a"), Slide("b"), Slide("c", "", "show=\"0\""), Slide("d")},
                       part.showProperties);
    pptx.CustomShows = part.customShows;
    const Deck deck = ReadSound(pptx);
    EXPECT_EQ(deck.ShowSlides, part.showSlides);
    EXPECT_EQ(deck.ShowOrder(), part.order);
}

// Worked through RangePastTheEnd: st 2 with end 9 in a four-slide deck gives numbers 2, 3 and 4.
// Hidden slide 3 then drops out, leaving indices 1 and 3. CustomShowInItsOrder picks the show
// whose id is 1, not the first in the list. It keeps duplicates, so rId14, rId11, rId14 becomes 4,
// 1, 4 and indices 3, 0, 3. A range holding only hidden slides falls back to every visible slide.
const ShowPart kShowParts[] = {
    {"EveryVisibleSlide", "<p:showPr loop=\"1\"><p:sldAll/></p:showPr>", "", {}, {0, 1, 3}},
    // A kiosk deck that loops its first two slides of three.
    {"KioskRange",
     "<p:showPr loop=\"1\"><p:kiosk/><p:sldRg st=\"1\" end=\"2\"/></p:showPr>",
     "",
     {1, 2},
     {0, 1}},
    // Numbers count hidden slides, as PowerPoint's do; a hidden one in the
    // range stays hidden, and an end past the deck is its last slide.
    {"RangePastTheEnd",
     "<p:showPr><p:sldRg st=\"2\" end=\"9\"/></p:showPr>",
     "",
     {2, 3, 4},
     {1, 3}},
    {"CustomShowInItsOrder",
     "<p:showPr><p:custShow id=\"1\"/></p:showPr>",
     "<p:custShowLst><p:custShow name=\"Kurz\" id=\"0\"><p:sldLst><p:sld r:id=\"rId11\"/>"
     "</p:sldLst></p:custShow><p:custShow name=\"Messe\" id=\"1\"><p:sldLst>"
     "<p:sld r:id=\"rId14\"/><p:sld r:id=\"rId11\"/><p:sld r:id=\"rId14\"/></p:sldLst>"
     "</p:custShow></p:custShowLst>",
     {4, 1, 4},
     {3, 0, 3}},
    // A range of hidden slides alone plays what the deck shows.
    {"RangeOfHiddenSlidesAlone",
     "<p:showPr><p:sldRg st=\"3\" end=\"3\"/></p:showPr>",
     "",
     {3},
     {0, 1, 3}},
};

// Each case becomes its own test named by its label.
INSTANTIATE_TEST_SUITE_P(Cases, OoxmlShowPart, ::testing::ValuesIn(kShowParts),
                         testing_support::CaseLabel{});

// -- Texts, title, language, fonts ------------------------------------------

TEST(OoxmlDeck, TextsAreWhatTheSlidesShow) {
    Pptx pptx;
    // A title, a body of two paragraphs, notes: the notes are no slide text,
    // and neither is the layout's prompt.
    pptx.Slides.push_back({PptxTextShape(2, {"Willkommen"}, "ctrTitle", "de-DE") +
                               PptxTextShape(3, {"Erste Zeile", "", "Zweite & letzte"}, "body"),
                           "", "", "", "Nur f\xC3\xBCr den Redner"});
    // No title: a group, a table, runs with a blank between, a line break,
    // and an alternative whose fallback must not double the text.
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/>"
        "</p:nvGrpSpPr><p:grpSpPr/>" +
        PptxTextShape(6, {"In der Gruppe"}) + "</p:grpSp>";
    // Each table cell's paragraph becomes its own line of text, after the group's text and before
    // the runs.
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"T\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tr h=\"1\">"
        "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>Zelle 1</a:t></a:r></a:p></a:txBody></a:tc>"
        "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>Zelle 2</a:t></a:r></a:p></a:txBody></a:tc>"
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    // The runs join without separators, so the run holding one blank makes "Hallo Welt". Each a:br
    // starts a new line. The second paragraph's leading break and surrounding spaces leave only
    // "nach einem Umbruch", and its trailing break adds no empty line.
    const std::string runs =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"8\" name=\"R\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>"
        "<p:txBody><a:bodyPr/><a:p><a:r><a:rPr><a:latin typeface=\"Segoe UI\"/></a:rPr>"
        "<a:t>Hallo</a:t></a:r><a:r><a:t> </a:t></a:r><a:r><a:rPr><a:latin "
        "typeface=\"+mj-lt\"/></a:rPr><a:t>Welt</a:t></a:r><a:br/><a:r><a:t>neue Zeile</a:t>"
        "</a:r></a:p><a:p><a:br/><a:r><a:t>  nach einem Umbruch </a:t></a:r><a:br/></a:p>"
        "</p:txBody></p:sp>";
    // Both branches hold a text shape with id 9; only the Choice's "Neu" may appear.
    const std::string alternative =
        Alternate("a14", PptxTextShape(9, {"Neu"}), PptxTextShape(9, {"Alt"}));
    pptx.Slides.push_back({group + table + runs + alternative, "", "", "", ""});
    // A first line too long for a picture's alternative text.
    std::string longLine;
    // Builds Wort0 to Wort39, each followed by a space, as one paragraph.
    for (int i = 0; i < 40; ++i) longLine += "Wort" + std::to_string(i) + " ";
    pptx.Slides.push_back({PptxTextShape(2, {longLine}), "", "", "", ""});

    const Deck deck = ReadSound(pptx);
    ASSERT_EQ(deck.Slides.size(), 3u);
    EXPECT_EQ(deck.Slides[0].Text, "Willkommen\nErste Zeile\nZweite & letzte");
    EXPECT_EQ(deck.Slides[0].Title, "Willkommen");
    EXPECT_EQ(deck.Slides[1].Text,
              "In der Gruppe\nZelle 1\nZelle 2\nHallo Welt\nneue Zeile\nnach einem Umbruch\nNeu");
    // With no title placeholder, the slide's first text line serves as its title.
    EXPECT_EQ(deck.Slides[1].Title, "In der Gruppe");
    // Cut at the last word that fits.
    std::string title;
    // Wort0 to Wort9 take 5 characters each and Wort10 to Wort17 take 6, so with 17 separating
    // spaces the kept title is 50 + 48 + 17 = 115 characters. Adding " Wort18" would make 122.
    for (int i = 0; i <= 17; ++i) title += (i > 0 ? " Wort" : "Wort") + std::to_string(i);
    EXPECT_EQ(deck.Slides[2].Title, title + "\xE2\x80\xA6");

    // Taken from the first slide's text, whose language de-DE is the first given on a shown slide.
    EXPECT_EQ(deck.Language, "de-DE");
    // Asked for by name, through the theme's heading font, and the theme's
    // body font that every text without a font of its own gets.
    EXPECT_EQ(deck.Fonts, (std::vector<std::string>{"Calibri", "Calibri Light", "Segoe UI"}));
}

TEST(OoxmlDeck, LanguageOfTheFirstShownTextElseTheDocuments) {
    struct Case {
        std::vector<PptxSlide> slides;
        std::string core;
        const char* language;
    };
    // First case: the hidden slide's en-US is passed over, and the shown slide's de-AT wins over
    // the core language fr-FR. Second case: text without a language falls back to the core's.
    // Third case: with neither, the result is an empty string.
    const Case cases[] = {
        {{{PptxTextShape(2, {"hidden"}, "", "en-US"), "", "show=\"0\"", "", ""},
          {PptxTextShape(2, {"shown"}, "", "de-AT"), "", "", "", ""}},
         "fr-FR",
         "de-AT"},
        {{{PptxTextShape(2, {"no language"}), "", "", "", ""}}, "fr-FR", "fr-FR"},
        {{{PptxTextShape(2, {"no language"}), "", "", "", ""}}, "", ""},
    };
    for (const Case& c : cases) {
        Pptx pptx = DeckOf(c.slides);
        // The language recorded in the package's core properties.
        pptx.CoreLanguage = c.core;
        EXPECT_EQ(ReadSound(pptx).Language, c.language);
    }
}

// -- Media and links ------------------------------------------------------------

TEST(OoxmlDeck, MediaAndLinksPerSlide) {
    // The p14:media element, inside the picture's extension list, points at relationship rId4.
    const std::string p14Media = std::string("<p14:media ") + kP14Namespace + " r:embed=\"rId4\"/>";
    Pptx pptx;
    // An embedded video as PowerPoint 2010 writes it: the old link and the
    // new embedding name the same member.
    PptxSlide video{PptxPictureShape(4, "r:embed=\"rId2\"", "<a:videoFile r:link=\"rId3\"/>",
                                     p14Media, 3048000, 1714500, 6096000, 3429000),
                    "", "", "", ""};
    // rId3 (the video link) and rId4 (the media embedding) resolve to the same media1.mp4, and the
    // test expects a single media entry from the pair.
    video.Relationships =
        PptxRelationship("rId2", "image", "../media/image1.png") +
        PptxRelationship("rId3", "video", "../media/media1.mp4") +
        PptxRelationship("rId4", "http://schemas.microsoft.com/office/2007/relationships/media",
                         "../media/media1.mp4");
    // Copies the video slide, then swaps in an audio shape and mp3 targets, so only the kind and
    // MIME type differ.
    PptxSlide sound = video;
    sound.Shapes =
        PptxPictureShape(4, "r:embed=\"rId2\"", "<a:audioFile r:link=\"rId3\"/>", p14Media);
    sound.Relationships =
        PptxRelationship("rId2", "image", "../media/image1.png") +
        PptxRelationship("rId3", "audio", "../media/media2.mp3") +
        PptxRelationship("rId4", "http://schemas.microsoft.com/office/2007/relationships/media",
                         "../media/media2.mp3");
    // Linked, not embedded: a video, a picture; a hyperlink is no link to fetch.
    PptxSlide linked{PptxPictureShape(4, "r:embed=\"rId2\"", "<a:videoFile r:link=\"rId3\"/>") +
                         PptxPictureShape(5, "r:link=\"rId5\""),
                     "", "", "", ""};
    // The relationships passed true carry absolute URLs. The hyperlink rId6 is referenced by no
    // shape, and the test expects only two links in all.
    linked.Relationships = PptxRelationship("rId2", "image", "../media/image1.png") +
                           PptxRelationship("rId3", "video", "file:///srv/clip.mp4", true) +
                           PptxRelationship("rId5", "image", "http://127.0.0.1:9/x.png", true) +
                           PptxRelationship("rId6", "hyperlink", "https://example.org/", true);
    // A video in a group that halves its children.
    PptxSlide grouped{
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"3\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/>"
        "</p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"6096000\" y=\"0\"/><a:ext "
        "cx=\"6096000\" cy=\"3429000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt "
        "cx=\"12192000\" cy=\"6858000\"/></a:xfrm></p:grpSpPr>" +
            PptxPictureShape(4, "r:embed=\"rId2\"", "<a:videoFile r:link=\"rId3\"/>", p14Media, 0,
                             6858000 / 2, 12192000, 6858000 / 2) +
            "</p:grpSp>",
        "", "", video.Relationships, ""};
    pptx.Slides = {video, sound, linked, grouped};
    pptx.Media = {{"ppt/media/image1.png", "png"},
                  {"ppt/media/media1.mp4", "mp4"},
                  {"ppt/media/media2.mp3", "mp3"}};
    const Deck deck = ReadSound(pptx);
    ASSERT_EQ(deck.Slides.size(), 4u);

    // The paired link and embedding produce one entry.
    ASSERT_EQ(deck.Slides[0].Media.size(), 1u);
    const DeckMedia& clip = deck.Slides[0].Media[0];
    EXPECT_EQ(clip.Kind, MediaKind::Video);
    EXPECT_EQ(clip.Target, "ppt/media/media1.mp4");
    // Linked is false because the target is a member inside the package.
    EXPECT_FALSE(clip.Linked);
    // The MIME type comes from the mp4 target.
    EXPECT_EQ(clip.MimeType, "video/mp4");
    EXPECT_DOUBLE_EQ(clip.Left, 0.25);
    EXPECT_DOUBLE_EQ(clip.Top, 0.25);
    EXPECT_DOUBLE_EQ(clip.Width, 0.5);
    EXPECT_DOUBLE_EQ(clip.Height, 0.5);

    ASSERT_EQ(deck.Slides[1].Media.size(), 1u);
    EXPECT_EQ(deck.Slides[1].Media[0].Kind, MediaKind::Audio);
    EXPECT_EQ(deck.Slides[1].Media[0].MimeType, "audio/mpeg");

    // Only the linked video counts as media on this slide; the linked picture appears only among
    // Links.
    ASSERT_EQ(deck.Slides[2].Media.size(), 1u);
    EXPECT_TRUE(deck.Slides[2].Media[0].Linked);
    EXPECT_EQ(deck.Slides[2].Media[0].Target, "file:///srv/clip.mp4");

    ASSERT_EQ(deck.Slides[3].Media.size(), 1u);
    const DeckMedia& grouped_ = deck.Slides[3].Media[0];
    EXPECT_DOUBLE_EQ(grouped_.Left, 0.5);
    EXPECT_DOUBLE_EQ(grouped_.Top, 0.25);
    EXPECT_DOUBLE_EQ(grouped_.Width, 0.5);
    EXPECT_DOUBLE_EQ(grouped_.Height, 0.25);

    ASSERT_EQ(deck.Links.size(), 2u);
    // Each Link carries the 1-based number of the slide that holds it, here the third.
    const auto has = [&](LinkKind kind, const std::string& target) {
        return std::any_of(deck.Links.begin(), deck.Links.end(), [&](const DeckLink& link) {
            return link.SlideNumber == 3 && link.Kind == kind && link.Target == target;
        });
    };
    EXPECT_TRUE(has(LinkKind::Media, "file:///srv/clip.mp4"));
    EXPECT_TRUE(has(LinkKind::Picture, "http://127.0.0.1:9/x.png"));
}

// A linked picture on a layout is fetched for every slide that uses it.
TEST(OoxmlDeck, LinksOutsideTheSlidesCount) {
    // Only the layout's relationship file gains rId9; no shape references it. The reader must
    // therefore count the link from the relationships alone.
    std::vector<Member> members = PptxMembers(DeckOf({Slide("a")}));
    for (Member& member : members) {
        if (member.Name != "ppt/slideLayouts/_rels/slideLayout1.xml.rels") continue;
        member.Bytes.insert(member.Bytes.find("</Relationships>"),
                            PptxRelationship("rId9", "image", "file:///etc/secret.png", true));
    }
    const Deck deck = ReadSound(ZipBytes(members));
    ASSERT_EQ(deck.Links.size(), 1u);
    // SlideNumber 0 marks a link that belongs to no single slide.
    EXPECT_EQ(deck.Links[0].SlideNumber, 0);
    EXPECT_EQ(deck.Links[0].Kind, LinkKind::Picture);
    EXPECT_EQ(deck.Links[0].Target, "file:///etc/secret.png");
}

// -- Damage ----------------------------------------------------------------------

struct Damage {
    const char* label;
    // Builds the damaged package when the test runs.
    std::function<std::string()> bytes;
    // The PackageFault the reading must report.
    PackageFault fault;
    // The package member the fault names; empty when the fault concerns the whole archive.
    const char* member;
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.label;
}

class DamagedOoxml : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedOoxml, IsNoDeck) {
    const Damage& damage = GetParam();
    const DeckReading reading = ReadBytesAsDeck(damage.bytes());
    EXPECT_EQ(reading.Problem.Fault, damage.fault);
    EXPECT_EQ(reading.Problem.Member, damage.member);
    // Any fault leaves Content empty.
    EXPECT_FALSE(reading.Content);
}

std::vector<Member> WithPicture() {
    // Slide two holds a text shape and a picture whose rId2 leads to image1.png. Damage cases cut
    // or break that picture or that slide.
    PptxSlide slide{PptxTextShape(2, {"Bild"}) + PptxPictureShape(3, "r:embed=\"rId2\""), "", "",
                    "", ""};
    slide.Relationships = PptxRelationship("rId2", "image", "../media/image1.png");
    // The member's text "PNG-BYTES-OF-A-PICTURE" is the marker that FlipByteIn looks for in the
    // zipped bytes.
    return PptxMembers(DeckOf({Slide("eins"), slide}, "",
                              {{"ppt/media/image1.png", "PNG-BYTES-OF-A-PICTURE", true}}));
}

// Expected results: a changed picture byte gives BadMember on that picture. A package cut to two
// thirds gives Truncated with no member. A removed slide or picture gives MissingMember named
// after it. A slide XML cut in half gives BadPart on that slide.
const Damage kDamages[] = {
    {"FlippedByteInAPicture", [] { return FlipByteIn(ZipBytes(WithPicture()), "BYTES-OF-A"); },
     PackageFault::BadMember, "ppt/media/image1.png"},
    {"Truncated",
     [] {
         const std::string zip = ZipBytes(WithPicture());
         // For example, a 3000-byte zip keeps its first 2000 bytes.
         return zip.substr(0, zip.size() * 2 / 3);
     },
     PackageFault::Truncated, ""},
    {"SlideMissing", [] { return ZipBytes(Without(WithPicture(), "ppt/slides/slide2.xml")); },
     PackageFault::MissingMember, "ppt/slides/slide2.xml"},
    {"PictureMissing", [] { return ZipBytes(Without(WithPicture(), "ppt/media/image1.png")); },
     PackageFault::MissingMember, "ppt/media/image1.png"},
    {"SlideNoXml",
     [] {
         std::vector<Member> members = WithPicture();
         for (Member& member : members)
             if (member.Name == "ppt/slides/slide1.xml")
                 member.Bytes.resize(member.Bytes.size() / 2);
         return ZipBytes(members);
     },
     PackageFault::BadPart, "ppt/slides/slide1.xml"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedOoxml, ::testing::ValuesIn(kDamages),
                         testing_support::CaseLabel{});

// What no shown slide draws is never a reason to refuse, whatever its state;
// a shown slide's embedded object that lacks its stored picture is drawn
// anew by LibreOffice and only named.
struct Leniency {
    const char* label;
    std::function<std::string()> bytes;
    // Each passed-over member as the test formats it: "slide N: part" for a missing preview and
    // the bare member name otherwise.
    std::vector<std::string> skipped;  // "part" or "slide N: part"
};

void PrintTo(const Leniency& leniency, std::ostream* out) {
    *out << leniency.label;
}

class LenientOoxml : public ::testing::TestWithParam<Leniency> {};

TEST_P(LenientOoxml, ReadsTheShowAndNamesWhatItPassedOver) {
    const Leniency& leniency = GetParam();
    const Deck deck = ReadSound(leniency.bytes());
    // Each leniency package still has two slides; nothing skipped removes one.
    EXPECT_EQ(deck.Slides.size(), 2u);
    std::vector<std::string> skipped;
    for (const DeckSkip& skip : deck.Skipped)
        skipped.push_back(skip.Kind == SkipKind::MissingPreview
                              ? "slide " + std::to_string(skip.SlideNumber) + ": " + skip.Member
                              : skip.Member);
    EXPECT_EQ(skipped, leniency.skipped);
}

// Changes every member with that name in a copy of the list and returns the copy. If no member
// matches, the list comes back unchanged.
std::vector<Member> With(std::vector<Member> members, const std::string& name,
                         std::function<void(std::string&)> change) {
    for (Member& member : members)
        if (member.Name == name) change(member.Bytes);
    return members;
}

// PowerPoint leaves a relationship to "slides/NULL" behind that no slide
// list names.
std::vector<Member> WithNullSlide() {
    return With(WithPicture(), "ppt/_rels/presentation.xml.rels", [](std::string& bytes) {
        // rfind places the new relationship just before the closing tag, inside the list.
        bytes.insert(bytes.rfind("</Relationships>"),
                     PptxRelationship("rId99", "slide", "slides/NULL"));
    });
}

// An OLE object whose stored picture (the fallback LibreOffice may draw) is
// not in the package.
std::vector<Member> WithObjectWithoutPicture(const std::string& slideAttributes) {
    // The embedded workbook at rId3 is present, but the stored picture at rId4 (image9.emf) is
    // not. rId5 names a missing picture that no shape references. slideAttributes lets a case hide
    // this second slide.
    PptxSlide slide{PptxTextShape(2, {"Objekt"}) +
                        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"O\"/>"
                        "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off "
                        "x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></p:xfrm><a:graphic>"
                        "<a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/"
                        "2006/ole\"><p:oleObj r:id=\"rId3\" progId=\"Excel.Sheet.12\"><p:embed/>"
                        "<p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/>"
                        "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId4\"/></p:blipFill><p:spPr/>"
                        "</p:pic></p:oleObj></a:graphicData></a:graphic></p:graphicFrame>",
                    "", slideAttributes, "", ""};
    slide.Relationships = PptxRelationship("rId3", "package", "../embeddings/Sheet1.xlsx") +
                          PptxRelationship("rId4", "image", "../media/image9.emf") +
                          PptxRelationship("rId5", "image", "../media/unnamed.png");
    return PptxMembers(
        DeckOf({Slide("eins"), slide}, "", {{"ppt/embeddings/Sheet1.xlsx", "PK-OBJECT", true}}));
}

// The missing stored picture is named with its slide only while that slide is shown. Hidden, it
// becomes a plain skip, like the unreferenced unnamed.png. The empty customXml/item1.xml is
// expected to go unnamed, while its unfinished relationship file and the altered thumbnail are
// both named.
const Leniency kLeniencies[] = {
    {"RelationshipToNullSlide", [] { return ZipBytes(WithNullSlide()); }, {"ppt/slides/NULL"}},
    {"ObjectsStoredPictureMissing",
     [] { return ZipBytes(WithObjectWithoutPicture("")); },
     {"slide 2: ppt/media/image9.emf", "ppt/media/unnamed.png"}},
    {"HiddenSlidesPictureMissing",
     [] { return ZipBytes(WithObjectWithoutPicture("show=\"0\"")); },
     {"ppt/media/image9.emf", "ppt/media/unnamed.png"}},
    {"DamagedThumbnailAndNoXmlInCustomXml",
     [] {
         std::vector<Member> members = WithPicture();
         members.push_back({"docProps/thumbnail.jpeg", "JPEG-BYTES-OF-A-THUMBNAIL", true});
         members.push_back({"customXml/item1.xml", "", false});
         members.push_back({"customXml/_rels/item1.xml.rels", "<Relationships", false});
         // Flips a byte inside the thumbnail's marker text, leaving the slides and their picture
         // intact.
         return FlipByteIn(ZipBytes(members), "OF-A-THUMB");
     },
     {"customXml/_rels/item1.xml.rels", "docProps/thumbnail.jpeg"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LenientOoxml, ::testing::ValuesIn(kLeniencies),
                         testing_support::CaseLabel{});

// A word-processing package is no presentation: LibreOffice decides.
TEST(OoxmlDeck, OtherPackagesAreLeftToLibreOffice) {
    // A package whose officeDocument relationship leads to a word-processing document instead of a
    // presentation.
    const DeckReading reading = ReadBytesAsDeck(ZipBytes(
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
         {"_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
              PptxRelationship("rId1", "officeDocument", "word/document.xml") + "</Relationships>"},
         {"word/document.xml",
          "<w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"}}));
    // Format Other with no fault and no Content means the reader declined the package without
    // reporting damage.
    EXPECT_EQ(reading.Format, DeckFormat::Other);
    EXPECT_EQ(reading.Problem.Fault, PackageFault::None);
    EXPECT_FALSE(reading.Content);
}

}  // namespace
