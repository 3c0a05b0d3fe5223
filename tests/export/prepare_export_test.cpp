#include "export/prepare_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export/export_detection.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"

namespace {

using testing_support::ExpectedDescriptorBytes;
using testing_support::ExpectedLauncherBytes;
using testing_support::ExpectedLauncherTarget;
using testing_support::ExportFiles;
using testing_support::kExportLayout2000;
using testing_support::kExportLayout2003;
using testing_support::kTransferFolderPath;
using testing_support::PatchedPlayerScriptBytes;
using testing_support::PlaceExport;
using testing_support::PlayerScriptName;
using testing_support::ProductTree;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::WriteBytes;

class PrepareExportTest : public ::testing::Test {
  protected:
    // Places the export, detects it as the run does and prepares it.
    std::int32_t PlaceAndPrepare(const std::string& name, int layout) {
        PlaceExport(tree.Transfer(), name, layout);
        std::string scriptPath;
        EXPECT_EQ(static_cast<int>(DetectExportVersion(kTransferFolderPath, name, scriptPath)),
                  layout);
        return PrepareExport(kTransferFolderPath, scriptPath, name);
    }

    std::filesystem::path Launcher() const { return tree.Transfer() / "start.html"; }
    std::filesystem::path Descriptor() const { return tree.Transfer() / "ExtPres.Orv"; }

    ProductTree tree;
    ScopedCurrentDirectory inWorkDir{tree.WorkDir()};
};

TEST_F(PrepareExportTest, PreparesRundgangInBothLayoutsExactly) {
    for (int layout : {kExportLayout2003, kExportLayout2000}) {
        SCOPED_TRACE(layout);
        ProductTree fresh;
        ScopedCurrentDirectory inFresh(fresh.WorkDir());
        PlaceExport(fresh.Transfer(), "Rundgang", layout);
        std::string scriptPath;
        ASSERT_EQ(
            static_cast<int>(DetectExportVersion(kTransferFolderPath, "Rundgang", scriptPath)),
            layout);

        EXPECT_EQ(PrepareExport(kTransferFolderPath, scriptPath, "Rundgang"), 0);
        EXPECT_EQ(ReadBytes(fresh.Transfer() / PlayerScriptName("Rundgang", layout)),
                  PatchedPlayerScriptBytes(layout));
        EXPECT_EQ(ReadBytes(fresh.Transfer() / "start.html"),
                  "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
                  "<HTML><HEAD></HEAD><BODY>\n"
                  "<SCRIPT LANGUAGE=\"JavaScript\">\n"
                  "var temp_win=window.open(\"Rundgang.htm\",\"Pr\xE4sentation\",\"fullscreen\")\n"
                  "</SCRIPT></BODY></HTML>\n");
        EXPECT_EQ(ReadBytes(fresh.Transfer() / "ExtPres.Orv"), "[ExtPres]\nPrgName=start.html\n");
    }
}

// Only the player script changes; the main page, slides and images stay as
// the export left them.
TEST_F(PrepareExportTest, NameWithBlanksAndUmlautLeavesTheRestOfTheExportAlone) {
    const std::string name = "Vidazara Rundgang M\xE4rz";
    for (int layout : {kExportLayout2000, kExportLayout2003}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(PlaceAndPrepare(name, layout), 0);
        for (const auto& file : ExportFiles(name, layout)) {
            if (file.name == PlayerScriptName(name, layout)) continue;
            EXPECT_EQ(ReadBytes(tree.Transfer() / file.name), file.bytes) << file.name;
        }
        EXPECT_EQ(ReadBytes(tree.Transfer() / PlayerScriptName(name, layout)),
                  PatchedPlayerScriptBytes(layout));
        EXPECT_EQ(ReadBytes(Launcher()), ExpectedLauncherBytes(name));
    }
}

TEST_F(PrepareExportTest, LongNamesAreCarriedWhole) {
    const std::string name128 = std::string(127, 'N') + "\xE4";
    const std::string name200 = std::string(100, 'L') + std::string(100, ' ');
    const struct {
        const std::string& name;
        int layout;
    } cases[] = {
        {name128, kExportLayout2000},
        {name128, kExportLayout2003},
        {name200, kExportLayout2000},
        {name200, kExportLayout2003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " " + std::to_string(c.layout));
        ProductTree fresh;
        ScopedCurrentDirectory inFresh(fresh.WorkDir());
        WriteBytes(fresh.Transfer() / PlayerScriptName(c.name, c.layout), "x\r\n");
        std::string scriptPath;
        ASSERT_EQ(static_cast<int>(DetectExportVersion(kTransferFolderPath, c.name, scriptPath)),
                  c.layout);

        ASSERT_EQ(PrepareExport(kTransferFolderPath, scriptPath, c.name), 0);
        const std::string launcher = ReadBytes(fresh.Transfer() / "start.html");
        EXPECT_EQ(launcher, ExpectedLauncherBytes(c.name));
        const std::size_t line4 = launcher.find("var temp_win");
        EXPECT_EQ(launcher.find('\n', line4) - line4, 56 + ExpectedLauncherTarget(c.name).size());
    }
}

// The launcher names the main page as a relative URL that leads to the file
// on disk whatever the name holds: a plain name as it always stood, every
// other byte percent-encoded. On Windows the bytes beyond ASCII are letters
// of the page's own code page and stand.
TEST_F(PrepareExportTest, LauncherNamesTheMainPageAsAUrlOfItsBytes) {
    const struct {
        std::string name;
        std::string url;
        std::string windowsUrl;  // where it differs
    } cases[] = {
        {"Rundgang", "Rundgang.htm", ""},
        {"Mein Rundgang 2.0-final_b", "Mein Rundgang 2.0-final_b.htm", ""},
        {"Messe Fr\xC3\xBChjahr", "Messe Fr%C3%BChjahr.htm", "Messe Fr\xC3\xBChjahr.htm"},
        {"M\xE4rz", "M%E4rz.htm", "M\xE4rz.htm"},
        {"Preis 10%", "Preis 10%25.htm", ""},
        {"Q&A #2", "Q%26A %232.htm", ""},
        {"a'b(c)~+,;=@[]{}$!^`", "a%27b%28c%29%7E%2B%2C%3B%3D%40%5B%5D%7B%7D%24%21%5E%60.htm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProductTree fresh;
        ScopedCurrentDirectory inFresh(fresh.WorkDir());
        WriteBytes(fresh.Transfer() / PlayerScriptName(c.name, kExportLayout2003), "x\n");
        std::string scriptPath;
        ASSERT_EQ(static_cast<int>(DetectExportVersion(kTransferFolderPath, c.name, scriptPath)),
                  kExportLayout2003);
        ASSERT_EQ(PrepareExport(kTransferFolderPath, scriptPath, c.name), 0);
#ifdef _WIN32
        const std::string& url = c.windowsUrl.empty() ? c.url : c.windowsUrl;
#else
        const std::string& url = c.url;
#endif
        const std::string launcher = ReadBytes(fresh.Transfer() / "start.html");
        EXPECT_NE(launcher.find("\nvar temp_win=window.open(\"" + url +
                                "\",\"Pr\xE4sentation\",\"fullscreen\")\n"),
                  std::string::npos)
            << launcher;
        EXPECT_EQ(launcher, ExpectedLauncherBytes(c.name));
    }
}

TEST_F(PrepareExportTest, UnreadableScriptChangesNothing) {
    WriteBytes(Launcher(), "alter Starter\r\n");
    const std::string scriptPath = std::string(kTransferFolderPath) + "Rundgang_script.js";
    for (const char* what : {"missing", "zero bytes"}) {
        SCOPED_TRACE(what);
        if (std::string(what) == "zero bytes")
            WriteBytes(tree.Transfer() / "Rundgang_script.js", "");

        EXPECT_EQ(PrepareExport(kTransferFolderPath, scriptPath, "Rundgang"), kPreparationFailed);
        EXPECT_EQ(kPreparationFailed, 90);
        EXPECT_EQ(ReadBytes(Launcher()), "alter Starter\r\n");
        EXPECT_FALSE(std::filesystem::exists(Descriptor()));
    }
    EXPECT_EQ(std::filesystem::file_size(tree.Transfer() / "Rundgang_script.js"), 0u);
}

TEST_F(PrepareExportTest, ExistingLauncherAndDescriptorAreOverwritten) {
    WriteBytes(Launcher(), std::string(2000, 'S') + "\r\n");
    WriteBytes(Descriptor(), "[ExtPres]\r\nPrgName=alt.html\r\nmehr\r\n");
    ASSERT_EQ(PlaceAndPrepare("Rundgang", kExportLayout2003), 0);
    EXPECT_EQ(ReadBytes(Launcher()), ExpectedLauncherBytes("Rundgang"));
    EXPECT_EQ(ReadBytes(Descriptor()), ExpectedDescriptorBytes());
}

// A launcher page that cannot be put in place (a folder holds its name) ends
// the preparation before the player script is touched, and leaves no
// temporary file behind.
TEST_F(PrepareExportTest, FailedWriteChangesNothingAndLeavesNoTemporaryFile) {
    std::filesystem::create_directories(Launcher());
    for (int layout : {kExportLayout2000, kExportLayout2003}) {
        SCOPED_TRACE(layout);
        EXPECT_EQ(PlaceAndPrepare("Rundgang", layout), kPreparationFailed);
        EXPECT_TRUE(std::filesystem::is_directory(Launcher()));
        EXPECT_FALSE(std::filesystem::exists(Descriptor()));
        for (const auto& file : ExportFiles("Rundgang", layout))
            EXPECT_EQ(ReadBytes(tree.Transfer() / file.name), file.bytes) << file.name;
        for (const auto& entry : std::filesystem::directory_iterator(tree.Transfer()))
            EXPECT_EQ(entry.path().filename().string().find("SlidePub-"), std::string::npos)
                << entry.path();
    }
}

TEST_F(PrepareExportTest, ScriptWithoutKioskLinesOnlyLosesItsCarriageReturns) {
    const std::string script =
        "// Pr\xE4sentation\r\n\tif( !IsFramesMode() ) EndShow()\r\n\r\n"
        "    g_scaleHyperlinks = false, g_allowAdvOnClick = true, g_showInBrowser = false;\n"
        "var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0; \r\n}";
    WriteBytes(tree.Transfer() / "Rundgang-Dateien" / "script.js", script);
    ASSERT_EQ(
        PrepareExport(kTransferFolderPath,
                      std::string(kTransferFolderPath) + "Rundgang-Dateien\\script.js", "Rundgang"),
        0);
    EXPECT_EQ(ReadBytes(tree.Transfer() / "Rundgang-Dateien" / "script.js"),
              "// Pr\xE4sentation\n\tif( !IsFramesMode() ) EndShow()\n\n"
              "    g_scaleHyperlinks = false, g_allowAdvOnClick = true, g_showInBrowser = false;\n"
              "var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0; \n}\n");
}

}  // namespace
