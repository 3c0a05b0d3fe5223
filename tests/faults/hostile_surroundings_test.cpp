// The installer in a transfer folder that holds what no export should: names
// that the archiver would read as options, links to files and folders
// elsewhere, pipes, folders under file names, a full disk, and an archiver
// that claims success without an archive. End to end on the real binary,
// archiver and catalogue server: nothing outside the export is written or
// packed, and no failure is reported as success.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "fault_run.h"
#include "support/started_program.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_testing;
using namespace testing_support;

std::string VersionText(int layout) {
    return layout == kExportLayout2000 ? "2000" : "2003";
}

// The log of a run refused at its arguments: whatever follows the start line.
std::string LogAfterStartLine(const ProductTree& tree) {
    const std::string log = tree.ReadLog();
    const std::size_t start = log.rfind("Start   : ");
    if (start == std::string::npos) return "<no start line>" + log;
    return log.substr(log.find("\r\n", start) + 2);
}

// A folder beside the transfer folder, inside the tree, so that the tree's
// snapshot shows what happens behind a link into it.
fs::path Elsewhere(const ProductTree& tree) {
    return tree.Base() / "Anderswo";
}

// Moves the export's file or folder elsewhere and puts a link to it in its
// place; the name is relative to the transfer folder.
void ReplaceByLinkElsewhere(const ProductTree& tree, const std::string& name) {
    const fs::path original = tree.Transfer() / name;
    const fs::path moved = Elsewhere(tree) / original.filename();
    fs::create_directories(Elsewhere(tree));
    fs::rename(original, moved);
    fs::create_symlink(moved, original);
}

// A file of the tree's own elsewhere, and a link to it under the name.
void LinkToForeignFile(const ProductTree& tree, const std::string& name) {
    const fs::path foreign = Elsewhere(tree) / ("fremd-" + name);
    WriteBytes(foreign, "eine Datei, die niemand packen oder ueberschreiben darf\r\n");
    fs::create_symlink(foreign, tree.Transfer() / name);
}

class HostileRun : public FaultRun {
  protected:
    // Verbose, and with the guard: a run that blocks fails instead of hanging.
    BinaryRun GuardedRun(const std::string& name, const std::string& client,
                         const StartOptions& options = {}) const {
        StartOptions withDatabase = options;
        withDatabase.extraEnvironment = db.OdbcEnvironment();
        return StartInstaller(tree, {"operator", name, kLicence, client, "/D"}, withDatabase)
            ->Wait();
    }
};

// ----- Names that would reach the archiver as options ------------------------

struct NameCase {
    const char* label;
    std::string name;
    int layout;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class HostileName : public HostileRun, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostileName, IsRefusedBeforeAnythingIsTouched) {
    const NameCase& c = GetParam();
    PlaceExport(tree.Transfer(), c.name, c.layout);
    const auto before = TreeSnapshot(tree);

    BinaryRun run = Run(c.name, "1", true);

    EXPECT_EQ(run.exitStatus, 98);
    EXPECT_EQ(run.out, "Name der Praesentation ungueltig !!!\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(LogAfterStartLine(tree), "Name der Pr\xE4sentation ung\xFCltig --> Abbruch\r\n");
    // No file created anywhere (no PWNED), the export as it was.
    EXPECT_EQ(TreeSnapshot(tree), before);
    EXPECT_EQ(CatalogueRows(c.name, "1"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileName,
    ::testing::Values(NameCase{"LeadingDash", "-Demo", kExportLayout2003},
                      NameCase{"OptionsRunningACommand", "-TmTT=touch PWNED;x", kExportLayout2003},
                      NameCase{"Empty2003", "", kExportLayout2003},
                      NameCase{"Empty2000", "", kExportLayout2000}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// ----- Links and special files that end the run ------------------------------

struct RefusedCase {
    const char* label;
    int layout;
    // Changes the freshly placed export of the presentation.
    std::function<void(const ProductTree&, const std::string& name)> plant;
    // The file that the new log line names, relative to the transfer folder
    // in Windows form; empty when the player script counts as absent.
    std::function<std::string(const std::string& name)> irregular;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.label;
}

class RefusedSurroundings : public HostileRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSurroundings, EndWith91AndChangeNothing) {
    const RefusedCase& c = GetParam();
    const std::string name = std::string("FLT Fremd ") + c.label;
    PlaceExport(tree.Transfer(), name, c.layout);
    c.plant(tree, name);
    const auto before = TreeSnapshot(tree);

    BinaryRun run = GuardedRun(name, "2");

    EXPECT_EQ(run.exitStatus, 91);
    const std::string irregular = c.irregular ? c.irregular(name) : std::string();
    if (irregular.empty()) {
        EXPECT_EQ(run.out, "DbConnect\nSkript-Datei nicht gefunden\n");
        EXPECT_EQ(LogAfterArguments(tree), "keine g\xFCltige Pr\xE4sentation gefunden!\r\n");
    } else {
        const std::string version = VersionText(c.layout);
        EXPECT_EQ(run.out, "DbConnect\nPP-Version " + version +
                               "\nPraesentation enthaelt ungueltige Datei\n");
        EXPECT_EQ(LogAfterArguments(tree),
                  "PP-Version " + version + "\r\nPr\xE4sentation enth\xE4lt ung\xFCltige Datei: " +
                      irregular + " --> Abbruch\r\n");
    }
    // Nothing changed here or behind the link; nothing packed, nothing registered.
    EXPECT_EQ(TreeSnapshot(tree), before);
    EXPECT_EQ(CatalogueRows(name, "2"), 0);
}

const auto kScriptLinkedElsewhere = [](const ProductTree& tree, const std::string& name) {
    ReplaceByLinkElsewhere(tree, name + "_script.js");
};
const auto kScriptIsAPipe = [](const ProductTree& tree, const std::string& name) {
    const fs::path script = tree.Transfer() / (name + "_script.js");
    fs::remove(script);
    ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
};
const auto kScriptIsAFolder = [](const ProductTree& tree, const std::string& name) {
    const fs::path script = tree.Transfer() / (name + "-Dateien") / "script.js";
    fs::remove(script);
    fs::create_directory(script);
};
const auto kMainPageLinkedElsewhere = [](const ProductTree& tree, const std::string& name) {
    ReplaceByLinkElsewhere(tree, name + ".htm");
};
const auto kSlideLinkedElsewhere = [](const ProductTree& tree, const std::string& name) {
    ReplaceByLinkElsewhere(tree, name + "_slide0001.htm");
};
const auto kSlide2000LinkedElsewhere = [](const ProductTree& tree, const std::string& name) {
    ReplaceByLinkElsewhere(tree, name + "-Dateien/slide0002.htm");
};
const auto kForeignFileBesideTheExport = [](const ProductTree& tree, const std::string& name) {
    LinkToForeignFile(tree, name + "_passwd");
};
const auto kPipeInTheExportFolder = [](const ProductTree& tree, const std::string& name) {
    const fs::path pipe = tree.Transfer() / (name + "-Dateien") / "zpipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
};
const auto kExportFolderLinkedElsewhere = [](const ProductTree& tree, const std::string& name) {
    ReplaceByLinkElsewhere(tree, name + "-Dateien");
};

INSTANTIATE_TEST_SUITE_P(
    Surroundings, RefusedSurroundings,
    ::testing::Values(
        // Only a regular file counts as the player script.
        RefusedCase{"ScriptIsALink", kExportLayout2003, kScriptLinkedElsewhere, nullptr},
        RefusedCase{"ScriptIsAPipe", kExportLayout2003, kScriptIsAPipe, nullptr},
        RefusedCase{"ScriptIsAFolder", kExportLayout2000, kScriptIsAFolder, nullptr},
        // The export's own files must be regular files, and its folder a real one.
        RefusedCase{"MainPageIsALink", kExportLayout2003, kMainPageLinkedElsewhere,
                    [](const std::string& name) { return name + ".htm"; }},
        RefusedCase{"SlideIsALink", kExportLayout2003, kSlideLinkedElsewhere,
                    [](const std::string& name) { return name + "_slide0001.htm"; }},
        RefusedCase{"ForeignFileMatchesThePattern", kExportLayout2003, kForeignFileBesideTheExport,
                    [](const std::string& name) { return name + "_passwd"; }},
        RefusedCase{"Slide2000IsALink", kExportLayout2000, kSlide2000LinkedElsewhere,
                    [](const std::string& name) { return name + "-Dateien\\slide0002.htm"; }},
        RefusedCase{"PipeInTheExportFolder", kExportLayout2000, kPipeInTheExportFolder,
                    [](const std::string& name) { return name + "-Dateien\\zpipe"; }},
        RefusedCase{"ExportFolderIsALink", kExportLayout2000, kExportFolderLinkedElsewhere,
                    [](const std::string& name) { return name + "-Dateien"; }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        return std::string(info.param.label);
    });

// ----- Links that the run replaces -------------------------------------------

struct ReplacedCase {
    const char* label;
    int layout;
    const char* linkedName;  // "start.html" or "ExtPres.Orv"
};

void PrintTo(const ReplacedCase& c, std::ostream* out) {
    *out << c.label;
}

class ReplacedLink : public HostileRun, public ::testing::WithParamInterface<ReplacedCase> {};

// The launcher page and the descriptor are the run's own files: a link in
// their place is replaced by the real file, and the file it led to stays.
TEST_P(ReplacedLink, IsReplacedAndTheFileBehindItStays) {
    const ReplacedCase& c = GetParam();
    const std::string name = std::string("FLT Verweis ") + c.label;
    PlaceExport(tree.Transfer(), name, c.layout);
    LinkToForeignFile(tree, c.linkedName);
    const auto elsewhereBefore = TreeSnapshot(tree);

    BinaryRun run = GuardedRun(name, "3");

    EXPECT_EQ(run.exitStatus, 0) << tree.ReadLog();
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (name + ".exc")),
              ExpectedArchiveMembers(name, c.layout));
    const std::string foreign = "Anderswo/fremd-" + std::string(c.linkedName);
    EXPECT_EQ(TreeSnapshot(tree).at(foreign), elsewhereBefore.at(foreign));
    EXPECT_EQ(FolderNames(tree.Transfer()), std::vector<std::string>{});
    EXPECT_EQ(CatalogueRows(name, "3"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ReplacedLink,
    ::testing::Values(ReplacedCase{"Launcher2003", kExportLayout2003, "start.html"},
                      ReplacedCase{"Descriptor2000", kExportLayout2000, "ExtPres.Orv"}),
    [](const ::testing::TestParamInfo<ReplacedCase>& info) {
        return std::string(info.param.label);
    });

// ----- Preparations that cannot write ----------------------------------------

struct UnwritableCase {
    const char* label;
    int layout;
    const char* folderInTheWay;  // a folder under this name in the transfer folder
    long long fileSizeLimit;     // or the largest file the run may write
    // The launcher page goes into place first, before the descriptor fails.
    bool launcherInPlace;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.label;
}

class UnwritablePreparation : public HostileRun,
                              public ::testing::WithParamInterface<UnwritableCase> {};

// The player script is the original, no temporary file is left, the
// archiver does not run. Only the launcher page may be new: the run's own
// file, replaced by every run.
TEST_P(UnwritablePreparation, EndsWith90AndChangesNothing) {
    const UnwritableCase& c = GetParam();
    const std::string name = std::string("FLT Voll ") + c.label;
    PlaceExport(tree.Transfer(), name, c.layout);
    if (c.folderInTheWay != nullptr) fs::create_directory(tree.Transfer() / c.folderInTheWay);
    const auto before = TreeSnapshot(tree);

    StartOptions options;
    options.fileSizeLimit = c.fileSizeLimit;
    BinaryRun run = GuardedRun(name, "4", options);

    const std::string version = VersionText(c.layout);
    EXPECT_EQ(run.exitStatus, 90);
    EXPECT_EQ(run.out,
              "DbConnect\nPP-Version " + version + "\nFehler Aufbereitung Quelldatei: 90\n");
    EXPECT_EQ(LogAfterArguments(tree),
              "PP-Version " + version + "\r\nFehler beim Aufbereiten der Quelldatei: 90\r\n");
    auto expected = before;
    if (c.launcherInPlace)
        expected["Transfer/Vidazara Dirodav/start.html"] = ExpectedLauncherBytes(name);
    EXPECT_EQ(TreeSnapshot(tree), expected);
    EXPECT_EQ(CatalogueRows(name, "4"), 0);
}

// The player scripts are larger than 2 KiB; launcher page, descriptor and
// the run log stay well below 1 KiB.
INSTANTIATE_TEST_SUITE_P(
    Writes, UnwritablePreparation,
    ::testing::Values(
        UnwritableCase{"LauncherIsAFolder", kExportLayout2003, "start.html", 0, false},
        UnwritableCase{"DescriptorIsAFolder", kExportLayout2000, "ExtPres.Orv", 0, true},
        UnwritableCase{"DiskFull2003", kExportLayout2003, nullptr, 1024, false},
        UnwritableCase{"DiskFull2000", kExportLayout2000, nullptr, 1024, false}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) {
        return std::string(info.param.label);
    });

// ----- An archiver that reports success without an archive -------------------

TEST_F(HostileRun, ArchiverWithoutArchiveEndsWith92AndRegistersNothing) {
    const std::string name = "FLT Kein Archiv";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    tree.InstallStandInArchiver("exit 0\n");

    BinaryRun run = GuardedRun(name, "5");

    EXPECT_EQ(run.exitStatus, 92);
    EXPECT_EQ(run.out,
              "DbConnect\nPP-Version 2003\nPP-Dateien modifiziert\nAufruf Zip-Programm\n"
              "Programm beendet \nArchiv nicht gefunden\n");
    EXPECT_EQ(LogAfterArguments(tree),
              "PP-Version 2003\r\nPP-Dateien modifiziert\r\n" +
                  ArchiverLines(name, kExportLayout2003) +
                  "Archiv nicht gefunden: ..\\..\\Zusatzmodule\\ExternePraesentationen\\" + name +
                  ".exc --> Abbruch\r\n");
    // No picture beside an archive that is not there, and no row.
    EXPECT_EQ(FolderNames(tree.Presentations()), std::vector<std::string>{"_Eigene.gif"});
    EXPECT_EQ(CatalogueRows(name, "5"), 0);
}

}  // namespace
