// The player as real browsers show it: headless Chromium, driven through its
// DevTools protocol with the page's clock as virtual time where a case can
// (a two-minute show is a second of real time) and on the real clock where
// it cannot (a picture that never arrives, videos, drift); Firefox ESR where
// it differs; the launcher page the installer writes. The export is written
// into a product tree's transfer folder and, where a case says so, prepared
// by the installer's own preparation step, which patches the player script
// and writes start.html exactly as a run does. Pictures are one colour each,
// so a screenshot tells which slide is on screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export/export_detection.h"
#include "export/prepare_export.h"
#include "exporter/player/player.h"
#include "support/browser.h"
#include "support/browser_devtools.h"
#include "support/http_file_server.h"
#include "support/product_tree.h"
#include "support/test_files.h"
#include "video_report.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Pixel = RgbImage::Pixel;
using namespace std::chrono_literals;

const Pixel kRed{220, 0, 0};
const Pixel kGreen{0, 200, 0};
const Pixel kBlue{0, 0, 220};
const Pixel kGrey{128, 128, 128};
const Pixel kBlack{0, 0, 0};

bool Close(Pixel seen, Pixel wanted, int tolerance = 12) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(seen.r, wanted.r) && close(seen.g, wanted.g) && close(seen.b, wanted.b);
}

std::string Rgb(Pixel p) {
    return "rgb(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

::testing::AssertionResult Near(Pixel seen, Pixel wanted) {
    if (Close(seen, wanted)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen " << Rgb(seen) << ", wanted " << Rgb(wanted);
}

Pixel At(const RgbImage& shot, double x, double y) {
    return shot.At(std::min(static_cast<int>(x * shot.width), shot.width - 1),
                   std::min(static_cast<int>(y * shot.height), shot.height - 1));
}

// A layer of a test slide: a picture of one colour at its box (fractions
// of the slide), on screen from the start or not.
struct PaintedLayer {
    Pixel colour;
    double left, top, width, height;
    bool start = false;
};

// One slide of a test show: its picture's colour, its time, how it comes
// in, its videos, its layers and the builds on them.
struct PaintedSlide {
    Pixel colour;
    int ms = 2000;
    PlayerTransition transition = {};
    std::vector<PlayerMedia> media = {};
    std::vector<PaintedLayer> layers = {};
    std::vector<PlayerBuild> builds = {};
};

// Watches <body data-slide> from the page's start: every change, with the
// page's clock.
constexpr char kChangeRecorder[] = R"JS(
window.__changes = [];
new MutationObserver(function () {
  var slide = document.body.getAttribute("data-slide");
  var last = __changes[__changes.length - 1];
  if (!last || last.slide !== slide) __changes.push({slide: slide, ms: performance.now()});
}).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-slide"]});
)JS";

struct Change {
    std::string slide;  // "" while none is named
    double ms;
};

std::vector<Change> Changes(ChromiumSession& browser) {
    std::vector<Change> changes;
    for (const auto& change : browser.Evaluate("__changes"))
        changes.push_back({change["slide"].is_string() ? change["slide"].get<std::string>() : "",
                           change["ms"].get<double>()});
    return changes;
}

// The player has no picture on its way and no transition running: what a
// person's step leads to is on screen.
void WaitUntilSettled(ChromiumSession& browser) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (browser.Evaluate("typeof g_show === 'object' && g_show !== undefined && "
                             "!g_show.transition && "
                             "(!g_show.coming || g_show.coming.state !== 'loading')") == true)
            return;
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the show did not settle";
}

class PlayerInBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "no " << kChromium;
    }

    void WriteShow(const std::string& name, const std::vector<PaintedSlide>& slides,
                   bool endless = false) {
        for (const auto& entry : fs::directory_iterator(tree.Transfer()))
            fs::remove_all(entry.path());
        name_ = name;
        slides_ = slides;
        PlayerShow show;
        show.Name = name;
        show.Endless = endless;
        show.Language = "de-DE";
        for (std::size_t i = 0; i < slides.size(); ++i) {
            PlayerSlide slide;
            slide.PictureFile = name + "_slide000" + std::to_string(i + 1) + ".png";
            WriteSolidPng(tree.Transfer() / slide.PictureFile, 320, 180, slides[i].colour);
            slide.WidthPx = 320;
            slide.HeightPx = 180;
            slide.AdvanceMs = slides[i].ms;
            slide.Title = "Folie " + std::to_string(i + 1);
            slide.Transition = slides[i].transition;
            slide.Media = slides[i].media;
            for (std::size_t k = 0; k < slides[i].layers.size(); ++k) {
                const PaintedLayer& painted = slides[i].layers[k];
                PlayerLayer layer{name + "_slide000" + std::to_string(i + 1) + "_layer0" +
                                      std::to_string(k + 1) + ".png",
                                  64,
                                  36,
                                  painted.left,
                                  painted.top,
                                  painted.width,
                                  painted.height,
                                  painted.start};
                WriteSolidPng(tree.Transfer() / layer.PictureFile, layer.WidthPx, layer.HeightPx,
                              painted.colour);
                slide.Layers.push_back(layer);
            }
            slide.Builds = slides[i].builds;
            show.Slides.push_back(slide);
        }
        show.StepMs = stepMs_;
        for (const auto& file : PlayerFiles(show))
            WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    }

    // Three slides of 2, 3 and 4 seconds (the last one's the exporter's
    // default for a slide that waits for a click).
    void WriteShow(const std::string& name, bool endless) {
        WriteShow(name, {{kRed, 2000}, {kGreen, 3000}, {kBlue, 4000}}, endless);
    }

    // What the installer does to the export before it packs it.
    void Install() const {
        ScopedCurrentDirectory inWorkDir(tree.WorkDir());
        std::string scriptPath;
        ASSERT_EQ(DetectExportVersion(kTransferFolderPath, name_, scriptPath),
                  ExportVersion::Layout2003);
        ASSERT_EQ(PrepareExport(kTransferFolderPath, scriptPath, name_), 0);
    }

    std::string File(int slide) const {
        return name_ + "_slide000" + std::to_string(slide) + ".png";
    }
    std::string Url(const std::string& file) const { return FileUrl(tree.Transfer() / file); }
    std::string ShowUrl() const { return Url(name_ + ".htm"); }

    std::string SlideAt(int ms) const {
        return BodyAttribute(ChromiumDumpDom(ShowUrl(), ms), "data-slide").value_or("none");
    }

    // The slide (from 1) whose colour the screenshot shows at x, y; 0 for
    // black, -1 for anything else (a blend, an icon, a frame of a video).
    int SlideOnScreen(const RgbImage& shot, double x = 0.5, double y = 0.5) const {
        const Pixel seen = At(shot, x, y);
        if (Close(seen, kBlack)) return 0;
        for (std::size_t i = 0; i < slides_.size(); ++i)
            if (Close(seen, slides_[i].colour)) return static_cast<int>(i) + 1;
        return -1;
    }

    // A copy of the main page whose extra script runs after the player's
    // and leaves what it found in <body data-probe>.
    std::string ProbePage(const std::string& probeScript) const {
        std::string page = ReadBytes(tree.Transfer() / (name_ + ".htm"));
        const std::string end = "</body>";
        page.insert(page.rfind(end), "<script>\naddEventListener('load', function () {\n" +
                                         probeScript + "\n});\n</script>\n");
        WriteBytes(tree.Transfer() / "probe.htm", page);
        return BodyAttribute(ChromiumDumpDom(Url("probe.htm"), 500), "data-probe").value_or("none");
    }

    ProductTree tree;
    std::string name_;
    std::vector<PaintedSlide> slides_;
    int stepMs_ = 2000;
};

TEST_F(PlayerInBrowserTest, AsWrittenTheShowStaysOnSlideOne) {
    WriteShow("Rundgang", true);
    const std::string dom = ChromiumDumpDom(ShowUrl(), 20000);
    EXPECT_EQ(BodyAttribute(dom, "data-slide"), "1");
    EXPECT_EQ(BodyAttribute(dom, "data-ended"), std::nullopt);
}

// Installed, the show advances on the slides' own milliseconds and starts
// again after its last slide, though the document says "not endless". The
// cross-fade of slides without a transition of their own runs within their
// time.
TEST_F(PlayerInBrowserTest, InstalledTheShowFollowsTheSlideTimesToTheMillisecondAndStartsAgain) {
    WriteShow("Rundgang", {{kRed, 1200}, {kGreen, 2500}, {kBlue, 4976}});
    Install();
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kChangeRecorder);
    browser.Open(ShowUrl(), true);
    browser.Advance(20000);
    const std::vector<Change> changes = Changes(browser);
    std::vector<std::string> slides;
    for (const auto& change : changes) slides.push_back(change.slide);
    ASSERT_EQ(slides, (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1", "2"}));
    const double planned[] = {0, 1200, 3700, 8676, 9876, 12376, 17352, 18552};
    const double start = changes[1].ms - 1200;
    EXPECT_NEAR(start, 0, 100);
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i].ms - start, planned[i], 2) << "change " << i;
    EXPECT_EQ(browser.BodyAttribute("data-ended"), std::nullopt);
    EXPECT_EQ(browser.BodyAttribute("class"), "unattended");
}

// Keys and clicks as a person gives them, through the browser's own input;
// each step notes the slide and "e" while the show has ended. The buttons
// stay usable after the end, and Enter or Space on a focused button does
// what that button does, and nothing more.
TEST_F(PlayerInBrowserTest, KeysAndClicksDriveTheShowAsWrittenOnly) {
    const struct {
        bool endless;
        bool installed;
        const char* trace;
    } cases[] = {
        // Past the last slide the show ends; a step back returns to it.
        {false, false, "1 2 3 2 3 3e 3e 3 3e 3 1 3 2 1 1"},
        // Endless: the next step after the end starts again at slide 1.
        {true, false, "1 2 3 2 3 3e 1 1 2 1 1 3 2 1 1"},
        // Installed: unattended, nothing a passer-by does moves it.
        {false, true, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.endless ? "endless" : "once") +
                     (c.installed ? ", installed" : ""));
        // Long slides: the installed show must not move by itself meanwhile.
        WriteShow("Rundgang", {{kRed, 600000}, {kGreen, 600000}, {kBlue, 600000}}, c.endless);
        if (c.installed) Install();
        ChromiumSession browser(640, 360);
        browser.WaitWhile(kPlayerAwaitsPicture);
        browser.Open(ShowUrl(), false);
        std::vector<std::string> trace;
        auto note = [&] {
            WaitUntilSettled(browser);
            trace.push_back(browser.BodyAttribute("data-slide").value_or("-") +
                            (browser.BodyAttribute("data-ended") ? "e" : ""));
        };
        auto clickButton = [&](const std::string& id) {
            const auto box = browser.Evaluate(
                "(function (r) { return [r.x + r.width / 2, r.y + "
                "r.height / 2]; })(document.getElementById('" +
                id + "').getBoundingClientRect())");
            // A hidden button has no box; the click lands on the show.
            browser.Click(box[0].get<double>() > 0 ? box[0].get<double>() : 320,
                          box[1].get<double>() > 0 ? box[1].get<double>() : 180);
            note();
        };
        auto key = [&](const std::string& name) {
            browser.PressKey(name);
            note();
        };
        note();
        key("ArrowRight");
        browser.Click(320, 100);
        note();
        key("ArrowLeft");
        key("End");
        key("ArrowRight");
        key("ArrowRight");
        key("ArrowLeft");
        clickButton("next");
        clickButton("previous");
        key("Home");
        key("End");
        browser.Evaluate("document.getElementById('previous').focus()");
        key("Enter");
        key(" ");
        key("x");
        std::string joined;
        for (const auto& step : trace) joined += (joined.empty() ? "" : " ") + step;
        EXPECT_EQ(joined, c.trace);
    }
}

// A terminal's screen is no page to work with: Ctrl+A, a drag and the
// context menu leave the show as it is, and neither cursor nor controls
// show. Ctrl+A does select the text of a plain page in the same browser,
// so the key reaches pages.
TEST_F(PlayerInBrowserTest, TheUnattendedShowCannotBeSelectedDraggedOrMenuedAndShowsNoCursor) {
    WriteShow("Rundgang", {{kRed, 600000}, {kGreen, 600000}});
    Install();
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(Url("Rundgang_slide0001.htm"), false);
    browser.PressKey("a", true);
    EXPECT_NE(browser.Evaluate("getSelection().toString()"), "");

    browser.Open(ShowUrl(), false);
    WaitUntilSettled(browser);
    const RgbImage before = browser.Screenshot();
    browser.PressKey("a", true);
    const RgbImage after = browser.Screenshot();
    EXPECT_TRUE(before.rgb == after.rgb) << "Ctrl+A changed the screen";
    EXPECT_NE(browser.Evaluate("getSelection().type"), "Range");
    EXPECT_TRUE(Near(before.Centre(), kRed));
    EXPECT_EQ(browser.Evaluate(R"JS(
      (function () {
        var picture = document.querySelector("#stage img");
        function Refused(target, type) {
          return !target.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true}));
        }
        return [Refused(picture, "contextmenu"), Refused(picture, "dragstart"),
                getComputedStyle(picture).cursor,
                getComputedStyle(document.getElementById("controls")).display].join(" ");
      })())JS"),
              "true true none none");
}

// The picture's alternative text is the slide's title, whatever it holds;
// the script carries each title as the same characters.
TEST_F(PlayerInBrowserTest, SlideTitlesArriveUnchanged) {
    const std::vector<std::u32string> texts = {
        U"</script><script>document.body.setAttribute('data-probe','broken')</script>",
        U"\"quotes' & <b>bold</b> \\ back\\slash \\u0041",
        U"Zeile\nzwei\u2028drei\u2029vier",
        U"Pr\u00E4sentation \U0001F600 \u20AC",
    };
    WriteShow("Rundgang", false);
    PlayerShow show;
    show.Name = "Rundgang";
    std::string expected = "var expected = [";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string utf8;
        std::string codes;
        for (char32_t c : texts[i]) {
            codes += std::to_string(static_cast<unsigned long>(c)) + ",";
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else if (c < 0x800) {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                utf8 += static_cast<char>(0xF0 | (c >> 18));
                utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        expected += "String.fromCodePoint(" + codes + "32),";
        PlayerSlide slide;
        slide.PictureFile = "Rundgang_slide0001.png";
        slide.Title = utf8 + " ";
        show.Slides.push_back(slide);
    }
    expected += "];\n";
    for (const auto& file : PlayerFiles(show))
        WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    EXPECT_EQ(ProbePage(expected + R"JS(
var wrong = [];
for (var i = 0; i < expected.length; ++i) {
  if (g_slides[i].title !== expected[i]) wrong.push("script " + (i + 1));
}
if (document.querySelector("#stage img").alt !== expected[0]) wrong.push("alt");
if (document.body.getAttribute("data-probe") === null)
  document.body.setAttribute("data-probe", wrong.length ? wrong.join(", ") : "same");
)JS"),
              "same");
}

TEST_F(PlayerInBrowserTest, ScreenshotsShowTheSlidePictureOfTheMoment) {
    WriteShow("Rundgang", false);
    const auto written = ChromiumScreenshot(ShowUrl(), 5000, 640, 360);
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(PngIsBlank(*written));
    EXPECT_TRUE(Near(written->Centre(), kRed));

    Install();
    const struct {
        int ms;
        Pixel colour;
    } moments[] = {{500, kRed}, {3500, kGreen}, {6500, kBlue}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.ms);
        const auto shot = ChromiumScreenshot(ShowUrl(), moment.ms, 640, 360);
        ASSERT_TRUE(shot.has_value());
        EXPECT_TRUE(Near(shot->Centre(), moment.colour));
        // Scaled to fit: a 16:9 picture fills a 16:9 window to its corners.
        EXPECT_TRUE(Near(shot->At(2, 2), moment.colour));
    }
}

// A name that a URL would misread unless every file is reached by an
// encoded relative URL.
TEST_F(PlayerInBrowserTest, ANameWithBlanksHashAndPercentPlays) {
    WriteShow("Tour #1 100% \xC3\xA4", false);
    Install();
    EXPECT_EQ(SlideAt(3500), "2");
    const auto shot = ChromiumScreenshot(ShowUrl(), 3500, 640, 360);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(Near(shot->Centre(), kGreen));
}

TEST_F(PlayerInBrowserTest, InstalledTheShowPlaysOverHttpToo) {
    WriteShow("Rundgang", false);
    Install();
    HttpFileServer server(tree.Transfer());
    EXPECT_EQ(BodyAttribute(ChromiumDumpDom(server.Url("Rundgang.htm"), 3500), "data-slide"), "2");
    const auto shot = ChromiumScreenshot(server.Url("Rundgang.htm"), 3500, 640, 360);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(Near(shot->Centre(), kGreen));
}

// g_transSecs is left at 0 by the installer; any other value is one time
// for every slide.
TEST_F(PlayerInBrowserTest, OneTimeForAllSlidesWhenTransSecsIsSet) {
    WriteShow("Rundgang", false);
    Install();
    const fs::path script = tree.Transfer() / "Rundgang_script.js";
    std::string bytes = ReadBytes(script);
    const std::string installed = "var g_hasTrans = true, g_autoTrans = true, g_transSecs = 0;";
    ASSERT_NE(bytes.find(installed), std::string::npos);
    bytes.replace(bytes.find(installed), installed.size(),
                  "var g_hasTrans = true, g_autoTrans = true, g_transSecs = 1;");
    WriteBytes(script, bytes);
    EXPECT_EQ(SlideAt(1500), "2");
    EXPECT_EQ(SlideAt(2500), "3");
    EXPECT_EQ(SlideAt(3500), "1");
}

// "<name>.htm#3", as the plain pages link it, opens on slide 3: slide 1 is
// never painted (the browser's own record of what it painted says so) nor
// named in data-slide, though the page's own picture of slide 1 has long
// arrived when the player script comes (its first request fails); once a
// slide is named, the screen shows it. A 4:3 window: the browser keeps no
// record of a picture that fills the whole window.
TEST_F(PlayerInBrowserTest, AnAddressWithASlideNumberOpensOnThatSlideAlone) {
    WriteShow("Rundgang", {{kRed, 5000}, {kGreen, 5000}, {kBlue, 5000}});
    Install();
    HttpFileServer server(tree.Transfer());
    server.FailTimes("Rundgang_script.js", 1);
    ChromiumSession browser(640, 480);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kChangeRecorder);
    browser.AddStartupScript(R"JS(
window.__painted = [];
new PerformanceObserver(function (list) {
  list.getEntries().forEach(function (entry) { __painted.push(entry.url.replace(/.*\//, "")); });
}).observe({type: "largest-contentful-paint", buffered: true});
)JS");
    browser.Open(server.Url("Rundgang.htm") + "#3", true);
    for (int ms = 50; ms <= 1500; ms += 50) {
        browser.Advance(50);
        const auto named = browser.BodyAttribute("data-slide");
        if (!named) continue;
        EXPECT_EQ(*named, "3") << ms << " ms";
        const RgbImage shot = browser.Screenshot();
        ASSERT_EQ(shot.height, 480);
        EXPECT_EQ(SlideOnScreen(shot), 3) << ms << " ms";
    }
    // The record of a paint comes once the frame is on screen.
    for (int tries = 0; tries < 100 && browser.Evaluate("__painted").empty(); ++tries)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(browser.Evaluate("__painted"), nlohmann::json::array({"Rundgang_slide0003.png"}));
    EXPECT_EQ(server.Requests("Rundgang_script.js"), 2);
    const std::vector<Change> changes = Changes(browser);
    ASSERT_FALSE(changes.empty());
    for (const auto& change : changes) EXPECT_NE(change.slide, "1");
    EXPECT_EQ(changes.back().slide, "3");
}

// Over http, the first slide shows once the page, the script and its
// picture have come, and nothing else (the next slide's picture may be on
// its way); from then on the player asks for the picture of the next slide
// alone, never one further ahead, so that a slow network carries what the
// screen needs next first.
TEST_F(PlayerInBrowserTest, TheFirstSlideNeedsItsPictureAloneAndPicturesComeOneSlideAhead) {
    const PlayerTransition cut{"cut", "", 0};
    WriteShow("Vorrat", {{kRed, 2000, cut},
                         {kGreen, 2000, cut},
                         {kBlue, 2000, cut},
                         {kGrey, 2000, cut},
                         {kRed, 2000, cut}});
    Install();
    HttpFileServer server(tree.Transfer());
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(server.Url("Vorrat.htm"), true);
    // The highest slide whose picture was asked for.
    const auto furthest = [&] {
        int slide = 0;
        for (const auto& target : server.Targets())
            for (int i = 1; i <= 5; ++i)
                if (target.find(File(i)) != std::string::npos) slide = std::max(slide, i);
        return slide;
    };
    bool firstSeen = false;
    for (int ms = 100; ms <= 5000; ms += 100) {
        browser.Advance(100);
        const auto named = browser.BodyAttribute("data-slide");
        if (!named) continue;
        const int shown = std::stoi(*named);
        if (!firstSeen) {
            firstSeen = true;
            std::set<std::string> asked;
            // The browser's own request for an icon aside.
            for (const auto& target : server.Targets())
                if (target.find(File(2)) == std::string::npos && target != "/favicon.ico")
                    asked.insert(target);
            EXPECT_EQ(asked,
                      (std::set<std::string>{"/Vorrat.htm", "/Vorrat_script.js", "/" + File(1)}))
                << ms << " ms";
        }
        EXPECT_LE(furthest(), shown + 1) << ms << " ms, slide " << shown;
    }
    EXPECT_TRUE(firstSeen);
    EXPECT_EQ(furthest(), 4);
}

// Over http, with a server that fails: at every sampled moment the slide on
// screen is the one <body data-slide> names, a failed picture leaves the
// slide before on screen (never black, never an icon) and is asked for again
// on the next round, and a player script that could not be had is asked for
// again until the show runs. Cuts between slides, so every moment shows one
// slide whole.
TEST_F(PlayerInBrowserTest, WhatTheScreenShowsIsWhatThePageSaysWhateverTheServerDoes) {
    enum class Fault { NotFound, Stall, FailOnce, NotFoundForAWhile };
    const struct {
        const char* what;
        int slide;  // 0: the player script
        Fault fault;
        std::vector<int> neverShown;
        std::vector<int> shown;
    } cases[] = {
        {"slide 2's picture answers 404", 2, Fault::NotFound, {2}, {1, 3}},
        {"slide 2's picture never arrives", 2, Fault::Stall, {2}, {1, 3}},
        {"slide 2's picture fails once", 2, Fault::FailOnce, {}, {1, 2, 3}},
        {"slide 1's picture answers 404", 1, Fault::NotFound, {1}, {2, 3}},
        {"the player script is missing for a while", 0, Fault::NotFoundForAWhile, {}, {1, 2, 3}},
    };
    const PlayerTransition cut{"cut", "", 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteShow("Messe", {{kRed, 1500, cut}, {kGreen, 1500, cut}, {kBlue, 1500, cut}});
        Install();
        HttpFileServer server(tree.Transfer());
        const std::string broken = c.slide == 0 ? "Messe_script.js" : File(c.slide);
        switch (c.fault) {
            case Fault::NotFound:
            case Fault::NotFoundForAWhile:
                server.SetAnswer(broken, HttpFileServer::Answer::NotFound);
                break;
            case Fault::Stall:
                server.SetAnswer(broken, HttpFileServer::Answer::Stall);
                break;
            case Fault::FailOnce:
                server.FailTimes(broken, 1);
                break;
        }
        // A request that never ends would hold the page's virtual clock:
        // that case runs on the real one.
        const bool realTime = c.fault == Fault::Stall;
        ChromiumSession browser(640, 360);
        browser.WaitWhile(kPlayerAwaitsPicture);
        browser.Open(server.Url("Messe.htm"), !realTime);
        std::vector<int> onScreen;
        bool shownOnce = false;
        int secondSlideMs = 0;
        // From half a second on: a headless Chromium asked for a screenshot
        // of a page in its very first moments may never answer.
        for (int ms = 250; ms <= 10000; ms += 250) {
            if (c.fault == Fault::NotFoundForAWhile && ms == 3000)
                server.SetAnswer(broken, HttpFileServer::Answer::Serve);
            if (realTime) {
                std::this_thread::sleep_for(250ms);
            } else {
                browser.Advance(250);
            }
            if (ms < 500) continue;
            // On the real clock a change may come between the screenshot and
            // the look at the page: such a moment tells nothing.
            const auto named = browser.BodyAttribute("data-slide");
            const RgbImage shot = browser.Screenshot();
            if (browser.BodyAttribute("data-slide") != named) continue;
            const int slide = SlideOnScreen(shot);
            SCOPED_TRACE(std::to_string(ms) + " ms, data-slide " + named.value_or("none"));
            EXPECT_EQ(slide, named ? std::stoi(*named) : 0) << Rgb(shot.Centre());
            // A failed picture shows nothing, never its broken-image icon.
            EXPECT_TRUE(slide != 0 || PngIsBlank(shot));
            EXPECT_FALSE(shownOnce && slide == 0) << "a black frame";
            shownOnce = shownOnce || slide > 0;
            if (slide > 0) onScreen.push_back(slide);
            if (slide == 2 && secondSlideMs == 0) secondSlideMs = ms;
        }
        for (int slide : c.neverShown)
            EXPECT_EQ(std::count(onScreen.begin(), onScreen.end(), slide), 0) << slide;
        for (int slide : c.shown)
            EXPECT_GT(std::count(onScreen.begin(), onScreen.end(), slide), 0) << slide;
        // Slide 1 stood on the page from the start: its time counts from
        // there, not from the script's late arrival (at 3.5 s, by the
        // loader's backing off).
        if (c.fault == Fault::NotFoundForAWhile) {
            EXPECT_LE(secondSlideMs, 4000);
        }
        // Asked for again each round rather than given up on.
        EXPECT_GE(server.Requests(broken), 2);
        // A request given up on is let go: a browser holds only a few
        // connections to one server, and a show that kept every stalled one
        // would run out of them after a few rounds.
        EXPECT_LE(server.HeldNow(), 1);
    }
}

// One row per transition and direction, at the deck's speeds (0 being the
// type's default): while it runs <body data-transition> names it, and the
// screen halfway through shows its shape. I: the incoming slide's colour at
// that point, O: the outgoing one's, M: the two mixed half and half (a fade
// that dims would show less), K: black. A row without points expects half
// the screen in each slide's colour, in bars across ("-"), down ("|") or
// scattered ("."). The slide's time counts from the transition's end.
TEST_F(PlayerInBrowserTest, TransitionsPlayAsTheDeckSetsThem) {
    struct Point {
        double x, y;
        char seen;
    };
    // One row a line.
    // clang-format off
    const struct Row {
        const char* type;
        const char* direction;
        int ms;
        const char* name;  // "" for none
        std::vector<Point> points;
        char scatter = 0;
    } rows[] = {
        {"", "", 0, "fade", {{.5, .5, 'M'}}},
        {"cut", "", 0, "", {{.5, .5, 'I'}, {.05, .05, 'I'}}},
        {"fade", "", 500, "fade", {{.5, .5, 'M'}, {.05, .05, 'M'}}},
        {"fade", "black", 2000, "fade-black", {{.5, .5, 'K'}}},
        {"push", "left", 500, "push-left", {{.25, .5, 'O'}, {.75, .5, 'I'}}},
        {"push", "right", 2000, "push-right", {{.25, .5, 'I'}, {.75, .5, 'O'}}},
        {"push", "up", 0, "push-up", {{.5, .25, 'O'}, {.5, .75, 'I'}}},
        {"push", "down", 500, "push-down", {{.5, .25, 'I'}, {.5, .75, 'O'}}},
        {"push", "sideways", 2000, "push-left", {{.25, .5, 'O'}, {.75, .5, 'I'}}},
        {"cover", "left", 2000, "cover-left", {{.25, .5, 'O'}, {.75, .5, 'I'}}},
        {"cover", "right", 500, "cover-right", {{.25, .5, 'I'}, {.75, .5, 'O'}}},
        {"cover", "up", 2000, "cover-up", {{.5, .25, 'O'}, {.5, .75, 'I'}}},
        {"cover", "down", 500, "cover-down", {{.5, .25, 'I'}, {.5, .75, 'O'}}},
        {"cover", "left-up", 2000, "cover-left-up",
         {{.75, .75, 'I'}, {.25, .25, 'O'}, {.75, .25, 'O'}, {.25, .75, 'O'}}},
        {"cover", "right-up", 500, "cover-right-up",
         {{.25, .75, 'I'}, {.25, .25, 'O'}, {.75, .25, 'O'}, {.75, .75, 'O'}}},
        {"cover", "left-down", 2000, "cover-left-down",
         {{.75, .25, 'I'}, {.25, .25, 'O'}, {.25, .75, 'O'}, {.75, .75, 'O'}}},
        {"cover", "right-down", 500, "cover-right-down",
         {{.25, .25, 'I'}, {.75, .25, 'O'}, {.25, .75, 'O'}, {.75, .75, 'O'}}},
        {"uncover", "left", 2000, "uncover-left", {{.25, .5, 'O'}, {.75, .5, 'I'}}},
        {"uncover", "right", 500, "uncover-right", {{.25, .5, 'I'}, {.75, .5, 'O'}}},
        {"uncover", "up", 2000, "uncover-up", {{.5, .25, 'O'}, {.5, .75, 'I'}}},
        {"uncover", "down", 500, "uncover-down", {{.5, .25, 'I'}, {.5, .75, 'O'}}},
        {"uncover", "left-up", 2000, "uncover-left-up",
         {{.25, .25, 'O'}, {.75, .25, 'I'}, {.25, .75, 'I'}, {.75, .75, 'I'}}},
        {"uncover", "right-up", 500, "uncover-right-up",
         {{.75, .25, 'O'}, {.25, .25, 'I'}, {.25, .75, 'I'}, {.75, .75, 'I'}}},
        {"uncover", "left-down", 2000, "uncover-left-down",
         {{.25, .75, 'O'}, {.25, .25, 'I'}, {.75, .25, 'I'}, {.75, .75, 'I'}}},
        {"uncover", "right-down", 500, "uncover-right-down",
         {{.75, .75, 'O'}, {.25, .25, 'I'}, {.75, .25, 'I'}, {.25, .75, 'I'}}},
        {"wipe", "left", 2000, "wipe-left", {{.25, .5, 'O'}, {.75, .5, 'I'}}},
        {"wipe", "right", 500, "wipe-right", {{.25, .5, 'I'}, {.75, .5, 'O'}}},
        {"wipe", "up", 2000, "wipe-up", {{.5, .25, 'O'}, {.5, .75, 'I'}}},
        {"wipe", "down", 500, "wipe-down", {{.5, .25, 'I'}, {.5, .75, 'O'}}},
        {"split", "horizontal-out", 2000, "split-horizontal-out",
         {{.5, .5, 'I'}, {.5, .1, 'O'}, {.5, .9, 'O'}}},
        {"split", "horizontal-in", 500, "split-horizontal-in",
         {{.5, .1, 'I'}, {.5, .9, 'I'}, {.5, .5, 'O'}}},
        {"split", "vertical-out", 2000, "split-vertical-out",
         {{.5, .5, 'I'}, {.1, .5, 'O'}, {.9, .5, 'O'}}},
        {"split", "vertical-in", 500, "split-vertical-in",
         {{.1, .5, 'I'}, {.9, .5, 'I'}, {.5, .5, 'O'}}},
        {"zoom", "in", 2000, "zoom-in", {{.5, .5, 'M'}, {.05, .05, 'O'}}},
        {"zoom", "out", 500, "zoom-out", {{.5, .5, 'M'}, {.05, .05, 'I'}}},
        {"circle", "out", 2000, "circle-out", {{.5, .5, 'I'}, {.03, .05, 'O'}}},
        {"circle", "in", 500, "circle-in", {{.5, .5, 'O'}, {.03, .05, 'I'}}},
        {"diamond", "out", 2000, "diamond-out", {{.5, .5, 'I'}, {.1, .1, 'O'}, {.9, .9, 'O'}}},
        {"diamond", "in", 500, "diamond-in", {{.5, .5, 'O'}, {.1, .1, 'I'}, {.9, .9, 'I'}}},
        {"plus", "out", 2000, "plus-out",
         {{.5, .5, 'I'}, {.5, .1, 'I'}, {.1, .5, 'I'}, {.1, .1, 'O'}}},
        {"plus", "in", 500, "plus-in", {{.5, .5, 'O'}, {.1, .1, 'I'}}},
        {"wedge", "", 2000, "wedge", {{.5, .2, 'I'}, {.5, .8, 'O'}}},
        {"wheel", "1", 500, "wheel-1", {{.75, .5, 'I'}, {.25, .5, 'O'}}},
        {"wheel", "2", 2000, "wheel-2",
         {{.75, .25, 'I'}, {.25, .75, 'I'}, {.25, .25, 'O'}, {.75, .75, 'O'}}},
        // At a third of the way round from each spoke of three: 30, 150 and
        // 270 degrees from twelve o'clock are in, 90, 210 and 330 out.
        {"wheel", "3", 500, "wheel-3",
         {{.65, .24, 'I'}, {.65, .76, 'I'}, {.2, .5, 'I'},
          {.8, .5, 'O'}, {.35, .76, 'O'}, {.35, .24, 'O'}}},
        {"wheel", "4", 2000, "wheel-4", {{.615, .223, 'I'}, {.777, .385, 'O'}, {.385, .777, 'I'}}},
        {"wheel", "8", 500, "wheel-8", {{.5585, .2058, 'I'}, {.6667, .2506, 'O'}}},
        {"blinds", "horizontal", 2000, "blinds-horizontal",
         {{.5, 1.0 / 24, 'I'}, {.5, 3.0 / 24, 'O'}, {.2, 13.0 / 24, 'I'}, {.8, 15.0 / 24, 'O'}}},
        {"blinds", "vertical", 500, "blinds-vertical",
         {{1.0 / 24, .5, 'I'}, {3.0 / 24, .5, 'O'}, {13.0 / 24, .2, 'I'}, {15.0 / 24, .8, 'O'}}},
        {"checker", "horizontal", 2000, "checker-horizontal",
         {{1.0 / 16, 1.0 / 12, 'I'}, {3.0 / 16, 1.0 / 12, 'O'},
          {1.0 / 16, 3.0 / 12, 'O'}, {3.0 / 16, 3.0 / 12, 'I'}}},
        {"checker", "vertical", 500, "checker-vertical",
         {{1.0 / 12, 1.0 / 16, 'I'}, {1.0 / 12, 3.0 / 16, 'O'},
          {3.0 / 12, 1.0 / 16, 'O'}, {3.0 / 12, 3.0 / 16, 'I'}}},
        {"comb", "horizontal", 2000, "comb-horizontal",
         {{.75, 1.0 / 16, 'I'}, {.25, 1.0 / 16, 'O'}, {.25, 3.0 / 16, 'I'}, {.75, 3.0 / 16, 'O'}}},
        {"comb", "vertical", 500, "comb-vertical",
         {{1.0 / 16, .75, 'I'}, {1.0 / 16, .25, 'O'}, {3.0 / 16, .25, 'I'}, {3.0 / 16, .75, 'O'}}},
        {"strips", "left-up", 2000, "strips-left-up", {{.75, .75, 'I'}, {.25, .25, 'O'}}},
        {"strips", "right-up", 500, "strips-right-up", {{.25, .75, 'I'}, {.75, .25, 'O'}}},
        {"strips", "left-down", 2000, "strips-left-down", {{.75, .25, 'I'}, {.25, .75, 'O'}}},
        {"strips", "right-down", 500, "strips-right-down", {{.25, .25, 'I'}, {.75, .75, 'O'}}},
        {"random-bars", "horizontal", 2000, "random-bars-horizontal", {}, '-'},
        {"random-bars", "vertical", 500, "random-bars-vertical", {}, '|'},
        {"dissolve", "", 2000, "dissolve", {}, '.'},
        // A type the player does not know: a fade of the deck's duration.
        {"newsflash", "", 500, "newsflash", {{.5, .5, 'M'}}},
    };
    // clang-format on
    const Pixel mixed{110, 100, 0};
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.direction + " " + std::to_string(row.ms));
        WriteShow("Wechsel", {{kRed, 1000},
                              {kGreen, 1000, {row.type, row.direction, row.ms}},
                              {kBlue, 1000, {"cut", "", 0}}});
        Install();
        browser.Open(ShowUrl(), true);
        browser.Advance(500);
        browser.HoldAnimations();
        // Slide 2 comes in 1000 ms after slide 1 is on screen, which is
        // within the first slice of 100 ms; the shortest transition here
        // takes 500 ms.
        browser.Advance(660);
        EXPECT_EQ(browser.BodyAttribute("data-slide"), "2");
        EXPECT_EQ(browser.BodyAttribute("data-transition").value_or(""), row.name);
        const bool deckSaysNothing = std::string(row.type).empty();
        const int ms = deckSaysNothing ? 1000 : row.ms == 0 ? 750 : row.ms;
        if (*row.name) {
            EXPECT_EQ(browser.Evaluate(R"JS(
              (function () {
                var durations = document.getAnimations().map(function (animation) {
                  animation.pause();
                  var ms = animation.effect.getComputedTiming().duration;
                  animation.currentTime = ms / 2;
                  return ms;
                });
                return durations.length > 0 && durations.every(function (ms) {
                  return ms === durations[0];
                }) ? durations[0] : -1;
              })())JS"),
                      ms);
        }
        const RgbImage shot = browser.Screenshot();
        for (const Point& point : row.points) {
            const Pixel wanted = point.seen == 'I'   ? kGreen
                                 : point.seen == 'O' ? kRed
                                 : point.seen == 'M' ? mixed
                                                     : kBlack;
            EXPECT_TRUE(Near(At(shot, point.x, point.y), wanted))
                << "at " << point.x << ", " << point.y << " (" << point.seen << ")";
        }
        if (row.scatter) {
            constexpr int kColumns = 32, kRows = 18;
            int incoming = 0, outgoing = 0, other = 0, uniformRows = 0, uniformColumns = 0;
            std::vector<std::vector<int>> grid(kRows, std::vector<int>(kColumns));
            for (int y = 0; y < kRows; ++y) {
                for (int x = 0; x < kColumns; ++x) {
                    const int slide = SlideOnScreen(shot, (x + 0.5) / kColumns, (y + 0.5) / kRows);
                    grid[y][x] = slide;
                    (slide == 2 ? incoming : slide == 1 ? outgoing : other) += 1;
                }
            }
            for (int y = 0; y < kRows; ++y)
                uniformRows += std::all_of(grid[y].begin(), grid[y].end(),
                                           [&](int slide) { return slide == grid[y][0]; });
            for (int x = 0; x < kColumns; ++x) {
                bool same = true;
                for (int y = 0; y < kRows; ++y) same = same && grid[y][x] == grid[0][x];
                uniformColumns += same;
            }
            const int all = kColumns * kRows;
            EXPECT_GT(incoming, all / 6);
            EXPECT_GT(outgoing, all / 6);
            EXPECT_LT(other, all / 10);
            if (row.scatter == '-') {
                EXPECT_GE(uniformRows, kRows - 2);
            } else if (row.scatter == '|') {
                EXPECT_GE(uniformColumns, kColumns - 2);
            } else {
                EXPECT_LT(uniformRows + uniformColumns, 4);
            }
        }
        // Slide 3 is due at 1000 + the transition (the deck's own) + 1000
        // after slide 1 came, within the first 100 ms.
        const int due = 2000 + (deckSaysNothing || !*row.name ? 0 : ms);
        browser.Advance(due - 1160 - 100);
        EXPECT_EQ(browser.BodyAttribute("data-slide"), "2");
        browser.Advance(300);
        EXPECT_EQ(browser.BodyAttribute("data-slide"), "3");
        EXPECT_EQ(browser.BodyAttribute("data-transition"), std::nullopt);
    }
}

// Marks in the page's trace where each transition begins
// ("transition <name>") and ends ("transition end"), as <body
// data-transition> says.
constexpr char kTransitionMarks[] = R"JS(
new MutationObserver(function () {
  var name = document.body.getAttribute("data-transition");
  performance.mark(name ? "transition " + name : "transition end");
}).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-transition"]});
)JS";

// What a transition cost the browser, from its trace (kTransitionMarks):
// the frames a second the display drew, whoever made them (the compositor
// or the page), from the second frame on, since the first waits for the
// transition to be made, as a cut's one frame waits for its picture; and
// the most tiles that one layer had rastered while it ran: a shape drawn
// anew for every frame rasters its layer's tiles again at every frame,
// while pieces drawn once raster each of theirs once, whenever it first
// shows, and then only move.
struct TransitionCost {
    double framesPerSecond = 0;
    int mostRastersOfOneLayer = 0;
};

std::map<std::string, TransitionCost> TransitionCosts(const std::vector<nlohmann::json>& trace) {
    std::vector<double> shown;
    std::vector<std::pair<double, long long>> rasters;  // when, of which layer
    std::vector<std::pair<double, std::string>> marks;
    for (const auto& event : trace) {
        const std::string name = event.value("name", "");
        if (name == "Display::FrameDisplayed") shown.push_back(event["ts"].get<double>());
        if (name == "RasterTask" && event["args"].contains("tileData"))
            rasters.emplace_back(event["ts"].get<double>(),
                                 event["args"]["tileData"].value("layerId", -1LL));
        if (name.starts_with("transition ") && event.value("cat", "") == "blink.user_timing")
            marks.emplace_back(event["ts"].get<double>(), name.substr(11));
    }
    std::sort(shown.begin(), shown.end());
    std::sort(marks.begin(), marks.end());
    std::map<std::string, TransitionCost> costs;
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        if (marks[i].second == "end") continue;
        const double from = marks[i].first, to = marks[i + 1].first;
        std::vector<double> within;
        for (double ts : shown)
            if (ts > from && ts <= to) within.push_back(ts);
        // A transition whose making took nearly all its time shows no pace
        // at all.
        TransitionCost& cost = costs[marks[i].second];
        if (within.size() >= 3)
            cost.framesPerSecond = (within.size() - 2) * 1e6 / (within.back() - within[1]);
        std::map<long long, int> ofLayer;
        for (const auto& [ts, layer] : rasters)
            if (ts > from && ts <= to)
                cost.mostRastersOfOneLayer = std::max(cost.mostRastersOfOneLayer, ++ofLayer[layer]);
    }
    return costs;
}

// On a terminal without a GPU, its CPU four times slower than this
// machine's, every transition keeps the pace of a plain CSS cross-fade of
// the same two pictures: the browser moves pieces it has drawn once rather
// than drawing a changing shape for every frame. Both on the real clock in
// the same run, so the machine's own load weighs on both alike; the tiles
// drawn in a transition's later half do not depend on that load at all.
TEST_F(PlayerInBrowserTest, EveryTransitionKeepsThePaceOfAPlainCrossFadeOnASlowCpu) {
    constexpr int kMs = 600;
    // The first transition of a page comes while it still settles.
    const std::vector<PlayerTransition> kinds = {{"wipe", "left", kMs},
                                                 {"dissolve", "", kMs},
                                                 {"checker", "vertical", kMs},
                                                 {"blinds", "horizontal", kMs},
                                                 {"random-bars", "vertical", kMs},
                                                 {"wheel", "4", kMs},
                                                 {"wedge", "", kMs},
                                                 {"circle", "out", kMs},
                                                 {"diamond", "in", kMs},
                                                 {"plus", "out", kMs},
                                                 {"strips", "left-down", kMs},
                                                 {"comb", "horizontal", kMs},
                                                 {"split", "vertical-out", kMs}};
    std::vector<PaintedSlide> slides = {{kRed, 1000}};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        slides.push_back({i % 2 ? kRed : kGreen, 1000, kinds[i]});
    WriteShow("Tempo", slides);
    Install();
    // The same two pictures, one faded in over the other.
    WriteBytes(tree.Transfer() / "crossfade.htm", R"(<!DOCTYPE html>
<html><head><style>
html, body { margin: 0; height: 100%; background: black; overflow: hidden; }
img { position: absolute; inset: 0; width: 100%; height: 100%; object-fit: contain; }
@keyframes in { from { opacity: 0; } to { opacity: 1; } }
.in { animation: in 600ms linear both; }
</style></head><body>
<img src="Tempo_slide0001.png"><img id="top" src="Tempo_slide0002.png" style="opacity: 0">
<script>
setTimeout(function () {
  var top = document.getElementById("top");
  top.style.opacity = "";
  top.className = "in";
  document.body.setAttribute("data-transition", "plain cross-fade");
  top.addEventListener("animationend", function () {
    document.body.removeAttribute("data-transition");
  });
}, 500);
</script></body></html>
)");
    const auto measure = [&](const std::string& url, const std::string& last) {
        ChromiumSession browser(960, 540);
        browser.ThrottleCpu(4);
        browser.AddStartupScript(kTransitionMarks);
        browser.StartTracing("blink.user_timing,viz,disabled-by-default-devtools.timeline");
        browser.Open(url, false);
        const std::string ended = "performance.getEntriesByName(" +
                                  nlohmann::json("transition " + last).dump() +
                                  ").length > 0 && !document.body.hasAttribute('data-transition')";
        for (int tries = 0; tries < 600 && browser.Evaluate(ended) != true; ++tries)
            std::this_thread::sleep_for(50ms);
        return TransitionCosts(browser.StopTracing());
    };
    const auto plain = measure(Url("crossfade.htm"), "plain cross-fade");
    const auto costs = measure(ShowUrl(), "split-vertical-out");
    ASSERT_EQ(plain.count("plain cross-fade"), 1u);
    const TransitionCost baseline = plain.at("plain cross-fade");
    std::cout << "on a 4x slower CPU, frames/s and the most tiles rastered of one layer: plain "
              << "cross-fade " << baseline.framesPerSecond << " " << baseline.mostRastersOfOneLayer;
    for (const auto& [name, cost] : costs)
        std::cout << ", " << name << " " << cost.framesPerSecond << " "
                  << cost.mostRastersOfOneLayer;
    std::cout << std::endl;
    for (const auto& kind : kinds) {
        const std::string name = kind.Type + (kind.Direction.empty() ? "" : "-" + kind.Direction);
        ASSERT_EQ(costs.count(name), 1u) << name;
        // A window is a dozen tiles here, and a shape drawn anew for every
        // frame rasters its layer's some five hundred times; pieces raster
        // their tiles as they first show, and again where one grows from
        // nothing (circle, plus) or a large one slides over the window
        // (strips), a hundred at most.
        EXPECT_LE(costs.at(name).mostRastersOfOneLayer, 128) << name;
    }
    // A shared machine's load comes and goes, and a single transition may
    // catch a burst of it: the frames are held to the cross-fade's as the
    // median of the kinds.
    std::vector<double> rates;
    for (const auto& [name, cost] : costs) rates.push_back(cost.framesPerSecond);
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    EXPECT_GE(rates[rates.size() / 2], 0.85 * baseline.framesPerSecond) << "the median";
}

// The first slide's own transition plays from the black screen as the show
// starts, as PowerPoint plays it; the page keeps its picture hidden until
// then. Its time counts after the transition.
TEST_F(PlayerInBrowserTest, TheFirstSlideComesInByItsOwnTransition) {
    WriteShow("Auftakt", {{kRed, 1000, {"push", "left", 2000}}, {kGreen, 1000, {"cut", "", 0}}});
    Install();
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(ShowUrl(), true);
    browser.Advance(200);
    EXPECT_EQ(browser.BodyAttribute("data-slide"), "1");
    EXPECT_EQ(browser.BodyAttribute("data-transition").value_or(""), "push-left");
    browser.HoldAnimations();
    browser.Evaluate(R"JS(document.getAnimations().forEach(function (animation) {
        animation.pause();
        animation.currentTime = animation.effect.getComputedTiming().duration / 2;
    }))JS");
    // Half way: the slide has come in from the right over the black screen.
    const RgbImage shot = browser.Screenshot();
    EXPECT_TRUE(Near(At(shot, 0.25, 0.5), kBlack));
    EXPECT_TRUE(Near(At(shot, 0.75, 0.5), kRed));
    browser.Evaluate(R"JS(document.getAnimations().forEach(function (animation) {
        animation.play();
    }))JS");
    browser.Advance(2600);
    EXPECT_EQ(browser.BodyAttribute("data-slide"), "1");
    browser.Advance(500);
    EXPECT_EQ(browser.BodyAttribute("data-slide"), "2");
}

// ---------------------------------------------------------------- builds

const Pixel kYellow{220, 220, 0};

// Watches <body data-build> from the page's start: every change, with the
// page's clock; null where a slide has no builds.
constexpr char kBuildRecorder[] = R"JS(
window.__builds = [];
new MutationObserver(function () {
  var build = document.body.getAttribute("data-build");
  var last = __builds[__builds.length - 1];
  if (!last || last.build !== build) __builds.push({build: build, ms: performance.now()});
}).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-build"]});
)JS";

// Three slides, the second grey with four layers: red comes with the
// slide, green with the first click and blue 300 ms after it, and yellow,
// on screen from the start, leaves with the second click. Cuts between
// slides, so a screenshot shows one slide whole.
std::vector<PaintedSlide> BuildShow(int firstMs, int builtMs) {
    const PlayerTransition cut{"cut", "", 0};
    const PaintedSlide built{kGrey,
                             builtMs,
                             cut,
                             {},
                             {{kRed, 0.05, 0.1, 0.25, 0.3},
                              {kGreen, 0.375, 0.1, 0.25, 0.3},
                              {kBlue, 0.7, 0.1, 0.25, 0.3},
                              {kYellow, 0.375, 0.6, 0.25, 0.3, true}},
                             {{0, 0, 0, 0, "entrance", "appear", "", 0},
                              {1, 1, 0, 0, "entrance", "appear", "", 0},
                              {2, 1, 300, 0, "entrance", "appear", "", 0},
                              {3, 2, 0, 0, "exit", "appear", "", 0}}};
    return {{kBlack, firstMs, cut}, built, {kBlue, 600000, cut}};
}

// Which layers of the slide the screen shows in the middle of their boxes
// (the slide filling it): "+" the layer's colour, "-" the slide's, "?"
// anything else.
std::string LayersOnScreen(const RgbImage& shot, const PaintedSlide& slide) {
    std::string seen;
    for (const PaintedLayer& layer : slide.layers) {
        const Pixel pixel = At(shot, layer.left + layer.width / 2, layer.top + layer.height / 2);
        seen += Close(pixel, layer.colour) ? '+' : Close(pixel, slide.colour) ? '-' : '?';
    }
    return seen;
}

// The unattended show takes each step of a slide's builds at its time:
// step 0 as the slide comes on (after its transition, a cut here), each
// click's step g_stepMs after the step before it has ended, the slide's
// own time after its last step. <body data-build> names each step to the
// millisecond, and the screen shows it within a frame; the slide's plain
// page shows it as its builds end it.
TEST_F(PlayerInBrowserTest, InstalledEachBuildStepShowsAtItsTimeWithinAFrame) {
    stepMs_ = 1000;
    WriteShow("Folgen", BuildShow(1000, 1000));
    Install();
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kChangeRecorder);
    browser.AddStartupScript(kBuildRecorder);
    browser.Open(ShowUrl(), true);
    for (int ms = 0; ms < 3000 && browser.BodyAttribute("data-slide") != "2"; ms += 10)
        browser.Advance(10);
    const std::vector<Change> changes = Changes(browser);
    ASSERT_EQ(changes.size(), 2u);
    ASSERT_EQ(changes[1].slide, "2");
    const double on = changes[1].ms;
    // Headless Chromium under virtual time draws a screenshot with the
    // animations where its last frame left them; each look sets them first
    // to the page's clock, as a frame drawn at that moment shows them.
    auto advanceTo = [&](double ms) {
        const double now = browser.Evaluate("performance.now()").get<double>();
        browser.Advance(static_cast<int>(std::lround(ms - now)));
        browser.Evaluate(R"JS(document.getAnimations().forEach(function (animation) {
          if (animation.plannedStart === undefined) animation.plannedStart = animation.startTime;
          animation.pause();
          animation.currentTime = performance.now() - animation.plannedStart;
        }))JS");
    };
    advanceTo(on + 17);
    EXPECT_EQ(LayersOnScreen(browser.Screenshot(), slides_[1]), "+--+") << "step 0";
    // [ms after slide 2 came on, the layers a frame before and after]
    const struct {
        double ms;
        const char* before;
        const char* after;
    } moments[] = {{1000, "+--+", "++-+"}, {1300, "++-+", "++++"}, {2300, "++++", "+++-"}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.ms);
        advanceTo(on + moment.ms - 17);
        EXPECT_EQ(LayersOnScreen(browser.Screenshot(), slides_[1]), moment.before);
        advanceTo(on + moment.ms + 17);
        EXPECT_EQ(LayersOnScreen(browser.Screenshot(), slides_[1]), moment.after);
    }
    advanceTo(on + 3300 - 17);
    EXPECT_EQ(browser.BodyAttribute("data-slide"), "2");
    advanceTo(on + 3300 + 17);
    EXPECT_EQ(browser.BodyAttribute("data-slide"), "3");
    const nlohmann::json builds = browser.Evaluate("__builds");
    const std::vector<std::pair<nlohmann::json, double>> planned = {
        {"0", 0}, {"1", 1000}, {"2", 2300}, {nullptr, 3300}};
    ASSERT_EQ(builds.size(), planned.size()) << builds.dump();
    for (std::size_t i = 0; i < planned.size(); ++i) {
        EXPECT_EQ(builds[i]["build"], planned[i].first) << i;
        EXPECT_NEAR(builds[i]["ms"].get<double>() - on, planned[i].second, 2) << i;
    }

    ChromiumSession plain(640, 480);
    plain.Open(Url("Folgen_slide0002.htm"), false);
    const nlohmann::json box = plain.Evaluate(
        "(function (r) { return [r.x, r.y, r.width, r.height]; })"
        "(document.querySelector('img').getBoundingClientRect())");
    const RgbImage page = plain.Screenshot();
    std::string seen;
    for (const PaintedLayer& layer : slides_[1].layers) {
        const Pixel pixel =
            page.At(static_cast<int>(box[0].get<double>() +
                                     box[2].get<double>() * (layer.left + layer.width / 2)),
                    static_cast<int>(box[1].get<double>() +
                                     box[3].get<double>() * (layer.top + layer.height / 2)));
        seen += Close(pixel, layer.colour) ? '+' : Close(pixel, kGrey) ? '-' : '?';
    }
    EXPECT_EQ(seen, "+++-") << "the plain page";
}

// Half way through a fly-in from the left and a wipe from the left, the
// layers show their shapes in between: the flying one on its way, half a
// slide's breadth short of its place, and half of the wiped one, its left.
TEST_F(PlayerInBrowserTest, HalfWayThroughAFlyInAndAWipeTheirShapesShow) {
    const PaintedSlide slide{kGrey,
                             600000,
                             {},
                             {},
                             {{kGreen, 0.55, 0.1, 0.2, 0.3}, {kRed, 0.2, 0.6, 0.6, 0.3}},
                             {{0, 0, 0, 1000, "entrance", "fly", "left", 0},
                              {1, 0, 0, 1000, "entrance", "wipe", "left", 0}}};
    WriteShow("Flug", {slide});
    Install();
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(ShowUrl(), true);
    browser.Advance(300);
    auto heldAt = [&](int ms) {
        EXPECT_EQ(browser.Evaluate("document.getAnimations().map(function (animation) {"
                                   "  animation.pause();"
                                   "  animation.currentTime = " +
                                   std::to_string(ms) +
                                   ";"
                                   "  return animation.effect.getComputedTiming().duration;"
                                   "})"),
                  nlohmann::json::array({1000, 1000}));
        return browser.Screenshot();
    };
    const RgbImage half = heldAt(500);
    // From 3.75 of its widths to the left: half way 1.875, its middle at
    // 0.65 - 0.375 of the slide.
    EXPECT_TRUE(Near(At(half, 0.275, 0.25), kGreen)) << "the flying layer on its way";
    EXPECT_TRUE(Near(At(half, 0.65, 0.25), kGrey)) << "the flying layer's place";
    EXPECT_TRUE(Near(At(half, 0.1, 0.25), kGrey)) << "where the flying layer was";
    EXPECT_TRUE(Near(At(half, 0.25, 0.75), kRed)) << "the wiped layer's left";
    EXPECT_TRUE(Near(At(half, 0.45, 0.75), kRed)) << "the wiped layer's left";
    EXPECT_TRUE(Near(At(half, 0.55, 0.75), kGrey)) << "the wiped layer's right";
    EXPECT_TRUE(Near(At(half, 0.75, 0.75), kGrey)) << "the wiped layer's right";
    const RgbImage end = heldAt(1000);
    EXPECT_TRUE(Near(At(end, 0.65, 0.25), kGreen)) << "the flying layer in its place";
    EXPECT_TRUE(Near(At(end, 0.275, 0.25), kGrey)) << "the flying layer's way";
    EXPECT_TRUE(Near(At(end, 0.75, 0.75), kRed)) << "the wiped layer whole";
}

// As written, a person takes each step with a click or a key; Back undoes a
// step before it leaves the slide, and a step back onto a slide finds it at
// its end. Each step notes the slide, the step and the layers on screen.
TEST_F(PlayerInBrowserTest, APersonTakesEachStepWithAClickOrKeyAndBackUndoesIt) {
    WriteShow("Folgen", BuildShow(600000, 600000));
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(ShowUrl(), false);
    std::vector<std::string> trace;
    auto note = [&] {
        WaitUntilSettled(browser);
        // And the step begun has played.
        for (int tries = 0; tries < 200; ++tries) {
            if (browser.Evaluate("!g_show.build || (g_show.build.timer === null && "
                                 "g_show.build.running.every(function (animation) {"
                                 "  return animation.playState === 'finished'; }))") == true)
                break;
            std::this_thread::sleep_for(20ms);
        }
        const std::string slide = browser.BodyAttribute("data-slide").value_or("-");
        const auto build = browser.BodyAttribute("data-build");
        trace.push_back(
            slide +
            (build ? "." + *build + "/" + LayersOnScreen(browser.Screenshot(), slides_[1]) : ""));
    };
    auto key = [&](const std::string& name) {
        browser.PressKey(name);
        note();
    };
    note();
    key("ArrowRight");
    browser.Click(320, 180);
    note();
    key("ArrowRight");
    key("ArrowLeft");
    key("ArrowLeft");
    key("ArrowLeft");
    key("ArrowRight");
    key("End");
    key("ArrowLeft");
    const auto next = browser.Evaluate(
        "(function (r) { return [r.x + r.width / 2, r.y + r.height / 2]; })"
        "(document.getElementById('next').getBoundingClientRect())");
    browser.Click(next[0].get<double>(), next[1].get<double>());
    note();
    std::string joined;
    for (const auto& step : trace) joined += (joined.empty() ? "" : " ") + step;
    EXPECT_EQ(joined, "1 2.0/+--+ 2.1/++++ 2.2/+++- 2.1/++++ 2.0/+--+ 1 2.0/+--+ 3 2.2/+++- 3");
}

// Firefox ESR plays the same keyframes: a person's click takes a step in
// which one layer flies in, one is wiped in and one, on screen from the
// start, turns a quarter; the page reports where each ends up.
TEST_F(PlayerInBrowserTest, FirefoxPlaysTheBuilds) {
    if (!fs::exists(kFirefox)) GTEST_SKIP() << "no " << kFirefox;
    const PaintedSlide slide{kGrey,
                             600000,
                             {},
                             {},
                             {{kYellow, 0.1, 0.1, 0.3, 0.2, true},
                              {kGreen, 0.6, 0.1, 0.3, 0.2},
                              {kRed, 0.35, 0.6, 0.3, 0.2}},
                             {{0, 1, 0, 300, "emphasis", "spin", "", 90},
                              {1, 1, 0, 300, "entrance", "fly", "left", 0},
                              {2, 1, 100, 300, "entrance", "wipe", "bottom", 0}}};
    WriteShow("Fuchs", {slide});
    std::string page = ReadBytes(tree.Transfer() / "Fuchs.htm");
    page.insert(page.rfind("</body>"), std::string("<script>") + kVideoReportFunctions + R"(
function Layers() {
  var frame = document.querySelector("#stage .frame").getBoundingClientRect();
  return Array.prototype.map.call(document.querySelectorAll("#stage img[data-layer]"),
      function (picture) {
        var box = picture.getBoundingClientRect();
        return [getComputedStyle(picture).visibility,
                Math.round((box.left - frame.left) / frame.width * 100),
                Math.round((box.top - frame.top) / frame.height * 100),
                Math.round(box.width / frame.width * 100),
                Math.round(box.height / frame.height * 100)];
      });
}
// Once the player shows the slide, and once the step has played.
function When(ready, then) {
  if (ready()) then(); else setTimeout(When, 100, ready, then);
}
When(function () {
  return document.body.getAttribute("data-build") !== null;
}, function () {
  var before = [document.body.getAttribute("data-build"), Layers()];
  GoToNext();
  When(function () {
    return g_show.build.running.every(function (animation) {
      return animation.playState === "finished";
    });
  }, function () {
    Report([before, [document.body.getAttribute("data-build"), Layers()]]);
  });
});
</script>
)");
    WriteBytes(tree.Transfer() / "probe.htm", page);
    HttpFileServer server(tree.Transfer());
    FirefoxPage firefox(server.Url("probe.htm"), 640, 360);
    nlohmann::json report;
    for (int tries = 0; tries < 600 && report.is_null(); ++tries) {
        for (const auto& target : server.Targets())
            if (target.starts_with("/report?")) report = nlohmann::json::parse(target.substr(8));
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(report.is_array()) << "no report from Firefox";
    // [visibility, left, top, width, height] in per cent of the slide; the
    // turned layer's box stands on its end (0.3 x 0.2 of a 16:9 slide).
    EXPECT_EQ(report[0], nlohmann::json::parse(R"(["0", [["visible", 10, 10, 30, 20],
        ["hidden", 60, 10, 30, 20], ["hidden", 35, 60, 30, 20]]])"));
    EXPECT_EQ(report[1], nlohmann::json::parse(R"(["1", [["visible", 19, -7, 11, 53],
        ["visible", 60, 10, 30, 20], ["visible", 35, 60, 30, 20]]])"));
}

// A clip of Debian's ffmpeg: its moving test picture differs from frame to
// frame and from any one-colour slide. H.264 in MP4, VP9 in WebM, Theora in
// Ogg, by the file's extension.
void MakeClip(const fs::path& path) {
    const std::string extension = path.extension().string();
    std::vector<std::string> args = {
        "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25",
        "-t",        "8"};
    if (extension == ".mp4") {
        args.insert(args.end(),
                    {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
    } else if (extension == ".webm") {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "300k", "-deadline", "realtime",
                                 "-cpu-used", "8"});
    } else {
        args.insert(args.end(), {"-c:v", "libtheora"});
    }
    args.push_back(path.string());
    const BinaryRun made = RunProgram("/usr/bin/ffmpeg", args, path.parent_path());
    ASSERT_EQ(made.exitStatus, 0) << made.err;
}

class PlayerVideoTest : public PlayerInBrowserTest {
  protected:
    void SetUp() override {
        PlayerInBrowserTest::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg";
        // A grey slide with three videos: H.264 top left, VP9 top right, and
        // Theora below, which neither browser plays any more. Then a blue
        // slide without.
        const std::vector<PlayerMedia> media = {
            {"Film_media001.mp4", "video/mp4", 0.05, 0.1, 0.4, 0.4},
            {"Film_media002.webm", "video/webm", 0.55, 0.1, 0.4, 0.4},
            {"Film_media003.ogv", "video/ogg", 0.3, 0.55, 0.4, 0.4}};
        WriteShow("Film", {{kGrey, 7000, {}, media}, {kBlue, 600000}});
        for (const auto& item : media) MakeClip(tree.Transfer() / item.File);
        Install();
    }

    // Where each frame is in a 640 x 480 window: the 16:9 slide fills its
    // width, 360 pixels high from y = 60.
    static double FrameX(double fraction) { return 640 * fraction; }
    static double FrameY(double fraction) { return 60 + 360 * fraction; }
};

// Videos play over the slide's picture at their frames, scaled with it,
// muted, and go with their slide; one the browser cannot play leaves the
// slide's picture of it in its place, never a black box.
TEST_F(PlayerVideoTest, VideosPlayInPlaceOverTheirSlide) {
    HttpFileServer server(tree.Transfer());
    ChromiumSession browser(640, 480);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.Open(server.Url("Film.htm"), false);
    const std::string playing =
        "Array.prototype.map.call(document.querySelectorAll('video'), function (video) {"
        "  var box = video.getBoundingClientRect();"
        "  return {playing: video.classList.contains('playing'), time: video.currentTime,"
        "          muted: video.muted, inline: video.playsInline,"
        "          box: [box.x, box.y, box.width, box.height]};"
        "})";
    nlohmann::json videos;
    for (int tries = 0; tries < 100; ++tries) {
        videos = browser.Evaluate(playing);
        if (videos.size() == 3 && videos[0]["playing"] == true && videos[1]["playing"] == true)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(videos.size(), 3u) << videos.dump();
    std::this_thread::sleep_for(1s);
    const nlohmann::json later = browser.Evaluate(playing);
    const RgbImage shot = browser.Screenshot();
    const double frames[][2] = {{0.05, 0.1}, {0.55, 0.1}, {0.3, 0.55}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "H.264" : "VP9");
        EXPECT_EQ(later[i]["playing"], true);
        EXPECT_GT(later[i]["time"].get<double>(), videos[i]["time"].get<double>() + 0.5);
        EXPECT_EQ(later[i]["muted"], true);
        EXPECT_EQ(later[i]["inline"], true);
        const std::vector<double> box = later[i]["box"];
        EXPECT_NEAR(box[0], FrameX(frames[i][0]), 1);
        EXPECT_NEAR(box[1], FrameY(frames[i][1]), 1);
        EXPECT_NEAR(box[2], 640 * 0.4, 1);
        EXPECT_NEAR(box[3], 360 * 0.4, 1);
        // The screen shows the film there, not the slide's picture of it.
        int differing = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                differing += !Close(shot.At(static_cast<int>(box[0] + box[2] * (x + 0.5) / 10),
                                            static_cast<int>(box[1] + box[3] * (y + 0.5) / 10)),
                                    kGrey);
        EXPECT_GT(differing, 50);
    }
    EXPECT_EQ(later[2]["playing"], false);
    EXPECT_TRUE(
        Near(shot.At(static_cast<int>(FrameX(0.5)), static_cast<int>(FrameY(0.75))), kGrey));
    EXPECT_TRUE(Near(shot.At(320, static_cast<int>(FrameY(0.05))), kGrey));

    // The next slide: its videos are gone with it.
    for (int tries = 0; tries < 200; ++tries) {
        if (browser.BodyAttribute("data-slide") == "2" && !browser.BodyAttribute("data-transition"))
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(browser.BodyAttribute("data-slide"), "2");
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('video').length"), 0);
}

// Firefox ESR plays the same videos; the page reports what it saw by
// asking the test's server for a name.
TEST_F(PlayerVideoTest, FirefoxPlaysTheVideosToo) {
    if (!fs::exists(kFirefox)) GTEST_SKIP() << "no " << kFirefox;
    std::string page = ReadBytes(tree.Transfer() / "Film.htm");
    page.insert(page.rfind("</body>"), std::string("<script>") + kVideoReportFunctions + R"(
setTimeout(function () {
  var videos = Array.prototype.slice.call(document.querySelectorAll("video"));
  var before = videos.map(function (video) { return video.currentTime; });
  setTimeout(function () {
    Report(videos.map(function (video, i) {
      return {playing: video.classList.contains("playing"), advanced: video.currentTime - before[i],
              muted: video.muted, differing: video.readyState >= 2 ? Look(video) : 0};
    }));
  }, 1000);
}, 2500);
</script>
)");
    WriteBytes(tree.Transfer() / "probe.htm", page);
    HttpFileServer server(tree.Transfer());
    FirefoxPage firefox(server.Url("probe.htm"), 640, 480);
    nlohmann::json report;
    for (int tries = 0; tries < 600 && report.is_null(); ++tries) {
        for (const auto& target : server.Targets())
            if (target.starts_with("/report?")) report = nlohmann::json::parse(target.substr(8));
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(report.is_array()) << "no report from Firefox";
    ASSERT_EQ(report.size(), 2u) << report.dump() << ": Firefox makes no video it cannot play";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "H.264" : "VP9");
        EXPECT_EQ(report[i]["playing"], true);
        EXPECT_GT(report[i]["advanced"].get<double>(), 0.5);
        EXPECT_EQ(report[i]["muted"], true);
        EXPECT_GT(report[i]["differing"].get<int>(), 32 * 18 / 2);
    }
}

// Two hundred rounds of a show with a video and transitions, on the page's
// virtual clock: what the page holds stays the same from the fiftieth on,
// and the last change comes to the millisecond of its plan.
TEST_F(PlayerVideoTest, ManyRoundsWithVideosKeepMemoryAndTimingFlat) {
    WriteShow("Runde",
              {{kRed, 1000},
               {kGreen, 1000, {}, {{"Film_media001.mp4", "video/mp4", 0.25, 0.25, 0.5, 0.5}}},
               {kBlue, 1000, {"push", "left", 500}}});
    MakeClip(tree.Transfer() / "Film_media001.mp4");
    Install();
    constexpr int kRoundMs = 3500;
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kChangeRecorder);
    browser.Open(ShowUrl(), true);
    struct Held {
        int images, videos;
        double heap;
    };
    std::vector<Held> held;
    // Each look falls on slide 3 after its push: one slide on screen.
    int at = 0;
    for (int rounds : {50, 100, 150, 200}) {
        browser.Advance(rounds * kRoundMs - 700 - at, 250);
        at = rounds * kRoundMs - 700;
        held.push_back({browser.LiveObjects("HTMLImageElement"),
                        browser.LiveObjects("HTMLVideoElement"), browser.ScriptHeapBytes()});
        SCOPED_TRACE(std::to_string(rounds) + " rounds");
        EXPECT_LE(held.back().images, 6);
        EXPECT_LE(held.back().videos, 3);
        EXPECT_EQ(browser.Evaluate("document.querySelectorAll('#stage > *').length"), 1);
    }
    EXPECT_LT(held.back().heap, held.front().heap * 1.1) << held.front().heap;
    const std::vector<Change> changes = Changes(browser);
    ASSERT_EQ(changes.size(), 3u * 200);
    const double start = changes[1].ms - 1000;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].slide, std::to_string(i % 3 + 1)) << "change " << i;
        // Each round: slide 1 at 0, 2 at 1000, 3 at 2000, its push till
        // 2500, then its second.
        EXPECT_NEAR(changes[i].ms - start, (i / 3) * kRoundMs + (i % 3) * 1000.0, 2)
            << "change " << i;
    }
}

// A show of one-second slides on the real clock for a minute: each change
// is planned from the show's start, so the sixtieth comes as close to its
// plan as the first, however late single timers fire on a busy machine.
TEST_F(PlayerInBrowserTest, AMinuteOfOneSecondSlidesOnTheRealClockEndsOnItsPlan) {
    const PlayerTransition cut{"cut", "", 0};
    WriteShow("Minute", {{kRed, 1000, cut}, {kGreen, 1000, cut}, {kBlue, 1000, cut}});
    Install();
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kChangeRecorder);
    browser.Open(ShowUrl(), false);
    std::this_thread::sleep_for(62s);
    const std::vector<Change> changes = Changes(browser);
    ASSERT_GE(changes.size(), 61u);
    // From the first timed change on, change k is due k - 1 seconds later.
    std::vector<double> late;
    for (std::size_t k = 1; k <= 60; ++k)
        late.push_back(changes[k].ms - changes[1].ms - (k - 1) * 1000.0);
    auto mean = [](auto from, auto to) { return std::accumulate(from, to, 0.0) / (to - from); };
    const double growth = mean(late.end() - 10, late.end()) - mean(late.begin(), late.begin() + 10);
    std::cout << "real-time minute: the 60th change " << late.back() << " ms from its plan, the "
              << "farthest "
              << std::abs(*std::max_element(
                     late.begin(), late.end(),
                     [](double a, double b) { return std::abs(a) < std::abs(b); }))
              << " ms, the last ten " << growth << " ms later than the first ten" << std::endl;
    EXPECT_LT(std::abs(late.back()), 500);
    // Lateness does not add up: the last changes are no later than the
    // first (a timer counted from the one before gains a few ms each time).
    EXPECT_LT(growth, 50);
}

TEST_F(PlayerInBrowserTest, FirefoxShowsTheFirstSlide) {
    if (!fs::exists(kFirefox)) GTEST_SKIP() << "no " << kFirefox;
    WriteShow("Rundgang", false);
    Install();
    // A 4:3 window: the 16:9 picture fits its width, black above and below.
    const auto shot = FirefoxScreenshot(ShowUrl(), 640, 480);
    ASSERT_TRUE(shot.has_value());
    EXPECT_FALSE(PngIsBlank(*shot));
    EXPECT_TRUE(Near(shot->Centre(), kRed));
    EXPECT_TRUE(Near(shot->At(320, 20), kBlack));
    EXPECT_TRUE(Near(shot->At(320, 460), kBlack));
}

// The launcher opens the show with window.open and no click: a browser that
// blocks pop-ups never shows it, one that allows them does.
TEST_F(PlayerInBrowserTest, TheLauncherOpensTheShowWhenPopUpsAreAllowed) {
    WriteShow("Rundgang", false);
    Install();
    const std::string show = "/Rundgang.htm";
    auto opens = [&](const std::vector<std::string>& pages) {
        for (const auto& page : pages)
            if (page.ends_with(show)) return true;
        return false;
    };
    const auto allowed =
        ChromiumOpenPages(Url("start.html"), {"--disable-popup-blocking"}, show, 30);
    EXPECT_TRUE(opens(allowed)) << ::testing::PrintToString(allowed);
    const auto blocked = ChromiumOpenPages(Url("start.html"), {}, show, 5);
    EXPECT_FALSE(opens(blocked)) << ::testing::PrintToString(blocked);
}

}  // namespace
