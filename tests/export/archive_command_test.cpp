#include "export/archive_command.h"

#include <gtest/gtest.h>

#include <string>

#include "support/export_fixture.h"

namespace {

using testing_support::ExpectedArchiveCommand;
using testing_support::kExportLayout2000;
using testing_support::kExportLayout2003;

constexpr char kArchiver[] = "..\\..\\cgi-bin\\zip.exe";

std::string ArchiveOf(const std::string& name) {
    return "..\\..\\Zusatzmodule\\ExternePraesentationen\\" + name + ".exc";
}

TEST(BuildArchiveCommand, NamesArchiveLauncherDescriptorMainPageAndTheLayoutsFiles) {
    EXPECT_EQ(BuildArchiveCommand(kArchiver, ArchiveOf("Rundgang"), "Rundgang",
                                  ExportVersion::Layout2003),
              "..\\..\\cgi-bin\\zip.exe -q -m \"..\\..\\Zusatzmodule\\ExternePraesentationen\\"
              "Rundgang.exc\" \"start.html\" \"ExtPres.Orv\" \"Rundgang.htm\" \"Rundgang_*.*\"");
    EXPECT_EQ(BuildArchiveCommand(kArchiver, ArchiveOf("Rundgang"), "Rundgang",
                                  ExportVersion::Layout2000),
              "..\\..\\cgi-bin\\zip.exe -q -m \"..\\..\\Zusatzmodule\\ExternePraesentationen\\"
              "Rundgang.exc\" \"start.html\" \"ExtPres.Orv\" \"Rundgang.htm\" "
              "\"Rundgang-Dateien\\*.*\"");
}

// Any version but 2000 packs the files beside the main page.
TEST(BuildArchiveCommand, OnlyVersion2000PacksTheExportFolder) {
    for (ExportVersion version : {ExportVersion::Layout2003, ExportVersion::None}) {
        EXPECT_EQ(BuildArchiveCommand(kArchiver, ArchiveOf("R"), "R", version),
                  "..\\..\\cgi-bin\\zip.exe -q -m "
                  "\"..\\..\\Zusatzmodule\\ExternePraesentationen\\R.exc\" "
                  "\"start.html\" \"ExtPres.Orv\" \"R.htm\" \"R_*.*\"")
            << static_cast<int>(version);
    }
}

// The product's field held 511 characters; a longer command is built whole.
TEST(BuildArchiveCommand, LongNamesAreCarriedWhole) {
    const std::string name128 = std::string(127, 'N') + "\xE4";
    const std::string name200 = std::string(100, 'L') + std::string(100, ' ');
    const struct {
        std::string name;
        int layout;
        std::size_t commandLength;
    } cases[] = {
        {"Vidazara Rundgang M\xE4rz", kExportLayout2000, 191},
        {name128, kExportLayout2000, 509},
        {name128, kExportLayout2003, 501},
        {name200, kExportLayout2000, 725},
        {name200, kExportLayout2003, 717},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " " + std::to_string(c.layout));
        const std::string command = BuildArchiveCommand(kArchiver, ArchiveOf(c.name), c.name,
                                                        static_cast<ExportVersion>(c.layout));
        EXPECT_EQ(command.size(), c.commandLength);
        EXPECT_EQ(command, ExpectedArchiveCommand(c.name, c.layout));
    }
}

}  // namespace
