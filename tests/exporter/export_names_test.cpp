// The export's file names, and what counts as an export already waiting.
#include "exporter/export/export_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using namespace testing_support;

TEST(ExportNames, NamesTheInstallerAccepts) {
    for (const std::string& name : std::vector<std::string>{
             "Rundgang", "Messe 2026", "Pr\xE4sentation", "a-b_c", std::string(200, 'x')})
        EXPECT_TRUE(IsAcceptableExportName(name)) << name;
    for (const std::string& name :
         std::vector<std::string>{"", "-x", "--help", "a/b", "a\\b", "a:b", "a*", "a?", "a\"b",
                                  "<a>", "a|b", ".", "..", "tab\tname", std::string(201, 'x')})
        EXPECT_FALSE(IsAcceptableExportName(name)) << name;
}

TEST(ExportNames, DefaultNameIsTheFileNameWithoutItsLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Messe.pptx", "Messe"},
        {"/srv/decks/Messe 2026.odp", "Messe 2026"},
        {"dir.v2/Rundgang.fodp", "Rundgang"},
        {"a.b.pdf", "a.b"},
        {"ohne", "ohne"},
        {".pptx", ".pptx"},
        {"-x.pptx", "-x"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(DefaultExportName(path), name) << path;
}

TEST(ExportNames, PicturesAreNamedAsTheInstallerPacksThem) {
    EXPECT_EQ(PictureFileName("Rundgang", 1), "Rundgang_slide0001.png");
    EXPECT_EQ(PictureFileName("Rundgang", 12345), "Rundgang_slide12345.png");
}

TEST(ExportNames, AnyFileOfEitherLayoutMeansAnExportIsWaiting) {
    TempFolder transfer;
    const std::string folder = transfer.Path().string() + "/";
    EXPECT_TRUE(WaitingExportFiles(folder, "Messe").empty());

    WriteBytes(transfer.Path() / "Messe2.htm", "");
    WriteBytes(transfer.Path() / "Messe-Neu.htm", "");
    WriteBytes(transfer.Path() / "Fremd.txt", "");
    EXPECT_TRUE(WaitingExportFiles(folder, "Messe").empty());

    const std::vector<std::vector<std::string>> layouts = {{"Messe.htm"},
                                                           {"Messe_script.js"},
                                                           {"Messe_slide0001.png"},
                                                           {"Messe_files/x"},
                                                           {"Messe-Dateien/script.js"}};
    for (const auto& files : layouts) {
        TempFolder other;
        for (const std::string& file : files) WriteBytes(other.Path() / file, "");
        const std::string first = files[0].substr(0, files[0].find('/'));
        EXPECT_EQ(WaitingExportFiles(other.Path().string() + "/", "Messe"),
                  std::vector<std::string>{first});
    }
}

// Another export whose name begins with this one and "_" waits beside it:
// its files are not this one's, but the two may not wait together.
TEST(ExportNames, AnotherExportInTheWayIsNamedWithItsFile) {
    TempFolder transfer;
    const std::string folder = transfer.Path().string() + "/";
    for (const char* file : {"aws_2017.htm", "aws_2017_script.js", "Messe.htm", "Messe_script.js"})
        WriteBytes(transfer.Path() / file, "");
    EXPECT_TRUE(WaitingExportFiles(folder, "aws").empty());

    const struct {
        const char* name;
        WaitingObstacle obstacle;
        const char* file;
        const char* other;
        const char* message;
    } cases[] = {
        {"Messe", WaitingObstacle::Waiting, "Messe.htm", "",
         "slidepub-export: an export named 'Messe' is already waiting in T/ (Messe.htm); nothing "
         "written\n"},
        {"aws", WaitingObstacle::TakesOthersFiles, "aws_2017.htm", "aws_2017",
         "slidepub-export: the name 'aws' would take the export 'aws_2017' waiting in T/ along "
         "(its files aws_*.* include aws_2017.htm); install or remove 'aws_2017' first, or choose "
         "another name; nothing written\n"},
        {"Messe_Neu", WaitingObstacle::TakenByOther, "Messe_Neu.htm", "Messe",
         "slidepub-export: the export 'Messe' waiting in T/ would take this one along (its files "
         "Messe_*.* include Messe_Neu.htm); install or remove 'Messe' first, or choose another "
         "name; nothing written\n"},
        {"aws2", WaitingObstacle::None, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WaitingFinding finding = FindWaitingObstacle(folder, c.name);
        EXPECT_EQ(finding.Obstacle, c.obstacle);
        EXPECT_EQ(finding.File, c.file);
        EXPECT_EQ(finding.OtherExport, c.other);
        EXPECT_EQ(WaitingMessage(finding, c.name, "T/"), c.message);
    }
}

}  // namespace
