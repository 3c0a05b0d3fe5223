// A run of slidepub-export stopped at the moments that leave the most
// behind: while LibreOffice converts, while the pictures are rendered, while
// the files are staged in the transfer folder, and while they are renamed
// into place. Ctrl+C and SIGTERM must end it cleanly at once; after a
// SIGKILL, which nothing can catch, the next run clears what was left. Each
// moment is observed from outside, as an operator's stop would meet it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deck_maker.h"
#include "support/case_label.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

const fs::path kDeckFolder = fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "deck";
constexpr char kName[] = "Halt";

struct SeenProcess {
    int Pid = 0;
    int Group = 0;
    std::string Command;
};

// Every process below `root` now, found by its parent in /proc.
std::vector<SeenProcess> ProcessesBelow(int root) {
    std::map<int, std::vector<SeenProcess>> children;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            const std::string name = entry->d_name;
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream statFile("/proc/" + name + "/stat");
            std::string stat;
            std::getline(statFile, stat);
            // "pid (comm) state ppid pgrp ...": the command may hold blanks.
            const std::size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 2));
            char state;
            int parent = 0, group = 0;
            if (!(rest >> state >> parent >> group)) continue;
            children[parent].push_back(
                {std::stoi(name), group, stat.substr(open + 1, close - open - 1)});
        }
        closedir(proc);
    }
    std::vector<SeenProcess> below;
    std::vector<int> open = {root};
    while (!open.empty()) {
        const int parent = open.back();
        open.pop_back();
        for (const SeenProcess& child : children[parent]) {
            below.push_back(child);
            open.push_back(child.Pid);
        }
    }
    return below;
}

bool Exists(int pid) {
    return kill(pid, 0) == 0 || errno != ESRCH;
}

bool GroupExists(int group) {
    return kill(-group, 0) == 0 || errno != ESRCH;
}

// Watches the transfer folder for a name that comes into it.
class FolderWatch {
  public:
    explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits until a name comes for which `wanted` holds (true), or the
    // program ends first (false).
    bool WaitFor(const std::function<bool(const std::string&, std::uint32_t)>& wanted,
                 StartedProgram& program) {
        alignas(inotify_event) char buffer[64 * 1024];
        while (!program.HasEnded()) {
            pollfd waitOn{fd_, POLLIN, 0};
            if (poll(&waitOn, 1, 20) <= 0) continue;
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && wanted(event->name, event->mask)) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

  private:
    int fd_;
};

enum class Moment { LibreOffice, Rendering, Writing, Renaming };

struct StopCase {
    const char* label;
    Moment moment;
    int signal;
};

const StopCase kCases[] = {
    {"LibreOfficeSIGINT", Moment::LibreOffice, SIGINT},
    {"LibreOfficeSIGTERM", Moment::LibreOffice, SIGTERM},
    {"LibreOfficeSIGKILL", Moment::LibreOffice, SIGKILL},
    {"RenderingSIGINT", Moment::Rendering, SIGINT},
    {"RenderingSIGTERM", Moment::Rendering, SIGTERM},
    {"RenderingSIGKILL", Moment::Rendering, SIGKILL},
    {"WritingSIGINT", Moment::Writing, SIGINT},
    {"WritingSIGTERM", Moment::Writing, SIGTERM},
    {"WritingSIGKILL", Moment::Writing, SIGKILL},
    {"RenamingSIGINT", Moment::Renaming, SIGINT},
    {"RenamingSIGTERM", Moment::Renaming, SIGTERM},
    {"RenamingSIGKILL", Moment::Renaming, SIGKILL},
};

class ExportStop : public ::testing::TestWithParam<StopCase> {
  protected:
    StartOptions Options() const {
        StartOptions options;
        options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
        return options;
    }

    // The exporter's private folder has a slide picture in it.
    bool PicturesBegun() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(tmp.Path(), error)) {
            const fs::path pictures = entry.path() / "pictures";
            if (fs::is_directory(pictures, error) && !fs::is_empty(pictures, error)) return true;
        }
        return false;
    }

    // Waits for the case's moment and returns the run's processes then;
    // false in `reached` when the run ended first.
    std::vector<SeenProcess> AwaitMoment(Moment moment, StartedProgram& exporter,
                                         FolderWatch& watch, bool& reached) const {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(90);
        auto pollFor = [&](const std::function<bool()>& condition) {
            while (!exporter.HasEnded() && Clock::now() < deadline) {
                if (condition()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        std::vector<SeenProcess> processes;
        switch (moment) {
            case Moment::LibreOffice:
                reached = pollFor([&] {
                    processes = ProcessesBelow(exporter.Pid());
                    for (const SeenProcess& process : processes)
                        if (process.Command == "soffice.bin") return true;
                    return false;
                });
                return processes;
            case Moment::Rendering:
                reached = pollFor([&] { return PicturesBegun(); });
                break;
            case Moment::Writing:
                reached = watch.WaitFor(
                    [](const std::string& file, std::uint32_t mask) {
                        return (mask & IN_CREATE) != 0 && file.rfind("SlidePub-", 0) == 0 &&
                               file.find("placing") == std::string::npos;
                    },
                    exporter);
                break;
            case Moment::Renaming:
                reached = watch.WaitFor(
                    [](const std::string& file, std::uint32_t mask) {
                        return (mask & IN_MOVED_TO) != 0 &&
                               file.rfind(std::string(kName) + "_", 0) == 0;
                    },
                    exporter);
                break;
        }
        return ProcessesBelow(exporter.Pid());
    }

    // Every file of the transfer folder is the export's, and it is whole.
    void ExpectWholeExport() const {
        const std::vector<std::string> names = FolderNames(tree.Transfer());
        EXPECT_TRUE(fs::exists(tree.Transfer() / (std::string(kName) + "_script.js")));
        EXPECT_TRUE(fs::exists(tree.Transfer() / (std::string(kName) + ".htm")));
        for (const std::string& file : names) {
            EXPECT_TRUE(file == std::string(kName) + ".htm" ||
                        file.rfind(std::string(kName) + "_", 0) == 0)
                << file;
        }
    }

    ProductTree tree;
    TempFolder tmp;
    TempFolder decks;
};

TEST_P(ExportStop, LeavesNothingAndTheNameFree) {
    const StopCase& stop = GetParam();
    const fs::path pdf = decks.Path() / "Viele.pdf";
    WriteBytes(pdf, test_decks::ColourPagesPdf(400));
    const fs::path deck = stop.moment == Moment::LibreOffice ? kDeckFolder / "Rundgang.fodp" : pdf;
    ASSERT_TRUE(FolderNames(tree.Transfer()).empty());

    FolderWatch watch(tree.Transfer());
    StartedProgram exporter(SLIDEPUB_EXPORT_TOOL, {"--width", "320", deck.string(), kName},
                            tree.WorkDir(), Options());
    bool reached = false;
    const std::vector<SeenProcess> processes = AwaitMoment(stop.moment, exporter, watch, reached);
    // The moments of LibreOffice and of rendering last seconds; the writing
    // and the renames of a few hundred small files may be over before the
    // signal lands, and the run then ends whole. Either way nothing may stay
    // but a whole export.
    if (stop.moment == Moment::LibreOffice || stop.moment == Moment::Rendering) {
        ASSERT_TRUE(reached) << exporter.Wait().err;
    }
    exporter.Signal(stop.signal);
    const BinaryRun run = exporter.Wait();

    // No process of the run stays: a killed exporter takes LibreOffice along
    // by its parent-death signal, which may take a moment to arrive.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    auto anyLeft = [&] {
        for (const SeenProcess& process : processes)
            if (Exists(process.Pid) || (process.Group != getpgrp() && GroupExists(process.Group)))
                return true;
        return false;
    };
    while (anyLeft() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const SeenProcess& process : processes) {
        EXPECT_FALSE(Exists(process.Pid)) << process.Command << " " << process.Pid;
        if (process.Group != getpgrp()) {
            EXPECT_FALSE(GroupExists(process.Group)) << process.Command << " " << process.Group;
        }
    }

    // A kill that lands after the last rename, before the run's end, finds
    // the export whole: its script comes last. The run's note of what it
    // was placing may stay; the next run clears it.
    const bool placed = fs::exists(tree.Transfer() / (std::string(kName) + "_script.js"));
    const bool whole = run.exitStatus == 0 || (stop.signal == SIGKILL && placed);
    if (whole) {
        EXPECT_NE(stop.moment, Moment::LibreOffice);
        EXPECT_NE(stop.moment, Moment::Rendering);
        EXPECT_TRUE(fs::exists(tree.Transfer() / (std::string(kName) + ".htm")));
        if (run.exitStatus == 0) {
            ExpectWholeExport();
            EXPECT_TRUE(FolderNames(tmp.Path()).empty());
        }
        // As the installer takes it, so that the name is free again.
        for (const std::string& file : FolderNames(tree.Transfer())) {
            if (file == std::string(kName) + ".htm" || file.rfind(std::string(kName) + "_", 0) == 0)
                fs::remove(tree.Transfer() / file);
        }
    } else if (stop.signal != SIGKILL) {
        EXPECT_EQ(run.exitStatus, 128 + stop.signal);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("slidepub-export: stopped by ") +
                               (stop.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                               "; nothing was written\n");
        EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
        EXPECT_TRUE(FolderNames(tmp.Path()).empty());
    } else {
        EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
    }

    // The next run under the name finds it free, whatever the last one
    // left, and leaves only its export.
    const BinaryRun next = RunProgram(SLIDEPUB_EXPORT_TOOL, {"--width", "320", pdf.string(), kName},
                                      tree.WorkDir(), Options().extraEnvironment);
    EXPECT_EQ(next.exitStatus, 0) << next.err;
    EXPECT_EQ(next.out, std::string("slidepub-export: ") + kName +
                            ": 400 slides, written to ../../Transfer/Vidazara Dirodav/\n");
    ExpectWholeExport();
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, ExportStop, ::testing::ValuesIn(kCases), CaseLabel{});

}  // namespace
