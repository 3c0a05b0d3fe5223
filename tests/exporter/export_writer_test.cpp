// Putting an export in place: all of it, in order, or nothing at all.
#include "export_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
