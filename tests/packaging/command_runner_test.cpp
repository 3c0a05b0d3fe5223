#include "packaging/command_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_label.h"
#include "support/console_capture.h"
#include "support/test_files.h"

namespace {

using testing_support::ConsoleCapture;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using testing_support::WriteScript;

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// True when the call left no child behind, running or unreaped.
bool NoChildLeft() {
    return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

class CommandRunnerTest : public testing::Test {
  protected:
    CommandRunnerTest() : cwd_(temp_.Path()) {}

    TempFolder temp_;
    ScopedCurrentDirectory cwd_;
};

struct OutcomeCase {
    const char* name;
    const char* script;  // written as prog\run; none: the program is missing
    std::uint32_t timeLimitMs;
    CommandEnd end;
    std::int32_t exitCode;  // looked at only when it exited
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class OutcomeTable : public CommandRunnerTest, public testing::WithParamInterface<OutcomeCase> {};

// The runner reports and never writes to the console itself.
TEST_P(OutcomeTable, GivesTheOutcomeAndWritesNothing) {
    const OutcomeCase& row = GetParam();
    if (row.script != nullptr) WriteScript(temp_.Path() / "prog" / "run", row.script);

    ConsoleCapture console;
    std::size_t descriptorsBefore = OpenDescriptorCount();
    const CommandOutcome outcome =
        row.timeLimitMs == kCommandTimeLimitMs
            ? RunCommand(R"(prog\run.exe "an argument")")
            : RunCommandWithLimit(R"(prog\run.exe "an argument")", row.timeLimitMs);
    std::size_t descriptorsAfter = OpenDescriptorCount();

    EXPECT_EQ(outcome.End, row.end);
    if (row.end == CommandEnd::Exited) {
        EXPECT_EQ(outcome.ExitCode, row.exitCode);
    }
    EXPECT_EQ(console.Finish(), "");
    EXPECT_EQ(descriptorsAfter, descriptorsBefore);
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeTable,
    testing::Values(OutcomeCase{"ExitZero", "exit 0", kCommandTimeLimitMs, CommandEnd::Exited, 0},
                    OutcomeCase{"ExitTwelve", "exit 12", kCommandTimeLimitMs, CommandEnd::Exited,
                                12},
                    OutcomeCase{"Missing", nullptr, kCommandTimeLimitMs, CommandEnd::NotStarted, 0},
                    OutcomeCase{"KilledBySignal", "kill -TERM $$", kCommandTimeLimitMs,
                                CommandEnd::Exited, 128 + 15},
                    // exec keeps the one process, so the stop reaches the sleeping program.
                    OutcomeCase{"TimeLimit", "exec sleep 30", 300, CommandEnd::TimedOut, 0}),
    testing_support::CaseLabel{});

TEST_F(CommandRunnerTest, AFileThatCannotBeExecutedIsAStartFailure) {
    WriteBytes(temp_.Path() / "prog" / "run", "#!/bin/sh\nexit 0\n");  // no execute bit

    const CommandOutcome outcome = RunCommand(R"(prog\run.exe)");
    EXPECT_EQ(outcome.End, CommandEnd::NotStarted);
}

TEST_F(CommandRunnerTest, TheProgramWritesToTheCallersConsole) {
    WriteScript(temp_.Path() / "run", "echo program");

    ConsoleCapture console;
    EXPECT_EQ(RunCommand("run").End, CommandEnd::Exited);
    EXPECT_EQ(console.Finish(), "program\n");
}

// Lowers the descriptor limit so that no further descriptor can be opened,
// and restores it.
class DescriptorsUsedUp {
  public:
    DescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // Every number below the limit taken; the limit stays above the
        // standard streams, so a start may still name the descriptors to close.
        int lowestFree = 0;
        while (true) {
            while (fcntl(lowestFree, F_GETFD) != -1) ++lowestFree;
            if (lowestFree > 4) break;
            held_.push_back(open("/dev/null", O_RDONLY));
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        lowered_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorsUsedUp() {
        setrlimit(RLIMIT_NOFILE, &saved_);
        for (int fd : held_) close(fd);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;
    bool Lowered() const { return lowered_; }

  private:
    rlimit saved_{};
    std::vector<int> held_;
    bool lowered_ = false;
};

TEST_F(CommandRunnerTest, AStartWithoutDescriptorsIsAStartFailureAndLeavesNoChild) {
    // The start needs a descriptor of its own to hear of a failed exec.
    WriteScript(temp_.Path() / "run", "exec sleep 30");

    CommandOutcome outcome;
    {
        DescriptorsUsedUp limit;
        ASSERT_TRUE(limit.Lowered());
        outcome = RunCommandWithLimit("run", 10000);
    }
    EXPECT_EQ(outcome.End, CommandEnd::NotStarted);
    EXPECT_TRUE(NoChildLeft());
}

// Makes pidfd_open fail with EMFILE for this process, as when every
// descriptor is taken by the time the program has started.
bool RefuseProcessDescriptorsAsExhausted() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EMFILE),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(CommandRunnerTest, AWaitThatFailsIsReportedAndLeavesNoChild) {
    // The program starts, but its end cannot be awaited.
    WriteScript(temp_.Path() / "run", "exec sleep 30");

    pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        if (!RefuseProcessDescriptorsAsExhausted()) _exit(90);
        const CommandOutcome outcome = RunCommandWithLimit("run", 10000);
        if (outcome.End != CommandEnd::NotAwaited) _exit(91);
        _exit(NoChildLeft() ? 0 : 92);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "90: no seccomp filter, 91: not a wait failure, 92: child left";
}

}  // namespace
