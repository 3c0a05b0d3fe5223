// The player as real browsers show it: headless Chromium with virtual time,
// Firefox ESR, and the launcher page the installer writes. The export is
// written into a product tree's transfer folder and, where a case says so,
// prepared by the installer's own preparation step, which patches the player
// script and writes start.html exactly as a run does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_detection.h"
#include "export/prepare_export.h"
#include "player/player.h"
#include "support/browser.h"
#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

using testing_support::BodyAttribute;
using testing_support::ChromiumDumpDom;
using testing_support::ChromiumOpenPages;
using testing_support::ChromiumScreenshot;
using testing_support::FileUrl;
using testing_support::FirefoxScreenshot;
using testing_support::kTransferFolderPath;
using testing_support::PngIsBlank;
using testing_support::ProductTree;
using testing_support::ReadBytes;
using testing_support::RgbImage;
using testing_support::ScopedCurrentDirectory;
using testing_support::WriteBytes;
using testing_support::WriteSolidPng;

// Slide n's picture is all one colour, so a screenshot's centre tells which
// slide is on screen.
const std::vector<RgbImage::Pixel> kSlideColours = {{220, 0, 0}, {0, 200, 0}, {0, 0, 220}};

::testing::AssertionResult Near(RgbImage::Pixel seen, RgbImage::Pixel wanted) {
    auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
    if (close(seen.r, wanted.r) && close(seen.g, wanted.g) && close(seen.b, wanted.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen rgb(" << int(seen.r) << ", " << int(seen.g) << ", "
                                         << int(seen.b) << "), wanted rgb(" << int(wanted.r) << ", "
                                         << int(wanted.g) << ", " << int(wanted.b) << ")";
}

class PlayerInBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(testing_support::kChromium))
            GTEST_SKIP() << "no " << testing_support::kChromium;
    }

    // Three slides of 2, 3 and 4 seconds (the last one's the exporter's
    // default for a slide that waits for a click).
    void WriteShow(const std::string& name, bool endless) {
        name_ = name;
        PlayerShow show;
        show.Name = name;
        show.Endless = endless;
        const int seconds[] = {2, 3, 4};
        for (int i = 0; i < 3; ++i) {
            const std::string picture = name + "_slide00" + std::to_string(i + 1) + ".png";
            WriteSolidPng(tree.Transfer() / picture, 320, 180, kSlideColours[i]);
            show.Slides.push_back({picture, 320, 180, seconds[i], "Folie " + std::to_string(i + 1)});
        }
        for (const auto& file : PlayerFiles(show)) WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    }

    // What the installer does to the export before it packs it.
    void Install() const {
        ScopedCurrentDirectory inWorkDir(tree.WorkDir());
        std::string scriptPath;
        ASSERT_EQ(DetectExportVersion(kTransferFolderPath, name_, scriptPath),
                  ExportVersion::Layout2003);
        ASSERT_EQ(PrepareExport(kTransferFolderPath, scriptPath, name_), 0);
    }

    std::string Url(const std::string& file) const { return FileUrl(tree.Transfer() / file); }
    std::string ShowUrl() const { return Url(name_ + ".htm"); }

    std::string SlideAt(int ms) const {
        return BodyAttribute(ChromiumDumpDom(ShowUrl(), ms), "data-slide").value_or("none");
    }

    // A copy of the main page whose extra script runs after the player's
    // and leaves what it found in <body data-probe>.
    std::string ProbePage(const std::string& probeScript) const {
        std::string page = ReadBytes(tree.Transfer() / (name_ + ".htm"));
        const std::string end = "</body>";
        page.insert(page.rfind(end), "<script>\n" + probeScript + "\n</script>\n");
        WriteBytes(tree.Transfer() / "probe.htm", page);
        return BodyAttribute(ChromiumDumpDom(Url("probe.htm"), 100), "data-probe").value_or("none");
    }

    ProductTree tree;
    std::string name_;
};

TEST_F(PlayerInBrowserTest, AsWrittenTheShowStaysOnSlideOne) {
    WriteShow("Rundgang", true);
    const std::string dom = ChromiumDumpDom(ShowUrl(), 20000);
    EXPECT_EQ(BodyAttribute(dom, "data-slide"), "1");
    EXPECT_EQ(BodyAttribute(dom, "data-ended"), std::nullopt);
}

// Slides of 2, 3 and 4 seconds: slide 1 from 0 s, 2 from 2 s, 3 from 5 s,
// 1 again from 9 s. The document's flag says "not endless"; installed, the
// show loops all the same.
TEST_F(PlayerInBrowserTest, InstalledTheShowFollowsTheSlideTimesAndStartsAgain) {
    WriteShow("Rundgang", false);
    Install();
    const struct {
        int ms;
        const char* slide;
    } moments[] = {{1000, "1"}, {3500, "2"}, {7000, "3"}, {10000, "1"}, {12000, "2"}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.ms);
        const std::string dom = ChromiumDumpDom(ShowUrl(), moment.ms);
        EXPECT_EQ(BodyAttribute(dom, "data-slide"), moment.slide);
        EXPECT_EQ(BodyAttribute(dom, "data-ended"), std::nullopt);
        EXPECT_EQ(BodyAttribute(dom, "class"), "fading unattended");
    }
}

// Keys and clicks, as a person gives them, replayed on the page; each step
// notes the slide and "e" while the show has ended.
TEST_F(PlayerInBrowserTest, KeysAndClicksDriveTheShowAsWrittenOnly) {
    const std::string steps = R"JS(
var trace = [];
function Note() {
  trace.push(document.body.getAttribute("data-slide") +
             (document.body.hasAttribute("data-ended") ? "e" : ""));
}
function Key(key) {
  document.dispatchEvent(new KeyboardEvent("keydown", {key: key, bubbles: true, cancelable: true}));
  Note();
}
function Click(id) {
  document.getElementById(id).dispatchEvent(new MouseEvent("click", {bubbles: true, button: 0}));
  Note();
}
Note();
Key("ArrowRight"); Click("stage"); Key("ArrowLeft"); Key("End"); Key("ArrowRight");
Key("ArrowRight"); Key("ArrowLeft"); Click("next"); Click("ended"); Key("Home");
Click("previous"); Click("next"); Key("x");
document.body.setAttribute("data-probe", trace.join(" "));
)JS";
    const struct {
        bool endless;
        bool installed;
        const char* trace;
    } cases[] = {
        // Past the last slide the show ends; a step back returns to it.
        {false, false, "1 2 3 2 3 3e 3e 3 3e 3e 1 1 2 2"},
        // Endless: the next step after the end starts again at slide 1.
        {true, false, "1 2 3 2 3 3e 1 1 2 3 1 1 2 2"},
        // Installed: unattended, nothing a passer-by does moves it.
        {false, true, "1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.endless ? "endless" : "once") + (c.installed ? ", installed" : ""));
        for (const auto& entry : std::filesystem::directory_iterator(tree.Transfer()))
            std::filesystem::remove_all(entry.path());
        WriteShow("Rundgang", c.endless);
        if (c.installed) Install();
        EXPECT_EQ(ProbePage(steps), c.trace);
    }
}

// What the page looks like to a passer-by: the fade between pictures, the
// cursor and the controls, as written and installed.
TEST_F(PlayerInBrowserTest, InstalledTheShowCrossFadesWithoutCursorOrControls) {
    const std::string probe = R"JS(
var picture = getComputedStyle(document.getElementById("picture-a"));
var controls = getComputedStyle(document.getElementById("controls"));
document.body.setAttribute("data-probe", [picture.transitionProperty, picture.transitionDuration,
    getComputedStyle(document.body).cursor, controls.display].join(" "));
)JS";
    WriteShow("Rundgang", false);
    EXPECT_EQ(ProbePage(probe), "all 0s auto flex");
    Install();
    EXPECT_EQ(ProbePage(probe), "opacity 1s none none");
}

// Whatever a slide's text holds reaches the script as the same characters,
// and the page's picture as its alternative text.
TEST_F(PlayerInBrowserTest, SlideTextsArriveUnchanged) {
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
        show.Slides.push_back({"Rundgang_slide001.png", 320, 180, 5, utf8 + " "});
    }
    expected += "];\n";
    for (const auto& file : PlayerFiles(show)) WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    EXPECT_EQ(ProbePage(expected + R"JS(
var wrong = [];
for (var i = 0; i < expected.length; ++i) {
  if (g_slides[i].text !== expected[i]) wrong.push("script " + (i + 1));
}
if (document.getElementById("picture-a").alt !== expected[0]) wrong.push("alt");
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
    EXPECT_TRUE(Near(written->Centre(), kSlideColours[0]));

    Install();
    const struct {
        int ms;
        int slide;
    } moments[] = {{500, 0}, {3500, 1}, {6500, 2}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.ms);
        const auto shot = ChromiumScreenshot(ShowUrl(), moment.ms, 640, 360);
        ASSERT_TRUE(shot.has_value());
        EXPECT_TRUE(Near(shot->Centre(), kSlideColours[moment.slide]));
        // Scaled to fit: a 16:9 picture fills a 16:9 window to its corners.
        EXPECT_TRUE(Near(shot->At(2, 2), kSlideColours[moment.slide]));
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
    EXPECT_TRUE(Near(shot->Centre(), kSlideColours[1]));
}

TEST_F(PlayerInBrowserTest, InstalledTheShowPlaysOverHttpToo) {
    WriteShow("Rundgang", false);
    Install();
    testing_support::HttpFileServer server(tree.Transfer());
    EXPECT_EQ(BodyAttribute(ChromiumDumpDom(server.Url("Rundgang.htm"), 3500), "data-slide"), "2");
    const auto shot = ChromiumScreenshot(server.Url("Rundgang.htm"), 3500, 640, 360);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(Near(shot->Centre(), kSlideColours[1]));
}

// g_transSecs is left at 0 by the installer; any other value is one time
// for every slide.
TEST_F(PlayerInBrowserTest, OneTimeForAllSlidesWhenTransSecsIsSet) {
    WriteShow("Rundgang", false);
    Install();
    const std::filesystem::path script = tree.Transfer() / "Rundgang_script.js";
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

TEST_F(PlayerInBrowserTest, FirefoxShowsTheFirstSlide) {
    if (!std::filesystem::exists(testing_support::kFirefox))
        GTEST_SKIP() << "no " << testing_support::kFirefox;
    WriteShow("Rundgang", false);
    Install();
    // A 4:3 window: the 16:9 picture fits its width, black above and below.
    const auto shot = FirefoxScreenshot(ShowUrl(), 640, 480);
    ASSERT_TRUE(shot.has_value());
    EXPECT_FALSE(PngIsBlank(*shot));
    EXPECT_TRUE(Near(shot->Centre(), kSlideColours[0]));
    EXPECT_TRUE(Near(shot->At(320, 20), {0, 0, 0}));
    EXPECT_TRUE(Near(shot->At(320, 460), {0, 0, 0}));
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
    const auto allowed = ChromiumOpenPages(Url("start.html"), {"--disable-popup-blocking"}, show, 30);
    EXPECT_TRUE(opens(allowed)) << ::testing::PrintToString(allowed);
    const auto blocked = ChromiumOpenPages(Url("start.html"), {}, show, 5);
    EXPECT_FALSE(opens(blocked)) << ::testing::PrintToString(blocked);
}

}  // namespace
