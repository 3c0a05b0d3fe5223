// slidepub-check --export NAME on an export of slidepub-export: one line per
// slide with its time, its transition and its videos, read back from the
// player script's data (written here by the player itself), and a warning
// for each video a terminal's browser cannot play.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "exporter/player/player.h"
#include "show_data.h"
#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kCheckTool = SLIDEPUB_CHECK_TOOL;

// A Windows-1252 byte and a blank: the files' URLs in the script are
// percent-encoded, and the report names the files as they lie, the byte
// that is no UTF-8 as its escape.
const std::string kName = "Messe M\xE4rz";
const std::string kShown = "Messe M\\xE4rz";

struct Line {
    std::string verdict, text;
};

// The report's lines about slides.
std::vector<Line> SlideLines(const std::string& out) {
    std::vector<Line> lines;
    const std::regex line(R"((ok|warning) +(slides?( \d+)?: [^\n]*))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        lines.push_back({(*it)[1], (*it)[2]});
    return lines;
}

class CheckExportShow : public testing::Test {
  protected:
    // Five slides: each way a slide comes in, and a video that plays, one
    // of a format no browser plays and one missing from the export.
    void SetUp() override {
        PlayerShow show;
        show.Name = kName;
        const struct {
            int ms;
            PlayerTransition transition;
            std::vector<PlayerMedia> media;
        } slides[] = {
            {2000, {}, {}},
            {4976, {"cut", "", 0}, {}},
            {3000,
             {"push", "left", 750},
             {{kName + "_media001.mp4", "video/mp4", 0, 0, 1, 1, 3000}}},
            {4000, {"newsflash", "", 500}, {{kName + "_media002.ogv", "video/ogg", 0, 0, 1, 1, 0}}},
            {800, {"wipe", "down", 0}, {{kName + "_media003.webm", "video/webm", 0, 0, 1, 1, 0}}},
        };
        for (std::size_t i = 0; i < std::size(slides); ++i) {
            PlayerSlide slide;
            slide.PictureFile = kName + "_slide000" + std::to_string(i + 1) + ".png";
            WriteBytes(tree.Transfer() / slide.PictureFile, "PNG");
            slide.AdvanceMs = slides[i].ms;
            slide.Transition = slides[i].transition;
            slide.Media = slides[i].media;
            show.Slides.push_back(slide);
        }
        // Builds on slide 1, one effect with the slide and two steps of a
        // person's clicks; slide 5's layer picture is missing.
        const std::string layer = kName + "_slide0001_layer01.png";
        WriteBytes(tree.Transfer() / layer, "PNG");
        show.Slides[0].Layers = {{layer, 10, 10, 0.1, 0.1, 0.2, 0.2, false}};
        show.Slides[0].Builds = {{0, 0, 0, 500, "entrance", "fade", "", 0},
                                 {0, 1, 0, 500, "emphasis", "spin", "", 360},
                                 {0, 2, 0, 500, "exit", "fly", "left", 0}};
        show.Slides[4].Layers = {{kName + "_slide0005_layer01.png", 10, 10, 0.1, 0.1, 0.2, 0.2}};
        show.Slides[4].Builds = {{0, 1, 0, 500, "entrance", "fade", "", 0}};
        for (const PlayerFile& file : PlayerFiles(show))
            WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
        WriteBytes(tree.Transfer() / (kName + "_media001.mp4"), "not really a film");
        WriteBytes(tree.Transfer() / (kName + "_media002.ogv"), "not really a film");
    }

    // The kiosk's settings are the test's: none unless `kioskDefaults`.
    BinaryRun Check(const std::string& path,
                    const std::string& kioskDefaults = "/nonexistent") const {
        return RunProgram(kCheckTool, {"--export", kName}, tree.WorkDir(),
                          {"PATH=" + path, "SLIDEPUB_KIOSK_DEFAULTS=" + kioskDefaults});
    }

    ProductTree tree;
};

TEST_F(CheckExportShow, EachSlideWithItsTimeTransitionAndVideos) {
    // Without ffprobe the videos are judged by their names and types.
    const BinaryRun run = Check("/nonexistent");
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    const std::string n = kShown;
    const std::vector<Line> lines = SlideLines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    const Line expected[] = {
        {"ok",
         "slide 1: 2 s, the deck names no transition: a cross-fade of 1 s once installed; builds: "
         "2 steps, 3 effects (fade, spin, fly)"},
        {"ok", "slide 2: 4.976 s, a cut"},
        {"ok", "slide 3: 3 s after a push-left of 0.75 s; video " + n +
                   "_media001.mp4 (video/mp4; its codecs unchecked: no ffprobe on PATH)"},
        {"warning", "slide 4: 4 s after a newsflash of 0.5 s, played as a fade; video " + n +
                        "_media002.ogv (video/ogg): a format no browser plays; the slide shows "
                        "its picture there"},
        // The player shows a slide a second at least.
        {"warning",
         "slide 5: 1 s after a wipe-down of 0.75 s; builds: 1 step, 1 effect (fade); "
         "the picture " +
             n +
             "_slide0005_layer01.png of its builds is not among the "
             "export's files: the slide shows without it; video " +
             n +
             "_media003.webm is not among the export's files: the slide shows its "
             "picture there"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].verdict, expected[i].verdict) << lines[i].text;
        EXPECT_EQ(lines[i].text, expected[i].text);
    }
    // The slides' five and their builds' two.
    EXPECT_NE(run.out.find("\nok      pictures: 7 in PNG, which every browser shows\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("19 checks: 17 ok, 2 warning, 0 FAILED, 0 skipped"), std::string::npos)
        << run.out;
}

// ffprobe looks into the files: a film that is no film cannot play, whatever
// its name says.
TEST_F(CheckExportShow, FfprobeJudgesTheVideosByWhatTheyHold) {
    if (!fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "no ffprobe";
    const BinaryRun run = Check("/usr/bin:/bin");
    const std::vector<Line> lines = SlideLines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[2].verdict, "warning");
    EXPECT_EQ(lines[2].text, "slide 3: 3 s after a push-left of 0.75 s; video " + kShown +
                                 "_media001.mp4: ffprobe finds no video it knows in it; the slide "
                                 "shows its picture there");

    // A playlist in a film's clothes, naming a film that plays: named as what
    // it is, and what it names is never read.
    const fs::path film = tree.Base() / "film.ts";
    ASSERT_EQ(RunProgram("/usr/bin/ffmpeg",
                         {"-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc=size=64x48",
                          "-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", film.string()},
                         tree.Base())
                  .exitStatus,
              0);
    WriteBytes(tree.Transfer() / (kName + "_media001.mp4"),
               "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:2,\nfile://" + film.string() +
                   "\n#EXT-X-ENDLIST\n");
    const std::vector<Line> after = SlideLines(Check("/usr/bin:/bin").out);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[2].verdict, "warning");
    EXPECT_EQ(after[2].text, "slide 3: 3 s after a push-left of 0.75 s; video " + kShown +
                                 "_media001.mp4: a playlist, and the files it names are never "
                                 "read; the slide shows its picture there");
}

// What the exporter passed over stands after the slides, a line each, as
// the exporter wrote it.
TEST_F(CheckExportShow, TheExportersNotesFollowTheSlides) {
    PlayerShow show;
    show.Name = kName;
    show.Slides.push_back({});
    show.Slides[0].PictureFile = kName + "_slide0001.png";
    show.Notes = {"passed over what no shown slide uses: Pictures/gone.png",
                  "slide 1: the stored picture <x> of an object is missing"};
    for (const PlayerFile& file : PlayerFiles(show))
        WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    const BinaryRun run = Check("/nonexistent");
    const std::regex note(R"(\n(ok|warning) +export: ([^\n]*))");
    std::vector<std::string> notes;
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), note);
         it != std::sregex_iterator(); ++it)
        notes.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]));
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "ok passed over what no shown slide uses: Pictures/gone.png",
                         "ok slide 1: the stored picture <x> of an object is missing"}))
        << run.out;
}

// WebP pictures against the browser the site names for its terminals in
// the kiosk's settings, and a picture missing from the export.
TEST_F(CheckExportShow, WebpPicturesAgainstTheTerminalsBrowser) {
    PlayerShow show;
    show.Name = kName;
    for (const char* picture : {"_slide0001.webp", "_slide0002.png", "_slide0003.webp"}) {
        PlayerSlide slide;
        slide.PictureFile = kName + picture;
        WriteBytes(tree.Transfer() / slide.PictureFile, "RIFF");
        show.Slides.push_back(slide);
    }
    for (const PlayerFile& file : PlayerFiles(show))
        WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    TempFolder etc;
    const std::string defaults = (etc.Path() / "slidepub-kiosk").string();
    const struct {
        const char* settings;  // nullptr: no such file
        const char* verdict;
        std::string line;
    } cases[] = {
        {nullptr, "ok",
         "2 in WebP, 1 in PNG; every current Chromium and Firefox ESR shows WebP (no terminal "
         "browser named by SLIDEPUB_KIOSK_BROWSER in " +
             defaults + ")"},
        {"SLIDEPUB_KIOSK_URL=file:///srv/terminal/Messe.htm\n", "ok",
         "2 in WebP, 1 in PNG; every current Chromium and Firefox ESR shows WebP (no terminal "
         "browser named by SLIDEPUB_KIOSK_BROWSER in " +
             defaults + ")"},
        {"SLIDEPUB_KIOSK_BROWSER=\"chromium 120\"\n", "ok",
         "2 in WebP, 1 in PNG; chromium 120, the terminals' browser named in " + defaults +
             ", shows WebP"},
        {"# old terminals\nSLIDEPUB_KIOSK_BROWSER='Firefox-ESR 60'\n", "warning",
         "2 in WebP, which firefox-esr 60, the terminals' browser named in " + defaults +
             ", does not show: those pictures stay empty there; export again with "
             "--picture-format png"},
        {"SLIDEPUB_KIOSK_BROWSER=firefox-esr\nSLIDEPUB_KIOSK_BROWSER=msie\n", "warning",
         "2 in WebP, which msie, the terminals' browser named in " + defaults +
             ", does not show: those pictures stay empty there; export again with "
             "--picture-format png"},
        {"SLIDEPUB_KIOSK_BROWSER=\"firefox-esr 115\"\n", "ok",
         "2 in WebP, 1 in PNG; firefox-esr 115, the terminals' browser named in " + defaults +
             ", shows WebP"},
        {"SLIDEPUB_KIOSK_BROWSER=\"kiosk\x1b]0;x 3\"\n", "warning",
         "2 in WebP; whether kiosk\\x1B]0;x 3, the terminals' browser named in " + defaults +
             ", shows WebP is not known (Chromium 32, Firefox 65, Safari 14 and later do): where "
             "it does not, export again with --picture-format png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings");
        fs::remove(defaults);
        if (c.settings) WriteBytes(defaults, c.settings);
        const BinaryRun run = Check("/nonexistent", defaults);
        const std::regex pictures(R"(\n(ok|warning) +pictures: ([^\n]*))");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(run.out, found, pictures)) << run.out;
        EXPECT_EQ(found[1], c.verdict);
        EXPECT_EQ(found[2], c.line);
        EXPECT_EQ(run.exitStatus, 0);  // a warning does not fail
    }
    // Slides in PNG alone, and builds whose layers are WebP: the layers
    // count.
    show.Slides.resize(1);
    show.Slides[0].PictureFile = kName + "_slide0002.png";
    show.Slides[0].Layers = {{kName + "_slide0001_layer01.webp", 10, 10, 0.1, 0.1, 0.2, 0.2}};
    WriteBytes(tree.Transfer() / show.Slides[0].Layers[0].PictureFile, "RIFF");
    for (const PlayerFile& file : PlayerFiles(show))
        WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    WriteBytes(defaults, "SLIDEPUB_KIOSK_BROWSER='firefox-esr 60'\n");
    const BinaryRun layers = Check("/nonexistent", defaults);
    EXPECT_NE(layers.out.find("\nwarning pictures: 1 in WebP, which firefox-esr 60, the "
                              "terminals' browser named in " +
                              defaults + ", does not show"),
              std::string::npos)
        << layers.out;

    show.Slides.assign(3, PlayerSlide());
    for (std::size_t i = 0; i < show.Slides.size(); ++i)
        show.Slides[i].PictureFile =
            kName + (i == 1 ? "_slide0002.png" : "_slide000" + std::to_string(i + 1) + ".webp");
    for (const PlayerFile& file : PlayerFiles(show))
        WriteBytes(tree.Transfer() / file.FileName, file.Bytes);
    fs::remove(tree.Transfer() / (kName + "_slide0003.webp"));
    const BinaryRun run = Check("/nonexistent");
    EXPECT_NE(run.out.find("\nwarning pictures: slide 3's picture " + kShown +
                           "_slide0003.webp is not among the export's files: the slide stays "
                           "empty\n"),
              std::string::npos)
        << run.out;
}

// Data that does not read as the player's is a show that never starts.
TEST_F(CheckExportShow, UnreadableSlideDataIsAWarning) {
    const fs::path script = tree.Transfer() / (kName + "_script.js");
    std::string bytes = ReadBytes(script);
    bytes.replace(bytes.find("transition: {"), 13, "transition: {{");
    WriteBytes(script, bytes);
    const BinaryRun run = Check("/nonexistent");
    const std::vector<Line> lines = SlideLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].verdict, "warning");
    EXPECT_EQ(lines[0].text,
              "slides: the player script's slide data (var g_slides) does not read as a player's "
              "data; the show does not start");
}

// The check's list of the transitions the player plays as they are is the
// player's own.
TEST(ShowData, PlayedTransitionsAreThePlayers) {
    const std::string player = ReadBytes(fs::path(SLIDEPUB_SOURCE_DIR) / "tools" / "exporter" /
                                         "player" / "script" / "transition_shapes.js");
    const std::size_t start = player.find("\nvar kTransitions = {");
    ASSERT_NE(start, std::string::npos);
    const std::string table = player.substr(start, player.find("\n};", start) - start);
    std::set<std::string> played;
    const std::regex entry(R"re(\n  "([a-z-]+)": \{directions)re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry);
         it != std::sregex_iterator(); ++it)
        played.insert((*it)[1]);
    EXPECT_EQ(played,
              std::set<std::string>(std::begin(kPlayedTransitions), std::end(kPlayedTransitions)));
}

}  // namespace
