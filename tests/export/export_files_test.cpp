#include "export/export_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/export_fixture.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kExportLayout2000;
using testing_support::kExportLayout2003;
using testing_support::PlaceExport;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;

TEST(ExportFilesPattern, IsTheArchiveCommandsLastArgument) {
    EXPECT_EQ(ExportFilesPattern("R", ExportVersion::Layout2000), "R-Dateien\\*.*");
    for (ExportVersion version : {ExportVersion::Layout2003, ExportVersion::None})
        EXPECT_EQ(ExportFilesPattern("R", version), "R_*.*");
    EXPECT_EQ(MainPageName("R g"), "R g.htm");
}

// Links are the cases that matter most (tests/faults); folders under the
// export's names show the same rule where every platform can make them.
TEST(FindIrregularExportFile, NamesTheFirstFileThatIsNoRegularFile) {
    const std::string name = "Rund gang";
    const struct {
        const char* what;
        int layout;
        const char* folder;  // made under this name, relative to the transfer folder
        const char* found;
    } cases[] = {
        {"a clean 2003 export", kExportLayout2003, nullptr, ""},
        {"a clean 2000 export", kExportLayout2000, nullptr, ""},
        {"a folder as main page", kExportLayout2003, "Rund gang.htm", "Rund gang.htm"},
        {"a folder matching the pattern", kExportLayout2003, "Rund gang_Bilder",
         "Rund gang_Bilder"},
        {"a folder in the export folder", kExportLayout2000, "Rund gang-Dateien/Bilder",
         "Rund gang-Dateien\\Bilder"},
        // Not the export's: "start.html" and "ExtPres.Orv" are replaced, and
        // other names are not packed.
        {"a folder under the launcher's name", kExportLayout2003, "start.html", ""},
        {"a folder under another name", kExportLayout2003, "Rund gangX_1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder transfer;
        ScopedCurrentDirectory inTransfer(transfer.Path());
        PlaceExport(transfer.Path(), name, c.layout);
        if (c.folder != nullptr) {
            fs::remove(transfer.Path() / c.folder);
            fs::create_directories(transfer.Path() / c.folder);
        }
        EXPECT_EQ(FindIrregularExportFile("", name, static_cast<ExportVersion>(c.layout)), c.found);
    }
}

#ifndef _WIN32
// A backslash is a byte of a Linux name like any other, but a Windows
// terminal unpacking the archive would read "R_\..\R.htm" as a path out of
// its folder: such a file is irregular, and one the pattern does not take is
// none of the export's.
TEST(FindIrregularExportFile, ANameWithABackslashIsNoRegularFile) {
    TempFolder transfer;
    ScopedCurrentDirectory inTransfer(transfer.Path());
    PlaceExport(transfer.Path(), "R", kExportLayout2003);
    WriteBytes(transfer.Path() / "Q_\\..\\R.htm", "not the export's");
    EXPECT_EQ(FindIrregularExportFile("", "R", ExportVersion::Layout2003), "");
    WriteBytes(transfer.Path() / "R_\\..\\R.htm", "a path on Windows");
    EXPECT_EQ(FindIrregularExportFile("", "R", ExportVersion::Layout2003), "R_\\..\\R.htm");
}
#endif

TEST(FindIrregularExportFile, AMissingMainPageIsTheArchiversToReport) {
    TempFolder transfer;
    PlaceExport(transfer.Path(), "R", kExportLayout2003);
    fs::remove(transfer.Path() / "R.htm");
    ScopedCurrentDirectory inParent(transfer.Path().parent_path());
    const std::string folder = transfer.Path().filename().string() + "\\";
    EXPECT_EQ(FindIrregularExportFile(folder, "R", ExportVersion::Layout2003), "");

    // The 2000 export folder must be a folder.
    fs::remove_all(transfer.Path() / "R-Dateien");
    WriteBytes(transfer.Path() / "R-Dateien", "kein Ordner");
    EXPECT_EQ(FindIrregularExportFile(folder, "R", ExportVersion::Layout2000), "R-Dateien");
}

}  // namespace
