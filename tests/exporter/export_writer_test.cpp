// Putting an export in place: all of it, in order, or nothing at all.
#include "exporter/export/export_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/folder_lock.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FolderNames;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

class ExportWriter : public ::testing::Test {
  protected:
    std::string Folder() const { return transfer.Path().string() + "/"; }
    TempFolder transfer, work;
};

TEST_F(ExportWriter, WritesEveryFileFromBytesOrACopy) {
    WriteBytes(work.Path() / "picture.png", std::string(200000, '\x89'));
    const std::vector<ExportFile> files = {
        {"Messe_slide0001.png", "", (work.Path() / "picture.png").string()},
        {"Messe.htm", "<html></html>\n", ""},
        {"Messe_script.js", "g_showInBrowser = false;\n", ""}};
    ASSERT_EQ(WriteExport(Folder(), "Messe", files, "waiting\n"), WriteOutcome::Written);
    EXPECT_EQ(FolderNames(transfer.Path()),
              (std::vector<std::string>{"Messe.htm", "Messe_script.js", "Messe_slide0001.png"}));
    EXPECT_EQ(ReadBytes(transfer.Path() / "Messe_slide0001.png"), std::string(200000, '\x89'));
    EXPECT_EQ(ReadBytes(transfer.Path() / "Messe.htm"), "<html></html>\n");
}

TEST_F(ExportWriter, AFailureLeavesTheFolderAsItWas) {
    WriteBytes(transfer.Path() / "Fremd.txt", "not ours");
    fs::create_directory(transfer.Path() / "Ordner");
    const std::vector<std::vector<ExportFile>> cases = {
        // A picture that cannot be read: nothing is renamed.
        {{"Messe.htm", "<html></html>\n", ""},
         {"Messe_slide0001.png", "", (work.Path() / "fehlt.png").string()},
         {"Messe_script.js", "script\n", ""}},
        // A rename that fails after others succeeded: those go again.
        {{"Messe.htm", "<html></html>\n", ""},
         {"Messe_slide0001.png", "png", ""},
         {"Ordner", "in the way\n", ""},
         {"Messe_script.js", "script\n", ""}},
    };
    for (const auto& files : cases) {
        EXPECT_EQ(WriteExport(Folder(), "Messe", files, "waiting\n"), WriteOutcome::WriteFailed);
        EXPECT_EQ(FolderNames(transfer.Path()), (std::vector<std::string>{"Fremd.txt", "Ordner"}));
        EXPECT_TRUE(fs::is_empty(transfer.Path() / "Ordner"));
    }
}

TEST_F(ExportWriter, AnExportWaitingOrNoFolderIsRefused) {
    const std::vector<ExportFile> files = {{"Messe_script.js", "new\n", ""}};
    WriteBytes(transfer.Path() / "Messe_script.js", "old\n");
    EXPECT_EQ(WriteExport(Folder(), "Messe", files, "waiting\n"), WriteOutcome::Waiting);
    EXPECT_EQ(ReadBytes(transfer.Path() / "Messe_script.js"), "old\n");
    EXPECT_EQ(WriteExport(Folder() + "fehlt/", "Messe", files, "waiting\n"),
              WriteOutcome::FolderMissing);
}

// A stop may come at any step: while the files are staged, or between the
// renames, up to the script's. Each case stops at another question and must
// leave the folder as it was, another export beside it untouched; a stop
// that comes once the script is in place is too late to take it back.
TEST_F(ExportWriter, AStopAtAnyStepLeavesTheFolderAsItWas) {
    WriteBytes(work.Path() / "picture.png", std::string(300000, '\x89'));
    WriteBytes(transfer.Path() / "Fremd.htm", "<html></html>\n");
    WriteBytes(transfer.Path() / "Fremd_script.js", "other\n");
    const std::vector<ExportFile> files = {
        {"Messe_slide0001.png", "", (work.Path() / "picture.png").string()},
        {"Messe_slide0002.png", "png", ""},
        {"Messe.htm", "<html></html>\n", ""},
        {"Messe_script.js", "script\n", ""}};
    const std::vector<std::string> before = FolderNames(transfer.Path());
    int questions = 0;
    for (int stopAt = 1;; ++stopAt) {
        questions = 0;
        const WriteOutcome outcome = WriteExport(Folder(), "Messe", files, "waiting\n",
                                                 [&] { return ++questions >= stopAt; });
        if (outcome == WriteOutcome::Written) {
            ASSERT_GT(stopAt, 8) << "too few places where a stop is heard";
            EXPECT_EQ(FolderNames(transfer.Path()).size(), before.size() + files.size());
            break;
        }
        ASSERT_EQ(outcome, WriteOutcome::Stopped) << "stop at question " << stopAt;
        EXPECT_EQ(FolderNames(transfer.Path()), before) << "stop at question " << stopAt;
    }
}

// While another process holds the lock the writer waits, and a stop ends
// the wait without a file written.
TEST_F(ExportWriter, AStopEndsTheWaitForTheLock) {
    FolderLock other;
    ASSERT_EQ(other.TryTake(Folder()), FolderLock::Attempt::Taken);
    int questions = 0;
    testing::internal::CaptureStderr();
    const WriteOutcome outcome =
        WriteExport(Folder(), "Messe", {{"Messe_script.js", "script\n", ""}}, "waiting\n",
                    [&] { return ++questions > 3; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "waiting\n");
    EXPECT_EQ(outcome, WriteOutcome::Stopped);
    EXPECT_TRUE(FolderNames(transfer.Path()).empty());
}

// A process id that no process has now: a child that has ended and been
// reaped.
pid_t GoneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// What killed runs left: staged files of a process that is gone, and half
// an export named by its placing note, go; a whole export (its script
// there) stays with only the note gone; staged files of a living process,
// files a note names that are not its export's, and everything else stay.
TEST_F(ExportWriter, LeftoversOfKilledRunsGoAndNothingElse) {
    const std::string gone = std::to_string(GoneProcess());
    const std::string living = std::to_string(getpid());
    const std::vector<std::pair<std::string, std::string>> files = {
        {"SlidePub-" + gone + "-1.tmp", "staged"},
        {"SlidePub-" + gone + "-2.tmp", "staged"},
        {"SlidePub-" + living + "-1.tmp", "staged by a run that lives"},
        {"SlidePub-1-placing.tmp", "Halb\nHalb_slide0001.png\nHalb.htm\nHalb_script.js\n"},
        {"Halb_slide0001.png", "png"},
        {"Halb.htm", "<html></html>\n"},
        {"SlidePub-2-placing.tmp", "Ganz\nGanz.htm\nGanz_script.js\n"},
        {"Ganz.htm", "<html></html>\n"},
        {"Ganz_script.js", "script\n"},
        {"SlidePub-3-placing.tmp", "Fremd\nFremd.htm\nAnderes.htm\nFremd_script.js\n"},
        {"Fremd.htm", "<html></html>\n"},
        {"Anderes.htm", "<html></html>\n"},
        {"SlidePub-x-1.tmp", "not a staged name"},
        {"Notiz.txt", "the operator's"},
    };
    for (const auto& [name, bytes] : files) WriteBytes(transfer.Path() / name, bytes);

    {
        FolderLock other;
        ASSERT_EQ(other.TryTake(Folder()), FolderLock::Attempt::Taken);
        EXPECT_FALSE(RemoveLeftoversOfKilledRuns(Folder()));
        EXPECT_EQ(FolderNames(transfer.Path()).size(), files.size());
    }
    EXPECT_TRUE(RemoveLeftoversOfKilledRuns(Folder()));
    EXPECT_EQ(FolderNames(transfer.Path()),
              (std::vector<std::string>{"Anderes.htm", "Fremd.htm", "Ganz.htm", "Ganz_script.js",
                                        "Notiz.txt", "SlidePub-" + living + "-1.tmp",
                                        "SlidePub-x-1.tmp"}));

    // A half export never blocks its name: the writer clears it first.
    WriteBytes(transfer.Path() / "SlidePub-4-placing.tmp", "Halb\nHalb.htm\nHalb_script.js\n");
    WriteBytes(transfer.Path() / "Halb.htm", "old\n");
    EXPECT_EQ(WriteExport(Folder(), "Halb", {{"Halb_script.js", "script\n", ""}}, "waiting\n"),
              WriteOutcome::Written);
    EXPECT_FALSE(fs::exists(transfer.Path() / "Halb.htm"));
    EXPECT_FALSE(fs::exists(transfer.Path() / "SlidePub-4-placing.tmp"));
}

}  // namespace
