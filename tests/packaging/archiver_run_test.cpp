/*
 * Runs the export step's archiver command line through RunCommand inside the transfer folder of a
 * scratch product tree that has the real zip installed. unzip then checks that the archive holds
 * exactly the expected members. The files are also checked: packed files must be moved out by -m,
 * while look-alike files stay. Finally, FileFingerprint of the archive, reached by a relative path
 * from the working directory, must equal the reference fingerprint of its bytes. Three layouts
 * vary the file naming: an underscore prefix, a "-Dateien" folder, and a name with blanks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "packaging/command_runner.h"
#include "packaging/fingerprint.h"
#include "support/case_label.h"
#include "support/console_capture.h"
#include "support/product_tree.h"
#include "support/reference_md5.h"

namespace {

using testing_support::ConsoleCapture;
using testing_support::ProductTree;
using testing_support::ReadBytes;
using testing_support::ReferenceFingerprint;
using testing_support::RunProgram;
using testing_support::ScopedCurrentDirectory;
using testing_support::WriteBytes;

// The archiver command of the export step, as it builds it, run in the
// transfer folder with the real Info-ZIP zip.
struct ArchiveCase {
    // Printed by PrintTo as the case's description.
    const char* label;
    // The archive path in it must lead from the transfer folder to tree.Presentations(), where the
    // test looks for the result.
    const char* command;
    const char* archive;               // in the presentations folder
    std::vector<std::string> files;    // in the transfer folder before the run
    // Compared with unzip's listing only after sorting that listing, so it must itself be given
    // sorted.
    std::vector<std::string> members;  // sorted
    std::vector<std::string> left;     // files the archiver must not take
    // nullptr for the underscore layout, which has no folder.
    const char* emptiedFolder;         // an export folder that stays, emptied; or none
};

// googletest prints a parameter through this overload; only the label is printed, not the file
// vectors.
void PrintTo(const ArchiveCase& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveCommand : public testing::TestWithParam<ArchiveCase> {};

// A trailing newline adds no empty last line, because the loop stops once start passes the end.
// Empty text gives no lines, and "a\n\nb" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST_P(ArchiveCommand, PacksExactlyTheExportAndMovesItIntoTheArchive) {
    const ArchiveCase& row = GetParam();
    ProductTree tree;
    tree.InstallRealArchiver();
    for (const std::string& file : row.files)
        WriteBytes(tree.Transfer() / file, "content of " + file);
    for (const std::string& file : row.left) WriteBytes(tree.Transfer() / file, "not packed");

    CommandOutcome outcome;
    std::string console;
    {
        ScopedCurrentDirectory inTransfer(tree.Transfer());
        ConsoleCapture capture;
        outcome = RunCommand(row.command);
        console = capture.Finish();
    }
    EXPECT_EQ(outcome.End, CommandEnd::Exited);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(console, "");  // -q keeps the archiver silent

    std::filesystem::path archive = tree.Presentations() / row.archive;
    auto listing = RunProgram("/usr/bin/unzip", {"-Z1", archive.string()}, tree.Base());
    ASSERT_EQ(listing.exitStatus, 0) << listing.err;
    std::vector<std::string> members = Lines(listing.out);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, row.members);

    // Because of -m, each packed file must be gone. Look-alikes such as "Rundgang2.htm" and
    // "Other_script.js" match no name or pattern and must stay.
    for (const std::string& file : row.files)
        EXPECT_FALSE(std::filesystem::exists(tree.Transfer() / file)) << file << " not moved";
    for (const std::string& file : row.left)
        EXPECT_TRUE(std::filesystem::exists(tree.Transfer() / file)) << file << " taken";
    // -m removed the folder's files, but the folder itself stays behind.
    if (row.emptiedFolder != nullptr) {
        std::filesystem::path folder = tree.Transfer() / row.emptiedFolder;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }

    // The fingerprint the import sequence registers, from the working directory.
    ScopedCurrentDirectory inWorkDir(tree.WorkDir());
    // This relative path must reach, from WorkDir, the same archive that unzip just listed.
    EXPECT_EQ(FileFingerprint(std::string("..\\..\\Zusatzmodule\\ExternePraesentationen\\") +
                              row.archive),
              ReferenceFingerprint(row.archive, ReadBytes(archive)));
}

// In Layout2003, "Rundgang_frame" is expected in the archive even though it has no dot, so the
// "*.*" pattern must also take names without an extension.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ArchiveCommand,
    testing::Values(
        ArchiveCase{
            "Layout2003",
            R"(..\..\cgi-bin\zip.exe -q -m "..\..\Zusatzmodule\ExternePraesentationen\Rundgang.exc" "start.html" "ExtPres.Orv" "Rundgang.htm" "Rundgang_*.*")",
            "Rundgang.exc",
            {"start.html", "ExtPres.Orv", "Rundgang.htm", "Rundgang_script.js",
             "Rundgang_slide0001.htm", "Rundgang_frame"},
            {"ExtPres.Orv", "Rundgang.htm", "Rundgang_frame", "Rundgang_script.js",
             "Rundgang_slide0001.htm", "start.html"},
            {"Rundgang2.htm", "Other_script.js"},
            nullptr},
        ArchiveCase{
            "Layout2000",
            R"(..\..\cgi-bin\zip.exe -q -m "..\..\Zusatzmodule\ExternePraesentationen\Rundgang.exc" "start.html" "ExtPres.Orv" "Rundgang.htm" "Rundgang-Dateien\*.*")",
            "Rundgang.exc",
            {"start.html", "ExtPres.Orv", "Rundgang.htm", "Rundgang-Dateien/script.js",
             "Rundgang-Dateien/slide0001.htm", "Rundgang-Dateien/frame"},
            {"ExtPres.Orv", "Rundgang-Dateien/frame", "Rundgang-Dateien/script.js",
             "Rundgang-Dateien/slide0001.htm", "Rundgang.htm", "start.html"},
            {"Other.htm"},
            "Rundgang-Dateien"},
        ArchiveCase{
            "NameWithBlanks",
            R"(..\..\cgi-bin\zip.exe -q -m "..\..\Zusatzmodule\ExternePraesentationen\Mein Rundgang.exc" "start.html" "ExtPres.Orv" "Mein Rundgang.htm" "Mein Rundgang-Dateien\*.*")",
            "Mein Rundgang.exc",
            {"start.html", "ExtPres.Orv", "Mein Rundgang.htm", "Mein Rundgang-Dateien/bild 1.png",
             "Mein Rundgang-Dateien/slide0001.htm"},
            {"ExtPres.Orv", "Mein Rundgang-Dateien/bild 1.png",
             "Mein Rundgang-Dateien/slide0001.htm", "Mein Rundgang.htm", "start.html"},
            {"Mein.htm"},
            "Mein Rundgang-Dateien"}),
    testing_support::CaseLabel{});

}  // namespace
