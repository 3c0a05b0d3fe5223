#include "exporter/player/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "export/line_list.h"
#include "export/script_patches.h"

namespace {

// The lines the installer's first patch set looks for, and the second's.
const std::vector<std::string> kSet1Lines = {
    "    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = false;",
    "var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0;",
    " if(\t!IsFramesMode() ) EndShow()"};
const std::vector<std::string> kSet2Lines = {
    "    g_scaleHyperlinks = false, g_allowAdvOnClick = 0, g_showInBrowser = 0, gLoopCont = 1, "
    "gUseSldTimings = 1;",
    "\t\t\tEndShow()"};

PlayerShow ThreeSlides(const std::string& name = "Rundgang") {
    PlayerShow show;
    show.Name = name;
    for (int i = 1; i <= 3; ++i) {
        PlayerSlide slide;
        slide.PictureFile = name + "_slide00" + std::to_string(i) + ".png";
        slide.WidthPx = 1920;
        slide.HeightPx = 1080;
        slide.AdvanceMs = 5000 * i;
        slide.Title = "Folie " + std::to_string(i);
        slide.Text = slide.Title + "\nDer ganze Text der Folie";
        show.Slides.push_back(slide);
    }
    return show;
}

std::map<std::string, std::string> ByName(const std::vector<PlayerFile>& files) {
    std::map<std::string, std::string> byName;
    for (const auto& file : files) byName[file.FileName] = file.Bytes;
    return byName;
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The show's data at the head of the script, without the player's code.
std::string DataOf(const std::string& script) {
    return script.substr(0, script.find("\nvar g_show,"));
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PlayerFilesTest, NamesTheMainPageTheScriptAndOnePlainPagePerSlide) {
    const auto files = PlayerFiles(ThreeSlides());
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"Rundgang.htm", "Rundgang_script.js",
                                               "Rundgang_slide0001.htm", "Rundgang_slide0002.htm",
                                               "Rundgang_slide0003.htm"}));

    // Past 9999 slides the number grows a digit rather than repeat a name.
    PlayerShow big;
    big.Name = "X";
    PlayerSlide picture;
    picture.PictureFile = "X_p.png";
    big.Slides.resize(10000, picture);
    const auto bigFiles = PlayerFiles(big);
    ASSERT_EQ(bigFiles.size(), 10002u);
    EXPECT_EQ(bigFiles[2].FileName, "X_slide0001.htm");
    EXPECT_EQ(bigFiles.back().FileName, "X_slide10000.htm");
}

TEST(PlayerFilesTest, ScriptHoldsTheFirstPatchSetOnceEachAsWholeLinesAndNoneOfTheSecond) {
    const std::string script = ByName(PlayerFiles(ThreeSlides()))["Rundgang_script.js"];
    EXPECT_EQ(script.find('\r'), std::string::npos);
    const auto lines = Lines(script);
    for (const auto& searched : kSet1Lines) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), searched), 1) << searched;
        EXPECT_EQ(Occurrences(script, searched), 1u) << searched;
    }
    for (const auto& searched : kSet2Lines)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), searched), 0) << searched;
}

// The installer's own patches, applied as it applies them, change exactly
// the three lines and leave a script that a second run does not change.
TEST(PlayerFilesTest, InstallerPatchesRewriteExactlyTheThreeLines) {
    const std::string script = ByName(PlayerFiles(ThreeSlides()))["Rundgang_script.js"];
    LineList list = Lines(script);
    const std::vector<std::string> before = list;
    PatchScriptSet1(list);
    PatchScriptSet2(list);

    std::vector<std::string> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != list[i]) changed.push_back(list[i]);
    EXPECT_EQ(
        changed,
        (std::vector<std::string>{
            "    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = true;",
            "var g_hasTrans = true, g_autoTrans = true, g_transSecs = 0;",
            " if( !IsFramesMode() ) GoToFirst()"}));

    const std::vector<std::string> patched = list;
    PatchScriptSet1(list);
    PatchScriptSet2(list);
    EXPECT_EQ(list, patched);
}

TEST(PlayerFilesTest, SlideDataCarriesTimesAndTheEndlessFlag) {
    PlayerShow show = ThreeSlides();
    show.Slides[0].AdvanceMs = 0;  // "after no time at all" in the document
    show.Slides[1].AdvanceMs = 4976;
    show.Slides[2].AdvanceMs = 3600000;
    for (bool endless : {false, true}) {
        show.Endless = endless;
        const std::string script = ByName(PlayerFiles(show))["Rundgang_script.js"];
        EXPECT_NE(script.find("ms: 1000, "), std::string::npos);
        EXPECT_NE(script.find("ms: 4976, "), std::string::npos);
        EXPECT_NE(script.find("ms: 3600000, "), std::string::npos);
        EXPECT_EQ(Occurrences(script, "\nvar g_endless = " +
                                          std::string(endless ? "true" : "false") + ";\n"),
                  1u);
    }
}

// What the deck says of each slide's transition and videos reaches the
// script; a duration out of all reason is bounded, and a video the player
// could not fetch from the transfer folder itself is left out.
TEST(PlayerFilesTest, SlideDataCarriesTransitionsAndOnlyVideosOfTheExport) {
    PlayerShow show = ThreeSlides();
    show.Slides[0].Transition = {"push", "left", 0};
    show.Slides[1].Transition = {"wheel", "8", -5};
    show.Slides[2].Transition = {"newsflash", "", 2147483647};
    const PlayerMedia plain{"Rundgang_media001.mp4", "video/mp4", 0.25, 0.1, 0.5, 1.0 / 3, 12000};
    show.Slides[0].Media = {plain};
    for (const char* outside : {"", ".", "..", "../other.mp4", "sub/x.mp4", "..\\x.mp4"}) {
        PlayerMedia media = plain;
        media.File = outside;
        show.Slides[1].Media.push_back(media);
    }
    PlayerMedia noFrame = plain;
    noFrame.Width = 0;
    PlayerMedia notANumber = plain;
    notANumber.Left = std::numeric_limits<double>::quiet_NaN();
    PlayerMedia withBlank = plain;
    withBlank.File = "Rundgang #2_media002.webm";
    withBlank.MimeType = "video/webm";
    show.Slides[2].Media = {noFrame, notANumber, withBlank};

    const std::string script = ByName(PlayerFiles(show))["Rundgang_script.js"];
    EXPECT_NE(script.find("transition: {type: \"push\", direction: \"left\", ms: 0},\n"
                          "   media: [{file: \"Rundgang_media001.mp4\", type: \"video\\u002Fmp4\", "
                          "left: 0.25, top: 0.1, width: 0.5, height: 0.3333333333333333, "
                          "ms: 12000}]}"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("transition: {type: \"wheel\", direction: \"8\", ms: 0},\n   media: []}"),
              std::string::npos);
    EXPECT_NE(script.find("transition: {type: \"newsflash\", direction: \"\", ms: 60000},\n"
                          "   media: [{file: \"Rundgang%20%232_media002.webm\", type: "
                          "\"video\\u002Fwebm\", left: 0.25,"),
              std::string::npos);
    EXPECT_EQ(Occurrences(script, "{file: "), 2u);
}

// The picture's alternative text is the slide's short title (its number
// where it has none); the whole text is the plain page's, and never goes
// into the script every terminal downloads.
TEST(PlayerFilesTest, TitlesNameThePicturesAndThePlainPagesCarryTheWholeText) {
    PlayerShow show = ThreeSlides();
    show.Slides[0].Text = "Folie 1\n" + std::string(20000, 'x');
    show.Slides[1].Title = " ";
    const auto files = ByName(PlayerFiles(show));
    const std::string& main = files.at("Rundgang.htm");
    EXPECT_NE(main.find("alt=\"Folie 1\""), std::string::npos);
    EXPECT_EQ(main.find("xxxx"), std::string::npos);
    const std::string& script = files.at("Rundgang_script.js");
    EXPECT_NE(script.find("title: \"Folie 1\""), std::string::npos);
    EXPECT_EQ(script.find("xxxx"), std::string::npos);
    EXPECT_EQ(script.find("Der ganze Text"), std::string::npos);
    const std::string& first = files.at("Rundgang_slide0001.htm");
    EXPECT_NE(first.find("alt=\"Folie 1\""), std::string::npos);
    EXPECT_NE(first.find("<p>" + std::string(20000, 'x') + "</p>"), std::string::npos);
    const std::string& second = files.at("Rundgang_slide0002.htm");
    EXPECT_NE(second.find("alt=\"Folie 2 von 3\""), std::string::npos);
    EXPECT_NE(second.find("<p>Der ganze Text der Folie</p>"), std::string::npos);
}

// The pages say the deck's language, and none where it is unknown or not a
// language tag; the player's own German texts say theirs. No terminal
// browser is to offer a translation of the show.
TEST(PlayerFilesTest, PagesSayTheDecksLanguageAndTheShowIsNotTranslated) {
    const struct {
        const char* language;
        const char* html;
    } cases[] = {
        {"de-DE", "<html lang=\"de-DE\""},
        {"en", "<html lang=\"en\""},
        {"", "<html"},
        {"en\" onload=\"x", "<html"},
        {"-", "<html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        PlayerShow show = ThreeSlides();
        show.Language = c.language;
        const auto files = ByName(PlayerFiles(show));
        const std::string& main = files.at("Rundgang.htm");
        const std::string& plain = files.at("Rundgang_slide0001.htm");
        EXPECT_NE(main.find(std::string(c.html) + " translate=\"no\">"), std::string::npos);
        EXPECT_NE(plain.find(std::string(c.html) + ">"), std::string::npos);
        EXPECT_NE(main.find("<meta name=\"google\" content=\"notranslate\">"), std::string::npos);
        EXPECT_NE(main.find("<div id=\"controls\" lang=\"de\""), std::string::npos);
        EXPECT_NE(plain.find("<nav lang=\"de\">"), std::string::npos);
        EXPECT_EQ(main.find("onload=\""), std::string::npos);
    }
}

// Everything from the document is escaped where it lands: page text,
// attribute, script string, URL. Each hostile text must leave the files
// plain ASCII, with one script element and no stray markup.
TEST(PlayerFilesTest, DocumentTextCannotBreakOutOfPageOrScript) {
    const std::vector<std::string> hostile = {
        "</script><script>alert(1)</script>",
        "\"' onerror=\"alert(1)",
        "a & b < c > d",
        "back\\slash \\u0041 \\",
        "line\nbreak\r\nand\xE2\x80\xA8separator\xE2\x80\xA9",
        "<!-- comment --> ]]> <![CDATA[",
        "Pr\xC3\xA4sentation \xF0\x9F\x98\x80",  // UTF-8 umlaut and an emoji
        "broken \xC3 utf-8 \xFF\x80",            // bytes that are not UTF-8
        std::string("nul \0 and \x1B escape", 19),
    };
    for (const auto& text : hostile) {
        SCOPED_TRACE(text);
        PlayerShow show = ThreeSlides("Show & \"Tell\" </script>");
        show.Slides[0].Text = text;
        show.Slides[1].Text = text;
        show.Slides[1].Title = text;
        show.Slides[2].Title = text;
        show.Slides[1].PictureFile = "Show_\"><script>x</script>.png";
        show.Slides[1].Transition = {text, text, 0};
        show.Slides[1].Media = {{text, text}};
        // On slide 1 too, whose layers the main page carries.
        show.Slides[0].Layers = {{text, 10, 10, 0, 0, 0.5, 0.5, true}};
        show.Slides[0].Builds = {{0, 1, 0, 500, text, text, text, 0}};
        show.Language = text;
        for (const auto& file : PlayerFiles(show)) {
            SCOPED_TRACE(file.FileName);
            for (unsigned char byte : file.Bytes) {
                ASSERT_TRUE(byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F))
                    << int(byte);
            }
            EXPECT_EQ(file.Bytes.find("alert(1)</script>"), std::string::npos);
            EXPECT_EQ(file.Bytes.find("onerror=\""), std::string::npos);
            EXPECT_EQ(file.Bytes.find("<script>"), std::string::npos);
            EXPECT_EQ(file.Bytes.find("<!--"), std::string::npos);
            if (file.FileName.ends_with(".js")) {
                EXPECT_EQ(file.Bytes.find("</"), std::string::npos);
            } else {
                EXPECT_LE(Occurrences(file.Bytes, "<script"), 1u);
                EXPECT_LE(Occurrences(file.Bytes, "</script>"), 1u);
            }
        }
    }
}

// Slide 2 of ThreeSlides with two layers: the first flies in with the
// slide, the second (on screen from the start) grows with the first click
// and is wiped away with the second.
PlayerShow WithBuilds() {
    PlayerShow show = ThreeSlides();
    PlayerSlide& slide = show.Slides[1];
    slide.Layers = {{"Rundgang_slide0002_layer01.png", 480, 270, 0.125, 0.25, 0.25, 0.25, false},
                    {"Rundgang_slide0002_layer02.png", 960, 135, 0.5, 0.75, 0.5, 0.125, true}};
    slide.Builds = {{0, 0, 0, 500, "entrance", "fly", "left", 0},
                    {1, 1, 0, 1000, "emphasis", "grow", "", 1.5},
                    {1, 2, 250, 750, "exit", "wipe", "bottom", 0}};
    show.StepMs = 3000;
    return show;
}

const char kSlide2Builds[] =
    ",\n   layers: [{picture: \"Rundgang_slide0002_layer01.png\", width: 480, height: 270, "
    "left: 0.125, top: 0.25, right: 0.375, bottom: 0.5, start: false},\n"
    "    {picture: \"Rundgang_slide0002_layer02.png\", width: 960, height: 135, left: 0.5, "
    "top: 0.75, right: 1, bottom: 0.875, start: true}],\n"
    "   builds: [{layer: 0, step: 0, at: 0, ms: 500, effect: \"entrance\", kind: \"fly\", "
    "direction: \"left\", amount: 0},\n"
    "    {layer: 1, step: 1, at: 0, ms: 1000, effect: \"emphasis\", kind: \"grow\", "
    "direction: \"\", amount: 1.5},\n"
    "    {layer: 1, step: 2, at: 250, ms: 750, effect: \"exit\", kind: \"wipe\", "
    "direction: \"bottom\", amount: 0}]";

// The layers and builds go into the data of the slide that has them, and
// the step time into the show's, after its slides; everything else of the
// export is byte for byte what a show without builds has.
TEST(PlayerFilesTest, BuildsAreDataOfTheirSlideAloneAndLeaveTheRestOfTheExportAsItWas) {
    const auto plain = ByName(PlayerFiles(ThreeSlides()));
    const auto built = ByName(PlayerFiles(WithBuilds()));
    std::string script = plain.at("Rundgang_script.js");
    EXPECT_EQ(DataOf(script).find("layers:"), std::string::npos);
    EXPECT_EQ(DataOf(script).find("g_stepMs"), std::string::npos);
    const std::string slide2 =
        "title: \"Folie 2\",\n   transition: {type: \"\", direction: "
        "\"\", ms: 0},\n   media: []";
    ASSERT_NE(script.find(slide2), std::string::npos);
    script.insert(script.find(slide2) + slide2.size(), kSlide2Builds);
    const std::string slideOf = "var g_slideOf = \"Folie %d von %d\";\n";
    ASSERT_NE(script.find(slideOf), std::string::npos);
    script.insert(script.find(slideOf) + slideOf.size(), "var g_stepMs = 3000;\n");
    EXPECT_EQ(built.at("Rundgang_script.js"), script);
    for (const char* name : {"Rundgang.htm", "Rundgang_slide0001.htm", "Rundgang_slide0003.htm"})
        EXPECT_EQ(built.at(name), plain.at(name)) << name;
    EXPECT_NE(built.at("Rundgang_slide0002.htm"), plain.at("Rundgang_slide0002.htm"));
}

// The plain page shows the slide as its builds leave it: the layers on
// screen at the end over its picture, grown and turned as they last are.
TEST(PlayerFilesTest, ThePlainPageShowsTheSlideAsItsBuildsEndIt) {
    PlayerShow show = WithBuilds();
    show.Slides[1].Layers.push_back(
        {"Rundgang_slide0002_layer03.png", 10, 10, 0.75, 0, 0.25, 0.25, true});
    show.Slides[1].Builds.push_back({2, 1, 0, 500, "emphasis", "grow", "", 2});
    show.Slides[1].Builds.push_back({2, 2, 0, 500, "emphasis", "spin", "", 0});
    show.Slides[1].Builds.push_back({2, 2, 0, 500, "emphasis", "spin", "", -90});
    show.Slides[1].Builds.push_back({2, 2, 0, 500, "emphasis", "pulse", "", 0});
    const std::string page = ByName(PlayerFiles(show)).at("Rundgang_slide0002.htm");
    EXPECT_NE(page.find("<div style=\"position: relative; width: fit-content; max-width: 100%; "
                        "margin: 0 auto\"><img src=\"Rundgang_slide002.png\" width=\"1920\" "
                        "height=\"1080\" alt=\"Folie 2\">"
                        "<img src=\"Rundgang_slide0002_layer01.png\" alt=\"\" style=\"position: "
                        "absolute; left: 12.5%; top: 25%; width: 25%; height: 25%\">"
                        "<img src=\"Rundgang_slide0002_layer03.png\" alt=\"\" style=\"position: "
                        "absolute; transform: scale(2) rotate(270deg); left: 75%; top: 0%; "
                        "width: 25%; height: 25%\"></div>\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("layer02"), std::string::npos);
}

// The main page stands for the show until the script runs: slide 1's
// layers that are on screen at its start lie over its picture there,
// named by their place in the data, which the player takes them over by.
TEST(PlayerFilesTest, TheMainPageCarriesSlideOnesLayersOnScreenAtItsStart) {
    PlayerShow show = WithBuilds();
    std::swap(show.Slides[0], show.Slides[1]);
    const std::string main = ByName(PlayerFiles(show)).at("Rundgang.htm");
    EXPECT_NE(main.find("alt=\"Folie 2\" draggable=\"false\"><img data-layer=\"1\" "
                        "draggable=\"false\" src=\"Rundgang_slide0002_layer02.png\" alt=\"\" "
                        "style=\"position: absolute; object-fit: fill; left: 50%; top: 75%; "
                        "width: 50%; height: 12.5%\"></div></div>"),
              std::string::npos)
        << main;
    EXPECT_EQ(main.find("layer01"), std::string::npos);
}

// Layers the player could not fetch from the transfer folder or place are
// left out with their builds, and the builds of the rest renumbered; times
// out of all reason are bounded, and the steps come in their order.
TEST(PlayerFilesTest, BuildDataHoldsOnlyWhatThePlayerCanPlay) {
    PlayerShow show = ThreeSlides();
    const PlayerLayer good{"Rundgang_layer.png", 10, 10, 0.25, 0.25, 0.5, 0.5, false};
    PlayerLayer outside = good, noName = good, noSize = good, notANumber = good;
    outside.PictureFile = "../Rundgang_layer.png";
    noName.PictureFile = "";
    noSize.Height = 0;
    notANumber.Left = std::numeric_limits<double>::infinity();
    show.Slides[0].Layers = {outside, good, noName, noSize, notANumber, good};
    show.Slides[0].Builds = {{0, 1, 0, 500, "entrance", "fade", "", 0},
                             {5, 2, 0, 500, "entrance", "fade", "", 0},
                             {1, -3, -5, -1, "entrance", "fly", "", 0},
                             {1, 1, 1000000000, 1000000000, "emphasis", "grow", "",
                              std::numeric_limits<double>::quiet_NaN()},
                             {6, 1, 0, 500, "entrance", "fade", "", 0},
                             {-1, 1, 0, 500, "entrance", "fade", "", 0}};
    // A slide whose every layer is left out shows as one without builds.
    show.Slides[2].Layers = {noName};
    show.Slides[2].Builds = {{0, 1, 0, 500, "entrance", "fade", "", 0}};
    for (const auto& [stepMs, written] :
         {std::pair{-1, "0"}, std::pair{2000, "2000"}, std::pair{2147483647, "3600000"}}) {
        show.StepMs = stepMs;
        const std::string script = DataOf(ByName(PlayerFiles(show)).at("Rundgang_script.js"));
        EXPECT_EQ(Occurrences(script, "{picture: \"Rundgang_layer.png\""), 2u);
        EXPECT_EQ(Occurrences(script, "layers: ["), 1u);
        EXPECT_NE(script.find("   builds: [{layer: 0, step: 0, at: 0, ms: 0, effect: \"entrance\", "
                              "kind: \"fly\", direction: \"\", amount: 0},\n"
                              "    {layer: 0, step: 1, at: 600000, ms: 60000, effect: "
                              "\"emphasis\", kind: \"grow\", direction: \"\", amount: 0},\n"
                              "    {layer: 1, step: 2, at: 0, ms: 500, effect: \"entrance\", "
                              "kind: \"fade\", direction: \"\", amount: 0}]}"),
                  std::string::npos)
            << script;
        EXPECT_NE(script.find("\nvar g_stepMs = " + std::string(written) + ";\n"),
                  std::string::npos);
    }
    show.Slides[0].Layers = {noSize};
    EXPECT_EQ(DataOf(ByName(PlayerFiles(show)).at("Rundgang_script.js")).find("g_stepMs"),
              std::string::npos);
}

TEST(PlayerFilesTest, PagesReachEveryFileByAPercentEncodedRelativeUrl) {
    PlayerShow show = ThreeSlides("Rundgang #1 100%");
    show.Slides[0].PictureFile = "Rundgang #1 100%_slide001.png";
    const auto files = ByName(PlayerFiles(show));
    const std::string& main = files.at("Rundgang #1 100%.htm");
    EXPECT_NE(main.find("src=\"Rundgang%20%231%20100%25_slide001.png\""), std::string::npos);
    EXPECT_NE(main.find("<script data-player=\"Rundgang%20%231%20100%25_script.js\">"),
              std::string::npos);
    const std::string& second = files.at("Rundgang #1 100%_slide0002.htm");
    EXPECT_NE(second.find("href=\"Rundgang%20%231%20100%25_slide0001.htm\""), std::string::npos);
    EXPECT_NE(second.find("href=\"Rundgang%20%231%20100%25_slide0003.htm\""), std::string::npos);
    EXPECT_NE(second.find("href=\"Rundgang%20%231%20100%25.htm#2\""), std::string::npos);
    // Nothing outside the export folder: no scheme, no absolute path.
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(bytes.find("://"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("src=\"/"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("href=\"/"), std::string::npos) << name;
    }
}

TEST(PlayerFilesTest, PlainPagesLinkOnlyToSlidesThatExist) {
    const auto files = ByName(PlayerFiles(ThreeSlides()));
    const std::string& first = files.at("Rundgang_slide0001.htm");
    const std::string& last = files.at("Rundgang_slide0003.htm");
    EXPECT_EQ(first.find("rel=\"prev\""), std::string::npos);
    EXPECT_NE(first.find("rel=\"next\""), std::string::npos);
    EXPECT_NE(last.find("rel=\"prev\""), std::string::npos);
    EXPECT_EQ(last.find("rel=\"next\""), std::string::npos);
    EXPECT_EQ(first.find("<script"), std::string::npos);
    EXPECT_NE(first.find("<p>Folie 1</p>"), std::string::npos);
}

}  // namespace
