// slidepub-check --export NAME as an operator runs it: the real program in a
// temporary product tree, an export of its own placed in the transfer
// folder. No database is involved. Every case also proves that the check
// leaves the transfer folder exactly as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/case_label.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kCheckTool = SLIDEPUB_CHECK_TOOL;
const fs::path kFixtures = fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "check-export";

// A Windows-1252 byte and a blank in it, as the product's callers pass names;
// and as the report shows it, its byte that is no UTF-8 as an escape.
const std::string kName = "Messe M\xE4rz";
const std::string kShown = "Messe M\\xE4rz";

// The working directory's line, the export's, its files', five patches',
// four about the installed show and the name's.
constexpr int kLines = 13;

// Copies a fixture export into the transfer folder: a leading "NAME" in a
// file's path and every "@NAME@" in its bytes become the name. With
// englishFolder, the 2000 layout's "-Dateien" becomes "_files", in the
// paths and in the links, as an English PowerPoint saves it.
void PlaceFixture(const fs::path& transfer, const std::string& fixture, const std::string& name,
                  bool englishFolder = false) {
    const fs::path folder = kFixtures / fixture;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string path = entry.path().lexically_relative(folder).generic_string();
        std::string bytes = ReadBytes(entry.path());
        path.replace(0, 4, name);
        for (std::size_t at = bytes.find("@NAME@"); at != std::string::npos;
             at = bytes.find("@NAME@", at + name.size()))
            bytes.replace(at, 6, name);
        if (englishFolder) {
            const std::string german = name + "-Dateien", english = name + "_files";
            if (path.compare(0, german.size(), german) == 0)
                path.replace(0, german.size(), english);
            for (std::size_t at = bytes.find(german + "/"); at != std::string::npos;
                 at = bytes.find(german + "/", at + english.size()))
                bytes.replace(at, german.size(), english);
        }
        WriteBytes(transfer / path, bytes);
    }
}

std::string ScriptFixture(const std::string& name) {
    return ReadBytes(kFixtures / "scripts" / name);
}

// Everything in the folder: each entry's path, its kind, and a file's
// bytes or a link's target.
std::vector<std::string> Snapshot(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path relative = entry.path().lexically_relative(folder);
        if (entry.is_symlink())
            entries.push_back(relative.string() + " -> " + fs::read_symlink(entry.path()).string());
        else if (entry.is_regular_file())
            entries.push_back(relative.string() + " = " + ReadBytes(entry.path()));
        else
            entries.push_back(relative.string() + "/");
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct ReportLine {
    std::string verdict, text;
};

std::vector<ReportLine> ReportLines(const std::string& out) {
    std::vector<ReportLine> lines;
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.find(" checks: ") != std::string::npos) continue;
        std::string verdict = line.substr(0, 8);
        verdict.erase(verdict.find_last_not_of(' ') + 1);
        lines.push_back({verdict, line.size() > 8 ? line.substr(8) : std::string()});
    }
    return lines;
}

std::string LastLine(const std::string& out) {
    std::string text = out;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

class CheckExport : public testing::Test {
  protected:
    BinaryRun Check(const std::string& name) const {
        return RunProgram(kCheckTool, {"--export", name}, tree.WorkDir());
    }

    ProductTree tree;
};

// An export as slidepub-export writes it: every line passes, and the report
// says what the installer will find, pack and patch.
TEST_F(CheckExport, AnExportAsSlidepubExportWritesItPassesEveryLine) {
    PlaceFixture(tree.Transfer(), "written", kName);
    const std::vector<std::string> before = Snapshot(tree.Transfer());

    const BinaryRun run = Check(kName);

    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_EQ(run.err, "");
    const std::string n = kShown;
    const std::vector<std::string> expected = {
        "export " + n + ": layout 2003, player script Transfer/Vidazara Dirodav/" + n +
            "_script.js",
        "export's files: 6, packed with start.html and ExtPres.Orv: " + n + ".htm, " + n +
            "_script.js, " + n + "_slide001.htm, " + n + "_slide001.png, " + n + "_slide002.htm, " +
            n + "_slide002.png",
        "patch 1.1 (g_showInBrowser = false): found in line 3",
        "patch 1.2 (g_hasTrans = false, g_autoTrans = false): found in line 4",
        "patch 1.3 (EndShow() outside frames): found in line 18",
        "patch 2.1 (g_showInBrowser = 0): not in the script",
        "patch 2.2 (EndShow() after three TABs): not in the script",
        "runs unattended: patch 1.1 switches g_showInBrowser on",
        "advances on its timings: patch 1.2 switches g_autoTrans on",
        "starts again after its last slide: patch 1.3 turns EndShow() into GoToFirst()",
        "plays in any browser: no script of the export tests for \"MSIE\"",
        "name: Windows-1252 bytes beyond ASCII: the catalogue holds it as typed through a "
        "Windows-1252 data source; one with a UTF-8 client encoding refuses it when the installer "
        "registers it, after packing",
    };
    const std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << run.out;
    EXPECT_EQ(lines[0].text.find("working directory "), 0u) << run.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i + 1].verdict, "ok") << lines[i + 1].text;
        EXPECT_EQ(lines[i + 1].text, expected[i]);
    }
    EXPECT_EQ(LastLine(run.out), "13 checks: 13 ok, 0 warning, 0 FAILED, 0 skipped");
    EXPECT_EQ(Snapshot(tree.Transfer()), before);
}

// Names of the transfer folder reach the report by the one rule: a C1
// control (U+009B starts a terminal's control sequence), a line break and
// ESC as escapes, so that a report line stays one line and the terminal
// shows text.
TEST_F(CheckExport, NamesInTheReportAreShownAsEscapes) {
    PlaceFixture(tree.Transfer(), "written", "aws");
    WriteBytes(tree.Transfer() /
                   "aws_\xC2\x9B"
                   "31m\n\x1B]0;x\x07.png",
               "PNG");
    const BinaryRun run = Check("aws");
    const std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << run.out;
    EXPECT_NE(lines[2].text.find(", aws_\\xC2\\x9B31m\\x0A\\x1B]0;x\\x07.png"), std::string::npos)
        << lines[2].text;
    for (const char control : {'\x1B', '\x07', '\x9B'})
        EXPECT_EQ(run.out.find(control), std::string::npos);
}

// A run that did not finish left the script patched: the report judges the
// original that the installer will start from, with no false warning that
// the show waits for a person, stands still or ends; without that original
// it says that an installation would patch the script once more.
TEST_F(CheckExport, AScriptPatchedByAnInterruptedRunIsJudgedByItsOriginal) {
    PlaceFixture(tree.Transfer(), "written", kName);
    const fs::path script = tree.Transfer() / (kName + "_script.js");
    const std::string original = ReadBytes(script);
    std::string patched = original;
    for (const auto& [searched, replacement] :
         {std::pair<std::string, std::string>{"g_showInBrowser = false;\n",
                                              "g_showInBrowser = true;\n"},
          {"var g_hasTrans = false, g_autoTrans = false,",
           "var g_hasTrans = true, g_autoTrans = true,"},
          {"\n if(\t!IsFramesMode() ) EndShow()\n", "\n if( !IsFramesMode() ) GoToFirst()\n"}}) {
        const std::size_t at = patched.find(searched);
        ASSERT_NE(at, std::string::npos) << searched;
        patched.replace(at, searched.size(), replacement);
    }
    WriteBytes(script, patched);
    const fs::path kept = tree.LogDir() / (kName + "_script.js.orig");
    WriteBytes(kept, original);

    BinaryRun run = Check(kName);
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << run.out;
    EXPECT_EQ(lines[1].text, "export " + kShown +
                                 ": layout 2003, player script Transfer/Vidazara "
                                 "Dirodav/" +
                                 kShown +
                                 "_script.js, patched by an interrupted run: the installer starts "
                                 "from its original, kept as Orvantica_php/log/" +
                                 kShown + "_script.js.orig; the lines below are the original's");
    EXPECT_EQ(lines[3].text, "patch 1.1 (g_showInBrowser = false): found in line 3");
    EXPECT_EQ(LastLine(run.out), "13 checks: 13 ok, 0 warning, 0 FAILED, 0 skipped");

    fs::remove(kept);
    run = Check(kName);
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << run.out;
    EXPECT_EQ(lines[1].verdict, "warning");
    EXPECT_NE(lines[1].text.find("patched already by a run that did not finish, and its original "
                                 "is not kept: an installation patches it once more"),
              std::string::npos)
        << lines[1].text;
    EXPECT_EQ(lines[3].text, "patch 1.1 (g_showInBrowser = false): patched already in line 3");
    EXPECT_EQ(LastLine(run.out), "13 checks: 12 ok, 1 warning, 0 FAILED, 0 skipped");
    EXPECT_EQ(ReadBytes(script), patched);
}

// A line the report must hold: what it is about, its verdict and a text its
// detail holds.
struct ExpectedLine {
    std::string what, verdict, detail;
};

struct ExportCase {
    const char* label;
    std::string name;
    // Puts the export (or what stands in its place) into the transfer folder.
    std::function<void(const fs::path& transfer, const std::string& name)> place;
    // Every line that does not pass is among these; some passing ones are
    // named too where their detail matters.
    std::vector<ExpectedLine> lines;
    int skipped;
    int exitStatus;
};

void PrintTo(const ExportCase& c, std::ostream* out) {
    *out << c.label;
}

class CheckExportCase : public CheckExport, public testing::WithParamInterface<ExportCase> {};

TEST_P(CheckExportCase, WarnsOrFailsOnItsOwnLinesOnly) {
    const ExportCase& c = GetParam();
    c.place(tree.Transfer(), c.name);
    const std::vector<std::string> before = Snapshot(tree.Transfer());

    const BinaryRun run = Check(c.name);

    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out;
    EXPECT_EQ(run.err, "");
    const std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << run.out;
    int warnings = 0, failed = 0, skipped = 0;
    for (const ReportLine& line : lines) {
        if (line.verdict == "skipped") ++skipped;
        if (line.verdict == "skipped" || line.verdict == "ok") continue;
        (line.verdict == "warning" ? warnings : failed)++;
        bool expected = false;
        for (const ExpectedLine& e : c.lines)
            expected = expected || (line.text.compare(0, e.what.size() + 1, e.what + ":") == 0 &&
                                    line.verdict == e.verdict);
        EXPECT_TRUE(expected) << "a line the case does not expect:\n" << run.out;
    }
    for (const ExpectedLine& e : c.lines) {
        bool found = false;
        for (const ReportLine& line : lines) {
            if (line.text.compare(0, e.what.size() + 1, e.what + ":") != 0) continue;
            found = true;
            EXPECT_EQ(line.verdict, e.verdict) << line.text;
            EXPECT_NE(line.text.find(e.detail), std::string::npos)
                << line.text << "\nshould hold: " << e.detail;
        }
        EXPECT_TRUE(found) << "no line " << e.what << " in:\n" << run.out;
    }
    EXPECT_EQ(skipped, c.skipped) << run.out;
    EXPECT_EQ(LastLine(run.out),
              std::to_string(kLines) +
                  " checks: " + std::to_string(kLines - warnings - failed - skipped) + " ok, " +
                  std::to_string(warnings) + " warning, " + std::to_string(failed) + " FAILED, " +
                  std::to_string(skipped) + " skipped");
    EXPECT_EQ(Snapshot(tree.Transfer()), before);
}

void ReplaceScript(const fs::path& path, const std::string& fixture) {
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    WriteBytes(path, ScriptFixture(fixture));
}

const std::string kExport = "export " + kShown;
const std::string kScript2000 = kShown + "-Dateien/script.js";

const ExportCase kCases[] = {
    {"NoPatchLineFound",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "powerpoint-2000", name);
         ReplaceScript(transfer / (name + "-Dateien") / "script.js", "no-patch-line-2000.js");
     },
     {{kExport, "ok", "layout 2000, player script Transfer/Vidazara Dirodav/" + kScript2000},
      {"patch 1.1 (g_showInBrowser = false)", "ok", "not in the script"},
      {"patch 1.3 (EndShow() outside frames)", "ok", "not in the script"},
      {"runs unattended", "warning", "neither patch 1.1 nor patch 2.1 finds its line"},
      {"advances on its timings", "warning", "neither patch 1.2 nor patch 2.1 finds its line"},
      {"starts again after its last slide", "warning",
       "neither patch 1.3 nor patch 2.2 finds its line; the show ends after its last slide"}},
     0,
     0},
    {"DemandsInternetExplorer",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "powerpoint-2000", name);
         ReplaceScript(transfer / (name + "-Dateien") / "script.js", "msie-2000.js");
     },
     {{"plays in any browser", "warning",
       kScript2000 + " line 3 tests for \"MSIE\"; other browsers are sent away or stop, the "
                     "show plays only in Internet Explorer"}},
     0,
     0},
    {"SavedByAnEnglishPowerPoint",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "powerpoint-2000", name, true);
     },
     {{kExport, "FAILED",
       "layout 2000 in " + kShown +
           "_files, the folder's name as an English PowerPoint writes "
           "it, which the installer does not find (exit 91): rename the folder to " +
           kShown + "-Dateien and change \"" + kShown + "_files/\" to \"" + kShown +
           "-Dateien/\" in " + kShown + ".htm (3 links there)"},
      {"export's files", "ok",
       "5, packed with start.html and ExtPres.Orv: " + kShown + ".htm, " + kShown +
           "_files/filelist.xml, "},
      {"runs unattended", "ok", "patch 1.1"}},
     0,
     1},
    // The installer applies both sets: the second set alone makes a show
    // that runs unattended on its timings and loops.
    {"SecondSetOnly",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
         ReplaceScript(transfer / (name + "_script.js"), "second-set-2003.js");
     },
     {{"patch 1.1 (g_showInBrowser = false)", "ok", "not in the script"},
      {"patch 2.1 (g_showInBrowser = 0)", "ok", "found in line 3"},
      {"patch 2.2 (EndShow() after three TABs)", "ok", "found in line 11"},
      {"runs unattended", "ok", "patch 2.1 switches g_showInBrowser on"},
      {"advances on its timings", "ok", "the line of patch 2.1 sets gUseSldTimings = 1"},
      {"starts again after its last slide", "ok", "patch 2.2 turns EndShow() into GoToFirst()"}},
     0,
     0},
    // A TAB written as a blank is no longer the line the installer looks
    // for; a second copy of a line stays as it is.
    {"EndTestWithABlankAndALineTwice",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
         const fs::path script = transfer / (name + "_script.js");
         std::string bytes = ReadBytes(script);
         const std::string endTest = " if(\t!IsFramesMode() ) EndShow()";
         bytes.replace(bytes.find(endTest), endTest.size(), " if( !IsFramesMode() ) EndShow()");
         bytes += "var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0;\n";
         WriteBytes(script, bytes);
     },
     {{"patch 1.2 (g_hasTrans = false, g_autoTrans = false)", "ok",
       "found in line 4; the installer patches that one only, not the same line again in line 25"},
      {"patch 1.3 (EndShow() outside frames)", "ok", "not in the script"},
      {"starts again after its last slide", "warning",
       "neither patch 1.3 nor patch 2.2 finds its line"}},
     0,
     0},
    {"MainPageMissing",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
         fs::remove(transfer / (name + ".htm"));
     },
     {{"export's files", "warning",
       "the main page " + kShown + ".htm is missing; the installed show has no page to open"}},
     0,
     0},
    // The installer stops on it; the check names it.
    {"FileThatIsALink",
     kName,
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
         fs::create_symlink(transfer / (name + "_slide001.png"),
                            transfer / (name + "_slide003.png"));
     },
     {{"export's files", "FAILED",
       kShown + "_slide003.png is not a regular file; the installer stops there (exit 91)"}},
     0,
     1},
    // "aws_*.*" takes the files of "aws_2017" waiting beside it.
    {"FilesOfAnotherExport",
     "aws",
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
         PlaceFixture(transfer, "written", name + "_2017");
     },
     {{"export's files", "FAILED",
       "6 of them belong to other exports waiting beside it, which an installation of this one "
       "packs and removes too: aws_2017.htm, aws_2017_script.js, aws_2017_slide001.htm, "
       "aws_2017_slide001.png, aws_2017_slide002.htm, aws_2017_slide002.png of 'aws_2017'"}},
     0,
     1},
    {"TakenByAnotherExport",
     "aws_2017",
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
         PlaceFixture(transfer, "written", "aws");
     },
     {{"export's files", "warning",
       "; but the export 'aws' waiting beside it packs them too (its files aws_*.*) when it is "
       "installed first"}},
     0,
     0},
    // Names the installer takes but that may break on their way.
    {"NameForAUrlWrittenByHand",
     "Q&A #2",
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
     },
     {{"name", "warning",
       "ASCII: URLs and every data source take it as it stands; '#' or '%' must be written %23 "
       "and %25 in a URL: start.html does"}},
     0,
     0},
    {"NameBeyondWindows1252",
     "Messe \xC5\x81\xC3\xB3\x64\xC5\xBA",
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
     },
     {{"name", "warning",
       "UTF-8 with a letter that Windows-1252 has not: the installer refuses it (exit 97) where "
       "the data source reads Windows-1252 or Latin-1"}},
     0,
     0},
    {"NameInUtf8",
     "Messe Fr\xC3\xBChjahr 10 \xE2\x82\xAC",
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
     },
     {{"name", "ok",
       "UTF-8 beyond ASCII: start.html names its page percent-encoded, and the catalogue holds "
       "it as typed through a Windows-1252 or UTF-8 data source; Latin-1 has not all"}},
     0,
     0},
    {"NoExport",
     kName,
     [](const fs::path& transfer, const std::string&) {
         // Another presentation's export is no export of this one.
         PlaceFixture(transfer, "written", "Rundgang");
     },
     {{kExport, "FAILED",
       "none: neither Transfer/Vidazara Dirodav/" + kShown +
           "_script.js nor Transfer/Vidazara "
           "Dirodav/" +
           kScript2000 + " is a readable file (exit 91)"}},
     11,
     1},
    {"NameTheInstallerRefuses",
     "-Messe",
     [](const fs::path& transfer, const std::string& name) {
         PlaceFixture(transfer, "written", name);
     },
     {{"export -Messe", "FAILED", "the installer refuses this name (exit 98)"}},
     11,
     1},
};

INSTANTIATE_TEST_SUITE_P(Exports, CheckExportCase, testing::ValuesIn(kCases),
                         testing_support::CaseLabel{});

// --remove clears exactly the export: its main page, its files and its
// folder, and the original a run kept beside the log; never the files of
// "aws_2017", whose name begins with "aws_", nor anything else.
TEST_F(CheckExport, RemoveTakesExactlyTheExportsOwnFiles) {
    PlaceFixture(tree.Transfer(), "written", "aws");
    PlaceFixture(tree.Transfer(), "written", "aws_2017");
    WriteBytes(tree.Transfer() / "aws_notiz.txt", "packed with aws");
    WriteBytes(tree.Transfer() / "Fremd.txt", "no export's");
    WriteBytes(tree.Transfer() / "start.html", "an interrupted run's");
    fs::create_directory(tree.Transfer() / "aws-Dateien");
    WriteBytes(tree.Transfer() / "aws-Dateien" / "script.js", "an older layout");
    const fs::path elsewhere = tree.Base() / "elsewhere.png";
    WriteBytes(elsewhere, "not in the transfer folder");
    fs::create_symlink(elsewhere, tree.Transfer() / "aws_link.png");
    WriteBytes(tree.LogDir() / "aws_script.js.orig", "the original");
    WriteBytes(tree.LogDir() / "aws_2017_script.js.orig", "another's original");
    std::vector<std::string> others;
    for (const std::string& file : FolderNames(tree.Transfer()))
        if (file.rfind("aws_2017", 0) == 0 || file == "Fremd.txt" || file == "start.html")
            others.push_back(file);

    BinaryRun run = RunProgram(kCheckTool, {"--export", "aws", "--remove"}, tree.WorkDir());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1].verdict, "ok");
    EXPECT_EQ(lines[1].text,
              "removed export aws: 9: aws-Dateien, aws.htm, aws_link.png, aws_notiz.txt, "
              "aws_script.js, aws_slide001.htm, aws_slide001.png, aws_slide002.htm, "
              "aws_slide002.png; and the kept original Orvantica_php/log/aws_script.js.orig; the "
              "exports aws_2017 beside it stay");
    EXPECT_EQ(FolderNames(tree.Transfer()), others);
    EXPECT_EQ(ReadBytes(elsewhere), "not in the transfer folder");
    EXPECT_EQ(FolderNames(tree.LogDir()), std::vector<std::string>{"aws_2017_script.js.orig"});

    run = RunProgram(kCheckTool, {"--export", "aws", "--remove"}, tree.WorkDir());
    EXPECT_EQ(run.exitStatus, 0);
    lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1].text,
              "removed export aws: nothing of it is in the transfer folder; the exports aws_2017 "
              "beside it stay");
    EXPECT_EQ(FolderNames(tree.Transfer()), others);
}

// A backslash is a byte of a Linux name like any other: the entry of that
// name goes, never what its bytes would name as a Windows path. Read as one,
// "aws_2017-Dateien\..\..\..\elsewhere.png" leads through another
// export's folder out of the transfer folder.
TEST_F(CheckExport, RemoveTakesNamesWithBackslashesByTheirBytes) {
    PlaceFixture(tree.Transfer(), "written", "aws");
    WriteBytes(tree.Transfer() / "aws_2017-Dateien" / "script.js", "another export's");
    const fs::path elsewhere = tree.Base() / "elsewhere.png";
    WriteBytes(elsewhere, "not in the transfer folder");
    std::string up;
    for (const auto& part :
         elsewhere.parent_path().lexically_relative(tree.Transfer() / "aws_2017-Dateien"))
        up += part.string() + "\\";
    const std::vector<std::string> hostile = {"aws_\\..\\..\\..\\Orvantica_php",
                                              "aws_2017-Dateien\\" + up + "elsewhere.png"};
    for (const std::string& name : hostile) WriteBytes(tree.Transfer() / name, "hostile");

    const BinaryRun run = RunProgram(kCheckTool, {"--export", "aws", "--remove"}, tree.WorkDir());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    for (const std::string& name : hostile)
        EXPECT_NE(lines[1].text.find(", " + name), std::string::npos) << lines[1].text;
    EXPECT_EQ(FolderNames(tree.Transfer()), std::vector<std::string>{"aws_2017-Dateien"});
    EXPECT_EQ(ReadBytes(elsewhere), "not in the transfer folder");
    EXPECT_EQ(ReadBytes(tree.Transfer() / "aws_2017-Dateien" / "script.js"), "another export's");
}

// An entry that cannot be removed ends the removal with its name and why,
// what went before it listed, and a failing exit status.
TEST_F(CheckExport, RemoveSaysWhichEntryItCouldNotRemove) {
    PlaceFixture(tree.Transfer(), "written", "aws");
    const fs::path stuck = tree.Transfer() / "aws_slide001.png";
    // An immutable file, which not even root removes.
    if (RunProgram("/usr/bin/chattr", {"+i", stuck.string()}, tree.Base()).exitStatus != 0)
        GTEST_SKIP() << "chattr +i needs root and a file system that keeps the flag";
    const BinaryRun run = RunProgram(kCheckTool, {"--export", "aws", "--remove"}, tree.WorkDir());
    RunProgram("/usr/bin/chattr", {"-i", stuck.string()}, tree.Base());
    EXPECT_EQ(run.exitStatus, 1) << run.out;
    const std::vector<ReportLine> lines = ReportLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1].verdict, "FAILED");
    EXPECT_EQ(lines[1].text,
              "removed export aws: aws_slide001.png cannot be removed (Operation not permitted); "
              "removed before it 3: aws.htm, aws_script.js, aws_slide001.htm");
    EXPECT_TRUE(fs::exists(stuck));
}

// A name the installer refuses leads nowhere: nothing is removed; and a
// removal waits for the installation that holds the transfer folder.
TEST_F(CheckExport, RemoveRefusesUnsafeNamesAndWaitsForAnInstallation) {
    PlaceFixture(tree.Transfer(), "written", "Messe");
    const std::vector<std::string> before = Snapshot(tree.Base());
    for (const char* name : {"..", "-Messe", "M*"}) {
        const BinaryRun run =
            RunProgram(kCheckTool, {"--export", name, "--remove"}, tree.WorkDir());
        EXPECT_EQ(run.exitStatus, 1) << name;
        EXPECT_NE(run.out.find("FAILED  removed export " + std::string(name) +
                               ": nothing: the installer refuses this name (exit 98)"),
                  std::string::npos)
            << run.out;
    }
    EXPECT_EQ(Snapshot(tree.Base()), before);

    const fs::path locked = tree.Base() / "locked";
    StartedProgram installation(
        "/usr/bin/flock",
        {tree.Transfer().string(), "/bin/sh", "-c", "touch '" + locked.string() + "'; sleep 1"},
        tree.Base());
    while (!fs::exists(locked)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const BinaryRun run = RunProgram(kCheckTool, {"--export", "Messe", "--remove"}, tree.WorkDir());
    EXPECT_EQ(installation.Wait().exitStatus, 0);
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_EQ(run.err, "slidepub-check: waiting for an installation in the transfer folder\n");
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
}

TEST(CheckExportUsage, TheNameIsRequiredAndGivenOnce) {
    TempFolder folder;
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--export"}, "slidepub-check: --export needs a NAME\n"},
        {{"--export", "A", "--export", "B"}, "slidepub-check: more than one --export\n"},
        {{"--remove"}, "slidepub-check: --remove needs --export NAME\n"},
    };
    for (const auto& [args, message] : cases) {
        const BinaryRun run = RunProgram(kCheckTool, args, folder.Path());
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find(message), 0u) << run.err;
    }
}

}  // namespace
