#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/exit_codes.h"
#include "host_link.h"
#include "platform/directory.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "platform/staged_file.h"
#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

using testing_support::BinaryRun;
using testing_support::RunProgram;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Built beside this test (see CMakeLists.txt).
const std::filesystem::path kExitWith = SLIDEPUB_WINDOWS_HELPERS "/exit_with.exe";

TEST(ExitStatusWin32, TheProcessEndsWithTheFull32BitResult) {
    const struct {
        std::int32_t result;
        std::uint32_t unsignedStatus;
    } cases[] = {
        {0, 0u},     {12, 12u},       {98, 98u},         {256, 256u},
        {512, 512u}, {18456, 18456u}, {-1, 4294967295u}, {-99, 4294967197u},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(ExitStatusOf(c.result), c.result);
        BinaryRun run = RunProgram(kExitWith, {std::to_string(c.result)}, folder.Path());
        EXPECT_EQ(static_cast<std::uint32_t>(run.exitStatus), c.unsignedStatus);
    }
}

TEST(NativePathWin32, WindowsPathsAreUsedAsTheyAre) {
    for (const char* path : {"..\\..\\Transfer\\Vidazara Dirodav\\Rundgang-Dateien\\script.js",
                             "start.html", "", "C:\\Programme\\x.exe"})
        EXPECT_EQ(NativePath(path), path);
}

TEST(FilesWin32, WindowsPathsReachTheFiles) {
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    WriteBytes(folder.Path() / "Unter Ordner" / "a.txt", "abc");
    EXPECT_TRUE(FileCanBeRead("Unter Ordner\\a.txt"));
    EXPECT_TRUE(RenameOver("Unter Ordner\\a.txt", "Unter Ordner\\b.txt"));
    EXPECT_FALSE(FileCanBeRead("Unter Ordner\\a.txt"));
    EXPECT_TRUE(RemoveFile("Unter Ordner\\b.txt"));
    EXPECT_FALSE(FileCanBeRead("Unter Ordner\\b.txt"));
}

TEST(DirectoryWin32, ChangesIntoAndBackAndRemovesOnlyEmptyFolders) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Basis" / "Modul" / "Arbeit");
    std::filesystem::create_directories(folder.Path() / "Basis" / "Transfer" / "Leer");
    WriteBytes(folder.Path() / "Basis" / "Transfer" / "Voll" / "x.txt", "x");
    ScopedCurrentDirectory inWorkDir(folder.Path() / "Basis" / "Modul" / "Arbeit");

    std::string saved = CurrentDirectory();
    EXPECT_EQ(std::filesystem::path(saved), std::filesystem::current_path());
    ASSERT_TRUE(ChangeDirectory("..\\..\\Transfer\\"));
    EXPECT_EQ(std::filesystem::current_path(), folder.Path() / "Basis" / "Transfer");
    EXPECT_FALSE(RemoveEmptyDirectory("Voll"));
    EXPECT_TRUE(std::filesystem::exists("Voll\\x.txt"));
    EXPECT_TRUE(RemoveEmptyDirectory("Leer"));
    EXPECT_FALSE(std::filesystem::exists("Leer"));
    EXPECT_FALSE(RemoveEmptyDirectory("Fehlt"));
    EXPECT_FALSE(ChangeDirectory("Fehlt\\"));
    ASSERT_TRUE(ChangeDirectory(saved));
    EXPECT_EQ(CurrentDirectory(), saved);
}

namespace file_layer {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;

TEST(FileLayerWin32, ReparsePointsAreNeitherFilesNorFolders) {
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    WriteBytes(folder.Path() / "Ort" / "datei.txt", "Inhalt");
    WriteBytes(folder.Path() / "Anderswo" / "fremd.txt", "fremd");
    fs::create_directory(folder.Path() / "Ort" / "ordner");
    ASSERT_TRUE(windows_testing::MakeFolderLink(folder.Path() / "Ort", "../Anderswo", "verweis"));

    EXPECT_EQ(FileTypeOf("Ort\\datei.txt"), FileType::Regular);
    EXPECT_EQ(FileTypeOf("Ort\\ordner"), FileType::Folder);
    EXPECT_EQ(FileTypeOf("Ort\\verweis"), FileType::Other);
    EXPECT_EQ(FileTypeOf("Ort\\fehlt"), FileType::Missing);
    EXPECT_NE(OpenRegularFile("Ort\\datei.txt"), nullptr);
    for (const char* other : {"Ort\\ordner", "Ort\\verweis", "Ort\\fehlt"})
        EXPECT_EQ(OpenRegularFile(other), nullptr) << other;

    // A file behind the link is reached as usual; only the name is judged.
    EXPECT_EQ(FileTypeOf("Ort\\verweis\\fremd.txt"), FileType::Regular);
    EXPECT_NE(OpenFileToRead("Ort\\verweis\\fremd.txt"), nullptr);
    for (const char* other : {"Ort\\ordner", "Ort\\verweis", "Ort\\fehlt"})
        EXPECT_EQ(OpenFileToRead(other), nullptr) << other;
    for (const char* other : {"Ort\\ordner", "Ort\\verweis"})
        EXPECT_EQ(OpenFileToAppend(other), nullptr) << other;
    // An append lands at the end, where the log's size check looks.
    {
        FileHandle log = OpenFileToAppend("Ort\\datei.txt");
        ASSERT_NE(log, nullptr);
        std::fputs("+", log.get());
        std::fflush(log.get());
        EXPECT_EQ(std::ftell(log.get()), 7);
    }
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "datei.txt"), "Inhalt+");
    EXPECT_EQ(ExpandFilePattern("Ort\\", "*.*"),
              (std::vector<std::string>{"datei.txt", "ordner", "verweis"}));
    // Windows expands patterns without regard to letter case.
    EXPECT_EQ(ExpandFilePattern("Ort\\", "DATEI*.*"), std::vector<std::string>{"datei.txt"});
}

TEST(FileLayerWin32, StagedFileReplacesAFileAndRefusesAFolder) {
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    WriteBytes(folder.Path() / "Ort" / "ziel.txt", "alt");
    fs::create_directory(folder.Path() / "Ort" / "ordner");
    {
        StagedFile staged("Ort\\");
        ASSERT_NE(staged.Stream(), nullptr);
        EXPECT_EQ(staged.Path().find('_'), std::string::npos);
        std::fputs("neu", staged.Stream());
        ASSERT_TRUE(staged.Finish());
        EXPECT_FALSE(staged.PutInPlaceOf("Ort\\ordner"));
        ASSERT_TRUE(staged.PutInPlaceOf("Ort\\ziel.txt"));
    }
    EXPECT_EQ(ReadBytes(folder.Path() / "Ort" / "ziel.txt"), "neu");
    {
        StagedFile unfinished("Ort\\");
        std::fputs("verworfen", unfinished.Stream());
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "Ort"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ordner", "ziel.txt"}));
}

// The lock belongs to a thread of whichever process took it; a thread that
// ends without giving it back leaves it abandoned, and the next one takes it.
DWORD WINAPI HoldUntilReleased(void* parameter) {
    auto* events = static_cast<HANDLE*>(parameter);
    // Never released on purpose: the end of the thread must free it.
    auto* lock = new FolderLock;
    if (lock->TryTake("Transfer\\") != FolderLock::Attempt::Taken) return 1;
    SetEvent(events[0]);
    WaitForSingleObject(events[1], 60000);
    return 0;
}

TEST(FolderLockWin32, OneHolderAtATimeAndNoneAfterItsEnd) {
    TempFolder folder;
    ScopedCurrentDirectory inFolder(folder.Path());
    fs::create_directory("Transfer");
    HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE holder = CreateThread(nullptr, 0, HoldUntilReleased, events, 0, nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(WaitForSingleObject(events[0], 60000), WAIT_OBJECT_0);

    FolderLock lock;
    // The same folder, however it is written.
    const std::string sameFolder = (folder.Path() / "TRANSFER").string() + "\\";
    EXPECT_EQ(lock.TryTake(sameFolder), FolderLock::Attempt::Busy);
    SetEvent(events[1]);
    EXPECT_TRUE(lock.Wait());
    WaitForSingleObject(holder, 60000);
    for (HANDLE handle : {holder, events[0], events[1]}) CloseHandle(handle);

    FolderLock missing;
    EXPECT_EQ(missing.TryTake("Fehlt\\"), FolderLock::Attempt::Unavailable);
    EXPECT_TRUE(fs::is_empty("Transfer"));
}

}  // namespace file_layer

}  // namespace
