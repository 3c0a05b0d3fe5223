// An installation stopped while its archiver packs: by a signal it may catch
// (the operator's Ctrl+C, a service stop, a hang-up) or by SIGKILL. The
// archiver never goes on alone, the transfer folder's lock goes with the
// installer, whatever the archiver left running, and the export waits in the
// transfer folder for a new run.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fault_run.h"
#include "support/case_label.h"
#include "support/reference_md5.h"
#include "support/started_program.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_testing;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

// Generous bounds for things that happen at once: they keep a failing run
// from hanging the suite, they measure nothing.
constexpr auto kEventBound = std::chrono::seconds(60);
constexpr auto kArchiverGoneBound = std::chrono::seconds(5);

template <typename Condition>
bool WaitFor(Condition condition, Clock::duration bound = kEventBound) {
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits for what the run should bring about, for as long as the run runs: a
// run that ended without it, by a fault, fails its test at once.
template <typename Condition>
bool WaitWhileRunning(StartedProgram& run, Condition condition) {
    return WaitFor([&] { return condition() || run.HasEnded(); }) && condition();
}

// True when no process of that number runs any more; a zombie nobody reaps
// (an orphan where the container's first process does not reap) counts as
// gone, since it runs nothing.
bool ProcessGone(const std::string& pidText) {
    std::ifstream stat("/proc/" + pidText + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t state = line.rfind(')');
    return state == std::string::npos || line.substr(state + 2, 1) == "Z";
}

// zip's temporary files, which it writes beside the archive.
std::vector<std::string> ZipTemporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : FolderNames(folder))
        if (name.rfind("zi", 0) == 0) found.push_back(name);
    return found;
}

class StoppedRun : public FaultRun {
  protected:
    // A stand-in archiver: for the archive of the stopped run it does what
    // the case asks, with its process number in archiver.pid; for any other
    // it notes in overlap.txt when the stopped run's archiver still runs (a
    // zombie that nobody reaps runs nothing), then packs with the real zip.
    void InstallArchiver(const std::string& stoppedName, const std::string& forStopped) const {
        tree.InstallStandInArchiver(
            "case \"$3\" in\n"
            "*'" +
            stoppedName +
            ".exc')\n"
            "  echo $$ > '" +
            ArchiverPid().string() + "'\n" + forStopped +
            "\n;;\n"
            "*)\n"
            "  stat=/proc/$(cat '" +
            ArchiverPid().string() +
            "' 2>/dev/null)/stat\n"
            "  if [ -r \"$stat\" ] && [ \"$(sed 's/.*) \\(.\\).*/\\1/' \"$stat\")\" != Z ]; then\n"
            "    echo overlap > '" +
            Overlap().string() +
            "'\n  fi\n"
            "  exec /usr/bin/zip \"$@\"\n;;\nesac\n");
    }

    fs::path ArchiverPid() const { return tree.Base() / "archiver.pid"; }
    fs::path Go() const { return tree.Base() / "archiver.go"; }
    fs::path Overlap() const { return tree.Base() / "overlap.txt"; }

    // Sleeps in short steps until archiver.go appears, then packs: a signal
    // to the shell ends it between two steps.
    std::string SleepThenPack() const {
        return "  while [ ! -e '" + Go().string() +
               "' ]; do sleep 0.05; done\n"
               "  exec /usr/bin/zip \"$@\"";
    }

    std::string AwaitArchiverPid(StartedProgram& run) const {
        WaitWhileRunning(run, [&] { return !ReadBytes(ArchiverPid()).empty(); });
        std::string pid = ReadBytes(ArchiverPid());
        while (!pid.empty() && pid.back() == '\n') pid.pop_back();
        return pid;
    }

    std::string StoredFingerprint(const std::string& name, const std::string& client) const {
        return db.Query(
            "SELECT TrdTcn FROM Ovsystem.O2006TrmDatei WHERE TrdNam = " + SqlLiteral(name) +
            " AND TrdLiz = " + SqlLiteral(kLicence) + " AND TrdMnd = " + SqlLiteral(client));
    }

    // A new run of the name installs the export that the stopped run left,
    // as one run would have, with the extra file where there is one.
    static std::string OriginalScriptBytes(const std::string& name, int layout) {
        const std::string scriptName = PlayerScriptName(name, layout);
        for (const ExportFile& file : ExportFiles(name, layout)) {
            if (file.name == scriptName) return file.bytes;
        }
        return {};
    }

    // The original the run keeps beside the log while it patches and packs.
    fs::path KeptOriginal(const std::string& name) const {
        return tree.LogDir() / (name + "_script.js.orig");
    }

    // Every member's times set to one moment before zip packs it, so that
    // two runs at different times give archives that differ only where
    // their contents do.
    static std::string SameTimesThenPack() {
        return "  for f in \"$@\"; do if [ -f \"$f\" ]; then touch -d @1700000000 \"$f\"; fi; "
               "done\n"
               "  exec /usr/bin/zip \"$@\"";
    }

    // The row of the name for the client, every column but the client.
    std::string RowWithoutClient(const std::string& name, const std::string& client) const {
        return db.Query(
            "SELECT TrdNam || '|' || TrdTxt || '|' || TrdArt || '|' || TrdTyp || '|' || TrdVer || "
            "'|' || TrdTcn || '|' || TrdLiz FROM Ovsystem.O2006TrmDatei WHERE TrdNam = " +
            SqlLiteral(name) + " AND TrdLiz = " + SqlLiteral(kLicence) +
            " AND TrdMnd = " + SqlLiteral(client));
    }

    void ExpectANewRunInstalls(const std::string& name, int layout, const std::string& client,
                               const ExportFile* extra = nullptr) {
        WriteBytes(Go(), "");
        BinaryRun again = Run(name, client);
        EXPECT_EQ(again.exitStatus, 0) << tree.ReadLog();
        const fs::path archive = tree.Presentations() / (name + ".exc");
        std::vector<ExportFile> members = ExpectedArchiveMembers(name, layout);
        if (extra != nullptr) members.push_back(*extra);
        std::sort(members.begin(), members.end(),
                  [](const ExportFile& a, const ExportFile& b) { return a.name < b.name; });
        EXPECT_EQ(ArchiveMembers(archive), members);
        EXPECT_EQ(CatalogueRows(name, client), 1);
        EXPECT_EQ(StoredFingerprint(name, client),
                  ReferenceFingerprint(name + ".exc", ReadBytes(archive)));
        EXPECT_FALSE(fs::exists(KeptOriginal(name)));
    }
};

struct StopCase {
    const char* label;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.label;
}

class StopSignal : public StoppedRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignal, StopsTheArchiverAndRegistersNothingWhileAnotherRunWaits) {
    const int signal = GetParam().signal;
    const std::string stopped = std::string("FLT Gestoppt ") + GetParam().label,
                      other = std::string("FLT Wartend ") + GetParam().label;
    PlaceExport(tree.Transfer(), stopped, kExportLayout2003);
    PlaceExport(tree.Transfer(), other, kExportLayout2000);
    InstallArchiver(stopped, SleepThenPack());

    auto run = Start(stopped, "1");
    const std::string archiverPid = AwaitArchiverPid(*run);
    ASSERT_FALSE(archiverPid.empty()) << tree.ReadLog();
    auto waiting = Start(other, "1");
    ASSERT_TRUE(WaitWhileRunning(*waiting, [&] {
        return tree.ReadLog().find(kWaitingLine) != std::string::npos;
    })) << tree.ReadLog();
    run->Signal(signal);
    const BinaryRun ended = run->Wait();
    const BinaryRun waited = waiting->Wait();

    EXPECT_EQ(ended.exitStatus, 128 + signal) << tree.ReadLog();
    EXPECT_EQ(ended.out, "Programm beendet \n");
    EXPECT_TRUE(ProcessGone(archiverPid));
    const std::string log = tree.ReadLog();
    // The stopped run's last line comes between the waiting run's waiting
    // line and its detection.
    EXPECT_NE(log.find(ArchiverLines(stopped, kExportLayout2003)), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(kWaitingLine) + "Installation abgebrochen (Signal " +
                       std::to_string(signal) + ")\r\nPP-Version 2000\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(CatalogueRows(stopped, "1"), 0);
    EXPECT_FALSE(fs::exists(tree.Presentations() / (stopped + ".exc")));
    EXPECT_EQ(ZipTemporaryFiles(tree.Presentations()), std::vector<std::string>{});

    // The waiting run began only after the stopped one and its archiver had
    // gone, and installed its own export with nothing of the other.
    EXPECT_EQ(waited.exitStatus, 0) << tree.ReadLog();
    EXPECT_FALSE(fs::exists(Overlap()));
    EXPECT_EQ(ArchiveMembers(tree.Presentations() / (other + ".exc")),
              ExpectedArchiveMembers(other, kExportLayout2000));
    // The stopped run put the player script back as the export held it.
    EXPECT_EQ(ReadBytes(tree.Transfer() / PlayerScriptName(stopped, kExportLayout2003)),
              OriginalScriptBytes(stopped, kExportLayout2003));

    ExpectANewRunInstalls(stopped, kExportLayout2003, "1");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{"TERM", SIGTERM}, StopCase{"INT", SIGINT},
                                           StopCase{"HUP", SIGHUP}),
                         testing_support::CaseLabel{});

// zip mid-way through a large file for the case that matters most: its
// temporary file beside the archive must go with it.
enum class Packing { StandIn, RealZip };

struct KillCase {
    const char* label;
    Packing packing;
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.label;
}

class InstallerKilled : public StoppedRun, public ::testing::WithParamInterface<KillCase> {};

TEST_P(InstallerKilled, TakesItsArchiverAlongAndARerunInstallsWhatOneRunWould) {
    const std::string name = std::string("FLT Getoetet ") + GetParam().label;
    const bool realZip = GetParam().packing == Packing::RealZip;
    ExportFile video{name + "_video.bin", ""};
    if (realZip) {
        // Incompressible, so that zip needs a while for it.
        std::mt19937_64 random(19);
        video.bytes.resize(64 << 20);
        for (std::size_t i = 0; i + 8 <= video.bytes.size(); i += 8) {
            const std::uint64_t value = random();
            std::memcpy(&video.bytes[i], &value, 8);
        }
    }
    auto placeExport = [&](const ProductTree& into) {
        PlaceExport(into.Transfer(), name, kExportLayout2003);
        if (realZip) WriteBytes(into.Transfer() / video.name, video.bytes);
    };
    placeExport(tree);
    const std::vector<std::string> exportNames = FolderNames(tree.Transfer());
    InstallArchiver(name, realZip ? SameTimesThenPack() : SleepThenPack());

    auto run = Start(name, "2");
    const std::string archiverPid = AwaitArchiverPid(*run);
    ASSERT_FALSE(archiverPid.empty()) << tree.ReadLog();
    if (realZip) {
        ASSERT_TRUE(WaitWhileRunning(*run, [&] {
            return !ZipTemporaryFiles(tree.Presentations()).empty();
        })) << tree.ReadLog();
    }
    run->Signal(SIGKILL);
    EXPECT_EQ(run->Wait().exitStatus, 128 + SIGKILL);

    EXPECT_TRUE(WaitFor([&] { return ProcessGone(archiverPid); }, kArchiverGoneBound));
    EXPECT_TRUE(WaitFor([&] { return ZipTemporaryFiles(tree.Presentations()).empty(); },
                        kArchiverGoneBound))
        << ::testing::PrintToString(ZipTemporaryFiles(tree.Presentations()));
    EXPECT_FALSE(fs::exists(tree.Presentations() / (name + ".exc")));
    // The prepared export, launcher page and descriptor included, and the
    // player script's original beside the log.
    std::vector<std::string> prepared = exportNames;
    prepared.insert(prepared.end(), {"ExtPres.Orv", "start.html"});
    std::sort(prepared.begin(), prepared.end());
    EXPECT_EQ(FolderNames(tree.Transfer()), prepared);
    EXPECT_EQ(ReadBytes(tree.Transfer() / PlayerScriptName(name, kExportLayout2003)),
              PatchedPlayerScriptBytes(kExportLayout2003));
    EXPECT_EQ(ReadBytes(KeptOriginal(name)), OriginalScriptBytes(name, kExportLayout2003));
    EXPECT_EQ(CatalogueRows(name, "2"), 0);

    // The player script is patched once, not twice.
    ExpectANewRunInstalls(name, kExportLayout2003, "2", realZip ? &video : nullptr);
    if (!realZip) return;

    // Archive and row are those of one run that nothing interrupted.
    ProductTree oneRun;
    oneRun.InstallStandInArchiver(SameTimesThenPack());
    WriteConnectionSettings(oneRun.SettingsFile(), db.Settings());
    WriteBytes(oneRun.Presentations() / "_Eigene.gif", TemplatePicture());
    placeExport(oneRun);
    const BinaryRun reference = oneRun.Run({"operator", name, kLicence, "5"}, db.OdbcEnvironment());
    ASSERT_EQ(reference.exitStatus, 0) << oneRun.ReadLog();
    EXPECT_TRUE(ReadBytes(tree.Presentations() / (name + ".exc")) ==
                ReadBytes(oneRun.Presentations() / (name + ".exc")));
    EXPECT_EQ(RowWithoutClient(name, "2"), RowWithoutClient(name, "5"));
    db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = " + SqlLiteral(kLicence) +
             " AND TrdMnd = '5'");
}

INSTANTIATE_TEST_SUITE_P(Packings, InstallerKilled,
                         ::testing::Values(KillCase{"StandIn", Packing::StandIn},
                                           KillCase{"RealZip", Packing::RealZip}),
                         testing_support::CaseLabel{});

// An archiver that fails (a presentations folder it cannot write: 15)
// leaves the patched script in the transfer folder; the next run starts from
// the original that the first kept, and patches it once.
TEST_F(StoppedRun, ARunAfterAFailedArchiverStartsFromTheKeptOriginal) {
    const std::string name = "FLT Nach Fehler";
    for (int layout : {kExportLayout2003, kExportLayout2000}) {
        SCOPED_TRACE(layout);
        const std::string client = layout == kExportLayout2003 ? "6" : "7";
        PlaceExport(tree.Transfer(), name, layout);
        tree.InstallStandInArchiver("exit 15");
        EXPECT_EQ(Run(name, client).exitStatus, 15) << tree.ReadLog();
        EXPECT_EQ(ReadBytes(tree.Transfer() / PlayerScriptName(name, layout)),
                  PatchedPlayerScriptBytes(layout));
        EXPECT_EQ(ReadBytes(KeptOriginal(name)), OriginalScriptBytes(name, layout));

        fs::remove(tree.CgiBin() / "zip");
        tree.InstallRealArchiver();
        ExpectANewRunInstalls(name, layout, client);
        fs::remove(tree.Presentations() / (name + ".exc"));
    }
}

// An archiver that is a wrapper around other programs: a stop ends the
// wrapper's children with it, so nothing of the stopped run writes on while
// the next one installs. A killed run takes them along too, though only the
// wrapper could hear of its death.
TEST_F(StoppedRun, AStopEndsTheChildrenOfAWrapperArchiverToo) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const std::string suffix = signal == SIGTERM ? "" : " Getoetet";
        const std::string stopped = "FLT Huelle" + suffix, next = "FLT Nach Huelle" + suffix;
        const fs::path childPid = tree.Base() / "child.pid";
        fs::remove(childPid);
        PlaceExport(tree.Transfer(), stopped, kExportLayout2003);
        PlaceExport(tree.Transfer(), next, kExportLayout2000);
        // The child ignores nothing and waits for ever; the wrapper waits for it.
        InstallArchiver(stopped,
                        "  ( while :; do sleep 0.05; done ) &\n"
                        "  echo $! > '" +
                            childPid.string() +
                            "'\n"
                            "  wait");

        auto run = Start(stopped, "5");
        ASSERT_FALSE(AwaitArchiverPid(*run).empty()) << tree.ReadLog();
        WaitWhileRunning(*run, [&] { return !ReadBytes(childPid).empty(); });
        std::string child = ReadBytes(childPid);
        while (!child.empty() && child.back() == '\n') child.pop_back();
        ASSERT_FALSE(child.empty());
        run->Signal(signal);
        EXPECT_EQ(run->Wait().exitStatus, 128 + signal) << tree.ReadLog();

        // A stopped run awaits the child; a killed one cannot, so its end is
        // awaited here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (signal == SIGKILL && !ProcessGone(child) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool childGone = ProcessGone(child);
        if (!childGone) kill(std::stoi(child), SIGKILL);
        ASSERT_TRUE(childGone);
        const BinaryRun after = Run(next, "5");
        EXPECT_EQ(after.exitStatus, 0) << tree.ReadLog();
        if (signal == SIGTERM) {
            EXPECT_EQ(tree.ReadLog().find(kWaitingLine), std::string::npos) << tree.ReadLog();
        }
    }
}

// The processes that the process has started and not yet lost: those whose
// parent it is.
std::vector<int> ChildrenOf(int parent) {
    std::vector<int> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t end = line.rfind(')');
        if (end == std::string::npos) continue;
        // After the name: the state, then the parent's number.
        std::istringstream rest(line.substr(end + 2));
        std::string state;
        int parentPid = 0;
        if (rest >> state >> parentPid && parentPid == parent) children.push_back(std::stoi(pid));
    }
    return children;
}

// The paths that the process's open descriptors lead to.
std::vector<std::string> OpenFilesOf(const std::string& pid) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + pid + "/fd", error))
        files.push_back(fs::read_symlink(entry.path(), error).string());
    return files;
}

// The lock of the transfer folder is the installer's alone. The issue's
// case: an archiver that is a wrapper leaves a child behind (`sleep 60 &`)
// and the installer and the watcher of its group are both killed, so that
// nothing stops that child. The run that was waiting goes on at once, and so
// does any later one, while the child still sleeps: it holds no descriptor
// of the folder.
TEST_F(StoppedRun, AKilledRunsLockIsFreeAtOnceWhateverItsArchiverLeftRunning) {
    const std::string killed = "FLT Verwaist", next = "FLT Nach Verwaist", later = "FLT Spaeter";
    PlaceExport(tree.Transfer(), killed, kExportLayout2003);
    PlaceExport(tree.Transfer(), next, kExportLayout2000);
    const fs::path sleeperPid = tree.Base() / "sleeper.pid";
    InstallArchiver(killed,
                    "  sleep 60 &\n  echo $! > '" + sleeperPid.string() + "'\n" + SleepThenPack());

    auto run = Start(killed, "3");
    const std::string archiverPid = AwaitArchiverPid(*run);
    ASSERT_FALSE(archiverPid.empty()) << tree.ReadLog();
    ASSERT_TRUE(WaitWhileRunning(*run, [&] { return !ReadBytes(sleeperPid).empty(); }));
    std::string sleeper = ReadBytes(sleeperPid);
    while (!sleeper.empty() && sleeper.back() == '\n') sleeper.pop_back();
    const std::unique_ptr<const std::string, void (*)(const std::string*)> killAtEnd(
        &sleeper, [](const std::string* pid) { kill(std::stoi(*pid), SIGKILL); });
    auto waiting = Start(next, "3");
    ASSERT_TRUE(WaitWhileRunning(*waiting, [&] {
        return tree.ReadLog().find(kWaitingLine) != std::string::npos;
    })) << tree.ReadLog();

    // The watcher: the installer's child beside the archiver.
    std::vector<int> watchers = ChildrenOf(run->Pid());
    watchers.erase(std::remove(watchers.begin(), watchers.end(), std::stoi(archiverPid)),
                   watchers.end());
    ASSERT_EQ(watchers.size(), 1u);
    kill(watchers[0], SIGKILL);
    run->Signal(SIGKILL);
    EXPECT_EQ(run->Wait().exitStatus, 128 + SIGKILL);

    // Ended while the child sleeps on: it did not wait for it.
    EXPECT_EQ(waiting->Wait().exitStatus, 0) << tree.ReadLog();
    EXPECT_FALSE(ProcessGone(sleeper));
    for (const std::string& file : OpenFilesOf(sleeper))
        EXPECT_EQ(file.find(tree.Transfer().string()), std::string::npos) << file;
    EXPECT_EQ(CatalogueRows(next, "3"), 1);
    EXPECT_EQ(CatalogueRows(killed, "3"), 0);

    PlaceExport(tree.Transfer(), later, kExportLayout2003);
    const std::size_t before = tree.ReadLog().size();
    EXPECT_EQ(Run(later, "3").exitStatus, 0) << tree.ReadLog();
    EXPECT_EQ(tree.ReadLog().find(kWaitingLine, before), std::string::npos) << tree.ReadLog();
    EXPECT_FALSE(ProcessGone(sleeper));
    EXPECT_EQ(CatalogueRows(later, "3"), 1);
}

// A stop that comes when the archiver finishes all the same: the export is
// in the archive, so the run registers it rather than leave an archive
// without its row.
TEST_F(StoppedRun, AnArchiverThatFinishesAllTheSameIsRegistered) {
    const std::string name = "FLT Zu Spaet";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    InstallArchiver(name, "  trap 'touch \"" + Go().string() + "\"' TERM\n" + SleepThenPack());

    auto run = Start(name, "4");
    ASSERT_FALSE(AwaitArchiverPid(*run).empty()) << tree.ReadLog();
    run->Signal(SIGTERM);
    const BinaryRun ended = run->Wait();

    EXPECT_EQ(ended.exitStatus, 0) << tree.ReadLog();
    EXPECT_EQ(LogAfterArguments(tree), ExpectedInstalledLog(name, kExportLayout2003));
    EXPECT_EQ(CatalogueRows(name, "4"), 1);
}

}  // namespace
