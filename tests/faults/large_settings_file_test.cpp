// Files far larger than the memory the installer may use, each under an
// address-space limit of 512 MiB: a settings file whose records come first,
// then a sparse tail of 3 GiB, of which the installer reads the records it
// needs and stops there; and a stale file of 3 GiB under the name of the
// player script's kept original, which is no original of the export's
// script and is never read whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fault_run.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_testing;
using namespace testing_support;

constexpr const char* kPrlimit = "/usr/bin/prlimit";
constexpr std::uintmax_t kSparseTail = std::uintmax_t{3} << 30;
constexpr std::uintmax_t kAddressSpaceLimit = std::uintmax_t{512} << 20;

TEST_F(FaultRun, SettingsFileLargerThanTheAddressSpaceLimit) {
#ifdef SLIDEPUB_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit allows";
#endif
    const std::string name = "FLT Large Settings";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    // A hole, never written: the file takes no room on the disk.
    fs::resize_file(tree.SettingsFile(), fs::file_size(tree.SettingsFile()) + kSparseTail);

    std::vector<std::string> args{"--as=" + std::to_string(kAddressSpaceLimit),
                                  "--",
                                  SLIDEPUB_BINARY,
                                  "operator",
                                  name,
                                  kLicence,
                                  "3",
                                  "/D"};
    BinaryRun run = RunProgram(kPrlimit, args, tree.WorkDir(), db.OdbcEnvironment());

    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err << tree.ReadLog();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ExpectedInstalledConsole(name, kExportLayout2003, true));
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (name + ".exc")),
              ExpectedArchiveMembers(name, kExportLayout2003));
    EXPECT_EQ(CatalogueRows(name, "3"), 1);
}

// The kept original is read no further than the most an original of the
// script can have: a larger one is set aside with a log line, and the run
// installs as one without it, keeping the script's own original meanwhile.
TEST_F(FaultRun, KeptOriginalLargerThanTheAddressSpaceLimit) {
#ifdef SLIDEPUB_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit allows";
#endif
    const std::string name = "FLT Large Original";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    const fs::path kept = tree.LogDir() / (name + "_script.js.orig");
    WriteBytes(kept, "");
    fs::resize_file(kept, kSparseTail);

    BinaryRun run = RunProgram(kPrlimit,
                               {"--as=" + std::to_string(kAddressSpaceLimit), "--", SLIDEPUB_BINARY,
                                "operator", name, kLicence, "4", "/D"},
                               tree.WorkDir(), db.OdbcEnvironment());

    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err << tree.ReadLog();
    EXPECT_EQ(run.out, ExpectedInstalledConsole(name, kExportLayout2003, true));
    const std::string installed = ExpectedInstalledLog(name, kExportLayout2003);
    const std::string version = "PP-Version 2003\r\n";
    EXPECT_EQ(LogAfterArguments(tree), version +
                                           "Gesichertes Original zu gro\xDF, nicht verwendet: "
                                           "..\\..\\Orvantica_php\\log\\" +
                                           name + "_script.js.orig\r\n" +
                                           installed.substr(version.size()));
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (name + ".exc")),
              ExpectedArchiveMembers(name, kExportLayout2003));
    EXPECT_EQ(CatalogueRows(name, "4"), 1);
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
