// Installations started at the same time in one product tree. They share the
// transfer folder and the names of the launcher page and the descriptor, so
// one run at a time holds the folder; a run that is killed leaves no lock.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fault_run.h"
#include "support/started_program.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_testing;
using namespace testing_support;

class ConcurrentRuns : public FaultRun {
  protected:
    // The archiver still runs after a second: the runs overlap for certain.
    void InstallSlowArchiver() const {
        tree.InstallStandInArchiver("sleep 1\nexec /usr/bin/zip \"$@\"\n");
    }
};

TEST_F(ConcurrentRuns, ThreeExportsAtOnceEachGetTheirOwnArchive) {
    InstallSlowArchiver();
    const struct {
        std::string name;
        int layout;
    } exports[] = {{"FLT Zugleich Eins", kExportLayout2003},
                   {"FLT Zugleich Zwei", kExportLayout2000},
                   {"FLT Zugleich Drei", kExportLayout2003}};
    for (const auto& e : exports) PlaceExport(tree.Transfer(), e.name, e.layout);

    std::vector<std::unique_ptr<StartedProgram>> runs;
    for (const auto& e : exports) runs.push_back(Start(e.name, "6"));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        BinaryRun run = runs[i]->Wait();
        EXPECT_EQ(run.exitStatus, 0) << exports[i].name << "\n" << tree.ReadLog();
    }

    // Each archive holds its own export with its own launcher page and
    // descriptor, and nothing of the others.
    for (const auto& e : exports) {
        EXPECT_EQ(ArchiveMembers(tree.Presentations() / (e.name + ".exc")),
                  ExpectedArchiveMembers(e.name, e.layout))
            << e.name;
        EXPECT_EQ(CatalogueRows(e.name, "6"), 1) << e.name;
    }
    EXPECT_EQ(FolderNames(tree.Transfer()), std::vector<std::string>{});
}

TEST_F(ConcurrentRuns, SameNameTwiceAtOnceInstallsOnce) {
    InstallSlowArchiver();
    const std::string name = "FLT Zweimal";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);

    auto first = Start(name, "7");
    auto second = Start(name, "7");
    std::vector<int> statuses{first->Wait().exitStatus, second->Wait().exitStatus};
    std::sort(statuses.begin(), statuses.end());

    EXPECT_EQ(statuses, (std::vector<int>{0, 95})) << tree.ReadLog();
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (name + ".exc")),
              ExpectedArchiveMembers(name, kExportLayout2003));
    EXPECT_EQ(CatalogueRows(name, "7"), 1);
}

// The lock goes with its process however it ends; the killed run's
// archiver, which holds none of it, ends with it all the same.
TEST_F(ConcurrentRuns, KilledRunLeavesNoLockBehind) {
    const fs::path archiverPid = tree.Base() / "archiver.pid";
    tree.InstallStandInArchiver("echo $$ > '" + archiverPid.string() + "'\nexec sleep 60\n");
    const std::string killed = "FLT Abgebrochen", next = "FLT Danach";
    PlaceExport(tree.Transfer(), killed, kExportLayout2003);

    auto run = Start(killed, "8");
    // The killed run holds the lock while its archiver sleeps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadBytes(archiverPid).empty() && !run->HasEnded() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string pidText = ReadBytes(archiverPid);
    ASSERT_FALSE(pidText.empty()) << tree.ReadLog();
    run->Signal(SIGKILL);
    EXPECT_EQ(run->Wait().exitStatus, 128 + SIGKILL);

    fs::remove(tree.CgiBin() / "zip");
    tree.InstallRealArchiver();
    PlaceExport(tree.Transfer(), next, kExportLayout2000);
    StartOptions options;
    options.extraEnvironment = db.OdbcEnvironment();
    BinaryRun after = StartInstaller(tree, {"operator", next, kLicence, "8"}, options)->Wait();
    kill(std::stoi(pidText), SIGKILL);

    EXPECT_EQ(after.exitStatus, 0) << tree.ReadLog();
    EXPECT_EQ(LogAfterArguments(tree).find(kWaitingLine), std::string::npos) << tree.ReadLog();
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (next + ".exc")),
              ExpectedArchiveMembers(next, kExportLayout2000));
    EXPECT_EQ(CatalogueRows(next, "8"), 1);
}

// A run that finds the folder taken says so once in the log and waits.
TEST_F(ConcurrentRuns, WaitingRunLogsOneLineAndGoesOn) {
    const fs::path archiverStarted = tree.Base() / "archiver.started";
    const fs::path archiverGo = tree.Base() / "archiver.go";
    tree.InstallStandInArchiver("touch '" + archiverStarted.string() + "'\nwhile [ ! -e '" +
                                archiverGo.string() +
                                "' ]; do sleep 0.05; done\nexec /usr/bin/zip \"$@\"\n");
    const std::string first = "FLT Zuerst", second = "FLT Wartet";
    PlaceExport(tree.Transfer(), first, kExportLayout2003);
    PlaceExport(tree.Transfer(), second, kExportLayout2000);

    auto holder = Start(first, "9");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(archiverStarted) && !holder->HasEnded() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(archiverStarted)) << tree.ReadLog();
    auto waiter = Start(second, "9");
    while (tree.ReadLog().find(kWaitingLine) == std::string::npos && !waiter->HasEnded() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteBytes(archiverGo, "");

    EXPECT_EQ(holder->Wait().exitStatus, 0) << tree.ReadLog();
    EXPECT_EQ(waiter->Wait().exitStatus, 0) << tree.ReadLog();
    // The waiting run's lines: its arguments, the one waiting line, and after
    // the other run's end its own installation.
    const std::string log = tree.ReadLog();
    const std::string secondArguments =
        "Pr\xE4sentation: " + second + "\r\nLizenz: 'FLT', Mandant: '9'\r\n";
    const std::size_t waiting = log.find(secondArguments + kWaitingLine);
    const std::string firstEndLines =
        "Pr\xE4sentation '" + first + "' installiert.\r\nProgramm-Ende\r\n";
    const std::size_t firstEnd = log.find(firstEndLines);
    ASSERT_NE(waiting, std::string::npos) << log;
    ASSERT_NE(firstEnd, std::string::npos) << log;
    EXPECT_LT(waiting, firstEnd);
    EXPECT_EQ(log.substr(firstEnd + firstEndLines.size()),
              ExpectedInstalledLog(second, kExportLayout2000));
    EXPECT_EQ(log.find(kWaitingLine, waiting + secondArguments.size() + 1), std::string::npos);
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (second + ".exc")),
              ExpectedArchiveMembers(second, kExportLayout2000));
}

}  // namespace
