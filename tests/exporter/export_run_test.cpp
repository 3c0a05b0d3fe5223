// slidepub-export run as the operator runs it, in a temporary product tree's
// working directory: the real LibreOffice converts, poppler renders. Every
// refused run is compared with a snapshot of the transfer folder and of the
// temporary folder taken before it: nothing of it may stay.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder_lock.h"
#include "support/case_label.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kDeckFolder = fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "deck";

// Every file below the folder, by relative path, with its bytes; a folder
// as "<path>/".
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            files[name + "/"] = "";
        } else {
            files[name] = ReadBytes(entry.path());
        }
    }
    return files;
}

// Width and height from a PNG's header; {0, 0} for anything else.
std::pair<int, int> PngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    return {static_cast<int>(at(16)), static_cast<int>(at(20))};
}

class ExportRun : public ::testing::Test {
  protected:
    // The exporter's private folders go into a temporary folder of the test's
    // own, which must be empty again after every run.
    BinaryRun Export(const std::vector<std::string>& args,
                     std::vector<std::string> environment = {}) const {
        environment.push_back("TMPDIR=" + tmp.Path().string());
        return RunProgram(SLIDEPUB_EXPORT_TOOL, args, tree.WorkDir(), environment);
    }

    // The deck converted to another format by LibreOffice, as an operator's
    // file would come.
    fs::path Converted(const std::string& format) const {
        const fs::path out = decks.Path() / format;
        BinaryRun run =
            RunProgram("/usr/bin/soffice",
                       {"-env:UserInstallation=file://" + (decks.Path() / "profile").string(),
                        "--headless", "--convert-to", format, "--outdir", out.string(),
                        (kDeckFolder / "Rundgang.fodp").string()},
                       decks.Path());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return out / ("Rundgang." + format);
    }

    // The names the export left in the transfer folder, checked to be of
    // the 2003 layout, and its pictures' sizes.
    std::vector<std::pair<int, int>> ExportedPictures(const std::string& name) const {
        std::vector<std::pair<int, int>> pictures;
        const std::vector<std::string> names = FolderNames(tree.Transfer());
        EXPECT_NE(std::find(names.begin(), names.end(), name + ".htm"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), name + "_script.js"), names.end());
        for (const std::string& file : names) {
            EXPECT_TRUE(file == name + ".htm" || file.rfind(name + "_", 0) == 0) << file;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
                pictures.push_back(PngSize(ReadBytes(tree.Transfer() / file)));
        }
        return pictures;
    }

    ProductTree tree;
    TempFolder tmp;
    TempFolder decks;
};

using Sizes = std::vector<std::pair<int, int>>;

TEST_F(ExportRun, FlatDeckBecomesAnExportInTheTransferFolder) {
    BinaryRun run = Export({(kDeckFolder / "Rundgang.fodp").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "slidepub-export: Rundgang: 4 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures("Rundgang"), Sizes(4, {1920, 1080}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

TEST_F(ExportRun, PowerPointDeckUnderAnotherNameAndWidth) {
    const fs::path pptx = Converted("pptx");
    BinaryRun run = Export({"--width", "800", "--seconds", "4", pptx.string(), "Messe 2026"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Messe 2026: 4 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures("Messe 2026"), Sizes(4, {800, 450}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

TEST_F(ExportRun, PdfNeedsNoLibreOfficeAndGoesWhereIntoSays) {
    TempFolder into;
    BinaryRun run =
        Export({"--into", into.Path().string(), (kDeckFolder / "Rundgang.pdf").string()},
               {"PATH=/nonexistent"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Rundgang: 4 slides, written to " + into.Path().string() + "/\n");
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
    const std::vector<std::string> names = FolderNames(into.Path());
    EXPECT_NE(std::find(names.begin(), names.end(), "Rundgang_slide0004.png"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Rundgang_slide0005.png"), names.end());
}

// A name the installer takes is written, with a warning on standard error
// where it may break on its way: in a URL written by hand, or in a catalogue
// whose character set cannot hold it.
TEST_F(ExportRun, NamesThatMayBreakOnTheirWayAreWrittenWithAWarning) {
    const struct {
        std::string name;
        std::string warning;
    } cases[] = {
        {"Messe Fr\xC3\xBChjahr", ""},
        {"Q&A #2",
         "slidepub-export: warning: the name 'Q&A #2' holds '#' or '%', which a URL must write as "
         "%23 and %25: start.html does, a kiosk's URL that writes the name as it stands opens "
         "nothing\n"},
        {"Messe \xC5\x81\xC3\xB3\x64\xC5\xBA",
         "slidepub-export: warning: the name 'Messe \xC5\x81\xC3\xB3\x64\xC5\xBA' holds a letter "
         "that Windows-1252 has not: the installer refuses it (exit 97) where the catalogue's data "
         "source reads Windows-1252 or Latin-1, and takes it where it reads UTF-8\n"},
        {"M\xE4rz",
         "slidepub-export: warning: the name 'M\xE4rz' is not UTF-8: a catalogue data source with "
         "a UTF-8 client encoding refuses it when the installer registers it, after packing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryRun run = Export({(kDeckFolder / "Rundgang.pdf").string(), c.name});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, c.warning);
        EXPECT_EQ(ExportedPictures(c.name).size(), 4u);
        for (const std::string& file : FolderNames(tree.Transfer()))
            fs::remove(tree.Transfer() / file);
    }
}

// Under valgrind the kernel's process descriptors are refused, so this run
// also takes the way of one conversion after the other.
TEST_F(ExportRun, PowerPointDeckUnderMemcheck) {
#ifdef SLIDEPUB_SANITIZED
    GTEST_SKIP() << "a sanitizer build does not run under valgrind";
#endif
    if (!fs::exists("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind is not installed";
    const fs::path pptx = Converted("pptx");
    TempFolder reports;
    const fs::path report = reports.Path() / "memcheck.txt";
    BinaryRun run =
        RunProgram("/usr/bin/valgrind",
                   {"--tool=memcheck", "--leak-check=full", "--errors-for-leak-kinds=definite",
                    "--error-exitcode=99", "--log-file=" + report.string(), SLIDEPUB_EXPORT_TOOL,
                    "--width", "320", pptx.string()},
                   tree.WorkDir(), {"TMPDIR=" + tmp.Path().string()});
    const std::string memcheck = ReadBytes(report);
    EXPECT_EQ(run.exitStatus, 0) << run.err << memcheck;
    EXPECT_NE(memcheck.find("ERROR SUMMARY: 0 errors"), std::string::npos) << memcheck;
    EXPECT_EQ(memcheck.find("definitely lost: "), memcheck.find("definitely lost: 0 bytes"))
        << memcheck;
    EXPECT_EQ(run.out,
              "slidepub-export: Rundgang: 4 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures("Rundgang"), Sizes(4, {320, 180}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// A refused run: its status, its one line on standard error, and nothing
// changed in the transfer folder or left in the temporary folder.
struct Refusal {
    const char* label;
    std::vector<std::string> args;  // "@deck" is the fixture folder
    std::vector<std::string> environment;
    int status;
    const char* message;  // a part of the line
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.label;
}

class ExportRefused : public ExportRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ExportRefused, SaysWhyAndChangesNothing) {
    const Refusal& refusal = GetParam();
    WriteBytes(tree.Transfer() / "Fremd.txt", "not ours");
    WriteBytes(tree.Transfer() / "Messe.htm", "<html>waiting</html>");
    WriteBytes(tree.Transfer() / "Messe_script.js", "g_showInBrowser = false;\n");
    WriteBytes(tree.Transfer() / "Rund_2017.htm", "<html>waiting</html>");
    WriteBytes(tree.Transfer() / "Rund_2017_script.js", "g_showInBrowser = false;\n");
    WriteBytes(decks.Path() / "kaputt.pptx",
               std::string("PK\x03\x04", 4) + std::string(300, '\x17'));
    WriteBytes(decks.Path() / "kaputt.pdf", "%PDF-1.4\n" + std::string(300, 'x'));
    WriteBytes(decks.Path() / "-Rundgang.fodp", ReadBytes(kDeckFolder / "Rundgang.fodp"));
    // Opened, a pipe would wait for a writer for ever.
    mkfifo((decks.Path() / "rohr.pptx").c_str(), 0600);
    fs::create_directory(decks.Path() / "ordner.pptx");
    WriteScript(
        decks.Path() / "bin" / "soffice",
        "/bin/sleep 300 &\necho $! > \"" + (decks.Path() / "sleeper.pid").string() + "\"\nwait\n");
    std::vector<std::string> args;
    for (std::string argument : refusal.args) {
        if (argument.rfind("@deck/", 0) == 0)
            argument = (kDeckFolder / argument.substr(6)).string();
        if (argument.rfind("@mine/", 0) == 0)
            argument = (decks.Path() / argument.substr(6)).string();
        args.push_back(argument);
    }
    std::vector<std::string> environment;
    for (std::string entry : refusal.environment) {
        if (entry == "PATH=@mine/bin") entry = "PATH=" + (decks.Path() / "bin").string();
        environment.push_back(entry);
    }
    const auto before = Snapshot(tree.Base());

    BinaryRun run = Export(args, environment);

    EXPECT_EQ(run.exitStatus, refusal.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("slidepub-export: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(tree.Base()), before);
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
    // What a stopped LibreOffice left running is ended with the run.
    const std::string sleeper = ReadBytes(decks.Path() / "sleeper.pid");
    if (!sleeper.empty()) {
        EXPECT_EQ(kill(std::stoi(sleeper), 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefused,
    ::testing::Values(
        Refusal{"DamagedPowerPoint", {"@mine/kaputt.pptx"}, {}, 3, "LibreOffice cannot open"},
        Refusal{"DamagedPdf", {"@mine/kaputt.pdf"}, {}, 3, "not a readable PDF"},
        Refusal{"PasswordProtectedPdf", {"@deck/Geschuetzt.pdf"}, {}, 3, "is password-protected"},
        Refusal{"MissingFile", {"@mine/fehlt.pptx"}, {}, 3, "cannot read"},
        Refusal{"PipeAsPresentation", {"@mine/rohr.pptx"}, {}, 3, "cannot read"},
        Refusal{"FolderAsPresentation", {"@mine/ordner.pptx"}, {}, 3, "cannot read"},
        Refusal{"NoLibreOffice",
                {"@deck/Rundgang.fodp"},
                {"PATH=/nonexistent"},
                4,
                "LibreOffice (soffice) is not on PATH"},
        Refusal{"LibreOfficePastItsLimit",
                {"--time-limit", "1", "@deck/Rundgang.fodp"},
                {"PATH=@mine/bin"},
                5,
                "within 1 seconds"},
        Refusal{"NameWithDash",
                {"--", "@deck/Rundgang.fodp", "-Rundgang"},
                {},
                2,
                "does not accept the name '-Rundgang'"},
        Refusal{"DefaultNameWithDash",
                {"@mine/-Rundgang.fodp"},
                {},
                2,
                "does not accept the name '-Rundgang'"},
        Refusal{"NameWithSlash", {"@deck/Rundgang.fodp", "a/b"}, {}, 2, "does not accept"},
        Refusal{
            "ExportWaiting", {"@deck/Rundgang.pdf", "Messe"}, {}, 6, "'Messe' is already waiting"},
        // Installing the one would pack the other: "Messe_*.*" takes
        // "Messe_2017.htm", and "Rund_*.*" the files of "Rund_2017".
        Refusal{"NameTakenByAWaitingExport",
                {"@deck/Rundgang.pdf", "Messe_2017"},
                {},
                6,
                "the export 'Messe' waiting in ../../Transfer/Vidazara Dirodav/ would take this "
                "one along (its files Messe_*.* include Messe_2017.htm); install or remove "
                "'Messe' first"},
        Refusal{"NameTakingAWaitingExport",
                {"@deck/Rundgang.pdf", "Rund"},
                {},
                6,
                "the name 'Rund' would take the export 'Rund_2017' waiting in "
                "../../Transfer/Vidazara Dirodav/ along (its files Rund_*.* include "
                "Rund_2017.htm)"},
        Refusal{"NoSeconds",
                {"--seconds", "0", "@deck/Rundgang.pdf"},
                {},
                2,
                "--seconds must be a whole number from 1 to 86400"},
        Refusal{"UnknownOption", {"--loop", "@deck/Rundgang.pdf"}, {}, 2, "unknown option"},
        Refusal{"NoPresentation", {}, {}, 2, "no PRESENTATION"},
        Refusal{"ThreeArguments", {"@deck/Rundgang.pdf", "a", "b"}, {}, 2, "more than"}),
    testing_support::CaseLabel{});

// True once the kernel shows the process waiting for a lock (a "->" line of
// /proc/locks names the waiter's process id).
bool WaitsForALock(int pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access, owner;
        if (fields >> number >> arrow >> kind >> mode >> access >> owner && arrow == "->" &&
            owner == std::to_string(pid))
            return true;
    }
    return false;
}

// Another run (an installation, another export) holds the transfer folder:
// the export says so, waits, and only then puts its files in place.
TEST_F(ExportRun, WaitsWhileAnotherRunHoldsTheTransferFolder) {
    auto held = std::make_unique<FolderLock>();
    ASSERT_EQ(held->TryTake(tree.Transfer().string()), FolderLock::Attempt::Taken);
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
    StartedProgram exporter(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.pdf").string()},
                            tree.WorkDir(), options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!WaitsForALock(exporter.Pid()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(WaitsForALock(exporter.Pid()));
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());

    held.reset();
    BinaryRun run = exporter.Wait();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "slidepub-export: waiting for another run in the transfer folder\n");
    EXPECT_EQ(ExportedPictures("Rundgang"), Sizes(4, {1920, 1080}));
}

TEST_F(ExportRun, OutsideAProductTreeNamesTheMissingTransferFolder) {
    TempFolder elsewhere;
    BinaryRun run = RunProgram(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.pdf").string()},
                               elsewhere.Path(), {"TMPDIR=" + tmp.Path().string()});
    EXPECT_EQ(run.exitStatus, 7);
    EXPECT_EQ(run.err,
              "slidepub-export: no transfer folder ../../Transfer/Vidazara Dirodav/ "
              "(start it in the installer's working directory, or give --into)\n");
    EXPECT_TRUE(FolderNames(elsewhere.Path()).empty());
}

TEST_F(ExportRun, FullDiskLeavesNothing) {
    const auto before = Snapshot(tree.Base());
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
    options.fileSizeLimit = 4096;
    BinaryRun run = StartedProgram(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.pdf").string()},
                                   tree.WorkDir(), options)
                        .Wait();
    EXPECT_EQ(run.exitStatus, 8) << run.err;
    EXPECT_NE(run.err.find("disk full"), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(tree.Base()), before);
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

}  // namespace
