// The builds of OOXML slides of the tests' making, read through
// ReadDeckFile: each effect's kind, direction and time as PowerPoint writes
// it, the steps and starts placed from triggers and delays whatever the
// file's own offsets say, the targets checked against the slide's shapes,
// and what is left out or held to the bounds.
#include <gtest/gtest.h>

#include <functional>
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

// Writes the described deck as deck.pptx in a temporary folder and reads it back. Any fault is
// reported with its member, and a failed read yields an empty Deck, so the callers' size checks
// fail rather than crash.
Deck Read(const Pptx& pptx) {
    TempFolder folder;
    WriteBytes(folder.Path() / "deck.pptx", PptxBytes(pptx));
    DeckReading reading = ReadDeckFile((folder.Path() / "deck.pptx").string());
    EXPECT_EQ(reading.Problem.Fault, PackageFault::None) << reading.Problem.Member;
    EXPECT_TRUE(reading.Content);
    return reading.Content.value_or(Deck{});
}

// Shapes 3 to 6 with text (6 with four paragraphs), and after them `more`.
PptxSlide SlideWith(const std::string& timing, const std::string& more = "") {
    // Shape 6's four paragraphs give the paragraph-range cases room, and `more` goes after the
    // four shapes. The remaining slide fields stay empty.
    return {PptxTextShape(3, {"A"}) + PptxTextShape(4, {"B"}) + PptxTextShape(5, {"C"}) +
                PptxTextShape(6, {"D1", "D2", "D3", "D4"}) + more,
            timing, "", "", ""};
}

// Returns the builds of the only slide, or none if the deck came back without slides, so the
// callers' size assertions report the failure.
std::vector<DeckBuild> BuildsOf(const std::string& timing, const std::string& more = "") {
    Pptx pptx;
    pptx.Slides = {SlideWith(timing, more)};
    const Deck deck = Read(pptx);
    return deck.Slides.empty() ? std::vector<DeckBuild>{} : deck.Slides[0].Builds;
}

// Each effect a click of its own.
std::string ClickByClick(const std::vector<std::string>& effects) {
    // false means each group waits for a click instead of starting with the slide. The single
    // link's offset is 0.
    std::vector<PptxClickGroup> groups;
    for (const std::string& effect : effects) groups.push_back({false, {{0, {effect}}}});
    return PptxTiming(PptxSequence(groups));
}

// Behaviours as PowerPoint writes them.
std::string Shown(int shape, const char* state = "visible", int atMs = 0) {
    // A one-millisecond set of style.visibility that holds afterwards. Exits pass atMs one below
    // their duration, so the hiding lands at the end of the effect, as with 699 for a 700 ms fade.
    return PptxBehaviour("p:set", "dur=\"1\" fill=\"hold\"", PptxTarget(shape),
                         std::string("<p:to><p:strVal val=\"") + state + "\"/></p:to>",
                         "style.visibility", atMs);
}

// An animEffect with the given filter, entering by default. Exits pass "out" and pair it with a
// hiding set.
std::string Filter(int shape, const char* filter, int ms, const char* transition = "in") {
    return PptxBehaviour(
        std::string("p:animEffect transition=\"") + transition + "\" filter=\"" + filter + "\"",
        "dur=\"" + std::to_string(ms) + "\"", PptxTarget(shape));
}

// A linear animation of one position or size attribute from `from` to `to`. It is written as two
// time-value pairs at tm 0 and tm 100000, the behaviour's start and end.
std::string Moved(int shape, const char* attribute, const char* from, const char* to, int ms) {
    return PptxBehaviour("p:anim calcmode=\"lin\" valueType=\"num\"",
                         "dur=\"" + std::to_string(ms) + "\" fill=\"hold\"", PptxTarget(shape),
                         std::string("<p:tavLst><p:tav tm=\"0\"><p:val><p:strVal val=\"") + from +
                             "\"/></p:val></p:tav><p:tav tm=\"100000\"><p:val><p:strVal val=\"" +
                             to + "\"/></p:val></p:tav></p:tavLst>",
                         attribute);
}

// The by values are in thousandths: the cases below expect 150000 to read as 1.5 and 50000 as 0.5.
std::string Scaled(int shape, int ms, int x, int y, const char* more = "") {
    return PptxBehaviour("p:animScale", "dur=\"" + std::to_string(ms) + "\" " + more,
                         PptxTarget(shape),
                         "<p:by x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>");
}

// by is in 60000ths of a degree, as the cases show: 21600000 is one turn of 360 and 43200000 is
// 720.
std::string Turned(int shape, int ms, long long by, const char* more = "") {
    return PptxBehaviour("p:animRot by=\"" + std::to_string(by) + "\"",
                         "dur=\"" + std::to_string(ms) + "\" " + more, PptxTarget(shape), "", "r");
}

// Every effect from this helper is a clickEffect; TalkTiming writes its own effects with other
// node types.
std::string Effect(const std::string& preset, const std::string& behaviours, int delayMs = 0,
                   const std::string& beside = "") {
    return PptxEffect(preset + " nodeType=\"clickEffect\"", delayMs, behaviours, beside);
}

// -- Kinds, directions, amounts and times --------------------------------------

struct Kind {
    // One build case: the effect's XML, plus the class, kind, direction, amount, duration and
    // simplification note the reader must report for it.
    const char* label;
    std::string effect;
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

// Parameterised over kKinds; the PrintTo above names each failure by its label.
class OoxmlBuildKind : public ::testing::TestWithParam<Kind> {};

// Each case is the only effect of its own click on shape 3. That shape must come back as the whole
// shape, with no paragraph range, and its spid appears as text.
TEST_P(OoxmlBuildKind, IsThePlayersWithItsTime) {
    const Kind& expected = GetParam();
    const std::vector<DeckBuild> builds = BuildsOf(ClickByClick({expected.effect}));
    ASSERT_EQ(builds.size(), 1u);
    const DeckBuild& build = builds[0];
    EXPECT_EQ(build.Class, expected.klass);
    EXPECT_EQ(build.Kind, expected.kind);
    EXPECT_EQ(build.Direction, expected.direction);
    EXPECT_DOUBLE_EQ(build.Amount, expected.amount);
    EXPECT_EQ(build.DurationMs, expected.durationMs);
    EXPECT_EQ(build.Simplified, expected.simplified);
    EXPECT_EQ(build.Target.Shape, "3");
    EXPECT_TRUE(build.Target.WholeShape());
}

// Fly-in from the left: x starts half the shape's width beyond the left edge and ends at the
// shape's own place, while y stays put, both over 750 ms.
const std::string kFlyIn = Shown(3) + Moved(3, "ppt_x", "0-#ppt_w/2", "#ppt_x", 750) +
                           Moved(3, "ppt_y", "#ppt_y", "#ppt_y", 750);
// The fade entrance several cases share: shown at once, then faded in over 500 ms.
const std::string kFadeIn = Shown(3) + Filter(3, "fade", 500);
// Iterating by letter, which the reader notes as a build by word or letter.
const std::string kLetterByLetter = "<p:iterate type=\"lt\"><p:tmPct val=\"10000\"/></p:iterate>";
// A sound started alongside the effect and targeting an embedded sound; the effect must not take
// its time.
const std::string kSound =
    "<p:subTnLst><p:audio><p:cMediaNode><p:cTn display=\"0\" masterRel=\"sameClick\">"
    "<p:stCondLst><p:cond evt=\"begin\" delay=\"0\"><p:tn val=\"5\"/></p:cond></p:stCondLst>"
    "</p:cTn><p:tgtEl><p:sndTgt r:embed=\"rId9\" name=\"HAMMER.WAV\"/></p:tgtEl></p:cMediaNode>"
    "</p:audio></p:subTnLst>";

// The one-millisecond set gives appear 1 ms, and the 250 ms pulse reversed is 500. A rotation by
// 43200000 with repeatCount 3000 is 720 degrees over 3 × 1000 = 3000 ms. A scale of 150000 by
// 100000 grows by 1.5 but is marked a variant. Unmapped preset 14 is named entr-14, and path
// preset 64 is named path-64.
const Kind kKinds[] = {
    {"Appear", Effect("presetID=\"1\" presetClass=\"entr\" presetSubtype=\"0\"", Shown(3)),
     BuildClass::Entrance, "appear", "", 0, 1, ""},
    {"Fade", Effect("presetID=\"10\" presetClass=\"entr\"", kFadeIn), BuildClass::Entrance, "fade",
     "", 0, 500, ""},
    {"FlyInFromLeft", Effect("presetID=\"2\" presetClass=\"entr\" presetSubtype=\"8\"", kFlyIn),
     BuildClass::Entrance, "fly", "left", 0, 750, ""},
    {"FlyInFromACorner", Effect("presetID=\"2\" presetClass=\"entr\" presetSubtype=\"3\"", kFlyIn),
     BuildClass::Entrance, "fly", "top-right", 0, 750, ""},
    // LibreOffice leaves a subtype out where it is 0; PowerPoint's fly
    // then comes from the bottom.
    {"FlyWithoutSubtype", Effect("presetID=\"2\" presetClass=\"entr\"", kFlyIn),
     BuildClass::Entrance, "fly", "bottom", 0, 750, ""},
    {"WipeFromBottom",
     Effect("presetID=\"22\" presetClass=\"entr\" presetSubtype=\"4\"",
            Shown(3) + Filter(3, "wipe(up)", 1000)),
     BuildClass::Entrance, "wipe", "bottom", 0, 1000, ""},
    {"FadeInAndZoom",
     Effect("presetID=\"53\" presetClass=\"entr\" presetSubtype=\"16\"",
            Shown(3) + Moved(3, "ppt_w", "0", "#ppt_w", 500) + Filter(3, "fade", 500)),
     BuildClass::Entrance, "zoom", "in", 0, 500, ""},
    {"ZoomFromTheSlidesCentreIsPlayedPlain",
     Effect("presetID=\"23\" presetClass=\"entr\" presetSubtype=\"528\"",
            Shown(3) + Moved(3, "ppt_w", "0", "#ppt_w", 500)),
     BuildClass::Entrance, "zoom", "in", 0, 500, kBuildVariant},
    {"FloatInRisesFromBelow",
     Effect("presetID=\"42\" presetClass=\"entr\"",
            kFadeIn + Moved(3, "ppt_y", "#ppt_y+.1", "#ppt_y", 1000)),
     BuildClass::Entrance, "float", "bottom", 0, 1000, ""},
    {"DescendComesFromAbove",
     Effect("presetID=\"47\" presetClass=\"entr\"",
            kFadeIn + Moved(3, "ppt_y", "#ppt_y-.1", "#ppt_y", 1000)),
     BuildClass::Entrance, "float", "top", 0, 1000, ""},
    // As gh-aspose-simpleanimations.pptx has it: the exit sinks as it fades.
    {"FloatOutSinks",
     Effect("presetID=\"42\" presetClass=\"exit\"",
            Filter(3, "fade", 1000, "out") + Moved(3, "ppt_y", "ppt_y", "ppt_y+.1", 1000) +
                Shown(3, "hidden", 999)),
     BuildClass::Exit, "float", "bottom", 0, 1000, ""},
    {"SplitVerticalIn",
     Effect("presetID=\"16\" presetClass=\"entr\" presetSubtype=\"21\"",
            Shown(3) + Filter(3, "barn(inVertical)", 500)),
     BuildClass::Entrance, "split", "vertical-in", 0, 500, ""},
    {"SplitHorizontalOut",
     Effect("presetID=\"16\" presetClass=\"exit\" presetSubtype=\"42\"",
            Filter(3, "barn(outHorizontal)", 500, "out") + Shown(3, "hidden", 499)),
     BuildClass::Exit, "split", "horizontal-out", 0, 500, ""},
    {"WheelOfFourSpokes",
     Effect("presetID=\"21\" presetClass=\"entr\" presetSubtype=\"4\"",
            Shown(3) + Filter(3, "wheel(4)", 2000)),
     BuildClass::Entrance, "wheel", "4", 0, 2000, ""},
    // The pulse grows and shrinks back: twice its behaviour's time.
    {"PulseReversesItself",
     Effect("presetID=\"26\" presetClass=\"emph\"",
            Scaled(3, 250, 105000, 105000, "autoRev=\"1\"")),
     BuildClass::Emphasis, "pulse", "", 0, 500, ""},
    {"GrowToOneAndAHalf",
     Effect("presetID=\"6\" presetClass=\"emph\"", Scaled(3, 1000, 150000, 150000)),
     BuildClass::Emphasis, "grow", "", 1.5, 1000, ""},
    {"ShrinkToHalf", Effect("presetID=\"6\" presetClass=\"emph\"", Scaled(3, 1000, 50000, 50000)),
     BuildClass::Emphasis, "grow", "", 0.5, 1000, ""},
    {"GrowWiderOnly",
     Effect("presetID=\"6\" presetClass=\"emph\"", Scaled(3, 1000, 150000, 100000)),
     BuildClass::Emphasis, "grow", "", 1.5, 1000, kBuildVariant},
    {"SpinTwiceRepeatedThrice",
     Effect("presetID=\"8\" presetClass=\"emph\"",
            Turned(3, 1000, 43200000, "repeatCount=\"3000\"")),
     BuildClass::Emphasis, "spin", "", 720, 3000, ""},
    // The shape is hidden at the end of its fade, one millisecond after.
    {"FadeOut",
     Effect("presetID=\"10\" presetClass=\"exit\"",
            Filter(3, "fade", 700, "out") + Shown(3, "hidden", 699)),
     BuildClass::Exit, "fade", "", 0, 700, ""},
    {"FlyOutToBottom",
     Effect("presetID=\"2\" presetClass=\"exit\" presetSubtype=\"4\"",
            Moved(3, "ppt_y", "ppt_y", "1+ppt_h/2", 500) + Shown(3, "hidden", 499)),
     BuildClass::Exit, "fly", "bottom", 0, 500, ""},
    {"Disappear", Effect("presetID=\"1\" presetClass=\"exit\"", Shown(3, "hidden")),
     BuildClass::Exit, "appear", "", 0, 1, ""},
    {"RandomBarsKeepItsNameAndTime",
     Effect("presetID=\"14\" presetClass=\"entr\" presetSubtype=\"10\"",
            Shown(3) + Filter(3, "randombar(horizontal)", 800)),
     BuildClass::Entrance, "entr-14", "", 0, 800, kBuildOwnKind},
    {"MotionPath",
     Effect("presetID=\"64\" presetClass=\"path\"",
            PptxBehaviour("p:animMotion origin=\"layout\" path=\"M 0 0 L 0.007 -0.297\" "
                          "pathEditMode=\"relative\"",
                          "dur=\"450\" fill=\"hold\"", PptxTarget(3))),
     BuildClass::Path, "path-64", "", 0, 450, kBuildMotionPath},
    // Repeats until the next click, and reversed: played once, there and back.
    {"EndlessPulse",
     Effect("presetID=\"26\" presetClass=\"emph\" repeatCount=\"indefinite\"",
            Scaled(3, 250, 105000, 105000, "autoRev=\"1\"")),
     BuildClass::Emphasis, "pulse", "", 0, 500, kBuildRepeatsEndlessly},
    {"LetterByLetter", Effect("presetID=\"10\" presetClass=\"entr\"", kFadeIn, 0, kLetterByLetter),
     BuildClass::Entrance, "fade", "", 0, 500, kBuildByWordOrLetter},
    // The sound's own time is not the effect's.
    {"WithASound", Effect("presetID=\"10\" presetClass=\"entr\"", kFadeIn, 0, kSound),
     BuildClass::Entrance, "fade", "", 0, 500, kBuildSound},
    {"VideoPlayCommand",
     Effect("presetID=\"1\" presetClass=\"mediacall\"",
            PptxBehaviour("p:cmd type=\"call\" cmd=\"playFrom(0.0)\"", "dur=\"3166\" fill=\"hold\"",
                          PptxTarget(3))),
     BuildClass::Other, "mediacall-1", "", 0, 3166, kBuildMediaCommand},
};

// CaseLabel names each instance after the Kind's label.
INSTANTIATE_TEST_SUITE_P(Cases, OoxmlBuildKind, ::testing::ValuesIn(kKinds),
                         testing_support::CaseLabel{});

// -- Steps and starts ---------------------------------------------------------

struct Placed {
    // The placement of one build. Two placements compare field by field through the operator==
    // below, and the PrintTo below shows every field of a mismatch.
    BuildTrigger trigger;
    int step, startMs, delayMs, durationMs;
    std::string shape;
};

// Keeps only the placement fields, so whole sequences of builds compare with a single EXPECT_EQ.
std::vector<Placed> PlacedOf(const std::vector<DeckBuild>& builds) {
    std::vector<Placed> placed;
    for (const DeckBuild& build : builds)
        placed.push_back({build.Trigger, build.Step, build.StartMs, build.DelayMs, build.DurationMs,
                          build.Target.Shape});
    return placed;
}

// Needed for EXPECT_EQ on vectors of Placed.
bool operator==(const Placed& a, const Placed& b) {
    return a.trigger == b.trigger && a.step == b.step && a.startMs == b.startMs &&
           a.delayMs == b.delayMs && a.durationMs == b.durationMs && a.shape == b.shape;
}

void PrintTo(const Placed& placed, std::ostream* out) {
    *out << "{trigger " << static_cast<int>(placed.trigger) << ", step " << placed.step
         << ", start " << placed.startMs << ", delay " << placed.delayMs << ", duration "
         << placed.durationMs << ", shape " << placed.shape << "}";
}

// A fade of shape A that starts with the slide half a second after it; a
// click that flies B in and, a quarter second later, C, after which D
// zooms in after a second more; a click that spins D, after which it fades
// out, while A pulses. D is animated three times. `offsets` are the links'
// offsets as the file stores them, `type` each effect's nodeType.
std::string TalkTiming(const std::vector<int>& offsets,
                       const std::function<std::string(const char*)>& type) {
    // Every effect carries grpId 0 and whatever node-type attribute `type` returns, which may be
    // nothing.
    auto effect = [&](const char* nodeType, const std::string& preset, int delayMs,
                      const std::string& behaviours) {
        return PptxEffect(preset + " grpId=\"0\"" + type(nodeType), delayMs, behaviours);
    };
    const std::string fadeA = effect("afterEffect", "presetID=\"10\" presetClass=\"entr\"", 500,
                                     Shown(3) + Filter(3, "fade", 1000));
    const std::string flyB =
        effect("clickEffect", "presetID=\"2\" presetClass=\"entr\" presetSubtype=\"8\"", 0,
               Shown(4) + Moved(4, "ppt_x", "0-#ppt_w/2", "#ppt_x", 750));
    const std::string flyC =
        effect("withEffect", "presetID=\"2\" presetClass=\"entr\" presetSubtype=\"2\"", 250,
               Shown(5) + Moved(5, "ppt_x", "1+#ppt_w/2", "#ppt_x", 750));
    const std::string zoomD =
        effect("afterEffect", "presetID=\"53\" presetClass=\"entr\" presetSubtype=\"16\"", 1000,
               Shown(6) + Moved(6, "ppt_w", "0", "#ppt_w", 500) + Filter(6, "fade", 500));
    const std::string spinD =
        effect("clickEffect", "presetID=\"8\" presetClass=\"emph\"", 0, Turned(6, 2000, 21600000));
    const std::string fadeOutD = effect("afterEffect", "presetID=\"10\" presetClass=\"exit\"", 300,
                                        Filter(6, "fade", 700, "out") + Shown(6, "hidden", 699));
    const std::string pulseA = effect("withEffect", "presetID=\"26\" presetClass=\"emph\"", 0,
                                      Scaled(3, 250, 105000, 105000, "autoRev=\"1\""));
    // There are three click groups. The first starts with the slide (true) and holds A's fade. The
    // second holds B and C in one link, then D's zoom. The third holds the spin, then the fade-out
    // with A's pulse. `offsets` fill the five links in order.
    return PptxTiming(
        PptxSequence({{true, {{offsets[0], {fadeA}}}},
                      {false, {{offsets[1], {flyB, flyC}}, {offsets[2], {zoomD}}}},
                      {false, {{offsets[3], {spinD}}, {offsets[4], {fadeOutD, pulseA}}}}}));
}

// Starts count from the step's beginning. A waits 500 after the slide. C starts 250 after B and
// ends at 250 + 750 = 1000, and D's 1000 delay after that gives 2000. The fade-out follows the
// 2000 ms spin by 300, giving 2300.
const std::vector<Placed> kTalk = {
    {BuildTrigger::AfterPrevious, 0, 500, 500, 1000, "3"},
    {BuildTrigger::OnClick, 1, 0, 0, 750, "4"},
    {BuildTrigger::WithPrevious, 1, 250, 250, 750, "5"},
    // After the longer of the two flies: C's ends at 1000.
    {BuildTrigger::AfterPrevious, 1, 2000, 1000, 500, "6"},
    {BuildTrigger::OnClick, 2, 0, 0, 2000, "6"},
    {BuildTrigger::AfterPrevious, 2, 2300, 300, 700, "6"},
    // With the fade-out's link, not after the fade-out's own delay.
    {BuildTrigger::WithPrevious, 2, 2000, 0, 500, "3"},
};

// Four spellings of the same slide must all give kTalk, with placement taken from triggers and
// delays alone.
TEST(OoxmlBuilds, StepsAndStartsComeFromTriggersAndDelays) {
    auto own = [](const char* nodeType) { return std::string(" nodeType=\"") + nodeType + "\""; };
    // The offsets PowerPoint stores, which agree with the triggers.
    EXPECT_EQ(PlacedOf(BuildsOf(TalkTiming({0, 0, 1000, 0, 2000}, own))), kTalk);
    // Damaged ones are not read: the triggers and times place the effects.
    EXPECT_EQ(PlacedOf(BuildsOf(TalkTiming({7, -5, 99999, 123, 0}, own))), kTalk);
    // LibreOffice 7.5 names its click groups and links as effects; the
    // effects are those with a preset class.
    std::string named = TalkTiming({0, 0, 1000, 0, 2000}, own);
    // Finds each time node whose attribute before fill="hold" is its id and inserts a nodeType
    // after that id. The last `<p:cTn id="` before the match has its opening quote 10 characters
    // in, and that quote must be the last one before the match's own value ends. So `<p:cTn id="4"
    // fill="hold">` becomes `<p:cTn id="4" nodeType="clickEffect" fill="hold">`.
    for (std::size_t at = named.find("\" fill=\"hold\"><p:stCondLst>"); at != std::string::npos;
         at = named.find("\" fill=\"hold\"><p:stCondLst>", at + 1)) {
        // The groups' and links' time nodes have an id alone.
        if (named.rfind("<p:cTn id=\"", at) + 10 == named.rfind('"', at - 1))
            named.insert(at + 1, " nodeType=\"clickEffect\"");
    }
    // Guards against the rewrite matching nothing, which would make the next check merely repeat
    // the first.
    ASSERT_NE(named.find("nodeType=\"clickEffect\" fill"), std::string::npos);
    EXPECT_EQ(PlacedOf(BuildsOf(named)), kTalk);
    // Effects that name no trigger take the one their place in the click
    // groups and links gives them.
    EXPECT_EQ(PlacedOf(BuildsOf(
                  TalkTiming({0, 0, 1000, 0, 2000}, [](const char*) { return std::string(); }))),
              kTalk);
}

// The first effect needs no click where its group starts with the slide,
// whether it goes with or after the slide's start; one that waits for a
// click is the first step.
TEST(OoxmlBuilds, AFirstEffectStartsWithTheSlideOrTheFirstClick) {
    // A slide-start group holding a withEffect gives step 0 at 0 ms. The click group's effect is
    // step 1, and its 250 ms delay is also its start.
    const std::string with =
        PptxEffect("presetID=\"10\" presetClass=\"entr\" nodeType=\"withEffect\"", 0, kFadeIn);
    const std::string click =
        PptxEffect("presetID=\"10\" presetClass=\"entr\" nodeType=\"clickEffect\"", 250, kFadeIn);
    std::vector<Placed> placed = PlacedOf(
        BuildsOf(PptxTiming(PptxSequence({{true, {{0, {with}}}}, {false, {{0, {click}}}}}))));
    EXPECT_EQ(placed, (std::vector<Placed>{{BuildTrigger::WithPrevious, 0, 0, 0, 500, "3"},
                                           {BuildTrigger::OnClick, 1, 250, 250, 500, "3"}}));
    // Without the slide-start group the click effect is still step 1; step 0 stays reserved for
    // what starts with the slide.
    placed = PlacedOf(BuildsOf(PptxTiming(PptxSequence({{false, {{0, {click}}}}}))));
    EXPECT_EQ(placed, (std::vector<Placed>{{BuildTrigger::OnClick, 1, 250, 250, 500, "3"}}));
}

// -- Targets ------------------------------------------------------------------

TEST(OoxmlBuilds, TargetsAreShapesOrParagraphsOfTheSlide) {
    // A shape in a group, a slide number, and a chart.
    const std::string more =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"20\" name=\"Group\"/><p:cNvGrpSpPr/><p:nvPr/>"
        "</p:nvGrpSpPr><p:grpSpPr/>" +
        PptxTextShape(21, {"in a group"}) + "</p:grpSp>" + PptxTextShape(7, {"3"}, "sldNum") +
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"8\" name=\"Chart\"/>"
        "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic>"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>"
        "</a:graphic></p:graphicFrame>";
    // Each target gets the same 500 ms fade, so only the target differs between builds.
    auto fadeOn = [](const std::string& target) {
        return Effect(
            "presetID=\"10\" presetClass=\"entr\"",
            PptxBehaviour("p:animEffect transition=\"in\" filter=\"fade\"", "dur=\"500\"", target));
    };
    // Shape 21 lies inside group 20, shape 7 is a slide-number placeholder, and frame 8 holds a
    // chart. PptxTarget's extra arguments give a paragraph range of shape 6, zero-based as the
    // results show. Its paragraphs run 0 to 3, so 2 to 9 is cut to 2 to 3. 4 to 4 lies wholly
    // beyond the text and 2 to 1 runs backwards, and both are reported missing.
    const std::vector<DeckBuild> builds = BuildsOf(
        ClickByClick({fadeOn(PptxTarget(6, 1, 2)), fadeOn(PptxTarget(6, 2, 9)),
                      fadeOn(PptxTarget(6, 4, 4)), fadeOn(PptxTarget(6, 2, 1)),
                      fadeOn(PptxTarget(21)), fadeOn(PptxTarget(99)), fadeOn(PptxTarget(7)),
                      fadeOn("<p:spTgt spid=\"8\"><p:graphicEl><a:chart seriesIdx=\"-3\" "
                             "categoryIdx=\"-3\" bldStep=\"gridLegend\"/></p:graphicEl></p:spTgt>"),
                      fadeOn("<p:spTgt spid=\"6\"><p:bg/></p:spTgt>"),
                      fadeOn("<p:spTgt spid=\"6\"><p:txEl><p:charRg st=\"0\" end=\"3\"/>"
                             "</p:txEl></p:spTgt>"),
                      fadeOn("<p:sldTgt/>")}),
        more);
    struct Expected {
        const char* shape;
        int first, last;
        const char* simplified;
    };
    // -1 in both paragraph fields means no paragraph range: the whole shape, or no target found.
    const Expected expected[] = {
        {"6", 1, 2, ""},
        // A range beyond the text ends with its last paragraph.
        {"6", 2, 3, ""},
        {"6", -1, -1, kBuildTargetMissing},
        {"6", -1, -1, kBuildTargetMissing},
        {"21", -1, -1, ""},
        {"99", -1, -1, kBuildTargetMissing},
        {"7", -1, -1, kBuildFooter},
        {"8", -1, -1, kBuildPartOfShape},
        {"6", -1, -1, kBuildPartOfShape},
        {"6", -1, -1, kBuildPartOfShape},
        {"", -1, -1, kBuildTargetMissing},
    };
    // Every effect is its own click, so the i-th build must be step i + 1 whatever became of its
    // target; none is dropped.
    ASSERT_EQ(builds.size(), std::size(expected));
    for (std::size_t i = 0; i < builds.size(); ++i) {
        SCOPED_TRACE("effect " + std::to_string(i + 1));
        EXPECT_EQ(builds[i].Target.Shape, expected[i].shape);
        EXPECT_EQ(builds[i].Target.FirstParagraph, expected[i].first);
        EXPECT_EQ(builds[i].Target.LastParagraph, expected[i].last);
        EXPECT_EQ(builds[i].Simplified, expected[i].simplified);
        EXPECT_EQ(builds[i].Step, static_cast<int>(i) + 1);
    }
}

// -- Sequences, alternatives and bounds ------------------------------------------

std::string McAlternate(const std::string& required, const std::string& choice,
                        const std::string& fallback) {
    // The Choice's Requires names a namespace prefix declared on the Choice itself. The kinds
    // expected below show the choice taken for p14 and the fallback taken for p159.
    return std::string("<mc:AlternateContent ") + kMcNamespace + "><mc:Choice " + kP14Namespace +
           " xmlns:p159=\"http://schemas.microsoft.com/office/powerpoint/2015/09/main\" "
           "Requires=\"" +
           required + "\">" + choice + "</mc:Choice><mc:Fallback>" + fallback +
           "</mc:Fallback></mc:AlternateContent>";
}

// The second sequence, written with PptxSequence's extra argument, holds two effects that are not
// played.
TEST(OoxmlBuilds, TheMainSequenceIsPlayedAndInteractiveOnesLeftOut) {
    const std::string fade = Effect("presetID=\"10\" presetClass=\"entr\"", kFadeIn);
    const std::string appear = Effect("presetID=\"1\" presetClass=\"entr\"", Shown(3));
    const std::string main = PptxSequence({{false, {{0, {fade}}}}});
    const std::string interactive = PptxSequence({{false, {{0, {fade, appear}}}}}, 4);
    Pptx pptx;
    pptx.Slides = {
        SlideWith(PptxTiming(main + interactive)),
        // PowerPoint 2010 writes its timing inside mc:AlternateContent: the
        // choice it takes, else the fallback.
        SlideWith(McAlternate("p14", PptxTiming(PptxSequence({{false, {{0, {appear, fade}}}}})),
                              PptxTiming(main))),
        SlideWith(McAlternate("p159", PptxTiming(PptxSequence({{false, {{0, {appear, fade}}}}})),
                              PptxTiming(main))),
        // A video's own time node, and no sequence.
        SlideWith(PptxTiming("<p:video><p:cMediaNode vol=\"80000\"><p:cTn fill=\"hold\" "
                             "display=\"0\"><p:stCondLst><p:cond delay=\"indefinite\"/>"
                             "</p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"3\"/></p:tgtEl>"
                             "</p:cMediaNode></p:video>")),
        SlideWith("")};
    const Deck deck = Read(pptx);
    ASSERT_EQ(deck.Slides.size(), 5u);
    // Slide 2 takes the p14 choice, appear then fade, and slide 3 falls back to the main fade. The
    // video-only timing and the empty timing give no builds.
    const std::vector<std::vector<std::string>> kinds = {
        {"fade"}, {"appear", "fade"}, {"fade"}, {}, {}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::vector<std::string> read;
        for (const DeckBuild& build : deck.Slides[i].Builds) read.push_back(build.Kind);
        EXPECT_EQ(read, kinds[i]) << "slide " << i + 1;
    }
    // One note per interactive effect left out, not one per sequence.
    EXPECT_EQ(deck.Slides[0].BuildsLeftOut,
              (std::vector<std::string>{kBuildInteractive, kBuildInteractive}));
    for (std::size_t i = 1; i < deck.Slides.size(); ++i)
        EXPECT_TRUE(deck.Slides[i].BuildsLeftOut.empty()) << "slide " << i + 1;
}

// A slide beyond the limits is cut back, not refused: Read still expects no fault for the whole
// deck.
TEST(OoxmlBuilds, AnUntrustedSlideIsHeldToTheBounds) {
    const std::string fade = Effect("presetID=\"10\" presetClass=\"entr\"", kFadeIn);
    // Builds a slide of `effects` one-click groups in the main sequence, plus `interactive` more
    // in a second sequence.
    auto slideOf = [&](int effects, int interactive) {
        std::vector<PptxClickGroup> groups(static_cast<std::size_t>(effects),
                                           PptxClickGroup{false, {{0, {fade}}}});
        std::string sequences = PptxSequence(groups);
        if (interactive > 0) {
            std::vector<PptxClickGroup> others(static_cast<std::size_t>(interactive),
                                               PptxClickGroup{false, {{0, {fade}}}});
            sequences += PptxSequence(others, 4);
        }
        return SlideWith(PptxTiming(sequences));
    };
    // The package's own limit on builds per slide, used so the cases sit exactly at, one above and
    // one below it.
    const int bound = package_bounds::kMaxBuildsPerSlide;
    Pptx pptx;
    // Exactly the bound is kept. One more in the main sequence is bound + 1, and so is bound - 1
    // main plus 2 interactive; either drops every build of its slide.
    pptx.Slides = {slideOf(bound, 0), slideOf(bound + 1, 0), slideOf(bound - 1, 2)};
    // Times beyond a day, as a damaged file may hold them.
    pptx.Slides.push_back(SlideWith(ClickByClick(
        {Effect("presetID=\"8\" presetClass=\"emph\"",
                Turned(3, 2000000000, 21600000, "repeatCount=\"999999999999\" autoRev=\"1\""),
                2000000000)})));
    // Nested as deep as the package's bounds allow a part to be.
    std::string deep = fade;
    // Wraps the one fade in 300 par nodes.
    for (int level = 0; level < 300; ++level)
        deep =
            "<p:par><p:cTn fill=\"hold\"><p:childTnLst>" + deep + "</p:childTnLst></p:cTn></p:par>";
    pptx.Slides.push_back(SlideWith(PptxTiming(PptxSequence({{false, {{0, {deep}}}}}))));
    const Deck deck = Read(pptx);
    ASSERT_EQ(deck.Slides.size(), 5u);
    // The last kept build is step `bound`, because each fade has a click of its own.
    EXPECT_EQ(deck.Slides[0].Builds.size(), static_cast<std::size_t>(bound));
    EXPECT_EQ(deck.Slides[0].Builds.back().Step, bound);
    EXPECT_TRUE(deck.Slides[0].BuildsLeftOut.empty());
    // Over the bound nothing is kept, not even the first `bound` builds, and a single note says
    // why.
    EXPECT_TRUE(deck.Slides[1].Builds.empty());
    EXPECT_EQ(deck.Slides[1].BuildsLeftOut, std::vector<std::string>{kBuildsBeyondBounds});
    // The interactive effects count with the main sequence's.
    EXPECT_TRUE(deck.Slides[2].Builds.empty());
    EXPECT_EQ(deck.Slides[2].BuildsLeftOut, std::vector<std::string>{kBuildsBeyondBounds});

    // The 2000000000 ms delay and the repeated, reversed 2000000000 ms rotation are each held to
    // kLongestSlideMs. The start, being the delay of a click's first effect, is held too.
    ASSERT_EQ(deck.Slides[3].Builds.size(), 1u);
    EXPECT_EQ(deck.Slides[3].Builds[0].DelayMs, kLongestSlideMs);
    EXPECT_EQ(deck.Slides[3].Builds[0].StartMs, kLongestSlideMs);
    EXPECT_EQ(deck.Slides[3].Builds[0].DurationMs, kLongestSlideMs);

    // The deeply nested fade is still found and placed as the first click's build.
    ASSERT_EQ(deck.Slides[4].Builds.size(), 1u);
    EXPECT_EQ(deck.Slides[4].Builds[0].Kind, "fade");
    EXPECT_EQ(deck.Slides[4].Builds[0].Step, 1);
}

}  // namespace
