// A settings file far larger than the memory the installer may use: its
// records first, then a sparse tail of 3 GiB. The installer must read the
// records it needs and stop there, so the run installs under an
// address-space limit of 512 MiB.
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

}  // namespace
