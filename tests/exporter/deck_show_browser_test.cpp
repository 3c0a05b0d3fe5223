// From a deck of our own to the screen: its transitions and videos, exported
// by the real slidepub-export (LibreOffice, poppler, ffprobe, ffmpeg),
// prepared by the installer's own preparation step, played in headless
// Chromium (and the videos in Firefox ESR). The player's own tests cover
// each transition's shape with data written by hand; these prove that what
// the deck sets reaches the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "deck_maker.h"
#include "export/export_detection.h"
#include "export/prepare_export.h"
#include "support/browser.h"
#include "support/browser_devtools.h"
#include "support/http_file_server.h"
#include "support/product_tree.h"
#include "support/test_files.h"
#include "video_report.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace test_decks;
using namespace std::chrono_literals;
using Pixel = RgbImage::Pixel;

bool Close(Pixel seen, Pixel wanted) {
    auto close = [](int a, int b) { return std::abs(a - b) <= 24; };
    return close(seen.r, wanted.r) && close(seen.g, wanted.g) && close(seen.b, wanted.b);
}

::testing::AssertionResult Near(Pixel seen, Pixel wanted) {
    if (Close(seen, wanted)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "seen " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b) << ", wanted "
           << int(wanted.r) << "," << int(wanted.g) << "," << int(wanted.b);
}

Pixel At(const RgbImage& shot, double x, double y) {
    return shot.At(std::min(static_cast<int>(x * shot.width), shot.width - 1),
                   std::min(static_cast<int>(y * shot.height), shot.height - 1));
}

// A rectangle over the whole 16:9 slide in one colour ("C00000").
std::string ColourShape(int id, const std::string& colour) {
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Farbe " + n +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"12192000\" cy=\"6858000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
           "</a:prstGeom><a:solidFill><a:srgbClr val=\"" +
           colour + "\"/></a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
}

const std::string kColours[] = {"C00000", "00A000", "0000C0"};
const Pixel kPixels[] = {{0xC0, 0, 0}, {0, 0xA0, 0}, {0, 0, 0xC0}};
const Pixel kGrey{0x80, 0x80, 0x80};

// Watches <body data-transition>: each transition's name, when it began on
// the page's clock, and the durations of the animations it runs. (Under
// virtual time an animation's own clock may run ahead while the page waits
// for a picture, so when one ends says nothing.)
constexpr char kTransitionRecorder[] = R"JS(
window.__transitions = [];
new MutationObserver(function () {
  var name = document.body.getAttribute("data-transition");
  var last = __transitions[__transitions.length - 1];
  if (!name) {
    if (last) last.over = true;
    return;
  }
  if (last && !last.over && last.name === name) return;
  __transitions.push({name: name, start: performance.now(), over: false,
    durations: document.getAnimations().map(function (animation) {
      return animation.effect.getComputedTiming().duration;
    })});
}).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-transition"]});
)JS";

// Watches <body data-slide>: each change with the page's clock.
constexpr char kSlideRecorder[] = R"JS(
window.__slides = [];
new MutationObserver(function () {
  var slide = document.body.getAttribute("data-slide");
  var last = __slides[__slides.length - 1];
  if (slide && (!last || last.slide !== slide))
    __slides.push({slide: slide, ms: performance.now()});
}).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-slide"]});
)JS";

// Pauses every animation of the page at the fraction of its duration.
std::string AnimationsAt(double fraction) {
    return "document.getAnimations().map(function (animation) {"
           "  animation.pause();"
           "  animation.currentTime = animation.effect.getComputedTiming().duration * " +
           std::to_string(fraction) + "; return 0; }).length";
}

class DeckShow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "no " << kChromium;
    }

    // Exported by the real exporter, in PNG unless `options` name a format;
    // its standard output.
    std::string Export(const fs::path& deck, const std::string& name,
                       const std::vector<std::string>& options = {}) const {
        std::vector<std::string> args = options;
        if (std::find(args.begin(), args.end(), "--picture-format") == args.end())
            args.insert(args.end(), {"--picture-format", "png"});
        args.insert(args.end(), {"--width", "640", deck.string(), name});
        const BinaryRun run = RunProgram(SLIDEPUB_EXPORT_TOOL, args, tree.WorkDir(),
                                         {"TMPDIR=" + scratch.Path().string()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return run.out;
    }

    // What the installer does to the export before it packs it.
    void Prepare(const std::string& name) const {
        ScopedCurrentDirectory inWorkDir(tree.WorkDir());
        std::string script;
        ASSERT_EQ(DetectExportVersion(kTransferFolderPath, name, script),
                  ExportVersion::Layout2003);
        ASSERT_EQ(PrepareExport(kTransferFolderPath, script, name), 0);
    }

    BinaryRun CheckExport(const std::string& name) const {
        return RunProgram(SLIDEPUB_CHECK_TOOL, {"--export", name}, tree.WorkDir());
    }

    ProductTree tree;
    TempFolder scratch;
};

// One slide for each kind of transition the player plays, with directions
// and speeds of the deck's own, and one it does not know: each comes in as
// the deck says, for as long as it says; a push to the left and a wipe show
// their shapes half-way.
TEST_F(DeckShow, EachTransitionPlaysAsTheDeckSetsIt) {
    const struct {
        std::string transition;  // p:transition's attributes and effect
        std::string name;        // <body data-transition>
        int ms;
    } kinds[] = {
        {"", "", 0},
        {"", "push-left", 1250},  // in mc:AlternateContent, below
        {"spd=\"fast\"><p:wipe dir=\"d\"/", "wipe-down", 500},
        {"spd=\"slow\"><p:cover dir=\"ru\"/", "cover-right-up", 1000},
        {"spd=\"fast\"><p:pull dir=\"l\"/", "uncover-left", 500},
        {"spd=\"slow\"><p:split orient=\"vert\" dir=\"in\"/", "split-vertical-in", 1000},
        {"spd=\"fast\"><p:zoom dir=\"in\"/", "zoom-in", 500},
        {"spd=\"slow\"><p:blinds dir=\"vert\"/", "blinds-vertical", 1000},
        {"spd=\"fast\"><p:strips dir=\"rd\"/", "strips-right-down", 500},
        {"spd=\"slow\"><p:checker/", "checker-horizontal", 1000},
        {"spd=\"fast\"><p:comb dir=\"vert\"/", "comb-vertical", 500},
        {"spd=\"slow\"><p:circle/", "circle-out", 1000},
        {"spd=\"fast\"><p:diamond/", "diamond-out", 500},
        {"spd=\"slow\"><p:plus/", "plus-out", 1000},
        {"spd=\"fast\"><p:wedge/", "wedge", 500},
        {"spd=\"slow\"><p:wheel spokes=\"3\"/", "wheel-3", 1000},
        {"spd=\"fast\"><p:dissolve/", "dissolve", 500},
        {"spd=\"slow\"><p:randomBar dir=\"vert\"/", "random-bars-vertical", 1000},
        {"spd=\"fast\"><p:fade thruBlk=\"1\"/", "fade-black", 500},
        {"spd=\"slow\"><p:newsflash/", "newsflash", 1000},
    };
    Pptx deck;
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        std::string transition =
            kinds[i].transition.empty()
                ? "<p:transition advTm=\"1000\"/>"
                : "<p:transition advTm=\"1000\" " + kinds[i].transition + "></p:transition>";
        if (i == 1)
            transition = std::string("<mc:AlternateContent ") + kMcNamespace + "><mc:Choice " +
                         kP14Namespace +
                         " Requires=\"p14\"><p:transition spd=\"slow\" p14:dur=\"1250\" "
                         "advTm=\"1000\"><p:push dir=\"l\"/></p:transition></mc:Choice>"
                         "<mc:Fallback><p:transition spd=\"slow\" advTm=\"1000\"><p:push "
                         "dir=\"l\"/></p:transition></mc:Fallback></mc:AlternateContent>";
        deck.Slides.push_back({ColourShape(2, kColours[i % 3]), transition, "", "", ""});
    }
    const fs::path file = scratch.Path() / "Wechsel.pptx";
    WriteBytes(file, PptxBytes(deck));
    Export(file, "Wechsel");
    Prepare("Wechsel");
    const std::string url = FileUrl(tree.Transfer() / "Wechsel.htm");

    // The whole show on virtual time: each slide comes in with its
    // transition, the next one a second after it ends.
    {
        ChromiumSession browser(640, 360);
        browser.WaitWhile(kPlayerAwaitsPicture);
        browser.AddStartupScript(kTransitionRecorder);
        browser.Open(url, true);
        int total = 0;
        for (const auto& kind : kinds) total += 1000 + kind.ms;
        browser.Advance(total + 500, 100);
        const nlohmann::json played = browser.Evaluate("__transitions");
        ASSERT_EQ(played.size(), std::size(kinds) - 1) << played.dump();
        for (std::size_t i = 1; i < std::size(kinds); ++i) {
            SCOPED_TRACE(kinds[i].name);
            const nlohmann::json& transition = played[i - 1];
            EXPECT_EQ(transition["name"], kinds[i].name);
            const std::vector<double> durations = transition["durations"];
            EXPECT_FALSE(durations.empty());
            for (const double ms : durations) EXPECT_EQ(ms, kinds[i].ms);
            // The slide before stayed its second after its own transition.
            if (i > 1) {
                EXPECT_NEAR(
                    transition["start"].get<double>() - played[i - 2]["start"].get<double>(),
                    kinds[i - 1].ms + 1000, 2);
            }
        }
    }

    // Half-way through the push into slide 2 (at 1 s, 1.25 s long): the
    // outgoing red on the left, the incoming green on the right.
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(url, true);
    browser.Advance(500);
    browser.HoldAnimations();
    browser.Advance(560);
    ASSERT_EQ(browser.BodyAttribute("data-transition"), "push-left");
    browser.Evaluate(AnimationsAt(0.5));
    RgbImage shot = browser.Screenshot();
    EXPECT_TRUE(Near(At(shot, 0.25, 0.5), kPixels[0]));
    EXPECT_TRUE(Near(At(shot, 0.75, 0.5), kPixels[1]));

    // The wipe down into slide 3 (at 3.25 s, 0.5 s long): its boundary moves
    // down the screen, blue coming in above it over green.
    browser.Open(url, true);
    browser.Advance(3000);
    browser.HoldAnimations();
    browser.Advance(300);
    ASSERT_EQ(browser.BodyAttribute("data-transition"), "wipe-down");
    for (const double fraction : {0.25, 0.75}) {
        SCOPED_TRACE(fraction);
        browser.Evaluate(AnimationsAt(fraction));
        shot = browser.Screenshot();
        EXPECT_TRUE(Near(At(shot, 0.5, fraction - 0.15), kPixels[2]));
        EXPECT_TRUE(Near(At(shot, 0.5, fraction + 0.15), kPixels[1]));
    }
}

// Watches <body data-build>: each step on screen, with the page's clock.
constexpr char kBuildRecorder[] = R"JS(
window.__builds = [];
new MutationObserver(function () {
  var step = document.body.getAttribute("data-build");
  var slide = document.body.getAttribute("data-slide");
  __builds.push({step: step, slide: slide, ms: performance.now()});
}).observe(document, {attributes: true, subtree: true,
                      attributeFilter: ["data-build", "data-slide"]});
)JS";

// A rectangle over part of the 16:9 slide in one colour, fractions of it.
std::string BoxShape(int id, double left, double top, double width, double height,
                     const std::string& colour) {
    auto emu = [](double fraction, long long whole) {
        return std::to_string(static_cast<long long>(fraction * whole));
    };
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Kasten " + n +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + emu(left, 12192000) +
           "\" y=\"" + emu(top, 6858000) + "\"/><a:ext cx=\"" + emu(width, 12192000) + "\" cy=\"" +
           emu(height, 6858000) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill>"
           "<a:srgbClr val=\"" +
           colour + "\"/></a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
}

// A slide whose red box and blue box come in one click each, exported and
// installed: unattended, each step comes --step-seconds after the one
// before it has ended, the slide's own time after the last; before its
// step a box is not on screen, after it the slide is whole. slidepub-check
// lists the steps.
TEST_F(DeckShow, BuildsComeInStepByStepOnTheSlidesClock) {
    Pptx deck;
    deck.Slides.push_back(
        {BoxShape(2, 0.05, 0.2, 0.4, 0.6, "C00000") + BoxShape(3, 0.55, 0.2, 0.4, 0.6, "0000C0"),
         "<p:transition advTm=\"3000\"/>" + PptxBuildTiming({{"2"}, {"3"}}), "", "", ""});
    deck.Slides.push_back(
        {ColourShape(2, kColours[1]), "<p:transition advTm=\"1000\"/>", "", "", ""});
    const fs::path file = scratch.Path() / "Stufen.pptx";
    WriteBytes(file, PptxBytes(deck));
    // The default format: the layers are lossless WebP with alpha.
    const std::string out =
        Export(file, "Stufen", {"--step-seconds", "1", "--picture-format", "auto"});
    EXPECT_EQ(out.find("simplified"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(tree.Transfer() / "Stufen_slide0001_layer01.webp"));
    EXPECT_TRUE(fs::exists(tree.Transfer() / "Stufen_slide0001_layer02.webp"));
    const BinaryRun check = CheckExport("Stufen");
    EXPECT_NE(check.out.find("builds: 2 steps, 2 effects (fade)"), std::string::npos) << check.out;
    Prepare("Stufen");
    const std::string url = FileUrl(tree.Transfer() / "Stufen.htm");

    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kBuildRecorder);
    browser.Open(url, true);
    browser.Advance(100);
    double start = -1, step1 = -1, step2 = -1, next = -1;
    auto noteChanges = [&] {
        for (const auto& change : browser.Evaluate("__builds")) {
            const auto text = [&](const char* key) {
                return change[key].is_string() ? change[key].get<std::string>() : std::string();
            };
            const double ms = change["ms"].get<double>();
            if (text("slide") == "1" && start < 0) start = ms;
            if (text("slide") == "1" && text("step") == "1" && step1 < 0) step1 = ms;
            if (text("slide") == "1" && text("step") == "2" && step2 < 0) step2 = ms;
            if (text("slide") == "2" && next < 0) next = ms;
        }
    };
    noteChanges();
    ASSERT_GE(start, 0);
    // Headless Chromium under virtual time draws a screenshot with the
    // animations where its last frame left them: each look sets them to
    // the page's clock first.
    auto lookAt = [&](double ms) {
        const double now = browser.Evaluate("performance.now()").get<double>();
        browser.Advance(static_cast<int>(std::lround(start + ms - now)));
        browser.Evaluate(R"JS(document.getAnimations().forEach(function (animation) {
          if (animation.plannedStart === undefined) animation.plannedStart = animation.startTime;
          animation.pause();
          animation.currentTime = performance.now() - animation.plannedStart;
        }))JS");
        return browser.Screenshot();
    };
    // A fade of 0.5 s each: step 1 at 1 s, step 2 at 2.5 s, slide 2 at 6 s.
    const Pixel white{0xFF, 0xFF, 0xFF};
    RgbImage shot = lookAt(500);
    EXPECT_TRUE(Near(At(shot, 0.25, 0.5), white));
    EXPECT_TRUE(Near(At(shot, 0.75, 0.5), white));
    shot = lookAt(1800);
    EXPECT_TRUE(Near(At(shot, 0.25, 0.5), kPixels[0]));
    EXPECT_TRUE(Near(At(shot, 0.75, 0.5), white));
    shot = lookAt(3300);
    EXPECT_TRUE(Near(At(shot, 0.25, 0.5), kPixels[0]));
    EXPECT_TRUE(Near(At(shot, 0.75, 0.5), kPixels[2]));
    lookAt(6100);
    noteChanges();
    const nlohmann::json changes = browser.Evaluate("__builds");
    ASSERT_GE(start, 0) << changes.dump();
    EXPECT_NEAR(step1 - start, 1000, 20) << changes.dump();
    EXPECT_NEAR(step2 - start, 2500, 20) << changes.dump();
    EXPECT_NEAR(next - start, 6000, 20) << changes.dump();
}

// A clip of 4 s of ffmpeg's moving test picture, which differs from frame
// to frame and from any one-colour slide, with a tone.
std::string Clip(const std::vector<std::string>& codecs, const std::string& extension) {
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25",
                                     "-f", "lavfi", "-i", "sine=frequency=440",
                                     "-t", "4"};
    args.insert(args.end(), codecs.begin(), codecs.end());
    return FfmpegBytes(args, extension);
}

// Asks the test's server for "report?..." with what the page's video did
// once it played: how far its time advanced in a second, and how many
// pixels of its frame differ from the grey slide under it.
const std::string kVideoProbe = std::string("<script>") + kVideoReportFunctions + R"(
var tries = 0;
var poll = setInterval(function () {
  var video = document.querySelector("video.playing");
  if (!video && ++tries < 150) return;
  clearInterval(poll);
  if (!video) return Report({playing: false});
  var before = video.currentTime;
  setTimeout(function () {
    Report({playing: video.classList.contains("playing"), advanced: video.currentTime - before,
            differing: video.readyState >= 2 ? Look(video) : 0});
  }, 1000);
}, 100);
</script>
)";

// Two decks with a video in the middle of their second slide, which waits
// for a click: H.264 in MP4 in a .pptx, copied as it is, and Theora in Ogg
// in an .odp, which neither browser plays any more, converted to WebM. The
// video plays over the slide's picture in Chromium and Firefox ESR, and its
// slide stays as long as the video.
TEST_F(DeckShow, VideosPlayInBothBrowsersAndTheirSlidesStayAsLongAsThey) {
    if (!fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg";
    const std::string grey = "808080";
    Pptx pptx;
    pptx.Slides = {
        {ColourShape(2, grey), "<p:transition advTm=\"1000\"/>", "", "", ""},
        {ColourShape(2, grey) +
             PptxPictureShape(3, "r:embed=\"rId2\"", "<a:videoFile r:link=\"rId3\"/>",
                              std::string("<p14:media ") + kP14Namespace + " r:embed=\"rId4\"/>",
                              3048000, 1714500, 6096000, 3429000),
         "", "",
         PptxRelationship("rId2", "image", "../media/poster.png") +
             PptxRelationship("rId3", "video", "../media/media1.mp4") +
             PptxRelationship("rId4",
                              "http://schemas.microsoft.com/office/2007/relationships/media",
                              "../media/media1.mp4"),
         ""},
        {ColourShape(2, kColours[2]), "<p:transition advTm=\"1000\"/>", "", "", ""}};
    pptx.Media = {{"ppt/media/poster.png", PicturePng("0x808080", 320, 180), true},
                  {"ppt/media/media1.mp4",
                   Clip({"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}, "mp4"), true}};
    WriteBytes(scratch.Path() / "Film.pptx", PptxBytes(pptx));

    const std::string ogv = Clip({"-c:v", "libtheora", "-c:a", "libvorbis"}, "ogv");
    const std::string fill = "draw:fill=\"solid\" draw:fill-color=\"#";
    Odp odp;
    odp.Pages = {
        {fill + grey +
             "\" presentation:transition-type=\"automatic\" presentation:duration=\"PT1S\"",
         "", "", ""},
        {fill + grey + "\"",
         "<draw:frame svg:width=\"14cm\" svg:height=\"7.875cm\" svg:x=\"7cm\" "
         "svg:y=\"3.9375cm\"><draw:plugin xlink:href=\"Media/clip.ogv\" "
         "draw:mime-type=\"application/vnd.sun.star.media\"/></draw:frame>",
         "", ""},
        {fill + kColours[2] +
             "\" presentation:transition-type=\"automatic\" presentation:duration=\"PT1S\"",
         "", "", ""}};
    odp.Media = {{"Media/clip.ogv", ogv, true}};
    WriteBytes(scratch.Path() / "Ogg.odp", OdpBytes(odp));

    const struct {
        std::string deck, name, video, exported, format;
    } decks[] = {
        {"Film.pptx", "Film", "Film_media001.mp4", "copied as Film_media001.mp4",
         "H.264/AAC in MP4"},
        {"Ogg.odp", "Ogg", "Ogg_media001.webm", "converted to Ogg_media001.webm",
         "VP9/Opus in WebM"},
    };
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.deck);
        const std::string out = Export(scratch.Path() / deck.deck, deck.name, {"--seconds", "20"});
        EXPECT_NE(out.find("slidepub-export: slide 2: video "), std::string::npos) << out;
        EXPECT_NE(out.find(deck.exported), std::string::npos) << out;
        const std::string script = ReadBytes(tree.Transfer() / (deck.name + "_script.js"));
        const std::size_t media = script.find("media: [{file: \"" + deck.video + "\"");
        ASSERT_NE(media, std::string::npos) << script;
        const std::size_t msAt = script.find(", ms: ", media) + 6;
        const int videoMs = std::stoi(script.substr(msAt));
        EXPECT_NEAR(videoMs, 4000, 150);

        // The check sees the video, the format it plays in, and a slide as
        // long as the video.
        const BinaryRun checked = CheckExport(deck.name);
        EXPECT_EQ(checked.out.find("\nwarning"), std::string::npos) << checked.out;
        std::smatch line;
        EXPECT_TRUE(
            std::regex_search(checked.out, line,
                              std::regex("\nok +slide 2: ([0-9.]+ s), a cut; video " + deck.video +
                                         " \\(" + deck.format + ", ([0-9.]+ s)\\)\n")))
            << checked.out;
        EXPECT_EQ(line[1], line[2]);
        Prepare(deck.name);

        // The slide stays as long as its video: slide 3 follows slide 2
        // after the video's length, not after --seconds.
        {
            ChromiumSession browser(640, 360);
            browser.WaitWhile(kPlayerAwaitsPicture);
            browser.AddStartupScript(kSlideRecorder);
            browser.Open(FileUrl(tree.Transfer() / (deck.name + ".htm")), true);
            browser.Advance(7000, 250);
            const nlohmann::json slides = browser.Evaluate("__slides");
            ASSERT_GE(slides.size(), 3u) << slides.dump();
            EXPECT_EQ(slides[2]["slide"], "3");
            EXPECT_NEAR(slides[2]["ms"].get<double>() - slides[1]["ms"].get<double>(), videoMs, 2);
        }

        // On the real clock, over http, in Chromium: the film plays in its
        // frame over the slide's picture.
        HttpFileServer server(tree.Transfer());
        {
            ChromiumSession browser(640, 360);
            browser.Open(server.Url(deck.name + ".htm"), false);
            const std::string look =
                "(function () { var video = document.querySelector('video.playing');"
                "  return video ? video.currentTime : -1; })()";
            double before = -1;
            for (int tries = 0; tries < 150 && before < 0; ++tries) {
                before = browser.Evaluate(look).get<double>();
                if (before < 0) std::this_thread::sleep_for(50ms);
            }
            ASSERT_GE(before, 0) << "no video plays";
            // Half a second of film within three: a loaded machine may hold
            // the decoder back, a video that does not play never gets there.
            double now = before;
            for (int tries = 0; tries < 30 && now <= before + 0.5; ++tries) {
                std::this_thread::sleep_for(100ms);
                now = browser.Evaluate(look).get<double>();
            }
            EXPECT_GT(now, before + 0.5);
            const RgbImage shot = browser.Screenshot();
            const std::optional<RgbImage> picture =
                ReadPng(tree.Transfer() / (deck.name + "_slide0002.png"));
            ASSERT_TRUE(picture.has_value());
            int differing = 0;
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    const double fx = 0.25 + 0.5 * (x + 0.5) / 10, fy = 0.25 + 0.5 * (y + 0.5) / 10;
                    differing += !Close(At(shot, fx, fy), At(*picture, fx, fy));
                }
            }
            EXPECT_GT(differing, 50);
            // Around the frame the slide's own picture.
            EXPECT_TRUE(Near(At(shot, 0.1, 0.5), At(*picture, 0.1, 0.5)));
        }

        // Firefox ESR plays it too.
        if (fs::exists(kFirefox)) {
            std::string page = ReadBytes(tree.Transfer() / (deck.name + ".htm"));
            page.insert(page.rfind("</body>"), kVideoProbe);
            WriteBytes(tree.Transfer() / "probe.htm", page);
            FirefoxPage firefox(server.Url("probe.htm"), 640, 360);
            nlohmann::json report;
            for (int tries = 0; tries < 600 && report.is_null(); ++tries) {
                for (const auto& target : server.Targets())
                    if (target.starts_with("/report?"))
                        report = nlohmann::json::parse(target.substr(8));
                std::this_thread::sleep_for(50ms);
            }
            ASSERT_TRUE(report.is_object()) << "no report from Firefox";
            EXPECT_EQ(report["playing"], true) << report.dump();
            EXPECT_GT(report.value("advanced", 0.0), 0.5) << report.dump();
            EXPECT_GT(report.value("differing", 0), 32 * 18 / 2) << report.dump();
            fs::remove(tree.Transfer() / "probe.htm");
        }
    }

    // A file that holds what no browser plays, under the name of one that
    // does: the check tells by what ffprobe finds in it.
    WriteBytes(tree.Transfer() / "Ogg_media001.webm", ogv);
    const BinaryRun checked = CheckExport("Ogg");
    EXPECT_NE(checked.out.find("video Ogg_media001.webm: Theora/Vorbis in Ogg, which no browser "
                               "plays as it is; the slide shows its picture there"),
              std::string::npos)
        << checked.out;
}

}  // namespace
