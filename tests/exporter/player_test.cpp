#include "player/player.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        show.Slides.push_back({name + "_slide00" + std::to_string(i) + ".png", 1920, 1080, 5 * i,
                               "Folie " + std::to_string(i)});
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
    big.Slides.resize(10000, {"X_p.png", 10, 10, 10, ""});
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
    EXPECT_EQ(changed,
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
    show.Slides[0].AdvanceSeconds = 0;  // "after no time at all" in the document
    show.Slides[2].AdvanceSeconds = 3600;
    for (bool endless : {false, true}) {
        show.Endless = endless;
        const std::string script = ByName(PlayerFiles(show))["Rundgang_script.js"];
        EXPECT_NE(script.find("seconds: 1, "), std::string::npos);
        EXPECT_NE(script.find("seconds: 10, "), std::string::npos);
        EXPECT_NE(script.find("seconds: 3600, "), std::string::npos);
        EXPECT_EQ(Occurrences(script, "\nvar g_endless = " +
                                          std::string(endless ? "true" : "false") + ";\n"),
                  1u);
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
        "broken \xC3 utf-8 \xFF\x80",             // bytes that are not UTF-8
        std::string("nul \0 and \x1B escape", 19),
    };
    for (const auto& text : hostile) {
        SCOPED_TRACE(text);
        PlayerShow show = ThreeSlides("Show & \"Tell\" </script>");
        show.Slides[0].Text = text;
        show.Slides[1].Text = text;
        show.Slides[1].PictureFile = "Show_\"><script>x</script>.png";
        for (const auto& file : PlayerFiles(show)) {
            SCOPED_TRACE(file.FileName);
            for (unsigned char byte : file.Bytes) {
                ASSERT_TRUE(byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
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

TEST(PlayerFilesTest, PagesReachEveryFileByAPercentEncodedRelativeUrl) {
    PlayerShow show = ThreeSlides("Rundgang #1 100%");
    show.Slides[0].PictureFile = "Rundgang #1 100%_slide001.png";
    const auto files = ByName(PlayerFiles(show));
    const std::string& main = files.at("Rundgang #1 100%.htm");
    EXPECT_NE(main.find("src=\"Rundgang%20%231%20100%25_slide001.png\""), std::string::npos);
    EXPECT_NE(main.find("<script src=\"Rundgang%20%231%20100%25_script.js\"></script>"),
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
