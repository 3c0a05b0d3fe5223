#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_signal.h"
#include "support/case_label.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using testing_support::WriteScript;

// Every case runs in <temp>/work; the argument printer lives one level up
// and writes what it got, one argument a line, to <temp>/args.txt.
class ProcessTest : public testing::Test {
  protected:
    ProcessTest() : cwd_(Work()) {}

    std::filesystem::path Work() {
        std::filesystem::create_directories(temp_.Path() / "work");
        return temp_.Path() / "work";
    }

    // bin/ with programs of the names a Windows caller may use, one that is
    // not executable and a folder.
    void MakeProgramFolder() {
        WriteScript(Work() / "bin" / "tool", "exit 7");
        WriteScript(Work() / "bin" / "both.exe", "exit 1");
        WriteScript(Work() / "bin" / "both", "exit 2");
        WriteScript(Work() / "bin" / "UPPER", "exit 3");
        WriteBytes(Work() / "bin" / "plain", "#!/bin/sh\nexit 0\n");  // not executable
        std::filesystem::create_directories(Work() / "bin" / "folder");
    }

    std::vector<std::string> ArgumentsSeenBy(const std::string& arguments) {
        WriteScript(temp_.Path() / "show-args",
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > ../args.txt");
        ProcessResult result = RunProcess("..\\show-args.exe " + arguments, 10000);
        EXPECT_EQ(result.Outcome, ProcessOutcome::Exited);
        std::vector<std::string> lines;
        std::string text = ReadBytes(temp_.Path() / "args.txt");
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    TempFolder temp_;
    ScopedCurrentDirectory cwd_;
};

// The vector itself is worked out in posix_arguments_test.cpp; here, that a
// program really receives it: quotes, blanks, an empty argument, a pattern.
TEST_F(ProcessTest, TheProgramReceivesTheMappedAndExpandedArguments) {
    WriteBytes(Work() / "Name_b.js", "x");
    WriteBytes(Work() / "Name_a", "x");
    EXPECT_EQ(ArgumentsSeenBy(R"(-q sub\file.txt "a\"b" "two words" "" "Name_*.*")"),
              (std::vector<std::string>{"-q", "sub/file.txt", "a\"b", "two words", "", "Name_a",
                                        "Name_b.js"}));
}

// An argument vector reaches the program as it is: what a Windows command
// line or a shell would split, unquote or expand stays.
TEST_F(ProcessTest, AnArgumentVectorReachesTheProgramUnchanged) {
    WriteBytes(Work() / "match.txt", "x");
    WriteScript(temp_.Path() / "show-args",
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > ../args.txt");
    const std::vector<std::string> arguments = {
        "-x #1 Pr\xC3\xBC"
        "fung.a.b.odp",
        "*.txt",
        "a \"b\" c\\",
        "",
        "\\\\server\\share",
        "$HOME",
        "Pr\xE4sentation"};
    std::vector<std::string> vector = {(temp_.Path() / "show-args").string()};
    vector.insert(vector.end(), arguments.begin(), arguments.end());

    const ProcessResult result = RunProgram(vector, 10000, ProcessOptions{});

    EXPECT_EQ(result.Outcome, ProcessOutcome::Exited);
    std::string expected;
    for (const std::string& argument : arguments) expected += argument + "\n";
    EXPECT_EQ(ReadBytes(temp_.Path() / "args.txt"), expected);
}

// The program is the path as it stands: no search, no ".exe" dropped.
TEST_F(ProcessTest, AnArgumentVectorsProgramIsItsPathAlone) {
    MakeProgramFolder();
    const struct {
        std::vector<std::string> arguments;
        ProcessOutcome outcome;
    } cases[] = {
        {{"bin/tool"}, ProcessOutcome::Exited},
        {{(Work() / "bin" / "tool").string()}, ProcessOutcome::Exited},
        {{"bin/tool.exe"}, ProcessOutcome::StartFailed},
        {{"sh", "-c", "exit 0"}, ProcessOutcome::StartFailed},
        {{"bin/plain"}, ProcessOutcome::StartFailed},
        {{""}, ProcessOutcome::StartFailed},
        {{}, ProcessOutcome::StartFailed},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunProgram(c.arguments, 10000, ProcessOptions{});
        EXPECT_EQ(result.Outcome, c.outcome) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

// How a program in a group of its own ends, and what it left behind.
struct GroupCase {
    const char* label;
    const char* script;  // $1: the file for the left-behind member's number
    std::uint32_t timeLimitMs;
    bool stopSignal;  // SIGTERM for this process once the member runs
    ProcessOutcome outcome;
    std::int32_t value;
};

void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.label;
}

class ProcessGroupTable : public ProcessTest, public testing::WithParamInterface<GroupCase> {};

// A member of the program's group that outlives the program (here a
// grandchild whose parent has already gone, as LibreOffice's launcher
// leaves the office) is gone when the call returns, however the program
// ended; and this process is no subreaper afterwards.
TEST_P(ProcessGroupTable, NoMemberOutlivesTheCall) {
    const GroupCase& c = GetParam();
    const std::filesystem::path memberFile = temp_.Path() / "member";
    WriteScript(Work() / "leader", c.script);
    ProcessOptions options;
    options.OwnProcessGroup = true;
    options.PassOnStopSignals = c.stopSignal;
    auto memberNumber = [&] {
        const std::string text = ReadBytes(memberFile);
        return text.find('\n') == std::string::npos ? 0 : std::stoi(text);
    };
    std::thread sender([&] {
        if (!c.stopSignal) return;
        while (memberNumber() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), SIGTERM);
    });

    const ProcessResult result =
        RunProgram({(Work() / "leader").string(), memberFile.string()}, c.timeLimitMs, options);
    sender.join();

    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_EQ(result.Value, c.value);
    const int member = memberNumber();
    ASSERT_GT(member, 0) << "the program did not start its member";
    // A zombie would still count: gone means reaped too.
    EXPECT_EQ(kill(member, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    int subreaper = -1;
    prctl(PR_GET_CHILD_SUBREAPER, &subreaper);
    EXPECT_EQ(subreaper, 0);
}

// The member's parent, a subshell, has ended before the leader's end.
#define SLIDEPUB_START_MEMBER "(sleep 300 & echo $! > \"$1\")\n"

INSTANTIATE_TEST_SUITE_P(
    Ends, ProcessGroupTable,
    testing::Values(GroupCase{"EndedByItself", SLIDEPUB_START_MEMBER "exit 3", 10000, false,
                              ProcessOutcome::Exited, 3},
                    GroupCase{"AtTheTimeLimit", SLIDEPUB_START_MEMBER "exec sleep 300", 2000, false,
                              ProcessOutcome::TimedOut, 0},
                    GroupCase{"Stopped", SLIDEPUB_START_MEMBER "exec sleep 300", 60000, true,
                              ProcessOutcome::Signalled, SIGTERM}),
    testing_support::CaseLabel{});

#undef SLIDEPUB_START_MEMBER

struct ProgramCase {
    const char* label;
    const char* commandLine;
    ProcessOutcome outcome;
    std::int32_t value;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.label;
}

class ProgramTable : public ProcessTest, public testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramTable, IsFoundAsAWindowsCallerNamedIt) {
    MakeProgramFolder();

    ProcessResult result = RunProcess(GetParam().commandLine, 10000);
    EXPECT_EQ(result.Outcome, GetParam().outcome) << GetParam().commandLine;
    if (GetParam().outcome == ProcessOutcome::Exited) {
        EXPECT_EQ(result.Value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramTable,
    testing::Values(
        ProgramCase{"PathWithoutExe", R"(bin\tool)", ProcessOutcome::Exited, 7},
        ProgramCase{"ExeDropped", R"(.\bin\tool.exe)", ProcessOutcome::Exited, 7},
        ProgramCase{"ExeDroppedInAnyCase", R"("bin\UPPER.EXE")", ProcessOutcome::Exited, 3},
        // ".exe" is dropped only when the named file does not exist.
        ProgramCase{"ExistingExeKept", R"(bin\both.exe)", ProcessOutcome::Exited, 1},
        // A name without a folder is searched like Windows does: here, then PATH.
        ProgramCase{"BareNameOnPath", R"(sh -c "exit 4")", ProcessOutcome::Exited, 4},
        ProgramCase{"BareNameExeDropped", R"(sh.exe -c "exit 5")", ProcessOutcome::Exited, 5},
        // A path is never searched on PATH.
        ProgramCase{"PathNeverSearched", R"(bin\sh -c "exit 0")", ProcessOutcome::StartFailed, 0},
        ProgramCase{"Missing", R"(bin\missing.exe)", ProcessOutcome::StartFailed, 0},
        ProgramCase{"NotExecutable", R"(bin\plain)", ProcessOutcome::StartFailed, 0},
        ProgramCase{"Folder", R"(bin\folder)", ProcessOutcome::StartFailed, 0},
        ProgramCase{"BareNameMissing", "no-such-program-anywhere", ProcessOutcome::StartFailed, 0},
        ProgramCase{"EmptyLine", "", ProcessOutcome::StartFailed, 0},
        ProgramCase{"BlankLine", "  ", ProcessOutcome::StartFailed, 0}),
    testing_support::CaseLabel{});

// What a caller checks before a run: the file the runner would start.
TEST_F(ProcessTest, FindsTheFileThatTheRunnerStarts) {
    MakeProgramFolder();
    std::filesystem::create_symlink("tool", Work() / "bin" / "link");
    std::filesystem::create_symlink("nowhere", Work() / "bin" / "dangling");
    struct {
        const char* program;
        const char* file;
        bool startable;
    } cases[] = {
        {R"(bin\tool.exe)", "bin/tool", true},   {R"(bin\both.exe)", "bin/both.exe", true},
        {R"(bin\UPPER.EXE)", "bin/UPPER", true}, {R"(bin\link.exe)", "bin/link", true},
        {R"(bin\plain)", "bin/plain", false},    {R"(bin\folder)", "bin/folder", false},
        {R"(bin\missing.exe)", "", false},       {R"(bin\dangling)", "", false},
    };
    for (const auto& c : cases) {
        const ProgramFile file = FindProgramFile(c.program);
        EXPECT_EQ(file.Path, c.file) << c.program;
        EXPECT_EQ(file.Startable, c.startable) << c.program;
    }
}

// A check that runs a program to see that it works keeps its output off the
// caller's console, and the program cannot wait for input there.
TEST_F(ProcessTest, DiscardedStreamsKeepTheProgramOffTheConsole) {
    WriteScript(Work() / "talk", "echo out; echo err >&2; exit 3");
    WriteScript(Work() / "read", "cat; echo out; exit 4");
    for (const ProcessStreams streams : {ProcessStreams::Console, ProcessStreams::Discarded}) {
        const bool discarded = streams == ProcessStreams::Discarded;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const ProcessResult talk = RunProcess("talk", 10000, streams);
        const ProcessResult read = discarded ? RunProcess("read", 10000, streams) : talk;
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(talk.Outcome, ProcessOutcome::Exited);
        EXPECT_EQ(talk.Value, 3);
        EXPECT_EQ(out, discarded ? "" : "out\n");
        EXPECT_EQ(err, discarded ? "" : "err\n");
        if (discarded) {
            EXPECT_EQ(read.Outcome, ProcessOutcome::Exited);
            EXPECT_EQ(read.Value, 4);
        }
    }
}

TEST_F(ProcessTest, TheProgramGetsNoneOfTheCallersOtherDescriptors) {
    // A descriptor without close-on-exec, as a Windows handle marked
    // inheritable would be; the start does not pass it on all the same.
    int file = open((temp_.Path() / "held").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(dup2(file, 50), 50);
    close(file);
    WriteScript(Work() / "probe", "[ -e /proc/$$/fd/50 ] && exit 1; exit 0");

    ProcessResult result = RunProcess("probe", 10000);
    close(50);
    EXPECT_EQ(result.Outcome, ProcessOutcome::Exited);
    EXPECT_EQ(result.Value, 0);
}

// Makes pidfd_open fail with ENOSYS for this process and what it starts, as
// on a kernel before Linux 5.3.
bool RefuseProcessDescriptors() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(ProcessTest, WaitsAlsoWhereTheKernelHasNoProcessDescriptors) {
    // Without them every archiver run once came back as a failed wait, so
    // no presentation could be installed there at all.
    WriteScript(Work() / "twelve", "exit 12");
    WriteScript(Work() / "slow", "exec sleep 30");
    pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        if (!RefuseProcessDescriptors()) _exit(90);
        if (syscall(SYS_pidfd_open, getpid(), 0) >= 0 || errno != ENOSYS) _exit(91);
        ProcessResult ended = RunProcess("twelve", 10000);
        if (ended.Outcome != ProcessOutcome::Exited || ended.Value != 12) _exit(92);
        const auto start = std::chrono::steady_clock::now();
        ProcessResult stopped = RunProcess("slow", 300);
        if (stopped.Outcome != ProcessOutcome::TimedOut) _exit(93);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) _exit(94);
        // Both programs were reaped: no child is left.
        if (waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD) _exit(95);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90: no seccomp filter, 91: pidfd_open not refused, "
                                         "92: end not seen, 93: limit not kept, 94: limit late, "
                                         "95: child left";
}

TEST_F(ProcessTest, AwaitsTheProgramAlsoWhenTheParentIgnoredChildSignals) {
    // An ignored SIGCHLD survives exec; the kernel then reaped the program
    // itself, and a finished archiver counted as a failed wait.
    WriteScript(Work() / "twelve", "exit 12");
    pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        signal(SIGCHLD, SIG_IGN);
        ProcessResult ended = RunProcess("twelve", 10000);
        _exit(ended.Outcome == ProcessOutcome::Exited ? ended.Value : 99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 12);
}

// The runner needs SIGCHLD at its default while it waits; whatever the
// caller had is back afterwards, for every outcome of the call.
TEST_F(ProcessTest, GivesBackTheCallersChildSignalDisposition) {
    WriteScript(Work() / "twelve", "exit 12");
    WriteScript(Work() / "slow", "exec sleep 30");
    struct {
        const char* label;
        const char* commandLine;
        std::uint32_t timeLimitMs;
    } runs[] = {
        {"ended", "twelve", 10000}, {"timed out", "slow", 200}, {"not started", "missing", 10000}};
    for (const auto handler : {SIG_IGN, +[](int) {}}) {
        for (const auto& run : runs) {
            SCOPED_TRACE(run.label);
            struct sigaction before {};
            before.sa_handler = handler;
            sigemptyset(&before.sa_mask);
            before.sa_flags = SA_RESTART;
            struct sigaction saved {};
            ASSERT_EQ(sigaction(SIGCHLD, &before, &saved), 0);
            RunProcess(run.commandLine, run.timeLimitMs);
            struct sigaction after {};
            sigaction(SIGCHLD, nullptr, &after);
            sigaction(SIGCHLD, &saved, nullptr);
            EXPECT_EQ(after.sa_handler, handler);
            EXPECT_EQ(after.sa_flags & SA_RESTART, SA_RESTART);
        }
    }
}

struct StopCase {
    const char* label;
    int received;  // by this process
    int passedOn;  // to the program
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.label;
}

class StopSignalTable : public ProcessTest, public testing::WithParamInterface<StopCase> {};

// A stop signal for this process while the program runs reaches the program
// instead, the call waits for its end and reports the signal; afterwards
// the signal has its earlier disposition again. It comes from another
// thread, as it may in a process with threads of its own.
TEST_P(StopSignalTable, IsPassedOnAwaitedAndReported) {
    const StopCase& c = GetParam();
    const std::filesystem::path started = temp_.Path() / "started";
    WriteScript(Work() / "slow", "touch '" + started.string() + "'; exec sleep 30");
    struct sigaction before {};
    sigaction(c.received, nullptr, &before);

    ProcessOptions options;
    options.PassOnStopSignals = true;
    std::thread sender([&] {
        while (!std::filesystem::exists(started))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), c.received);
    });
    const ProcessResult result = RunProcess("slow", 60000, options);
    sender.join();

    EXPECT_EQ(result.Outcome, ProcessOutcome::Signalled);
    EXPECT_EQ(result.Value, c.passedOn);
    EXPECT_EQ(NotedStopSignal(), c.received);
    struct sigaction after {};
    sigaction(c.received, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignalTable,
    testing::Values(StopCase{"INT", SIGINT, SIGINT}, StopCase{"TERM", SIGTERM, SIGTERM},
                    // zip removes its temporary file on SIGTERM, not on SIGHUP.
                    StopCase{"HUP", SIGHUP, SIGTERM}),
    testing_support::CaseLabel{});

// Calls on two threads at once, as the exporter's two conversions run: a
// stop signal reaches both programs and both calls report it, and the
// disposition before the first call is back once the last has returned.
TEST_F(ProcessTest, AStopSignalReachesEveryCallThatRunsAtOnce) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    ProcessOptions options;
    options.PassOnStopSignals = true;
    const std::filesystem::path started[2] = {temp_.Path() / "started-0",
                                              temp_.Path() / "started-1"};
    ProcessResult results[2];
    std::vector<std::thread> calls;
    for (int i = 0; i < 2; ++i) {
        WriteScript(Work() / ("slow-" + std::to_string(i)),
                    "touch '" + started[i].string() + "'; exec sleep 30");
        calls.emplace_back([&, i] {
            results[i] =
                RunProgram({(Work() / ("slow-" + std::to_string(i))).string()}, 60000, options);
        });
    }
    while (!std::filesystem::exists(started[0]) || !std::filesystem::exists(started[1]))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(getpid(), SIGTERM);
    for (std::thread& call : calls) call.join();

    for (const ProcessResult& result : results) {
        EXPECT_EQ(result.Outcome, ProcessOutcome::Signalled);
        EXPECT_EQ(result.Value, SIGTERM);
    }
    EXPECT_EQ(NotedStopSignal(), SIGTERM);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A stop signal this process ignores stays ignored for it and the program,
// as nohup and a shell's background jobs expect.
TEST_F(ProcessTest, AnIgnoredStopSignalStaysIgnored) {
    WriteScript(Work() / "probe",
                "kill -HUP $$; exit 3");  // ends by the signal unless it is ignored
    pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        signal(SIGHUP, SIG_IGN);
        ProcessOptions options;
        options.PassOnStopSignals = true;
        const ProcessResult ended = RunProcess("probe", 10000, options);
        kill(getpid(), SIGHUP);
        struct sigaction after {};
        sigaction(SIGHUP, nullptr, &after);
        if (after.sa_handler != SIG_IGN) _exit(90);
        _exit(ended.Outcome == ProcessOutcome::Exited ? ended.Value : 91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "90: disposition changed, 91: the program got the signal";
}

// Where the kernel has no process descriptors, the wait takes the stop
// signal itself.
TEST_F(ProcessTest, PassesOnAStopSignalAlsoWithoutProcessDescriptors) {
    WriteScript(Work() / "slow", "exec sleep 30");
    pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        if (!RefuseProcessDescriptors()) _exit(90);
        ProcessOptions options;
        options.PassOnStopSignals = true;
        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(getpid(), SIGTERM);
        });
        const ProcessResult result = RunProcess("slow", 60000, options);
        sender.join();
        if (result.Outcome != ProcessOutcome::Signalled || result.Value != SIGTERM) _exit(91);
        _exit(NotedStopSignal() == SIGTERM ? 0 : 92);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "90: no seccomp filter, 91: not passed on, 92: not reported";
}

}  // namespace

namespace {

// The program sees the caller's environment with the given entries in place
// of those of the same name or beside them, and the address-space limit
// (which the shell reports in KiB).
TEST_F(ProcessTest, TheProgramGetsTheGivenEnvironmentAndAddressSpaceLimit) {
    setenv("SLIDEPUB_TEST_KEPT", "kept", 1);
    setenv("SLIDEPUB_TEST_REPLACED", "old", 1);
    WriteScript(Work() / "show-env",
                "printf '%s|%s|%s|%s\\n' \"$SLIDEPUB_TEST_KEPT\" \"$SLIDEPUB_TEST_REPLACED\" "
                "\"$SLIDEPUB_TEST_ADDED\" \"$(ulimit -v)\" > ../env.txt");
    ProcessOptions options;
    options.Environment = {"SLIDEPUB_TEST_REPLACED=new", "SLIDEPUB_TEST_ADDED=a=b"};
    options.AddressSpaceLimitBytes = std::uint64_t{512} << 20;

    const ProcessResult result = RunProgram({(Work() / "show-env").string()}, 10000, options);

    EXPECT_EQ(result.Outcome, ProcessOutcome::Exited);
    EXPECT_GT(result.PeakResidentKiB, 0u);
    EXPECT_EQ(ReadBytes(temp_.Path() / "env.txt"), "kept|new|a=b|524288\n");
    EXPECT_STREQ(getenv("SLIDEPUB_TEST_REPLACED"), "old");
    unsetenv("SLIDEPUB_TEST_KEPT");
    unsetenv("SLIDEPUB_TEST_REPLACED");
}

// A killed caller takes its program along even when the program ignores
// SIGTERM, once it asked for SIGKILL; without, such a program stays.
TEST_F(ProcessTest, AKilledCallerTakesAlongAProgramThatIgnoresSigterm) {
    for (const bool killOnDeath : {true, false}) {
        SCOPED_TRACE(killOnDeath ? "SIGKILL" : "SIGTERM");
        const std::filesystem::path pidFile = temp_.Path() / "program.pid";
        std::filesystem::remove(pidFile);
        // An ignored signal stays ignored across exec.
        WriteScript(Work() / "stubborn",
                    "trap '' TERM\necho $$ > '" + pidFile.string() + "'\nexec sleep 300");
        const pid_t caller = fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            ProcessOptions options;
            options.KillOnCallerDeath = killOnDeath;
            RunProgram({(Work() / "stubborn").string()}, 60000, options);
            _exit(0);
        }
        while (ReadBytes(pidFile).find('\n') == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const pid_t program = std::stoi(ReadBytes(pidFile));
        kill(caller, SIGKILL);
        waitpid(caller, nullptr, 0);

        // Orphaned, the program is reaped by init: gone or a zombie once it died.
        auto running = [&] {
            const std::string stat = ReadBytes("/proc/" + std::to_string(program) + "/stat");
            const std::size_t close = stat.rfind(')');
            return close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (killOnDeath && running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(running(), !killOnDeath);
        kill(program, SIGKILL);
    }
}

}  // namespace

namespace {

// The processes of the group, as /proc lists them.
int GroupMembers(pid_t group) {
    int members = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadBytes(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // After the name: state, parent, group.
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0, pgrp = 0;
        fields >> state >> parent >> pgrp;
        members += pgrp == group ? 1 : 0;
    }
    return members;
}

// A program in a group of its own that started others (an archiver that is a
// wrapper script): a killed caller takes every member along, also one that
// ignores SIGTERM (by force, after a grace), where a parent-death signal alone
// would reach the group's leader only.
TEST_F(ProcessTest, AKilledCallerTakesAlongTheWholeGroupOfItsProgram) {
    for (const bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "grandchild ignores SIGTERM" : "grandchild plain");
        const std::filesystem::path pidFile = temp_.Path() / "grandchild.pid";
        std::filesystem::remove(pidFile);
        WriteScript(Work() / "wrapper", std::string(ignoresTerm ? "trap '' TERM\n" : "") +
                                            "sleep 300 &\necho $$ $! > '" + pidFile.string() +
                                            "'\nwait");
        const pid_t caller = fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            ProcessOptions options;
            options.OwnProcessGroup = true;
            RunProgram({(Work() / "wrapper").string()}, 60000, options);
            _exit(0);
        }
        while (ReadBytes(pidFile).find('\n') == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::istringstream pids(ReadBytes(pidFile));
        pid_t wrapper = 0, grandchild = 0;
        pids >> wrapper >> grandchild;
        // The caller watches the group once its program has started; a
        // loaded machine may let the wrapper run ahead of that.
        const auto watched = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GroupMembers(wrapper) < 3 && std::chrono::steady_clock::now() < watched)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(caller, SIGKILL);
        waitpid(caller, nullptr, 0);

        auto running = [&] {
            const std::string stat = ReadBytes("/proc/" + std::to_string(grandchild) + "/stat");
            const std::size_t close = stat.rfind(')');
            return close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(running());
        kill(grandchild, SIGKILL);
    }
}

}  // namespace
