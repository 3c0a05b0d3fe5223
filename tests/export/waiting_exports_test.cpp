// Exports waiting side by side in the transfer folder: which files belong to
// which, and where the pattern "<name>_*.*" of one would take another's.
#include "export/waiting_exports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using namespace testing_support;

// A folder with the files, "/" leading into a subfolder.
struct Folder {
    // Each file gets the single byte "x". Only the files' names and places matter to the functions
    // under test.
    explicit Folder(const std::vector<std::string>& files) {
        for (const std::string& file : files) WriteBytes(temp.Path() / file, "x");
    }
    // Ends in "/", the form in which every function below is given the folder.
    std::string Path() const { return temp.Path().string() + "/"; }
    TempFolder temp;
};

TEST(WaitingExports, EachIsKnownByItsPlayerScript) {
    // Only a player script makes an export here. "aws_script.js" names aws, "aws_2017_script.js"
    // names aws_2017 and "Alt-Dateien/script.js" names Alt. "Leer-Dateien" holds no script, and
    // "_script.js" would give the empty name, so neither counts.
    const Folder folder({"aws.htm", "aws_script.js", "aws_slide0001.png", "aws_slide0001.htm",
                         "aws_2017.htm", "aws_2017_script.js", "Alt.htm", "Alt-Dateien/script.js",
                         "Leer-Dateien/bild.png", "Fremd.txt", "_script.js"});
    // The expected list is in byte order, so "Alt", with a capital A (0x41), comes before "aws"
    // (0x61).
    EXPECT_EQ(WaitingExportNames(folder.Path()),
              (std::vector<std::string>{"Alt", "aws", "aws_2017"}));
}

// A name with a backslash is no name the installer takes, so no export waits
// under it, however its bytes would read as a Windows path; its files belong
// to the export whose name they begin with.
TEST(WaitingExports, NoneWaitsUnderANameWithABackslash) {
    // Read as a path, "aws_\x_script.js" would be the script in the folder "aws_".
    const Folder folder({"aws.htm", "aws_script.js", "aws_\\x_script.js", "aws_/x_script.js",
                         "aws_\\..\\Alt.htm", "Alt.htm", "Alt-Dateien/script.js",
                         "Alt\\y-Dateien/script.js"});
    const std::vector<std::string> exports = WaitingExportNames(folder.Path());
    EXPECT_EQ(exports, (std::vector<std::string>{"Alt", "aws"}));
    // Such a file still goes to "aws", the longest listed name it begins with, by the same rule
    // the next test sets out.
    EXPECT_EQ(ExportOwningFile(exports, "aws_\\x_script.js"), "aws");
    EXPECT_EQ(ExportOwningFile(exports, "aws_\\..\\Alt.htm"), "aws");
}

TEST(WaitingExports, AFileBelongsToTheLongestNameItCarries) {
    const std::vector<std::string> exports = {"Alt", "aws", "aws_2017"};
    // "aws_20170.png" has "0" after "aws_2017" where the other cases have "_", "." or "-", so it
    // goes to "aws". In "aws2.htm", "aws" is followed by "2", so the file belongs to no export.
    const std::pair<const char*, const char*> cases[] = {
        {"aws.htm", "aws"},
        {"aws_slide0001.png", "aws"},
        {"aws_2017.htm", "aws_2017"},
        {"aws_2017_slide0001.png", "aws_2017"},
        {"aws_20170.png", "aws"},
        {"Alt-Dateien", "Alt"},
        {"Alt.htm", "Alt"},
        {"aws2.htm", ""},
        {"Fremd.txt", ""},
    };
    for (const auto& [file, owner] : cases)
        EXPECT_EQ(ExportOwningFile(exports, file), owner) << file;
}

TEST(WaitingExports, ANameClashesWhenOnePatternTakesTheOthersFiles) {
    // Each case gives the waiting files, the name being exported, the clash expected, and the
    // other export and first file that show the clash; a case without a clash expects both strings
    // empty.
    const struct {
        const char* what;
        std::vector<std::string> files;
        const char* name;
        ExportClash clash;
        const char* other;
        const char* file;
    } cases[] = {
        {"its pattern takes a waiting export's files",
         {"aws_2017.htm", "aws_2017_script.js"},
         "aws",
         ExportClash::TakesOthersFiles,
         "aws_2017",
         "aws_2017.htm"},
        {"a waiting export's pattern takes its files",
         {"aws.htm", "aws_script.js"},
         "aws_2017",
         ExportClash::TakenByOther,
         "aws",
         "aws_2017.htm"},
        {"the same for a name that is the other's and an underscore",
         {"aws.htm", "aws_script.js"},
         "aws_",
         ExportClash::TakenByOther,
         "aws",
         "aws_.htm"},
        {"the 2000 layout packs only its folder",
         {"aws.htm", "aws-Dateien/script.js"},
         "aws_2017",
         ExportClash::None,
         "",
         ""},
        {"but its main page is taken as well",
         {"aws_2017.htm", "aws_2017-Dateien/script.js"},
         "aws",
         ExportClash::TakesOthersFiles,
         "aws_2017",
         "aws_2017-Dateien"},
        {"names without the underscore do not meet",
         {"aws.htm", "aws_script.js", "aws2017.htm", "aws2017_script.js"},
         "aws-2017",
         ExportClash::None,
         "",
         ""},
        {"its own waiting files are no clash",
         {"aws.htm", "aws_script.js"},
         "aws",
         ExportClash::None,
         "",
         ""},
        {"nor files of no export", {"aws_notiz.txt"}, "aws", ExportClash::None, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Folder folder(c.files);
        // For "aws", the pattern "aws_*.*" takes the waiting "aws_2017.htm". For "aws_2017", the
        // waiting aws's own pattern takes "aws_2017.htm", so the finding reports which side's
        // pattern reaches over.
        const ExportClashFinding finding = FindExportClash(folder.Path(), c.name);
        EXPECT_EQ(finding.Clash, c.clash);
        EXPECT_EQ(finding.OtherExport, c.other);
        EXPECT_EQ(finding.File, c.file);
    }
}

TEST(WaitingExports, OthersFilesInAPatternAreNamed) {
    const Folder folder({"aws.htm", "aws_script.js", "aws_slide0001.png", "aws_2017.htm",
                         "aws_2017_script.js", "aws_2017_slide0001.png"});
    // aws's own "aws_script.js" and "aws_slide0001.png" also match "aws_*.*", but only the other
    // export's files are listed.
    EXPECT_EQ(
        OthersFilesInPattern(folder.Path(), "aws"),
        (std::vector<std::string>{"aws_2017.htm", "aws_2017_script.js", "aws_2017_slide0001.png"}));
    // The pattern "aws_2017_*.*" reaches only aws_2017's own files, so nothing is listed.
    EXPECT_TRUE(OthersFilesInPattern(folder.Path(), "aws_2017").empty());
}

}  // namespace
