// Reading a deck's timings, texts and loop flag from the flat XML that
// LibreOffice writes: from the hand-made deck itself, and from the same deck
// after LibreOffice saved it as .pptx and as .odp and converted it back.
#include "deck_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"

namespace {

using testing_support::ReadBytes;

const std::string kDeckFolder = SLIDEPUB_SOURCE_DIR "/tests/fixtures/deck/";

class DeckAsWritten : public ::testing::TestWithParam<const char*> {};

TEST_P(DeckAsWritten, KeepsEachSlidesTimeTheClickSlideAndTheLoop) {
    const std::string xml = ReadBytes(kDeckFolder + GetParam());
    ASSERT_FALSE(xml.empty());
    const std::optional<DeckXml> deck = ReadDeckXml(xml);
    ASSERT_TRUE(deck);
    ASSERT_EQ(deck->Slides.size(), 4u);
    EXPECT_EQ(deck->Slides[0].AdvanceSeconds, 3);
    EXPECT_EQ(deck->Slides[1].AdvanceSeconds, 7);
    EXPECT_EQ(deck->Slides[2].AdvanceSeconds, std::nullopt);  // advances on click
    EXPECT_EQ(deck->Slides[3].AdvanceSeconds, 5);
    EXPECT_EQ(deck->Slides[0].Text, "Willkommen");
    EXPECT_EQ(deck->Slides[3].Text, "Ende & Anfang");
    EXPECT_TRUE(deck->Endless);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DeckAsWritten,
                         ::testing::Values("Rundgang.fodp", "from-pptx.fodp", "from-odp.fodp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != '.'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

std::string Deck(const std::string& styles, const std::string& pages,
                 const std::string& settings = "") {
    return "<?xml version=\"1.0\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"s\" xmlns:draw=\"d\" xmlns:text=\"t\" xmlns:presentation=\"p\">"
           "<office:automatic-styles>" +
           styles + "</office:automatic-styles><office:body><office:presentation>" + pages +
           settings + "</office:presentation></office:body></office:document>";
}

std::string PageStyle(const std::string& name, const std::string& properties) {
    return "<style:style style:name=\"" + name +
           "\" style:family=\"drawing-page\"><style:drawing-page-properties " + properties +
           "/></style:style>";
}

TEST(DeckXml, HiddenSlidesNotesAndClickAdvanceAsThePdfShowsThem) {
    const std::string xml =
        Deck(PageStyle("auto",
                       "presentation:transition-type=\"automatic\" "
                       "presentation:duration=\"PT00H01M30S\"") +
                 PageStyle("semi",
                           "presentation:transition-type=\"semi-automatic\" "
                           "presentation:duration=\"PT4S\"") +
                 PageStyle("hidden", "presentation:visibility=\"hidden\""),
             "<draw:page draw:style-name=\"auto\"><draw:frame><draw:text-box><text:p>A<text:s "
             "text:c=\"2\"/>B</text:p><text:p>C</text:p></draw:text-box></draw:frame>"
             "<presentation:notes><text:p>secret</text:p></presentation:notes></draw:page>"
             "<draw:page draw:style-name=\"hidden\"><text:p>gone</text:p></draw:page>"
             "<draw:page draw:style-name=\"semi\"/>"
             "<draw:page draw:style-name=\"unknown\"/>");
    const std::optional<DeckXml> deck = ReadDeckXml(xml);
    ASSERT_TRUE(deck);
    ASSERT_EQ(deck->Slides.size(), 3u);
    EXPECT_EQ(deck->Slides[0].AdvanceSeconds, 90);
    EXPECT_EQ(deck->Slides[0].Text, "A  B\nC");
    EXPECT_EQ(deck->Slides[1].AdvanceSeconds, std::nullopt);
    EXPECT_EQ(deck->Slides[2].AdvanceSeconds, std::nullopt);
    EXPECT_FALSE(deck->Endless);
}

TEST(DeckXml, RefusesWhatIsNoPresentation) {
    EXPECT_FALSE(ReadDeckXml(""));
    EXPECT_FALSE(ReadDeckXml("<office:document><office:body><broken"));
    EXPECT_FALSE(
        ReadDeckXml("<office:document xmlns:office=\"o\"><office:body><office:text/></office:body>"
                    "</office:document>"));
}

TEST(DeckXml, DurationsInWholeSeconds) {
    const struct {
        const char* text;
        std::optional<int> seconds;
    } cases[] = {
        {"PT00H00M03S", 3},
        {"PT3S", 3},
        {"PT2.5S", 3},
        {"PT2.4S", 2},
        {"PT1M30S", 90},
        {"PT1H", 3600},
        {"PT0S", 1},
        {"PT999H", 86400},
        {"", std::nullopt},
        {"PT", std::nullopt},
        {"P1D", std::nullopt},
        {"PT3", std::nullopt},
        {"PTxS", std::nullopt},
        {"PT1.2.3S", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DurationSeconds(c.text), c.seconds) << c.text;
}

}  // namespace
