// ODF decks read through ReadDeckFile, each case as a package (.odp) and as
// a flat file (.fodp); LibreOffice's own flat XML of a deck from the
// fixtures; and ODF's durations and clock values.
#include "exporter/deck/odf_deck.h"

#include <gtest/gtest.h>

#include "deck_maker.h"
#include "support/case_label.h"
#include "support/test_files.h"

namespace {

using namespace test_decks;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Fixture folder under the source tree. The trailing slash matters because LibreOfficesOwnFlatXml
// appends fixture names with plain string concatenation.
const std::string kDeckFolder = SLIDEPUB_SOURCE_DIR "/tests/fixtures/deck/";

// Writes the bytes into a fresh temporary folder as "deck" plus the given extension and hands that
// path to ReadDeckFile. Each case therefore reads a file of its own, and each case picks its own
// extension, as with the ".ppt" and ".odt" names below.
DeckReading ReadAs(const std::string& bytes, const std::string& extension) {
    TempFolder folder;
    const std::string file = (folder.Path() / ("deck" + extension)).string();
    WriteBytes(file, bytes);
    return ReadDeckFile(file);
}

// Parameterised on whether the deck is read as a flat .fodp (true) or as a zipped .odp package
// (false). The same Odp description is written both ways, so each TEST_P checks that the two forms
// read alike.
class OdfDeck : public ::testing::TestWithParam<bool> {
  protected:
    bool Flat() const { return GetParam(); }

    DeckReading Reading(const Odp& odp) const {
        return Flat() ? ReadAs(FodpBytes(odp), ".fodp") : ReadAs(OdpBytes(odp), ".odp");
    }

    // Checks format, fault and content on every read, and streams the named member if a fault
    // appears. When no content was read it returns an empty Deck, so the caller's size assertions
    // fail instead of dereferencing an empty optional.
    Deck Read(const Odp& odp) const {
        DeckReading reading = Reading(odp);
        EXPECT_EQ(reading.Format, Flat() ? DeckFormat::FlatOdf : DeckFormat::Odf);
        EXPECT_EQ(reading.Problem.Fault, PackageFault::None) << reading.Problem.Member;
        EXPECT_TRUE(reading.Content);
        return reading.Content.value_or(Deck{});
    }
};

// A page with the given drawing-page properties and one text frame. The default text "x" keeps
// each page non-empty, and the two trailing empty strings leave the page's remaining fields unset.
OdpPage Page(const std::string& properties, const std::string& text = "x") {
    return {properties, OdpTextFrame({text}), "", ""};
}

// The five pages cover both ISO duration spellings, a page that is not timed at all, a timed page
// without a duration, and a hidden timed page.
TEST_P(OdfDeck, TimesHiddenPagesAndLoop) {
    Odp odp;
    odp.Pages = {
        Page("presentation:transition-type=\"automatic\" presentation:duration=\"PT4.976S\""),
        Page("presentation:transition-type=\"automatic\" presentation:duration=\"PT00H00M03S\""),
        Page(""), Page("presentation:transition-type=\"automatic\""),
        Page("presentation:visibility=\"hidden\" presentation:transition-type=\"automatic\" "
             "presentation:duration=\"PT1M\"")};
    odp.Settings = "presentation:endless=\"true\" presentation:pause=\"P0D\"";
    const Deck deck = Read(odp);
    ASSERT_EQ(deck.Slides.size(), 5u);
    // Index 2 has no transition type, so it has no advance (nullopt). Index 3 is automatic with no
    // duration, so it advances at once (0). The hidden page keeps its PT1M, 60000 ms, but
    // VisibleSlides leaves it out, giving 4 of 5.
    const std::optional<int> expected[] = {4976, 3000, std::nullopt, 0, 60000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(deck.Slides[i].AdvanceMs, expected[i]) << i;
    EXPECT_TRUE(deck.Slides[4].Hidden);
    EXPECT_EQ(deck.VisibleSlides(), 4);
    EXPECT_TRUE(deck.Endless);
    EXPECT_FALSE(deck.ManualAdvance);

    // Settings is replaced, not extended, so the endless flag is gone and Endless reads false,
    // while force-manual sets ManualAdvance.
    odp.Settings = "presentation:force-manual=\"true\"";
    const Deck manual = Read(odp);
    EXPECT_FALSE(manual.Endless);
    EXPECT_TRUE(manual.ManualAdvance);
}

// LibreOffice keeps a PowerPoint slide range as the start page; a custom
// show names its pages in its own order.
TEST_P(OdfDeck, StartPageAndCustomShow) {
    Odp odp;
    odp.Pages = {Page(""), Page(""), Page("presentation:visibility=\"hidden\""), Page("")};
    odp.Settings = "presentation:start-page=\"page2\"";
    Deck deck = Read(odp);
    // ShowSlides keeps the one-based page numbers from page2 to the end, hidden page 3 included.
    // ShowOrder gives zero-based indices and drops the hidden one, so {2, 3, 4} becomes {1, 3}.
    EXPECT_EQ(deck.ShowSlides, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(deck.ShowOrder(), (std::vector<std::size_t>{1, 3}));

    odp.Settings = "presentation:show=\"Messe\"";
    odp.CustomShows =
        "<presentation:show presentation:name=\"Kurz\" presentation:pages=\"page1\"/>"
        "<presentation:show presentation:name=\"Messe\" presentation:pages=\"page4,page1\"/>";
    // The selected show is found by name, not by position: Messe is the second show. Its pages
    // keep their listed order, page4 before page1, giving indices {3, 0}.
    deck = Read(odp);
    EXPECT_EQ(deck.ShowSlides, (std::vector<int>{4, 1}));
    EXPECT_EQ(deck.ShowOrder(), (std::vector<std::size_t>{3, 0}));

    odp.Settings = "presentation:show=\"Fehlt\"";
    // A show name with no matching custom show falls back to every visible page in document order,
    // so only the hidden index 2 is missing.
    EXPECT_EQ(Read(odp).ShowOrder(), (std::vector<std::size_t>{0, 1, 3}));
}

TEST_P(OdfDeck, TextsTitleLanguageAndFonts) {
    Odp odp;
    // Notes, an empty placeholder, embedded data and an embedded chart's
    // table are nothing a person reads on the slide.
    const std::string picture =
        "<draw:frame svg:width=\"2cm\" svg:height=\"2cm\"><draw:image><office:binary-data>"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk</office:binary-data>"
        "</draw:image></draw:frame>";
    const std::string chart =
        "<draw:frame><draw:object><office:document><office:body><text:p>Zahlen 1 2 3</text:p>"
        "</office:body></office:document></draw:object></draw:frame>";
    const std::string placeholder =
        "<draw:frame presentation:class=\"subtitle\" presentation:placeholder=\"true\">"
        "<draw:text-box/></draw:frame>";
    // Exercises ODF whitespace. text:s with c="2" yields two spaces, and the newline and the run
    // of spaces collapse to one. text:tab becomes a tab, text:line-break a newline, and the list
    // item starts a line of its own.
    const std::string spaced =
        "<draw:frame><draw:text-box><text:p>Ein<text:s text:c=\"2\"/>Satz\n   mit   "
        "Leerraum<text:tab/>und<text:line-break/>Umbruch</text:p><text:list><text:list-item>"
        "<text:p>Punkt</text:p></text:list-item></text:list></draw:text-box></draw:frame>";
    odp.Pages = {
        {"",
         OdpTextFrame({"Der Titel"}, "title", "T1") +
             OdpTextFrame({"Erste Folie", "Zweite Zeile"}, "outline") + placeholder + picture,
         "Nur f\xC3\xBCr den Redner", ""},
        {"", spaced + chart, "", ""}};
    odp.DefaultLanguage = "fo:language=\"de\" fo:country=\"DE\"";
    const Deck deck = Read(odp);
    ASSERT_EQ(deck.Slides.size(), 2u);
    // The title frame comes first, then one line per outline paragraph. The empty placeholder, the
    // picture's binary data and the notes add nothing.
    EXPECT_EQ(deck.Slides[0].Text, "Der Titel\nErste Folie\nZweite Zeile");
    EXPECT_EQ(deck.Slides[0].Title, "Der Titel");
    // The chart's embedded "Zahlen 1 2 3" is absent. Lacking a title frame, the slide's title is
    // its text up to the first line break.
    EXPECT_EQ(deck.Slides[1].Text, "Ein  Satz mit Leerraum\tund\nUmbruch\nPunkt");
    EXPECT_EQ(deck.Slides[1].Title, "Ein  Satz mit Leerraum\tund");
    // The first text's own language (its span's style) before the default.
    EXPECT_EQ(deck.Language, "fr-CA");
    // Neither value is set in this test; both come from what the helpers write for the frames.
    EXPECT_EQ(deck.Fonts, std::vector<std::string>{"Gill Sans MT"});

    // A language in the meta part is preferred over the one taken from the text.
    odp.MetaLanguage = "nl-BE";
    EXPECT_EQ(Read(odp).Language, "nl-BE");
    odp.MetaLanguage = "";
    // With a single plain page and no meta language, only DefaultLanguage is left: fo:language and
    // fo:country joined by a hyphen give de-DE.
    odp.Pages = {Page("")};
    EXPECT_EQ(Read(odp).Language, "de-DE");
}

// One transition case: the page's properties, an optional transition filter, and the Type,
// Direction and DurationMs the reader is expected to produce.
struct Smil {
    const char* label;
    std::string style;   // the drawing-page properties
    std::string filter;  // attributes of the page's transition filter; "" for none
    const char* type;
    const char* direction;
    int durationMs;
};

// Lets gtest print the label rather than the struct's bytes when a case fails.
void PrintTo(const Smil& smil, std::ostream* out) {
    *out << smil.label;
}

class OdfTransition : public ::testing::TestWithParam<Smil> {};

// Only the flat form is read here; the OdfDeck cases compare package and flat reading.
TEST_P(OdfTransition, HasThePlayersNameDirectionAndDuration) {
    const Smil& smil = GetParam();
    Odp odp;
    OdpPage page = Page(smil.style);
    // The shape's 9 s irisWipe comes first in document order. A reader that took the first filter
    // would report irisWipe or 9000 ms instead of the case's values.
    if (!smil.filter.empty()) {
        // A shape's own effect filter, which is no page transition, before
        // the page's.
        page.Timing =
            "<anim:par presentation:node-type=\"timing-root\"><anim:par smil:begin=\"id1.begin\">"
            "<anim:transitionFilter smil:targetElement=\"shape1\" smil:dur=\"9s\" "
            "smil:type=\"irisWipe\"/><anim:transitionFilter " +
            smil.filter + "/></anim:par></anim:par>";
    }
    odp.Pages = {page};
    const DeckReading reading = ReadAs(FodpBytes(odp), ".fodp");
    ASSERT_TRUE(reading.Content);
    const DeckTransition& transition = reading.Content->Slides.at(0).Transition;
    EXPECT_EQ(transition.Type, smil.type);
    EXPECT_EQ(transition.Direction, smil.direction);
    EXPECT_EQ(transition.DurationMs, smil.durationMs);
}

// Speed alone gives slow 1000 ms and medium 750 ms, and a filter's smil:dur overrides speed. A
// push from the right moves left, and a reversed leftToRight wipe gives left. slideWipe becomes
// cover, or uncover when reversed. "0:00:02" is a clock value of 2000 ms. fadeOverColor on a
// barWipe is a cut through black with no duration, and an unmapped smil type keeps its own name.
const Smil kSmils[] = {
    {"None", "", "", "cut", "", 0},
    {"FadeBySpeedAlone",
     "smil:type=\"fade\" smil:subtype=\"crossfade\" presentation:transition-speed=\"slow\"", "",
     "fade", "", 1000},
    // LibreOffice's speed says little; the filter's duration is exact.
    {"FilterDurationWins", "smil:type=\"fade\" presentation:transition-speed=\"fast\"",
     "smil:dur=\"1.2s\" smil:type=\"fade\" smil:subtype=\"fadeOverColor\"", "fade", "black", 1200},
    {"PushFromRightMovesLeft", "",
     "smil:dur=\"750ms\" smil:type=\"pushWipe\" smil:subtype=\"fromRight\"", "push", "left", 750},
    {"WipeReversed", "",
     "smil:dur=\"1s\" smil:type=\"barWipe\" smil:subtype=\"leftToRight\" "
     "smil:direction=\"reverse\"",
     "wipe", "left", 1000},
    {"CoverFromTopRight", "",
     "smil:dur=\"1s\" smil:type=\"slideWipe\" smil:subtype=\"fromTopRight\"", "cover", "left-down",
     1000},
    {"UncoverIsSlideWipeReversed", "",
     "smil:dur=\"1s\" smil:type=\"slideWipe\" smil:subtype=\"fromRight\" "
     "smil:direction=\"reverse\"",
     "uncover", "right", 1000},
    {"SplitIn", "",
     "smil:dur=\"1s\" smil:type=\"barnDoorWipe\" smil:subtype=\"vertical\" "
     "smil:direction=\"reverse\"",
     "split", "vertical-in", 1000},
    {"WheelOfThree", "",
     "smil:dur=\"0:00:02\" smil:type=\"pinWheelWipe\" smil:subtype=\"threeBlade\"", "wheel", "3",
     2000},
    {"CutThroughBlack", "", "smil:dur=\"1s\" smil:type=\"barWipe\" smil:subtype=\"fadeOverColor\"",
     "cut", "black", 0},
    {"CombVertical", "", "smil:dur=\"1s\" smil:type=\"pushWipe\" smil:subtype=\"combVertical\"",
     "comb", "vertical", 1000},
    {"PlusIsFourBoxes", "", "smil:dur=\"1s\" smil:type=\"fourBoxWipe\" smil:subtype=\"cornersOut\"",
     "plus", "", 1000},
    {"UnknownKeepsItsName", "",
     "smil:dur=\"1s\" smil:type=\"snakeWipe\" smil:subtype=\"topLeftVertical\"", "snakeWipe", "",
     1000},
    {"OldStyleName",
     "presentation:transition-style=\"fade-from-left\" presentation:transition-speed=\"medium\"",
     "", "fade-from-left", "", 750},
};

// CaseLabel names each instance after the case's label.
INSTANTIATE_TEST_SUITE_P(Cases, OdfTransition, ::testing::ValuesIn(kSmils),
                         testing_support::CaseLabel{});

// The video frame sits at 7 cm, 3.9375 cm and measures 14 by 7.875 cm. As fractions of a 28 by
// 15.75 cm page that gives 7/28 = 0.25, 3.9375/15.75 = 0.25, 14/28 = 0.5 and 7.875/15.75 = 0.5.
TEST_P(OdfDeck, MediaAndLinks) {
    Odp odp;
    const std::string video =
        "<draw:frame svg:width=\"14cm\" svg:height=\"7.875cm\" svg:x=\"7cm\" svg:y=\"3.9375cm\">"
        "<draw:plugin xlink:href=\"Media/clip.mp4\" "
        "draw:mime-type=\"application/vnd.sun.star.media\"/></draw:frame>";
    const std::string linked =
        "<draw:frame svg:width=\"28cm\" svg:height=\"15.75cm\" svg:x=\"0cm\" svg:y=\"0cm\">"
        "<draw:plugin xlink:href=\"http://127.0.0.1:9/song.mp3\" "
        "draw:mime-type=\"application/vnd.sun.star.media\"/></draw:frame>"
        "<draw:frame><draw:image xlink:href=\"../secret.png\"/></draw:frame>"
        "<draw:frame><draw:image xlink:href=\"file:///etc/x.png\"/></draw:frame>";
    odp.Pages = {{"", OdpTextFrame({"Video"}) + video, "", ""}, {"", linked, "", ""}};
    // Only the package receives this member, so only there is the clip embedded and given the MIME
    // type video/mp4. In the flat form its MIME type stays empty.
    odp.Media = {{"Media/clip.mp4", "mp4"}};
    const Deck deck = Read(odp);
    ASSERT_EQ(deck.Slides.size(), 2u);
    ASSERT_EQ(deck.Slides[0].Media.size(), 1u);
    const DeckMedia& clip = deck.Slides[0].Media[0];
    EXPECT_EQ(clip.Kind, MediaKind::Video);
    // A flat file holds no member: every reference points outside it.
    EXPECT_EQ(clip.Linked, Flat());
    EXPECT_EQ(clip.Target, "Media/clip.mp4");
    EXPECT_EQ(clip.MimeType, Flat() ? "" : "video/mp4");
    EXPECT_DOUBLE_EQ(clip.Left, 0.25);
    EXPECT_DOUBLE_EQ(clip.Top, 0.25);
    EXPECT_DOUBLE_EQ(clip.Width, 0.5);
    EXPECT_DOUBLE_EQ(clip.Height, 0.5);

    // The audio frame's http target stays a linked media item; the two image frames yield no
    // media.
    ASSERT_EQ(deck.Slides[1].Media.size(), 1u);
    EXPECT_EQ(deck.Slides[1].Media[0].Kind, MediaKind::Audio);
    EXPECT_TRUE(deck.Slides[1].Media[0].Linked);

    // Each link is flattened to "slide kind target", with the kind enum cast to int: 1 for the
    // media targets and 0 for the images here.
    std::vector<std::string> links;
    for (const DeckLink& link : deck.Links)
        links.push_back(std::to_string(link.SlideNumber) + " " +
                        std::to_string(static_cast<int>(link.Kind)) + " " + link.Target);
    std::vector<std::string> expected = {"2 1 http://127.0.0.1:9/song.mp3", "2 0 ../secret.png",
                                         "2 0 file:///etc/x.png"};
    // In the flat file the clip is itself an outside reference, so it appears first among the
    // links, on slide 1.
    if (Flat()) expected.insert(expected.begin(), "1 1 Media/clip.mp4");
    EXPECT_EQ(links, expected);
}

INSTANTIATE_TEST_SUITE_P(PackageAndFlat, OdfDeck, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Flat" : "Package";
                         });

// An image naming a member the package lacks is reported by that member's name and leaves no
// content.
TEST(OdfPackage, MissingOrDamagedMembersAreNamed) {
    Odp odp;
    odp.Pages = {
        {"", "<draw:frame><draw:image xlink:href=\"Pictures/gone.png\"/></draw:frame>", "", ""}};
    DeckReading reading = ReadAs(OdpBytes(odp), ".odp");
    EXPECT_EQ(reading.Problem.Fault, PackageFault::MissingMember);
    EXPECT_EQ(reading.Problem.Member, "Pictures/gone.png");
    EXPECT_FALSE(reading.Content);

    odp.Media = {{"Pictures/gone.png", "PICTURE-BYTES-HERE", true}};
    EXPECT_EQ(ReadAs(OdpBytes(odp), ".odp").Problem.Fault, PackageFault::None);
    // FlipByteIn alters the package bytes where the member's text lies. The reader then names that
    // same member as BadMember rather than as missing.
    reading = ReadAs(FlipByteIn(OdpBytes(odp), "BYTES-HERE"), ".odp");
    EXPECT_EQ(reading.Problem.Fault, PackageFault::BadMember);
    EXPECT_EQ(reading.Problem.Member, "Pictures/gone.png");

    // Without content.xml there is nothing to read, and the missing part is named.
    reading = ReadAs(ZipBytes(Without(OdpMembers(odp), "content.xml")), ".odp");
    EXPECT_EQ(reading.Problem.Fault, PackageFault::MissingMember);
    EXPECT_EQ(reading.Problem.Member, "content.xml");
}

// Older LibreOffice and OpenOffice leave an empty accelerator part in most
// decks, Lotus Symphony a table's stored picture out; neither is drawn.
// What a hidden page names spoils nothing either.
TEST(OdfPackage, WhatNoShownPageUsesIsPassedOver) {
    Odp odp;
    odp.Pages = {
        {"",
         "<draw:frame><table:table/><draw:image "
         "xlink:href=\"Pictures/TablePreview1.svm\"/></draw:frame>"
         "<draw:frame><draw:object xlink:href=\"./Object 2\"/><draw:image "
         "xlink:href=\"./ObjectReplacements/Object 2\"/></draw:frame>",
         "", ""},
        {"presentation:visibility=\"hidden\"",
         "<draw:frame><draw:image xlink:href=\"Pictures/gone.png\"/></draw:frame>", "", ""},
        {"", OdpTextFrame({"drei"}), "", ""}};
    // Object 2 has its content but no replacement picture. The accelerator part is empty, and the
    // thumbnail's bytes are altered below.
    odp.Media = {{"Object 2/content.xml", "<office:document-content/>"},
                 {"Configurations2/accelerator/current.xml", ""},
                 {"Thumbnails/thumbnail.png", "PNG-BYTES-OF-A-THUMBNAIL", true}};
    std::vector<Member> members = OdpMembers(odp);
    // meta.xml is cut to an unclosed start tag, so it is not well-formed XML. The expected list
    // shows it skipped rather than failing the reading.
    for (Member& member : members)
        if (member.Name == "meta.xml") member.Bytes = "<office:document-meta";
    const DeckReading reading = ReadAs(FlipByteIn(ZipBytes(members), "OF-A-THUMB"), ".odp");
    ASSERT_EQ(reading.Problem.Fault, PackageFault::None) << reading.Problem.Member;
    ASSERT_TRUE(reading.Content);
    // Missing previews carry the number of the slide that uses them; other skips carry only the
    // member name. The object replacement's leading "./" does not appear in the reported name.
    std::vector<std::string> skipped;
    for (const DeckSkip& skip : reading.Content->Skipped)
        skipped.push_back(skip.Kind == SkipKind::MissingPreview
                              ? "slide " + std::to_string(skip.SlideNumber) + ": " + skip.Member
                              : skip.Member);
    // The expected order is the first slide's two previews, then the hidden page's image, then
    // meta.xml and the thumbnail.
    EXPECT_EQ(skipped,
              (std::vector<std::string>{"slide 1: Pictures/TablePreview1.svm",
                                        "slide 1: ObjectReplacements/Object 2", "Pictures/gone.png",
                                        "meta.xml", "Thumbnails/thumbnail.png"}));
}

// A password-protected package is protected, not damaged: its content is
// never taken for XML that is not well-formed. So is a text document's,
// which LibreOffice would be left to refuse.
TEST(OdfPackage, EncryptedContentIsAPasswordProtectedDeck) {
    Odp odp;
    odp.Pages = {Page("")};
    std::vector<Member> members = PasswordProtected(OdpMembers(odp));
    DeckReading reading = ReadAs(ZipBytes(members), ".odp");
    EXPECT_EQ(reading.Format, DeckFormat::Odf);
    EXPECT_EQ(reading.Problem.Fault, PackageFault::Protected);
    EXPECT_FALSE(reading.Content);

    // The first member is replaced with a text document's media type. The format then reads as
    // Other, yet the package is still reported as Protected.
    members.front().Bytes = "application/vnd.oasis.opendocument.text";
    reading = ReadAs(ZipBytes(members), ".odt");
    EXPECT_EQ(reading.Format, DeckFormat::Other);
    EXPECT_EQ(reading.Problem.Fault, PackageFault::Protected);
}

TEST(FlatOdf, DamagedXmlIsRefusedAndOtherBytesLeftToLibreOffice) {
    Odp odp;
    odp.Pages = {Page("")};
    const std::string flat = FodpBytes(odp);
    // Cutting the last 40 bytes leaves the flat XML unclosed, which is a BadPart with no content.
    DeckReading reading = ReadAs(flat.substr(0, flat.size() - 40), ".fodp");
    EXPECT_EQ(reading.Problem.Fault, PackageFault::BadPart);
    EXPECT_FALSE(reading.Content);

    // An old binary deck, and XML of another kind.
    for (const std::string& other :
         {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1<not xml>", 17),
          std::string("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>")}) {
        // Neither input is an ODF deck: each comes back as Other with no fault and no content,
        // whatever the ".ppt" name says.
        reading = ReadAs(other, ".ppt");
        EXPECT_EQ(reading.Format, DeckFormat::Other);
        EXPECT_EQ(reading.Problem.Fault, PackageFault::None);
        EXPECT_FALSE(reading.Content);
    }
}

// The same hand-made deck as written, and after LibreOffice saved it as
// .pptx and as .odp and converted it back to flat XML.
TEST(FlatOdf, LibreOfficesOwnFlatXml) {
    for (const char* fixture : {"Rundgang.fodp", "from-pptx.fodp", "from-odp.fodp"}) {
        // The fixtures are read from their bytes with ReadFlatOdfDeck, not through a file.
        const DeckReading reading = ReadFlatOdfDeck(ReadBytes(kDeckFolder + fixture));
        ASSERT_TRUE(reading.Content) << fixture;
        const Deck& deck = *reading.Content;
        ASSERT_EQ(deck.Slides.size(), 4u) << fixture;
        EXPECT_EQ(deck.Slides[0].AdvanceMs, 3000) << fixture;
        EXPECT_EQ(deck.Slides[1].AdvanceMs, 7000) << fixture;
        EXPECT_EQ(deck.Slides[2].AdvanceMs, std::nullopt) << fixture;
        EXPECT_EQ(deck.Slides[3].AdvanceMs, 5000) << fixture;
        EXPECT_EQ(deck.Slides[0].Text, "Willkommen") << fixture;
        EXPECT_EQ(deck.Slides[3].Text, "Ende & Anfang") << fixture;
        EXPECT_TRUE(deck.Endless) << fixture;
    }
}

TEST(OdfTimes, DurationsAndClockValues) {
    // A day counts as 86400000 ms. Each failing entry lacks something: a number after PT, the
    // leading P, a known unit, a number before S, or any text at all.
    const std::pair<const char*, std::optional<int>> durations[] = {
        {"PT00H00M03S", 3000},  {"PT4.976S", 4976},    {"PT1M30S", 90000},   {"P0D", 0},
        {"PT1H", 3600000},      {"P2D", 86400000},     {"PT", std::nullopt}, {"3S", std::nullopt},
        {"PT3X", std::nullopt}, {"PTS", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, ms] : durations) EXPECT_EQ(IsoDurationMs(text), ms) << text;
    // Clock values accept the units s, ms, min and h, and a bare number is read as seconds. Colon
    // forms may have two or three fields: "01:30" is 1 min 30 s, 90000 ms. "1::2" has an empty
    // field and fails.
    const std::pair<const char*, std::optional<int>> clocks[] = {
        {"1s", 1000},        {"0.75s", 750},       {"750ms", 750},         {"1.5min", 90000},
        {"2", 2000},         {"00:00:01.5", 1500}, {"01:30", 90000},       {"1h", 3600000},
        {"s", std::nullopt}, {"1x", std::nullopt}, {"1::2", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, ms] : clocks) EXPECT_EQ(ClockValueMs(text), ms) << text;
}

}  // namespace
