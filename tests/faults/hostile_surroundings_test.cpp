// The installer in a transfer folder that holds what no export should: names
// that the archiver would read as options, links to files and folders
// elsewhere, pipes, folders under file names, a full disk, and an archiver
// that claims success without an archive. End to end on the real binary,
// archiver and catalogue server: nothing outside the export is written or
// packed, and no failure is reported as success.
#include <sys/stat.h>
#include <sys/syscall.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "driver/run_log.h"
#include "fault_run.h"
#include "support/case_label.h"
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

// A file elsewhere with these bytes, and a link to it at the path.
void LinkElsewhere(const ProductTree& tree, const fs::path& at, const std::string& bytes) {
    const fs::path foreign = Elsewhere(tree) / ("fremd-" + at.filename().string());
    WriteBytes(foreign, bytes);
    fs::create_symlink(foreign, at);
}

// What lies behind the links: everything in the folder elsewhere.
std::map<std::string, std::string> ElsewhereSnapshot(const ProductTree& tree) {
    std::map<std::string, std::string> elsewhere;
    for (const auto& [path, bytes] : TreeSnapshot(tree))
        if (path.rfind("Anderswo", 0) == 0) elsewhere[path] = bytes;
    return elsewhere;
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

INSTANTIATE_TEST_SUITE_P(Names, HostileName,
                         ::testing::Values(NameCase{"LeadingDash", "-Demo", kExportLayout2003},
                                           NameCase{"OptionsRunningACommand", "-TmTT=touch PWNED;x",
                                                    kExportLayout2003},
                                           NameCase{"Empty2003", "", kExportLayout2003},
                                           NameCase{"Empty2000", "", kExportLayout2000}),
                         testing_support::CaseLabel{});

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
// A regular file whose name, unpacked on a Windows terminal, leads out of
// the show's folder.
const auto kBackslashesInAFilesName = [](const ProductTree& tree, const std::string& name) {
    WriteBytes(tree.Transfer() / (name + "_\\..\\..\\..\\autostart.js"), "hostile");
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
                    [](const std::string& name) { return name + "-Dateien"; }},
        RefusedCase{"BackslashesInAFilesName", kExportLayout2003, kBackslashesInAFilesName,
                    [](const std::string& name) { return name + "_\\..\\..\\..\\autostart.js"; }}),
    testing_support::CaseLabel{});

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
    testing_support::CaseLabel{});

// ----- The run's other files: log, backup, picture, template, settings, archive

enum class Outcome {
    Installed,     // as an ordinary run, apart from the case's own lines
    NoConnection,  // the settings count as missing: the failed connect, 255
    Refused,       // the archive's name is taken by something else: 91
};

struct OtherFileCase {
    const char* label;
    std::function<void(const ProductTree&, const std::string& name)> plant;
    Outcome outcome;
    // Installed: the picture's bytes, and console lines shown before the
    // last one.
    std::string picture = {};
    std::string extraConsole = {};
    // Anything else that the case leaves where it planted.
    std::function<void(const ProductTree&)> alsoCheck = {};
};

void PrintTo(const OtherFileCase& c, std::ostream* out) {
    *out << c.label;
}

class OtherFile : public HostileRun, public ::testing::WithParamInterface<OtherFileCase> {};

// Nothing behind a link changes, no open waits on a pipe (the guard kills a
// run that takes longer than a few seconds), and an archive that is not a
// regular file is never updated: no foreign member is ever registered.
TEST_P(OtherFile, IsNeverWrittenThroughAndNeverWaitedOn) {
    const OtherFileCase& c = GetParam();
    const std::string name = std::string("FLT Umfeld ") + c.label;
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    c.plant(tree, name);
    const auto before = TreeSnapshot(tree);
    const auto elsewhereBefore = ElsewhereSnapshot(tree);

    StartOptions options;
    options.killAfterSeconds = 20;
    BinaryRun run = GuardedRun(name, "6", options);

    EXPECT_EQ(ElsewhereSnapshot(tree), elsewhereBefore);
    const fs::path archive = tree.Presentations() / (name + ".exc");
    switch (c.outcome) {
        case Outcome::Installed: {
            EXPECT_EQ(run.exitStatus, 0) << run.out;
            std::string console = ExpectedInstalledConsole(name, kExportLayout2003, true);
            console.insert(console.rfind("Praesentation '"), c.extraConsole);
            EXPECT_EQ(run.out, console);
            EXPECT_EQ(ArchiveMembers(archive), ExpectedArchiveMembers(name, kExportLayout2003));
            const fs::path picture = tree.Presentations() / (name + ".gif");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(picture)));
            EXPECT_EQ(ReadBytes(picture), c.picture);
            EXPECT_EQ(FolderNames(tree.Transfer()), std::vector<std::string>{});
            EXPECT_EQ(CatalogueRows(name, "6"), 1);
            break;
        }
        case Outcome::NoConnection:
            EXPECT_EQ(run.exitStatus, 255);
            EXPECT_EQ(run.out.rfind("Datenbankverbindung fehlgeschlagen, Fehler: -1\n", 0), 0u)
                << run.out;
            EXPECT_EQ(TreeSnapshot(tree), before);
            EXPECT_EQ(CatalogueRows(name, "6"), 0);
            break;
        case Outcome::Refused:
            EXPECT_EQ(run.exitStatus, 91);
            EXPECT_EQ(run.out,
                      "DbConnect\nPP-Version 2003\nPraesentation enthaelt ungueltige Datei\n");
            EXPECT_EQ(LogAfterArguments(tree),
                      "PP-Version 2003\r\nPr\xE4sentation enth\xE4lt ung\xFCltige Datei: "
                      "..\\..\\Zusatzmodule\\ExternePraesentationen\\" +
                          name + ".exc --> Abbruch\r\n");
            EXPECT_EQ(TreeSnapshot(tree), before);
            EXPECT_EQ(CatalogueRows(name, "6"), 0);
            break;
    }
    if (c.alsoCheck) c.alsoCheck(tree);
}

void MakePipe(const fs::path& at) {
    fs::remove(at);
    ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
}

fs::file_type TypeAt(const fs::path& at) {
    return fs::symlink_status(at).type();
}

const char kForeignBytes[] = "eine Datei, die niemand ueberschreiben darf\r\n";
const std::string kTemplateMissing = "Vorlage f\xFCr Vorschaubild nicht gefunden!";

const auto kLogIsALink = [](const ProductTree& tree, const std::string&) {
    LinkElsewhere(tree, tree.LogFile(), kForeignBytes);
};
const auto kLogIsAPipe = [](const ProductTree& tree, const std::string&) {
    MakePipe(tree.LogFile());
};
const auto kLogIsAFolder = [](const ProductTree& tree, const std::string&) {
    fs::create_directory(tree.LogFile());
};
// The log at its limit: the run's first line moves it to the backup's name.
const auto kBackupIsALink = [](const ProductTree& tree, const std::string&) {
    WriteBytes(tree.LogFile(), "");
    fs::resize_file(tree.LogFile(), kLogSizeLimit);
    LinkElsewhere(tree, tree.LogBackup(), kForeignBytes);
};
const auto kPictureIsALink = [](const ProductTree& tree, const std::string& name) {
    LinkElsewhere(tree, tree.Presentations() / (name + ".gif"), kForeignBytes);
};
const auto kPictureIsAPipe = [](const ProductTree& tree, const std::string& name) {
    MakePipe(tree.Presentations() / (name + ".gif"));
};
const auto kTemplateIsALink = [](const ProductTree& tree, const std::string&) {
    fs::remove(tree.Presentations() / "_Eigene.gif");
    LinkElsewhere(tree, tree.Presentations() / "_Eigene.gif", "GIF89a anderswo");
};
const auto kTemplateIsAPipe = [](const ProductTree& tree, const std::string&) {
    MakePipe(tree.Presentations() / "_Eigene.gif");
};
const auto kSettingsAreALink = [](const ProductTree& tree, const std::string&) {
    const std::string settings = ReadBytes(tree.SettingsFile());
    fs::remove(tree.SettingsFile());
    LinkElsewhere(tree, tree.SettingsFile(), settings);
};
const auto kSettingsAreAPipe = [](const ProductTree& tree, const std::string&) {
    MakePipe(tree.SettingsFile());
};
// A real archive elsewhere with a member of its own.
const auto kArchiveIsALinkToAZip = [](const ProductTree& tree, const std::string& name) {
    WriteBytes(Elsewhere(tree) / "fremd.txt", kForeignBytes);
    ASSERT_EQ(
        RunProgram("/usr/bin/zip", {"-q", "fremd.zip", "fremd.txt"}, Elsewhere(tree)).exitStatus,
        0);
    fs::create_symlink(Elsewhere(tree) / "fremd.zip", tree.Presentations() / (name + ".exc"));
};
const auto kArchiveIsAPipe = [](const ProductTree& tree, const std::string& name) {
    MakePipe(tree.Presentations() / (name + ".exc"));
};
const auto kArchiveIsAFolder = [](const ProductTree& tree, const std::string& name) {
    fs::create_directory(tree.Presentations() / (name + ".exc"));
};

INSTANTIATE_TEST_SUITE_P(
    Files, OtherFile,
    ::testing::Values(
        // The log is never a reason to stop: without a regular file there,
        // the run goes on without one and leaves what stands there alone.
        OtherFileCase{"LogIsALink", kLogIsALink, Outcome::Installed, TemplatePicture(), "",
                      [](const ProductTree& tree) {
                          EXPECT_EQ(TypeAt(tree.LogFile()), fs::file_type::symlink);
                      }},
        OtherFileCase{"LogIsAPipe", kLogIsAPipe, Outcome::Installed, TemplatePicture(), "",
                      [](const ProductTree& tree) {
                          EXPECT_EQ(TypeAt(tree.LogFile()), fs::file_type::fifo);
                      }},
        OtherFileCase{"LogIsAFolder", kLogIsAFolder, Outcome::Installed, TemplatePicture(), "",
                      [](const ProductTree& tree) { EXPECT_TRUE(fs::is_empty(tree.LogFile())); }},
        // Rotation replaces the link at the backup's name.
        OtherFileCase{"LogBackupIsALink", kBackupIsALink, Outcome::Installed, TemplatePicture(), "",
                      [](const ProductTree& tree) {
                          EXPECT_EQ(TypeAt(tree.LogBackup()), fs::file_type::regular);
                          EXPECT_GT(fs::file_size(tree.LogBackup()), kLogSizeLimit);
                          EXPECT_NE(tree.ReadLog().find("Programm-Ende\r\n"), std::string::npos);
                      }},
        // The picture is the run's own file: what stands at its name is replaced.
        OtherFileCase{"PictureIsALink", kPictureIsALink, Outcome::Installed, TemplatePicture()},
        OtherFileCase{"PictureIsAPipe", kPictureIsAPipe, Outcome::Installed, TemplatePicture()},
        // What is only read may lie behind a link; anything else counts as missing.
        OtherFileCase{"TemplateIsALink", kTemplateIsALink, Outcome::Installed, "GIF89a anderswo"},
        OtherFileCase{"TemplateIsAPipe", kTemplateIsAPipe, Outcome::Installed, "",
                      kTemplateMissing},
        OtherFileCase{"SettingsAreALink", kSettingsAreALink, Outcome::Installed, TemplatePicture()},
        OtherFileCase{"SettingsAreAPipe", kSettingsAreAPipe, Outcome::NoConnection},
        // The archiver would update whatever stands at the archive's name.
        OtherFileCase{"ArchiveIsALinkToAZip", kArchiveIsALinkToAZip, Outcome::Refused},
        OtherFileCase{"ArchiveIsAPipe", kArchiveIsAPipe, Outcome::Refused},
        OtherFileCase{"ArchiveIsAFolder", kArchiveIsAFolder, Outcome::Refused}),
    testing_support::CaseLabel{});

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
    testing_support::CaseLabel{});

// ----- An archiver that reports success without an archive -------------------

// The run of a 2003 export that packed, found no archive it could read, and
// ended with 92.
void ExpectNoArchive(const BinaryRun& run, const ProductTree& tree, const std::string& name) {
    EXPECT_EQ(run.exitStatus, 92);
    EXPECT_EQ(run.out,
              "DbConnect\nPP-Version 2003\nPP-Dateien modifiziert\nAufruf Zip-Programm\n"
              "Programm beendet \nArchiv nicht gefunden\n");
    EXPECT_EQ(LogAfterArguments(tree),
              "PP-Version 2003\r\nPP-Dateien modifiziert\r\n" +
                  ArchiverLines(name, kExportLayout2003) +
                  "Archiv nicht gefunden: ..\\..\\Zusatzmodule\\ExternePraesentationen\\" + name +
                  ".exc --> Abbruch\r\n");
}

TEST_F(HostileRun, ArchiverWithoutArchiveEndsWith92AndRegistersNothing) {
    const std::string name = "FLT Kein Archiv";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    tree.InstallStandInArchiver("exit 0\n");

    BinaryRun run = GuardedRun(name, "5");

    ExpectNoArchive(run, tree, name);
    // No picture beside an archive that is not there, and no row.
    EXPECT_EQ(FolderNames(tree.Presentations()), std::vector<std::string>{"_Eigene.gif"});
    EXPECT_EQ(CatalogueRows(name, "5"), 0);
}

// The archive reached through a link to the installer's own memory: a regular
// file whose first read fails with EIO, every time.
TEST_F(HostileRun, ArchiveThatCannotBeReadToItsEndEndsWith92AndRegistersNothing) {
    const std::string name = "FLT Lesefehler";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    tree.InstallStandInArchiver(
        "ln -s /proc/self/mem \"../../Zusatzmodule/ExternePraesentationen/" + name + ".exc\"\n");

    BinaryRun run = GuardedRun(name, "7");

    ExpectNoArchive(run, tree, name);
    EXPECT_EQ(FolderNames(tree.Presentations()),
              (std::vector<std::string>{"FLT Lesefehler.exc", "_Eigene.gif"}));
    EXPECT_EQ(CatalogueRows(name, "7"), 0);
}

// ----- A change of directory that fails --------------------------------------

// The stage ends as for an archiver that could not be started: nothing runs
// in the wrong folder, nothing after it with the wrong working directory.
std::string ArchiverNotRunLines(const std::string& name) {
    return "PP-Version 2003\r\nPP-Dateien modifiziert\r\n" +
           ArchiverLines(name, kExportLayout2003) + "Fehler beim Komprimieren der Dateien -1\r\n";
}

TEST_F(HostileRun, NoChangeIntoTheTransferFolderMeansNoArchiver) {
    const std::string name = "FLT Kein Wechsel";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);

    StartOptions options;
    options.refusedSystemCall = SYS_chdir;
    BinaryRun run = GuardedRun(name, "8", options);

    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_EQ(run.out,
              "DbConnect\nPP-Version 2003\nPP-Dateien modifiziert\nAufruf Zip-Programm\n"
              "Fehler beim Komprimieren der Dateien -1\n");
    EXPECT_EQ(LogAfterArguments(tree), ArchiverNotRunLines(name));
    // Nothing packed anywhere: the export is where it was, prepared.
    for (const ExportFile& file : ExportFiles(name, kExportLayout2003)) {
        if (file.name == PlayerScriptName(name, kExportLayout2003)) continue;
        EXPECT_EQ(ReadBytes(tree.Transfer() / file.name), file.bytes) << file.name;
    }
    EXPECT_EQ(FolderNames(tree.Presentations()), std::vector<std::string>{"_Eigene.gif"});
    EXPECT_EQ(FolderNames(tree.WorkDir()), std::vector<std::string>{});
    EXPECT_EQ(CatalogueRows(name, "8"), 0);
}

// The archiver takes the working directory away while it runs: the way back
// fails after the export is packed.
TEST_F(HostileRun, NoChangeBackEndsTheRunBeforeAnythingElse) {
    const std::string name = "FLT Kein Rueckweg";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    const fs::path away = tree.WorkDir().string() + "-weg";
    tree.InstallStandInArchiver("/usr/bin/zip \"$@\" || exit $?\nmv \"" + tree.WorkDir().string() +
                                "\" \"" + away.string() + "\"\n");

    BinaryRun run = GuardedRun(name, "9");
    fs::rename(away, tree.WorkDir());

    EXPECT_EQ(run.exitStatus, 255);
    const std::string ending = "Programm beendet \nFehler beim Komprimieren der Dateien -1\n";
    EXPECT_TRUE(run.out.size() > ending.size() &&
                run.out.compare(run.out.size() - ending.size(), ending.size(), ending) == 0)
        << run.out;
    EXPECT_EQ(LogAfterArguments(tree), ArchiverNotRunLines(name));
    // Packed, but neither a picture nor a row: the half-done state that the
    // check reports.
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (name + ".exc")),
              ExpectedArchiveMembers(name, kExportLayout2003));
    EXPECT_FALSE(fs::exists(tree.Presentations() / (name + ".gif")));
    EXPECT_EQ(CatalogueRows(name, "9"), 0);
}

}  // namespace
