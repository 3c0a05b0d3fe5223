// The builds of ODF pages of the tests' making, each as a package (.odp)
// and a flat file (.fodp), read through ReadDeckFile: preset names of
// LibreOffice, OpenOffice.org 3 and Apache OpenOffice in the player's
// words, the steps and starts placed from triggers and delays, targets by
// a shape's or a paragraph's id, and what is left out or held to the bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck_maker.h"
#include "exporter/deck/deck.h"
#include "exporter/messages/export_messages.h"
#include "support/case_label.h"
#include "support/test_files.h"

namespace {

using namespace test_decks;
using testing_support::TempFolder;
using testing_support::WriteBytes;

Deck Read(const Odp& odp, bool flat) {
    TempFolder folder;
    const std::string file = (folder.Path() / (flat ? "deck.fodp" : "deck.odp")).string();
    WriteBytes(file, flat ? FodpBytes(odp) : OdpBytes(odp));
    DeckReading reading = ReadDeckFile(file);
    EXPECT_EQ(reading.Problem.Fault, PackageFault::None) << reading.Problem.Member;
    EXPECT_TRUE(reading.Content);
    return reading.Content.value_or(Deck{});
}

// A text frame with an id (s1, s2, ...), its paragraphs with ids of their
// own (s1p0, s1p1, ...).
std::string Frame(const std::string& id, const std::vector<std::string>& paragraphs,
                  const std::string& attributes = "") {
    std::string body;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const std::string paragraphId = id + "p" + std::to_string(i);
        body += "<text:p xml:id=\"" + paragraphId + "\" text:id=\"" + paragraphId + "\">" +
                paragraphs[i] + "</text:p>";
    }
    return "<draw:frame draw:id=\"" + id + "\" xml:id=\"" + id + "\" " + attributes +
           " svg:width=\"4cm\" svg:height=\"2cm\" svg:x=\"1cm\" svg:y=\"1cm\"><draw:text-box>" +
           body + "</draw:text-box></draw:frame>";
}

const std::string kShapes = Frame("s1", {"A"}) + Frame("s2", {"B"}) + Frame("s3", {"C"}) +
                            Frame("s4", {"D1", "D2", "D3", "D4"});

std::vector<DeckBuild> BuildsOf(const std::string& timing, bool flat = true,
                                const std::string& shapes = kShapes) {
    Odp odp;
    odp.Pages = {{"", shapes, "", timing}};
    const Deck deck = Read(odp, flat);
    return deck.Slides.empty() ? std::vector<DeckBuild>{} : deck.Slides[0].Builds;
}

std::string ClickByClick(const std::vector<std::string>& effects) {
    std::vector<OdpClickGroup> groups;
    for (const std::string& effect : effects) groups.push_back({"next", {{"0s", {effect}}}});
    return OdpTiming(OdpSequence(groups));
}

std::string Preset(const char* klass, const char* id, const char* subtype = "",
                   const char* nodeType = "on-click") {
    return std::string("presentation:node-type=\"") + nodeType + "\" presentation:preset-class=\"" +
           klass + "\" presentation:preset-id=\"" + id + "\"" +
           (*subtype != '\0' ? std::string(" presentation:preset-sub-type=\"") + subtype + "\""
                             : std::string());
}

// Behaviours as LibreOffice writes them.
std::string Shown(const char* target, const char* state = "visible", const char* begin = "0s") {
    return std::string("<anim:set smil:begin=\"") + begin +
           "\" smil:dur=\"0.001s\" smil:fill=\"hold\" smil:targetElement=\"" + target +
           "\" smil:attributeName=\"visibility\" smil:to=\"" + state + "\"/>";
}

std::string Filter(const char* target, const char* dur, const char* type, const char* subtype,
                   const char* more = "") {
    return std::string("<anim:transitionFilter smil:dur=\"") + dur + "\" smil:targetElement=\"" +
           target + "\" smil:type=\"" + type + "\" smil:subtype=\"" + subtype + "\" " + more + "/>";
}

std::string Moved(const char* target, const char* attribute, const char* values, const char* dur) {
    return std::string("<anim:animate smil:dur=\"") + dur + "\" smil:fill=\"hold\" " +
           "smil:targetElement=\"" + target + "\" smil:attributeName=\"" + attribute +
           "\" smil:values=\"" + values + "\" smil:keyTimes=\"0;1\"/>";
}

std::string Transformed(const char* target, const char* type, const char* by, const char* dur,
                        const char* more = "") {
    return std::string("<anim:animateTransform smil:dur=\"") + dur +
           "\" smil:fill=\"hold\" smil:targetElement=\"" + target + "\" smil:by=\"" + by +
           "\" smil:attributeName=\"transform\" svg:type=\"" + type + "\" " + more + "/>";
}

const std::string kFadeIn = Shown("s1") + Filter("s1", "0.5s", "fade", "crossfade");

// -- Kinds, directions, amounts and times --------------------------------------

struct Kind {
    const char* label;
    std::string attributes;
    std::string behaviours;
    BuildClass klass;
    const char* kind;
    const char* direction;
    double amount;
    int durationMs;
    const char* simplified;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.label;
}

class OdfBuildKind : public ::testing::TestWithParam<Kind> {};

TEST_P(OdfBuildKind, IsThePlayersWithItsTime) {
    const Kind& expected = GetParam();
    const std::vector<DeckBuild> builds =
        BuildsOf(ClickByClick({OdpEffect(expected.attributes, "0s", expected.behaviours)}));
    ASSERT_EQ(builds.size(), 1u);
    const DeckBuild& build = builds[0];
    EXPECT_EQ(build.Class, expected.klass);
    EXPECT_EQ(build.Kind, expected.kind);
    EXPECT_EQ(build.Direction, expected.direction);
    EXPECT_DOUBLE_EQ(build.Amount, expected.amount);
    EXPECT_EQ(build.DurationMs, expected.durationMs);
    EXPECT_EQ(build.Simplified, expected.simplified);
}

const std::string kFlyIn =
    Shown("s1") + Moved("s1", "x", "0-width/2;x", "0.75s") + Moved("s1", "y", "y;y", "0.75s");

const Kind kKinds[] = {
    {"Appear", Preset("entrance", "ooo-entrance-appear"), Shown("s1"), BuildClass::Entrance,
     "appear", "", 0, 1, ""},
    {"Fade", Preset("entrance", "ooo-entrance-fade-in"), kFadeIn, BuildClass::Entrance, "fade", "",
     0, 500, ""},
    {"FlyInFromLeft", Preset("entrance", "ooo-entrance-fly-in", "from-left"), kFlyIn,
     BuildClass::Entrance, "fly", "left", 0, 750, ""},
    {"FlyInFromACorner", Preset("entrance", "ooo-entrance-fly-in", "from-top-right"), kFlyIn,
     BuildClass::Entrance, "fly", "top-right", 0, 750, ""},
    {"WipeFromBottom", Preset("entrance", "ooo-entrance-wipe", "from-bottom"),
     Shown("s1") + Filter("s1", "1s", "barWipe", "topToBottom", "smil:direction=\"reverse\""),
     BuildClass::Entrance, "wipe", "bottom", 0, 1000, ""},
    {"ZoomInSlightlyIsPlayedPlain", Preset("entrance", "ooo-entrance-zoom", "in-slightly"),
     Shown("s1") + Moved("s1", "width", "0.9*width;width", "0.5s"), BuildClass::Entrance, "zoom",
     "in", 0, 500, kBuildVariant},
    {"AscendRisesFromBelow", Preset("entrance", "ooo-entrance-ascend"),
     kFadeIn + Moved("s1", "y", "y+.1;y", "1s"), BuildClass::Entrance, "float", "bottom", 0, 1000,
     ""},
    // Without its vertical animation, by its name: the exit sinks.
    {"DescendingExitByItsName", Preset("exit", "ooo-exit-descend"),
     Filter("s1", "1s", "fade", "crossfade", "smil:mode=\"out\""), BuildClass::Exit, "float",
     "bottom", 0, 1000, ""},
    {"SplitVerticalIn", Preset("entrance", "ooo-entrance-split", "vertical-in"),
     Shown("s1") + Filter("s1", "1s", "barnDoorWipe", "vertical", "smil:direction=\"reverse\""),
     BuildClass::Entrance, "split", "vertical-in", 0, 1000, ""},
    {"WheelOfThreeSpokes", Preset("entrance", "ooo-entrance-wheel", "3"),
     Shown("s1") + Filter("s1", "2s", "pinWheelWipe", "threeBlade"), BuildClass::Entrance, "wheel",
     "3", 0, 2000, ""},
    {"FlashBulbPulsesThereAndBack", Preset("emphasis", "ooo-emphasis-flash-bulb"),
     Transformed("s1", "scale", "0.05,0.05", "0.25s", "smil:autoReverse=\"true\""),
     BuildClass::Emphasis, "pulse", "", 0, 500, ""},
    // ODF's smil:by adds to the scale the shape has.
    {"GrowByHalf", Preset("emphasis", "ooo-emphasis-grow-and-shrink"),
     Transformed("s1", "scale", "0.5,0.5", "1s"), BuildClass::Emphasis, "grow", "", 1.5, 1000, ""},
    {"ShrinkWithTo", Preset("emphasis", "ooo-emphasis-grow-and-shrink"),
     "<anim:animateTransform smil:dur=\"1s\" smil:targetElement=\"s1\" smil:to=\"0.25,0.5\" "
     "smil:attributeName=\"transform\" svg:type=\"scale\"/>",
     BuildClass::Emphasis, "grow", "", 0.25, 1000, kBuildVariant},
    {"SpinTwiceRepeatedThrice", Preset("emphasis", "ooo-emphasis-spin"),
     Transformed("s1", "rotate", "720", "1s", "smil:repeatCount=\"3\""), BuildClass::Emphasis,
     "spin", "", 720, 3000, ""},
    {"FadeOutHidesAtItsEnd", Preset("exit", "ooo-exit-fade-out"),
     Filter("s1", "0.7s", "fade", "crossfade", "smil:mode=\"out\"") +
         Shown("s1", "hidden", "0.699s"),
     BuildClass::Exit, "fade", "", 0, 700, ""},
    {"FlyOutToBottom", Preset("exit", "ooo-exit-fly-out", "from-bottom"),
     Moved("s1", "y", "y;1+height/2", "0.5s") + Shown("s1", "hidden", "0.499s"), BuildClass::Exit,
     "fly", "bottom", 0, 500, ""},
    {"RandomBarsKeepItsName", Preset("entrance", "ooo-entrance-random-bars", "horizontal"),
     Shown("s1") + Filter("s1", "0.8s", "randomBarWipe", "horizontal"), BuildClass::Entrance,
     "ooo-entrance-random-bars", "", 0, 800, kBuildOwnKind},
    // OpenOffice.org 3 and Lotus Symphony: their names, their sub-types in
    // words, a click group that begins "indefinite".
    {"Whirlpool", Preset("emphasis", "Whirlpool", "Two Spins"),
     "<anim:animateTransform smil:begin=\"0s\" smil:dur=\"2s\" smil:fill=\"hold\" "
     "smil:targetElement=\"s1\" smil:by=\"720\" smil:attributeName=\"transform\" "
     "svg:type=\"rotate\"/>",
     BuildClass::Emphasis, "spin", "", 720, 2000, ""},
    {"FlyOutToTheLeftInWords", Preset("exit", "Fly Out", "To Left"),
     Moved("s1", "x", "x;-width", "2s") + Shown("s1", "hidden", "2s"), BuildClass::Exit, "fly",
     "left", 0, 2001, ""},
    {"DiagonalSquaresPlaysAsAFade", Preset("entrance", "Diagonal Squares", "To Bottom-right"),
     Shown("s1") + Filter("s1", "2s", "waterfallWipe", "horizontalLeft"), BuildClass::Entrance,
     "Diagonal Squares", "", 0, 2000, kBuildOwnKind},
    {"StraightPath", Preset("motion-path", "Left"),
     "<anim:animateMotion smil:dur=\"2s\" smil:targetElement=\"s1\" svg:path=\"M 0 0 L -0.25 0\"/>",
     BuildClass::Path, "Left", "", 0, 2000, kBuildMotionPath},
    // Apache OpenOffice writes PowerPoint's numbers.
    {"NumberedAppear", Preset("entrance", "1", "0"), Shown("s1"), BuildClass::Entrance, "appear",
     "", 0, 1, ""},
    {"ByLetter", Preset("entrance", "ooo-entrance-appear"),
     "<anim:iterate anim:iterate-type=\"by-letter\" anim:iterate-interval=\"0.05s\" "
     "smil:targetElement=\"s1\">" +
         Shown("s1") + "</anim:iterate>",
     BuildClass::Entrance, "appear", "", 0, 1, kBuildByWordOrLetter},
    {"WithASound", Preset("entrance", "ooo-entrance-fade-in"),
     kFadeIn + "<anim:audio xlink:href=\"Media/bang.wav\" smil:begin=\"0s\" smil:dur=\"9s\"/>",
     BuildClass::Entrance, "fade", "", 0, 500, kBuildSound},
};

INSTANTIATE_TEST_SUITE_P(Cases, OdfBuildKind, ::testing::ValuesIn(kKinds),
                         testing_support::CaseLabel{});

// -- Steps and starts ---------------------------------------------------------

struct Placed {
    BuildTrigger trigger;
    int step, startMs, delayMs, durationMs;
    std::string shape;
};

bool operator==(const Placed& a, const Placed& b) {
    return a.trigger == b.trigger && a.step == b.step && a.startMs == b.startMs &&
           a.delayMs == b.delayMs && a.durationMs == b.durationMs && a.shape == b.shape;
}

void PrintTo(const Placed& placed, std::ostream* out) {
    *out << "{trigger " << static_cast<int>(placed.trigger) << ", step " << placed.step
         << ", start " << placed.startMs << ", delay " << placed.delayMs << ", duration "
         << placed.durationMs << ", shape " << placed.shape << "}";
}

std::vector<Placed> PlacedOf(const std::vector<DeckBuild>& builds) {
    std::vector<Placed> placed;
    for (const DeckBuild& build : builds)
        placed.push_back({build.Trigger, build.Step, build.StartMs, build.DelayMs, build.DurationMs,
                          build.Target.Shape});
    return placed;
}

// The talk of the OOXML case, as LibreOffice saves it: `begins` are the
// click groups' and links' smil:begin as the file stores them.
std::string TalkTiming(const std::vector<std::string>& begins, bool nodeTypes) {
    auto effect = [&](const char* nodeType, const char* klass, const char* id, const char* subtype,
                      const char* begin, const std::string& behaviours) {
        return OdpEffect(Preset(klass, id, subtype, nodeTypes ? nodeType : ""), begin, behaviours);
    };
    const std::string fadeA = effect("after-previous", "entrance", "ooo-entrance-fade-in", "",
                                     "0.5s", Shown("s1") + Filter("s1", "1s", "fade", "crossfade"));
    const std::string flyB = effect("on-click", "entrance", "ooo-entrance-fly-in", "from-left",
                                    "0s", Shown("s2") + Moved("s2", "x", "0-width/2;x", "0.75s"));
    const std::string flyC =
        effect("with-previous", "entrance", "ooo-entrance-fly-in", "from-right", "0.25s",
               Shown("s3") + Moved("s3", "x", "1+width/2;x", "0.75s"));
    const std::string zoomD =
        effect("after-previous", "entrance", "ooo-entrance-fade-in-and-zoom", "in", "1s",
               Shown("s4") + Moved("s4", "width", "0;width", "0.5s") +
                   Filter("s4", "0.5s", "fade", "crossfade"));
    const std::string spinD = effect("on-click", "emphasis", "ooo-emphasis-spin", "", "0s",
                                     Transformed("s4", "rotate", "360", "2s"));
    const std::string fadeOutD =
        effect("after-previous", "exit", "ooo-exit-fade-out", "", "0.3s",
               Filter("s4", "0.7s", "fade", "crossfade", "smil:mode=\"out\"") +
                   Shown("s4", "hidden", "0.699s"));
    const std::string pulseA =
        effect("with-previous", "emphasis", "ooo-emphasis-flash-bulb", "", "0s",
               Transformed("s1", "scale", "0.05,0.05", "0.25s", "smil:autoReverse=\"true\""));
    return OdpTiming(
        OdpSequence({{begins[0], {{begins[1], {fadeA}}}},
                     {begins[2], {{begins[3], {flyB, flyC}}, {begins[4], {zoomD}}}},
                     {begins[5], {{begins[6], {spinD}}, {begins[7], {fadeOutD, pulseA}}}}}));
}

const std::vector<Placed> kTalk = {
    {BuildTrigger::AfterPrevious, 0, 500, 500, 1000, "s1"},
    {BuildTrigger::OnClick, 1, 0, 0, 750, "s2"},
    {BuildTrigger::WithPrevious, 1, 250, 250, 750, "s3"},
    {BuildTrigger::AfterPrevious, 1, 2000, 1000, 500, "s4"},
    {BuildTrigger::OnClick, 2, 0, 0, 2000, "s4"},
    {BuildTrigger::AfterPrevious, 2, 2300, 300, 700, "s4"},
    {BuildTrigger::WithPrevious, 2, 2000, 0, 500, "s1"},
};

class OdfBuilds : public ::testing::TestWithParam<bool> {
  protected:
    bool Flat() const { return GetParam(); }
};

TEST_P(OdfBuilds, StepsAndStartsComeFromTriggersAndDelays) {
    // As LibreOffice writes it.
    EXPECT_EQ(PlacedOf(BuildsOf(
                  TalkTiming({"0s", "0s", "next", "0s", "1s", "next", "0s", "2s"}, true), Flat())),
              kTalk);
    // OpenOffice.org's clicks, and links at offsets that are not so.
    EXPECT_EQ(
        PlacedOf(BuildsOf(
            TalkTiming({"0s", "9s", "indefinite", "-1s", "1h", "indefinite", "x", "0s"}, true),
            Flat())),
        kTalk);
    // Click groups and links that name the node types of effects are none.
    std::string named = TalkTiming({"0s", "0s", "next", "0s", "1s", "next", "0s", "2s"}, true);
    for (std::size_t at = named.find("smil:fill=\"hold\">"); at != std::string::npos;
         at = named.find("smil:fill=\"hold\">", at + 1))
        named.insert(at + 16, " presentation:node-type=\"on-click\"");
    ASSERT_NE(named.find("hold\" presentation:node-type=\"on-click\">"), std::string::npos);
    EXPECT_EQ(PlacedOf(BuildsOf(named, Flat())), kTalk);
    // Without node types, each effect takes the trigger of its place.
    EXPECT_EQ(PlacedOf(BuildsOf(
                  TalkTiming({"0s", "0s", "next", "0s", "1s", "next", "0s", "2s"}, false), Flat())),
              kTalk);
}

// Shapes and paragraphs by their ids, in groups and nested lists; a shape
// without an id by its place on the page.
TEST_P(OdfBuilds, TargetsAreShapesOrParagraphsOfThePage) {
    const std::string list =
        "<draw:frame presentation:class=\"outline\" svg:width=\"20cm\" svg:height=\"9cm\" "
        "svg:x=\"2cm\" svg:y=\"5cm\"><draw:text-box><text:list><text:list-item><text:p>One</text:p>"
        "<text:list><text:list-item><text:p xml:id=\"nested\">One and a half</text:p>"
        "</text:list-item></text:list></text:list-item><text:list-item><text:p text:id=\"old\">"
        "Two</text:p></text:list-item></text:list></draw:text-box></draw:frame>";
    const std::string group = "<draw:g>" + Frame("s9", {"grouped"}) +
                              "<draw:frame><draw:text-box><text:p xml:id=\"g2\">no id</text:p>"
                              "</draw:text-box></draw:frame></draw:g>";
    const std::string shapes =
        Frame("s1", {"A"}) + list + group +
        "<draw:custom-shape xml:id=\"x1\"><text:p>xml:id alone</text:p></draw:custom-shape>" +
        Frame("s5", {"5"}, "presentation:class=\"page-number\"");
    auto fadeOn = [](const char* target, const char* part = "") {
        return OdpEffect(
            Preset("entrance", "ooo-entrance-fade-in"), "0s",
            std::string("<anim:transitionFilter smil:dur=\"0.5s\" smil:targetElement=\"") + target +
                "\" " + part + " smil:type=\"fade\" smil:subtype=\"crossfade\"/>");
    };
    const std::vector<DeckBuild> builds = BuildsOf(
        ClickByClick({fadeOn("s1p0", "anim:sub-item=\"text\""), fadeOn("nested"), fadeOn("old"),
                      fadeOn("s9"), fadeOn("g2"), fadeOn("x1"), fadeOn("s5"), fadeOn("gone"),
                      fadeOn("s1", "anim:sub-item=\"background\""),
                      OdpEffect(Preset("entrance", "ooo-entrance-appear"), "0s",
                                "<anim:set smil:dur=\"0.001s\" smil:attributeName=\"visibility\" "
                                "smil:to=\"visible\"/>")}),
        Flat(), shapes);
    struct Expected {
        const char* shape;
        int paragraph;
        const char* simplified;
    };
    const Expected expected[] = {
        {"s1", 0, ""},
        // The outline is the page's second child element; its paragraphs
        // counted as a person reads them.
        {"#2", 1, ""},
        {"#2", 2, ""},
        {"s9", -1, ""},
        {"#3/2", 0, ""},
        {"x1", -1, ""},
        {"s5", -1, kBuildFooter},
        {"gone", -1, kBuildTargetMissing},
        {"s1", -1, kBuildPartOfShape},
        {"", -1, kBuildTargetMissing},
    };
    ASSERT_EQ(builds.size(), std::size(expected));
    for (std::size_t i = 0; i < builds.size(); ++i) {
        SCOPED_TRACE("effect " + std::to_string(i + 1));
        EXPECT_EQ(builds[i].Target.Shape, expected[i].shape);
        EXPECT_EQ(builds[i].Target.FirstParagraph, expected[i].paragraph);
        EXPECT_EQ(builds[i].Target.LastParagraph, expected[i].paragraph);
        EXPECT_EQ(builds[i].Simplified, expected[i].simplified);
    }
}

TEST_P(OdfBuilds, InteractiveSequencesAreLeftOutAndSlidesHeldToTheBounds) {
    const std::string fade = OdpEffect(Preset("entrance", "ooo-entrance-fade-in"), "0s", kFadeIn);
    auto groups = [&](int count) {
        return std::vector<OdpClickGroup>(static_cast<std::size_t>(count),
                                          OdpClickGroup{"next", {{"0s", {fade}}}});
    };
    const int bound = package_bounds::kMaxBuildsPerSlide;
    Odp odp;
    odp.Pages = {
        {"", kShapes, "",
         OdpTiming(OdpSequence(groups(1)) + OdpSequence(groups(2), "interactive-sequence"))},
        {"", kShapes, "", OdpTiming(OdpSequence(groups(bound)))},
        {"", kShapes, "",
         OdpTiming(OdpSequence(groups(bound - 1)) +
                   OdpSequence(groups(2), "interactive-sequence"))},
        // The page's own transition is no build.
        {"", kShapes, "",
         "<anim:par presentation:node-type=\"timing-root\"><anim:par smil:begin=\"page1.begin\">"
         "<anim:transitionFilter smil:dur=\"1s\" smil:type=\"fade\" smil:subtype=\"crossfade\"/>"
         "</anim:par></anim:par>"}};
    const Deck deck = Read(odp, Flat());
    ASSERT_EQ(deck.Slides.size(), 4u);
    EXPECT_EQ(deck.Slides[0].Builds.size(), 1u);
    EXPECT_EQ(deck.Slides[0].BuildsLeftOut,
              (std::vector<std::string>{kBuildInteractive, kBuildInteractive}));
    EXPECT_EQ(deck.Slides[1].Builds.size(), static_cast<std::size_t>(bound));
    EXPECT_TRUE(deck.Slides[1].BuildsLeftOut.empty());
    EXPECT_TRUE(deck.Slides[2].Builds.empty());
    EXPECT_EQ(deck.Slides[2].BuildsLeftOut, std::vector<std::string>{kBuildsBeyondBounds});
    EXPECT_TRUE(deck.Slides[3].Builds.empty());
    EXPECT_TRUE(deck.Slides[3].BuildsLeftOut.empty());
}

INSTANTIATE_TEST_SUITE_P(PackageAndFlat, OdfBuilds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Flat" : "Package";
                         });

}  // namespace
