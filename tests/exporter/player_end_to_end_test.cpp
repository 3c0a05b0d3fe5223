// The whole path a show takes today, in real browsers: a deck of our own
// (and the same deck saved as .pptx by LibreOffice) exported by the real
// slidepub-export, installed by the real SlidePub_ODBC with the real zip
// against the throwaway PostgreSQL catalogue, the archive unpacked as a
// terminal receives it, and the show opened in headless Chromium and
// Firefox, its slides' pictures in WebP. Skipped where slidepub-export is
// not built.
//
// The deck: slide 1 red for 2 s, slide 2 green for 4 s, slide 3 blue on
// click (exported with --seconds 3), endless. Installed, the show runs
// slide 1 from 0 s, 2 from 2 s, 3 from 6 s, and 1 again from 9 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kDeck = fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "deck" / "Messe.fodp";

const RgbImage::Pixel kRed{0xC0, 0, 0};
const RgbImage::Pixel kGreen{0, 0xA0, 0};

bool Near(RgbImage::Pixel seen, RgbImage::Pixel wanted) {
    auto close = [](int a, int b) { return std::abs(a - b) <= 16; };
    return close(seen.r, wanted.r) && close(seen.g, wanted.g) && close(seen.b, wanted.b);
}

class PlayerEndToEnd : public ::testing::TestWithParam<DatabaseEngine> {
  protected:
    PlayerEndToEnd() : db(TestDatabase::Get(GetParam())) {}

    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "no " << kChromium;
        tree.InstallRealArchiver();
        WriteConnectionSettings(tree.SettingsFile(), db.Settings());
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
    }

    std::string SlideAt(const fs::path& page, int ms) const {
        return BodyAttribute(ChromiumDumpDom(FileUrl(page), ms), "data-slide").value_or("none");
    }

    const TestDatabase& db;
    ProductTree tree;
    TempFolder scratch;
};

TEST_P(PlayerEndToEnd, AnExportedDeckPlaysOnItsTimingsAndLoopsOnceInstalled) {
    const fs::path decks = scratch.Path() / "decks";
    BinaryRun converted = RunProgram(
        "/usr/bin/soffice",
        {"-env:UserInstallation=file://" + (scratch.Path() / "profile").string(), "--headless",
         "--convert-to", "pptx", "--outdir", decks.string(), kDeck.string()},
        scratch.Path());
    ASSERT_EQ(converted.exitStatus, 0) << converted.err;

    const std::pair<fs::path, std::string> presentations[] = {
        {kDeck, "PlayerMesse"}, {decks / "Messe.pptx", "PlayerMessePptx"}};
    for (const auto& [presentation, name] : presentations) {
        SCOPED_TRACE(name);
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'PLY' AND TrdNam = " +
                 SqlLiteral(name));
        BinaryRun exported = RunProgram(
            SLIDEPUB_EXPORT_TOOL, {"--seconds", "3", "--width", "640", presentation.string(), name},
            tree.WorkDir(), {"TMPDIR=" + scratch.Path().string()});
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        // Its flat slides as lossless WebP, which both browsers show below.
        EXPECT_TRUE(fs::exists(tree.Transfer() / (name + "_slide0001.webp")));

        // The operator's check finds nothing that the installed show would
        // fall short of.
        BinaryRun checked = RunProgram(SLIDEPUB_CHECK_TOOL, {"--export", name}, tree.WorkDir());
        EXPECT_EQ(checked.exitStatus, 0) << checked.out;
        EXPECT_EQ(checked.out.find("\nwarning"), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find("\nFAILED"), std::string::npos) << checked.out;

        // As written, a person drives it: it stays on slide 1.
        const std::string written =
            ChromiumDumpDom(FileUrl(tree.Transfer() / (name + ".htm")), 12000);
        EXPECT_EQ(BodyAttribute(written, "data-slide"), "1");
        EXPECT_EQ(BodyAttribute(written, "data-ended"), std::nullopt);

        BinaryRun installed = tree.Run({"operator", name, "PLY", "1"}, db.OdbcEnvironment());
        ASSERT_EQ(installed.exitStatus, 0) << installed.out << tree.ReadLog();
        const fs::path terminal = scratch.Path() / name;
        BinaryRun unpacked = RunProgram(
            "/usr/bin/unzip",
            {"-q", (tree.Presentations() / (name + ".exc")).string(), "-d", terminal.string()},
            scratch.Path());
        ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;

        const fs::path show = terminal / (name + ".htm");
        const struct {
            int ms;
            const char* slide;
        } moments[] = {{1000, "1"}, {3000, "2"}, {7500, "3"}, {10000, "1"}, {12500, "2"}};
        for (const auto& moment : moments)
            EXPECT_EQ(SlideAt(show, moment.ms), moment.slide) << moment.ms << " ms";

        const auto first = ChromiumScreenshot(FileUrl(show), 1000, 640, 360);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(PngIsBlank(*first));
        EXPECT_TRUE(Near(first->Centre(), kRed));
        const auto second = ChromiumScreenshot(FileUrl(show), 5000, 640, 360);
        ASSERT_TRUE(second.has_value());
        EXPECT_TRUE(Near(second->Centre(), kGreen));

        if (fs::exists(kFirefox)) {
            const auto shot = FirefoxScreenshot(FileUrl(show), 640, 480);
            ASSERT_TRUE(shot.has_value());
            EXPECT_FALSE(PngIsBlank(*shot));
            EXPECT_TRUE(Near(shot->Centre(), kRed));
        }

        const std::string opened = "/" + name + ".htm";
        const auto pages = ChromiumOpenPages(FileUrl(terminal / "start.html"),
                                             {"--disable-popup-blocking"}, opened, 30);
        EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const std::string& page) {
            return page.ends_with(opened);
        })) << ::testing::PrintToString(pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PlayerEndToEnd, ::testing::Values(DatabaseEngine::PostgreSQL),
                         EngineTestName);

}  // namespace
