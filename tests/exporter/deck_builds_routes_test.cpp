// One deck's builds as every route brings them: a .pptx of the test's
// making, and LibreOffice's saves of it as .odp and .fodp, and as .ppt
// whose flat XML the exporter reads. Each route reads the same steps,
// times, kinds, directions and paragraphs; only the shapes' ids are the
// saving program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "deck_maker.h"
#include "exporter/deck/deck.h"
#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace test_decks;
using namespace testing_support;

std::string Shown(int shape, int first = -1) {
    return PptxBehaviour("p:set", "dur=\"1\" fill=\"hold\"", PptxTarget(shape, first, first),
                         "<p:to><p:strVal val=\"visible\"/></p:to>", "style.visibility", 0);
}

std::string Moved(int shape, const char* attribute, const char* from, const char* to, int ms) {
    return PptxBehaviour("p:anim calcmode=\"lin\" valueType=\"num\"",
                         "dur=\"" + std::to_string(ms) + "\" fill=\"hold\"", PptxTarget(shape),
                         std::string("<p:tavLst><p:tav tm=\"0\"><p:val><p:strVal val=\"") + from +
                             "\"/></p:val></p:tav><p:tav tm=\"100000\"><p:val><p:strVal val=\"" +
                             to + "\"/></p:val></p:tav></p:tavLst>",
                         attribute);
}

std::string Faded(int shape, int ms, const char* transition = "in", int first = -1) {
    return PptxBehaviour(
        std::string("p:animEffect transition=\"") + transition + "\" filter=\"fade\"",
        "dur=\"" + std::to_string(ms) + "\"", PptxTarget(shape, first, first));
}

std::string Effect(const char* nodeType, const char* preset, int delayMs,
                   const std::string& behaviours) {
    return PptxEffect(std::string(preset) + " grpId=\"0\" nodeType=\"" + nodeType + "\"", delayMs,
                      behaviours);
}

// A title fading in with the slide; a click flying two shapes in from the
// left and the right, then zooming a third; a click for each of two of the
// third shape's paragraphs; a click that spins the third shape and then
// fades it out, while the title pulses.
Pptx Talk() {
    const std::string fadeA =
        Effect("afterEffect", "presetID=\"10\" presetClass=\"entr\" presetSubtype=\"0\"", 500,
               Shown(3) + Faded(3, 1000));
    const std::string flyB =
        Effect("clickEffect", "presetID=\"2\" presetClass=\"entr\" presetSubtype=\"8\"", 0,
               Shown(4) + Moved(4, "ppt_x", "0-#ppt_w/2", "#ppt_x", 750) +
                   Moved(4, "ppt_y", "#ppt_y", "#ppt_y", 750));
    const std::string flyC =
        Effect("withEffect", "presetID=\"2\" presetClass=\"entr\" presetSubtype=\"2\"", 250,
               Shown(5) + Moved(5, "ppt_x", "1+#ppt_w/2", "#ppt_x", 750) +
                   Moved(5, "ppt_y", "#ppt_y", "#ppt_y", 750));
    const std::string zoomD =
        Effect("afterEffect", "presetID=\"53\" presetClass=\"entr\" presetSubtype=\"16\"", 1000,
               Shown(6) + Moved(6, "ppt_w", "0", "#ppt_w", 500) +
                   Moved(6, "ppt_h", "0", "#ppt_h", 500) + Faded(6, 500));
    auto paragraph = [](int first) {
        return Effect("clickEffect", "presetID=\"10\" presetClass=\"entr\" presetSubtype=\"0\"", 0,
                      Shown(7, first) + Faded(7, 500, "in", first));
    };
    const std::string spinD =
        Effect("clickEffect", "presetID=\"8\" presetClass=\"emph\" presetSubtype=\"0\"", 0,
               PptxBehaviour("p:animRot by=\"21600000\"", "dur=\"2000\" fill=\"hold\"",
                             PptxTarget(6), "", "r"));
    const std::string fadeOutD = Effect(
        "afterEffect", "presetID=\"10\" presetClass=\"exit\" presetSubtype=\"0\"", 300,
        Faded(6, 700, "out") + PptxBehaviour("p:set", "dur=\"1\" fill=\"hold\"", PptxTarget(6),
                                             "<p:to><p:strVal val=\"hidden\"/></p:to>",
                                             "style.visibility", 699));
    const std::string pulseA =
        Effect("withEffect", "presetID=\"26\" presetClass=\"emph\" presetSubtype=\"0\"", 0,
               PptxBehaviour("p:animScale", "dur=\"250\" autoRev=\"1\" fill=\"hold\"",
                             PptxTarget(3), "<p:by x=\"105000\" y=\"105000\"/>"));
    Pptx pptx;
    pptx.Slides = {{PptxTextShape(2, {"Titel"}, "title") + PptxTextShape(3, {"A"}) +
                        PptxTextShape(4, {"B"}) + PptxTextShape(5, {"C"}) +
                        PptxTextShape(6, {"D"}) + PptxTextShape(7, {"Eins", "Zwei", "Drei"}),
                    PptxTiming(PptxSequence({{true, {{0, {fadeA}}}},
                                             {false, {{0, {flyB, flyC}}, {1000, {zoomD}}}},
                                             {false, {{0, {paragraph(0)}}}},
                                             {false, {{0, {paragraph(2)}}}},
                                             {false, {{0, {spinD}}, {2000, {fadeOutD, pulseA}}}}})),
                    "", "", ""}};
    return pptx;
}

// The builds with each shape named by the order it is first animated in,
// as the saving program numbers shapes its own way.
std::vector<std::string> Described(const DeckSlide& slide) {
    std::map<std::string, int> order;
    std::vector<std::string> lines;
    for (const DeckBuild& build : slide.Builds) {
        const int shape =
            order.emplace(build.Target.Shape, static_cast<int>(order.size())).first->second;
        lines.push_back("step " + std::to_string(build.Step) + " trigger " +
                        std::to_string(static_cast<int>(build.Trigger)) + " at " +
                        std::to_string(build.StartMs) + " delay " + std::to_string(build.DelayMs) +
                        " for " + std::to_string(build.DurationMs) + " class " +
                        std::to_string(static_cast<int>(build.Class)) + " " + build.Kind + " " +
                        build.Direction + " amount " + std::to_string(build.Amount) + " shape " +
                        std::to_string(shape) + " paragraphs " +
                        std::to_string(build.Target.FirstParagraph) + "-" +
                        std::to_string(build.Target.LastParagraph) + " " + build.Simplified);
    }
    return lines;
}

// The deck as LibreOffice saves it in the format, into a folder of that
// name below `folder`.
fs::path Converted(const fs::path& deck, const std::string& format, const fs::path& folder,
                   const std::string& name) {
    const fs::path out = folder / name;
    const BinaryRun run =
        RunProgram("/usr/bin/soffice",
                   {"-env:UserInstallation=file://" + (folder / "profile").string(), "--headless",
                    "--convert-to", format, "--outdir", out.string(), deck.string()},
                   folder);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return out / (deck.stem().string() + "." + format);
}

TEST(DeckBuildsRoutes, LibreOfficesSavesReadAsTheDeck) {
    TempFolder folder;
    const fs::path pptx = folder.Path() / "Vortrag.pptx";
    WriteBytes(pptx, PptxBytes(Talk()));
    const DeckReading original = ReadDeckFile(pptx.string());
    ASSERT_TRUE(original.Content);
    const std::vector<std::string> expected = Described(original.Content->Slides.at(0));
    ASSERT_EQ(expected.size(), 9u);

    const fs::path ppt = Converted(pptx, "ppt", folder.Path(), "ppt");
    for (const fs::path& route : {Converted(pptx, "odp", folder.Path(), "odp"),
                                  Converted(pptx, "fodp", folder.Path(), "fodp"),
                                  Converted(ppt, "fodp", folder.Path(), "from-ppt")}) {
        SCOPED_TRACE(route.string());
        const DeckReading reading = ReadDeckFile(route.string());
        ASSERT_TRUE(reading.Content);
        ASSERT_EQ(reading.Content->Slides.size(), 1u);
        EXPECT_EQ(Described(reading.Content->Slides[0]), expected);
    }
}

}  // namespace
