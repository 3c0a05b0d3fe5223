// The installer under faults of its surroundings, end to end on the real
// binary, archiver and catalogue server: for each, the exit status, the log
// line and what the run left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include "fault_run.h"
#include "support/case_label.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_testing;
using namespace testing_support;

struct SignalCase {
    const char* label;
    int signal;
};

// Lets gtest show a parameter by its label in the test output.
void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.label;
}

class ArchiverKilled : public FaultRun, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ArchiverKilled, EndsTheRunWithTheSignalAndKeepsThePreparedExport) {
    const int signal = GetParam().signal;
    const std::string name = std::string("FLT Signal ") + GetParam().label;
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    tree.InstallStandInArchiver("kill -" + std::to_string(signal) + " $$\nexit 0\n");

    BinaryRun run = Run(name, "1");

    // The status is 128 plus the signal number, e.g. 128 + 9 = 137 for SIGKILL and 128 + 15 = 143
    // for SIGTERM; the log's compression error line ends with the same number.
    EXPECT_EQ(run.exitStatus, 128 + signal);
    EXPECT_EQ(run.out, "Programm beendet \n");
    EXPECT_EQ(LogAfterArguments(tree), "PP-Version 2003\r\nPP-Dateien modifiziert\r\n" +
                                           ArchiverLines(name, kExportLayout2003) +
                                           "Fehler beim Komprimieren der Dateien " +
                                           std::to_string(128 + signal) + "\r\n");
    // The prepared export waits for the next attempt; nothing was installed.
    EXPECT_EQ(ReadBytes(tree.Transfer() / PlayerScriptName(name, kExportLayout2003)),
              PatchedPlayerScriptBytes(kExportLayout2003));
    EXPECT_EQ(ReadBytes(tree.Transfer() / "start.html"), ExpectedLauncherBytes(name));
    EXPECT_EQ(ReadBytes(tree.Transfer() / "ExtPres.Orv"), ExpectedDescriptorBytes());
    // Only the template is left in the presentations folder: there is no archive and no picture.
    EXPECT_EQ(FolderNames(tree.Presentations()), std::vector<std::string>{"_Eigene.gif"});
    EXPECT_EQ(CatalogueRows(name, "1"), 0);
}

// Each of the three signals runs in its own instance of the fixture, so each gets a fresh tree.
INSTANTIATE_TEST_SUITE_P(Signals, ArchiverKilled,
                         ::testing::Values(SignalCase{"KILL", SIGKILL}, SignalCase{"TERM", SIGTERM},
                                           SignalCase{"SEGV", SIGSEGV}),
                         testing_support::CaseLabel{});

// Root writes everywhere, so the folder is made unusable by its shape. (A
// folder at the archive's name is refused before the archiver runs; see the
// hostile surroundings.)
enum class Obstacle { FolderIsAFile, FolderMissing };

struct ObstacleCase {
    const char* label;
    Obstacle obstacle;
    int archiverStatus;  // what Info-ZIP zip reports for it
};

void PrintTo(const ObstacleCase& c, std::ostream* out) {
    *out << c.label;
}

class PresentationsFolderUnusable : public FaultRun,
                                    public ::testing::WithParamInterface<ObstacleCase> {};

// The folder is broken only after the export is placed, so preparation succeeds and the failure
// comes at the archiver.
TEST_P(PresentationsFolderUnusable, ArchiverFailsAndNothingIsRegistered) {
    const ObstacleCase& c = GetParam();
    const std::string name = std::string("FLT Ablage ") + c.label;
    PlaceExport(tree.Transfer(), name, kExportLayout2000);
    // Both obstacles start by removing the folder; FolderIsAFile then writes a plain file at the
    // same path.
    switch (c.obstacle) {
        case Obstacle::FolderIsAFile:
            fs::remove_all(tree.Presentations());
            WriteBytes(tree.Presentations(), "not a folder");
            break;
        case Obstacle::FolderMissing:
            fs::remove_all(tree.Presentations());
            break;
    }

    BinaryRun run = Run(name, "2", true);

    // The run's exit status carries the archiver's status unchanged, 15 in both cases, and the log
    // line repeats it.
    EXPECT_EQ(run.exitStatus, c.archiverStatus) << run.err;
    // The archiver shares the console and tells its own reason in between.
    const std::string before =
        "DbConnect\nPP-Version 2000\nPP-Dateien modifiziert\nAufruf Zip-Programm\n";
    const std::string after = "Programm beendet \nFehler beim Komprimieren der Dateien " +
                              std::to_string(c.archiverStatus) + "\n";
    EXPECT_EQ(run.out.substr(0, before.size()), before) << run.out;
    // The size check comes first, because with a shorter output the start position would wrap
    // round and compare would throw out_of_range.
    EXPECT_TRUE(run.out.size() >= after.size() &&
                run.out.compare(run.out.size() - after.size(), after.size(), after) == 0)
        << run.out;
    EXPECT_EQ(LogAfterArguments(tree), "PP-Version 2000\r\nPP-Dateien modifiziert\r\n" +
                                           ArchiverLines(name, kExportLayout2000) +
                                           "Fehler beim Komprimieren der Dateien " +
                                           std::to_string(c.archiverStatus) + "\r\n");
    // Nothing was moved: every file of the export is still in place.
    for (const ExportFile& file : ExportFiles(name, kExportLayout2000)) {
        // The player script is skipped because, as the log's modification line shows, it was
        // already changed before the archiver ran.
        if (file.name == PlayerScriptName(name, kExportLayout2000)) continue;
        EXPECT_EQ(ReadBytes(tree.Transfer() / file.name), file.bytes) << file.name;
    }
    // The archiver failure stops the run before the picture is copied beside an archive.
    EXPECT_FALSE(fs::exists(tree.Presentations() / (name + ".gif")));
    EXPECT_EQ(CatalogueRows(name, "2"), 0);
}

// Both obstacles expect the same archiver status, 15, taken as given.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, PresentationsFolderUnusable,
    ::testing::Values(ObstacleCase{"FolderIsAFile", Obstacle::FolderIsAFile, 15},
                      ObstacleCase{"FolderMissing", Obstacle::FolderMissing, 15}),
    testing_support::CaseLabel{});

TEST_F(FaultRun, MissingLogFolderLeavesTheRunSilentAndComplete) {
    const std::string name = "FLT Ohne Log";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    // Removing the whole log folder leaves the run no place for its log file.
    fs::remove_all(tree.LogDir());

    BinaryRun run = Run(name, "3");

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "Programm beendet \n");
    EXPECT_EQ(run.err, "");
    // The run does not create the log folder again, yet the installation still completes in full.
    EXPECT_FALSE(fs::exists(tree.LogDir()));
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (name + ".exc")),
              ExpectedArchiveMembers(name, kExportLayout2003));
    // The picture is a byte-for-byte copy of the template that SetUp placed.
    EXPECT_EQ(ReadBytes(tree.Presentations() / (name + ".gif")), TemplatePicture());
    EXPECT_EQ(FolderNames(tree.Transfer()), std::vector<std::string>{});
    EXPECT_EQ(CatalogueRows(name, "3"), 1);
}

TEST_F(FaultRun, MissingSettingsFileFailsTheConnectBeforeAnythingIsTouched) {
    const std::string name = "FLT Ohne Einstellungen";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    // Without the settings file, the connect gets empty values, as the log line below shows.
    fs::remove(tree.SettingsFile());

    BinaryRun run = Run(name, "4");

    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_EQ(run.out, "Datenbankverbindung fehlgeschlagen, Fehler: -1\n");
    EXPECT_EQ(run.err, "");
    // Empty values all through, the empty password included, tell the
    // operator that no login was found.
    EXPECT_EQ(LogAfterArguments(tree),
              "DBSys: , User: , Passwort: , Net8: , Schema: OVSYSTEM\r\n\r\n"
              "DbConnect-Fehler -1   --> Abbruch\r\n");
    // Every export file, the player script included, is unchanged, because the run stopped before
    // preparing anything.
    for (const ExportFile& file : ExportFiles(name, kExportLayout2003))
        EXPECT_EQ(ReadBytes(tree.Transfer() / file.name), file.bytes) << file.name;
    EXPECT_FALSE(fs::exists(tree.Transfer() / "start.html"));
    // The failed run does not write a settings file of its own.
    EXPECT_FALSE(fs::exists(tree.SettingsFile()));
    EXPECT_EQ(FolderNames(tree.Presentations()), std::vector<std::string>{"_Eigene.gif"});
}

TEST_F(FaultRun, TwoPresentationsOneAfterTheOtherInTheSameTree) {
    // Both exports wait in the transfer folder before the first run.
    const std::string first = "FLT Erste Runde", second = "FLT Zweite Runde";
    // Both exports are placed first, so the first run must pick out its own files from among
    // another export's.
    PlaceExport(tree.Transfer(), first, kExportLayout2003);
    PlaceExport(tree.Transfer(), second, kExportLayout2000);

    // Run returns only with a finished run's result, so the second run starts after the first has
    // ended.
    BinaryRun one = Run(first, "5");
    BinaryRun two = Run(second, "5");

    EXPECT_EQ(one.exitStatus, 0) << tree.ReadLog();
    EXPECT_EQ(two.exitStatus, 0) << tree.ReadLog();
    // Each archive holds its own export only, with its own launcher page.
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (first + ".exc")),
              ExpectedArchiveMembers(first, kExportLayout2003));
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (second + ".exc")),
              ExpectedArchiveMembers(second, kExportLayout2000));
    // The names come in byte order, where '_' (0x5F) sorts after the capital letters, so the
    // template is last.
    EXPECT_EQ(
        FolderNames(tree.Presentations()),
        (std::vector<std::string>{"FLT Erste Runde.exc", "FLT Erste Runde.gif",
                                  "FLT Zweite Runde.exc", "FLT Zweite Runde.gif", "_Eigene.gif"}));
    EXPECT_EQ(FolderNames(tree.Transfer()), std::vector<std::string>{});
    EXPECT_EQ(CatalogueRows(first, "5"), 1);
    EXPECT_EQ(CatalogueRows(second, "5"), 1);

    // The log holds both runs, one after the other.
    const std::string log = tree.ReadLog();
    const std::size_t firstEnd =
        log.find("Pr\xE4sentation '" + first + "' installiert.\r\nProgramm-Ende\r\n");
    // The second run's start is found by its argument line.
    const std::size_t secondStart = log.find("Pr\xE4sentation: " + second + "\r\n");
    ASSERT_NE(firstEnd, std::string::npos) << log;
    ASSERT_NE(secondStart, std::string::npos) << log;
    // The second run's lines begin after the first run's end lines, so the two runs' logs do not
    // interleave.
    EXPECT_LT(firstEnd, secondStart);
    // Only the second run's part is compared in full; the first run's part is checked by its end
    // lines alone.
    EXPECT_EQ(LogAfterArguments(tree), ExpectedInstalledLog(second, kExportLayout2000));
}

}  // namespace
