// The file layer under links, pipes and failing writes (POSIX): what the
// end-to-end tests cannot reach directly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/process.h"
#include "platform/staged_file.h"
#include "support/scoped_deadline.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::ScopedDeadline;
using testing_support::TempFolder;
using testing_support::WriteBytes;

class FileLayer : public ::testing::Test {
  protected:
    FileLayer() {
        WriteBytes(folder.Path() / "Ort" / "datei.txt", "Inhalt");
        fs::create_directory(folder.Path() / "Ort" / "ordner");
        WriteBytes(folder.Path() / "Anderswo" / "fremd.txt", "fremd");
        fs::create_directory(folder.Path() / "Anderswo" / "fremder ordner");
        fs::create_symlink(folder.Path() / "Anderswo" / "fremd.txt",
                           folder.Path() / "Ort" / "verweis.txt");
        fs::create_symlink(folder.Path() / "Anderswo" / "fremder ordner",
                           folder.Path() / "Ort" / "ordnerverweis");
        fs::create_symlink(folder.Path() / "fehlt", folder.Path() / "Ort" / "ins leere");
        mkfifo((folder.Path() / "Ort" / "rohr").c_str(), 0600);
    }

    TempFolder folder;
    ScopedCurrentDirectory inFolder{folder.Path()};
    // Every case takes milliseconds, unless the layer waits at the pipe.
    ScopedDeadline deadline{10, "the file layer, which may have opened the pipe Ort/rohr"};
};

TEST_F(FileLayer, TypesAreSeenWithoutFollowingLinks) {
    const struct {
        const char* path;
        FileType type;
    } cases[] = {
        {"Ort\\datei.txt", FileType::Regular},      {"Ort\\ordner", FileType::Folder},
        {"Ort\\verweis.txt", FileType::Other},      {"Ort\\ordnerverweis", FileType::Other},
        {"Ort\\ins leere", FileType::Other},        {"Ort\\rohr", FileType::Other},
        {"Ort\\nichts.txt", FileType::Missing},     {"Fehlt\\datei.txt", FileType::Missing},
        {"Ort\\ordnerverweis\\", FileType::Folder},  // a separator at the end follows it
    };
    for (const auto& c : cases) EXPECT_EQ(FileTypeOf(c.path), c.type) << c.path;
}

// Neither call blocks on the pipe: without a writer, an ordinary open would.
TEST_F(FileLayer, OnlyARegularFileOpensForReading) {
    EXPECT_NE(OpenRegularFile("Ort\\datei.txt"), nullptr);
    for (const char* other :
         {"Ort\\verweis.txt", "Ort\\rohr", "Ort\\ordner", "Ort\\ins leere", "Ort\\nichts.txt"}) {
        EXPECT_EQ(OpenRegularFile(other), nullptr) << other;
        EXPECT_FALSE(FileCanBeRead(other)) << other;
    }
    EXPECT_TRUE(FileCanBeRead("Ort\\datei.txt"));
}

// What is only read may lie behind a link; what is appended to may not. A
// pipe without a writer or reader would block an ordinary open of either.
TEST_F(FileLayer, ReadsFollowLinksToFilesAppendsNeverDo) {
    const struct {
        const char* path;
        bool read;
        bool append;
    } cases[] = {
        {"Ort\\datei.txt", true, true},       {"Ort\\verweis.txt", true, false},
        {"Ort\\rohr", false, false},          {"Ort\\ordner", false, false},
        {"Ort\\ordnerverweis", false, false}, {"Ort\\ins leere", false, false},
        {"Fehlt\\datei.txt", false, false},   {"/dev/null", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenFileToRead(c.path) != nullptr, c.read) << c.path;
        EXPECT_EQ(OpenFileToAppend(c.path) != nullptr, c.append) << c.path;
        EXPECT_EQ(OpenFile(c.path, "rb") != nullptr, c.read) << c.path;
        EXPECT_EQ(OpenFile(c.path, "ab") != nullptr, c.append) << c.path;
    }
    // Nothing was written or created behind a link.
    EXPECT_EQ(ReadBytes(folder.Path() / "Anderswo" / "fremd.txt"), "fremd");
    EXPECT_FALSE(fs::exists(folder.Path() / "fehlt"));
    EXPECT_EQ(fs::status(folder.Path() / "Ort" / "rohr").type(), fs::file_type::fifo);

    FileHandle read = OpenFileToRead("Ort\\verweis.txt");
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, read.get()), 5u);
    EXPECT_EQ(std::string(bytes, 5), "fremd");
}

TEST_F(FileLayer, AppendCreatesAMissingFileAndWritesAtTheEnd) {
    for (const char* line : {"eins\r\n", "zwei\r\n"}) {
        FileHandle log = OpenFileToAppend("Ort\\neu.log");
        ASSERT_NE(log, nullptr);
        std::fputs(line, log.get());
    }
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "neu.log"), "eins\r\nzwei\r\n");
    FileHandle log = OpenFileToAppend("Ort\\datei.txt");
    std::fputs("+", log.get());
    std::fflush(log.get());
    // Where a size check after the write looks.
    EXPECT_EQ(std::ftell(log.get()), 7);
    log.reset();
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "datei.txt"), "Inhalt+");
}

TEST_F(FileLayer, CreateNewFileNeverFollowsOrReplaces) {
    for (const char* taken : {"Ort\\datei.txt", "Ort\\verweis.txt", "Ort\\ins leere"})
        EXPECT_EQ(CreateNewFile(taken), nullptr) << taken;
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "datei.txt"), "Inhalt");
    EXPECT_FALSE(fs::exists(folder.Path() / "fehlt"));
    EXPECT_NE(CreateNewFile("Ort\\neu.txt"), nullptr);
}

TEST_F(FileLayer, RenameOverReplacesALinkAndRefusesAFolder) {
    WriteBytes(folder.Path() / "Ort" / "a.tmp", "neu");
    ASSERT_TRUE(RenameOver("Ort\\a.tmp", "Ort\\verweis.txt"));
    EXPECT_EQ(FileTypeOf("Ort\\verweis.txt"), FileType::Regular);
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "verweis.txt"), "neu");
    EXPECT_EQ(ReadBytes(folder.Path() / "Anderswo" / "fremd.txt"), "fremd");

    WriteBytes(folder.Path() / "Ort" / "b.tmp", "neu");
    EXPECT_FALSE(RenameOver("Ort\\b.tmp", "Ort\\ordner"));
    EXPECT_EQ(FileTypeOf("Ort\\ordner"), FileType::Folder);
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "b.tmp"), "neu");
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileLayer, StagedFileGoesInPlaceOnlyWhenFinished) {
    const auto before = Names(folder.Path() / "Ort");
    {
        StagedFile staged("Ort\\");
        ASSERT_NE(staged.Stream(), nullptr);
        const std::string name = fs::path(staged.Path()).filename().string();
        // A name that no archive pattern of an export can take.
        EXPECT_EQ(staged.Path().rfind("Ort\\SlidePub-", 0), 0u) << staged.Path();
        EXPECT_EQ(staged.Path().find('_'), std::string::npos);
        EXPECT_NE(staged.Path().substr(staged.Path().size() - 4), ".htm");
        std::fputs("geschrieben", staged.Stream());
        // Not finished: not put in place.
        EXPECT_FALSE(staged.PutInPlaceOf("Ort\\datei.txt"));
    }
    // What was not put in place goes with the object.
    EXPECT_EQ(Names(folder.Path() / "Ort"), before);
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "datei.txt"), "Inhalt");

    StagedFile staged("Ort\\");
    std::fputs("geschrieben", staged.Stream());
    ASSERT_TRUE(staged.Finish());
    ASSERT_TRUE(staged.PutInPlaceOf("Ort\\verweis.txt"));
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "verweis.txt"), "geschrieben");
    EXPECT_EQ(ReadBytes(folder.Path() / "Anderswo" / "fremd.txt"), "fremd");
    EXPECT_FALSE(staged.PutInPlaceOf("Ort\\datei.txt"));
}

// A killed run of the same process id may have left its names behind.
TEST_F(FileLayer, StagedFileSkipsNamesThatAreTaken) {
    std::string taken;
    {
        StagedFile probe("Ort\\");
        taken = probe.Path();
    }
    // The next name the process will choose, and the one after it.
    const std::string prefix = "SlidePub-" + std::to_string(CurrentProcessId()) + "-";
    const int next = std::stoi(taken.substr(taken.rfind('-') + 1)) + 1;
    WriteBytes(folder.Path() / "Ort" / (prefix + std::to_string(next) + ".tmp"), "alt");
    fs::create_symlink(folder.Path() / "Anderswo" / "fremd.txt",
                       folder.Path() / "Ort" / (prefix + std::to_string(next + 1) + ".tmp"));

    StagedFile staged("Ort\\");
    ASSERT_NE(staged.Stream(), nullptr);
    EXPECT_EQ(staged.Path(), "Ort\\" + prefix + std::to_string(next + 2) + ".tmp");
    std::fputs("neu", staged.Stream());
    EXPECT_TRUE(staged.Finish());
    EXPECT_EQ(ReadBytes(folder.Path() / "Anderswo" / "fremd.txt"), "fremd");
}

TEST_F(FileLayer, StagedFileInAMissingFolderFailsAtEveryStep) {
    StagedFile staged("Fehlt\\");
    EXPECT_EQ(staged.Stream(), nullptr);
    EXPECT_EQ(staged.Path(), "");
    EXPECT_FALSE(staged.Finish());
    EXPECT_FALSE(staged.PutInPlaceOf("Ort\\datei.txt"));
}

// 0 when a staged file that crosses the file size limit reports the failed
// write and goes.
int StageBeyondTheFileSizeLimit() {
    // Its own folder, gone before the child exits: a child of a death test
    // never runs the destructors of a fixture.
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    fs::create_directory("Ort");
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    bool finished = true;
    std::string path;
    {
        StagedFile staged("Ort\\");
        path = staged.Path();
        std::fputs(std::string(5000, 'x').c_str(), staged.Stream());
        finished = staged.Finish();
    }
    return !finished && !path.empty() && FileTypeOf(path) == FileType::Missing ? 0 : 1;
}

// In a child, so that the limit stays there: the write that crosses it fails
// with EFBIG, as on a full disk.
TEST(StagedFileDeathTest, ReportsAWriteThatFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(StageBeyondTheFileSizeLimit()), ::testing::ExitedWithCode(0), "");
}

TEST_F(FileLayer, PatternsMatchAsTheRunnerExpandsThem) {
    for (const char* name : {"R_a.htm", "R_b", "R_", "R.htm", "Rx_a", "r_a", "R_c.d.e"})
        WriteBytes(folder.Path() / "Muster" / name, "");
    fs::create_directory(folder.Path() / "Muster" / "R_ordner");
    EXPECT_EQ(ExpandFilePattern("Muster\\", "R_*.*"),
              (std::vector<std::string>{"R_", "R_a.htm", "R_b", "R_c.d.e", "R_ordner"}));
    EXPECT_EQ(ExpandFilePattern("Muster\\", "*.*").size(), 8u);
    EXPECT_EQ(ExpandFilePattern("Muster\\", "?.htm"), std::vector<std::string>{"R.htm"});
    EXPECT_EQ(ExpandFilePattern("Fehlt\\", "*.*"), std::vector<std::string>{});
    EXPECT_TRUE(MatchesFilePattern("[x]*.*", "[x]"));
    EXPECT_FALSE(MatchesFilePattern("R_*.htm", "R_a.html"));
}

// The lock is another process's as long as that process lives, and free the
// moment it ends, however it ends.
TEST(FolderLock, OneProcessAtATime) {
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    fs::create_directory("Transfer");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FolderLock lock;
        const char taken = lock.TryTake("Transfer\\") == FolderLock::Attempt::Taken ? 'y' : 'n';
        if (write(ready[1], &taken, 1) != 1) _exit(1);
        char ignored;
        if (read(release[0], &ignored, 1) < 0) _exit(1);
        _exit(0);  // without a word to the lock: the system releases it
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');

    FolderLock lock;
    EXPECT_EQ(lock.TryTake("Transfer\\"), FolderLock::Attempt::Busy);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    EXPECT_TRUE(lock.Wait());
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Another lock of this process on a free folder; none on a missing one.
    fs::create_directory("Anderer");
    FolderLock other;
    EXPECT_EQ(other.TryTake("Anderer\\"), FolderLock::Attempt::Taken);
    FolderLock missing;
    EXPECT_EQ(missing.TryTake("Fehlt\\"), FolderLock::Attempt::Unavailable);
    EXPECT_FALSE(missing.Wait());
    // It leaves nothing in the folder.
    EXPECT_TRUE(fs::is_empty("Transfer"));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// The lock is this process's alone: a program it starts, and whatever that
// program leaves running past its end and this process's, holds none of it.
TEST(FolderLock, NoProgramItStartsHoldsIt) {
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    fs::create_directory("Transfer");
    auto lock = std::make_unique<FolderLock>();
    ASSERT_EQ(lock->TryTake("Transfer\\"), FolderLock::Attempt::Taken);
    ProcessOptions options;
    options.OwnProcessGroup = true;
    options.PassOnStopSignals = true;
    // A session of its own, so that the end of the group does not take it along.
    const ProcessResult result =
        RunProgram({"/bin/sh", "-c",
                    "setsid sleep 30 </dev/null >/dev/null 2>&1 & p=$!\n"
                    "while [ \"$(cut -d' ' -f6 /proc/$p/stat)\" != $p ]; do sleep 0.01; done\n"
                    "echo $p > sleeper.pid"},
                   20000, options);
    ASSERT_EQ(result.Outcome, ProcessOutcome::Exited);
    const std::string sleeper = ReadBytes("sleeper.pid");
    ASSERT_FALSE(sleeper.empty());
    const pid_t sleeperPid = std::stoi(sleeper);
    EXPECT_EQ(kill(sleeperPid, 0), 0);

    lock.reset();
    FolderLock after;
    EXPECT_EQ(after.TryTake("Transfer\\"), FolderLock::Attempt::Taken);
    kill(sleeperPid, SIGKILL);
    waitpid(sleeperPid, nullptr, 0);  // where it was adopted by this process
}

}  // namespace
