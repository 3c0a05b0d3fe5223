#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "packaging/command_runner.h"
#include "platform/process.h"
#include "support/case_label.h"
#include "support/console_capture.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;

const std::filesystem::path kHelpers = SLIDEPUB_WINDOWS_HELPERS;

// A product-like tree: the helpers in base\cgi-bin, the runner started in
// base\a\b, so that the programs are named the way the archiver is.
std::filesystem::path MakeTree(const std::filesystem::path& base) {
    std::filesystem::create_directories(base / "cgi-bin");
    std::filesystem::create_directories(base / "a" / "b");
    for (const char* helper :
         {"exit_with.exe", "sleep_for.exe", "record_command_line.exe", "run_program.exe"})
        std::filesystem::copy_file(kHelpers / helper, base / "cgi-bin" / helper);
    return base / "a" / "b";
}

class CommandRunnerWin32 : public testing::Test {
  protected:
    // The runner only reports; its caller decides what the console shows.
    CommandOutcome Run(const std::string& commandLine, std::uint32_t timeLimitMs) {
        testing_support::ConsoleCapture console;
        const CommandOutcome outcome = timeLimitMs == kCommandTimeLimitMs
                                           ? RunCommand(commandLine)
                                           : RunCommandWithLimit(commandLine, timeLimitMs);
        EXPECT_EQ(console.Finish(), "");
        return outcome;
    }

    // After every call the program no longer runs: ended with the given exit
    // code, or gone altogether.
    void ExpectNothingLeftOf(DWORD processId, DWORD exitCode) {
        if (processId == 0) return;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (process == nullptr) return;
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, exitCode) << "process " << processId;
        CloseHandle(process);
    }

    TempFolder temp_;
    std::filesystem::path workDir_ = MakeTree(temp_.Path());
    ScopedCurrentDirectory inWorkDir_{workDir_};
};

struct OutcomeCase {
    const char* name;
    const char* commandLine;
    std::uint32_t timeLimitMs;
    CommandEnd end;
    std::int32_t exitCode;  // looked at only when it exited
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class OutcomeTable : public CommandRunnerWin32, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTable, GivesTheOutcomeAndWritesNothing) {
    const OutcomeCase& row = GetParam();
    const CommandOutcome outcome = Run(row.commandLine, row.timeLimitMs);
    EXPECT_EQ(outcome.End, row.end);
    if (row.end == CommandEnd::Exited) {
        EXPECT_EQ(outcome.ExitCode, row.exitCode);
    }
    // The sleeper is stopped with -99 at the limit.
    DWORD sleeperId = 0;
    std::string pid = ReadBytes(workDir_ / "sleeper.pid");
    if (!pid.empty()) sleeperId = std::stoul(pid);
    ExpectNothingLeftOf(sleeperId, static_cast<DWORD>(-99));
}

// Exit codes are 32-bit values, taken as signed: -99 as 4294967197 and an
// access violation's 0xC0000005 arrive as negative numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeTable,
    testing::Values(OutcomeCase{"ExitZero", R"(..\..\cgi-bin\exit_with.exe 0)", kCommandTimeLimitMs,
                                CommandEnd::Exited, 0},
                    OutcomeCase{"ExitTwelve", R"(..\..\cgi-bin\exit_with.exe 12)",
                                kCommandTimeLimitMs, CommandEnd::Exited, 12},
                    OutcomeCase{"ExitMinus99", R"(..\..\cgi-bin\exit_with.exe -99)",
                                kCommandTimeLimitMs, CommandEnd::Exited, -99},
                    OutcomeCase{"ExitAccessViolation", R"(..\..\cgi-bin\exit_with.exe -1073741819)",
                                kCommandTimeLimitMs, CommandEnd::Exited, -1073741819},
                    OutcomeCase{"Missing", R"(..\..\cgi-bin\zip.exe -q -m "x.exc" "*.*")",
                                kCommandTimeLimitMs, CommandEnd::NotStarted, 0},
                    OutcomeCase{"EmptyLine", "", kCommandTimeLimitMs, CommandEnd::NotStarted, 0},
                    OutcomeCase{"TimeLimit", R"(..\..\cgi-bin\sleep_for.exe 60000)", 300,
                                CommandEnd::TimedOut, 0}),
    testing_support::CaseLabel{});

// The program splits its line and expands its patterns itself: the runner
// hands the line over byte for byte, and the program runs in the caller's
// current directory.
TEST_F(CommandRunnerWin32, HandsTheLineOverUnchanged) {
    const std::string commandLine =
        R"(..\..\cgi-bin\record_command_line.exe -q -m )"
        R"("..\..\Zusatzmodule\ExternePraesentationen\Rundgang 1.exc" "start.html"  )"
        R"("Rundgang 1_*.*" a\"b C:\x\ "\\server\share\" tail)";
    const CommandOutcome outcome = Run(commandLine, kCommandTimeLimitMs);
    EXPECT_EQ(outcome.End, CommandEnd::Exited);
    EXPECT_EQ(outcome.ExitCode, 0);

    std::string record = ReadBytes(workDir_ / "command_line.txt");
    std::size_t first = record.find('\n'), second = record.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << record;
    EXPECT_EQ(record.substr(0, first), commandLine);
    EXPECT_EQ(std::filesystem::path(record.substr(first + 1, second - first - 1)),
              std::filesystem::current_path());
    ExpectNothingLeftOf(std::stoul(record.substr(second + 1)), 0);
}

// A program run only to see that it works gets the null device for its
// streams; the run and its end are the same as with the console.
TEST_F(CommandRunnerWin32, RunsWithDiscardedStreams) {
    testing::internal::CaptureStdout();
    const ProcessResult result =
        RunProcess(R"(..\..\cgi-bin\exit_with.exe 12)", 10000, ProcessStreams::Discarded);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result.Outcome, ProcessOutcome::Exited);
    EXPECT_EQ(result.Value, 12);

    EXPECT_TRUE(FindProgramFile(R"(..\..\cgi-bin\exit_with.exe)").Startable);
    EXPECT_EQ(FindProgramFile(R"(..\..\cgi-bin\zip.exe)").Path, "");
    const ProgramFile folder = FindProgramFile(R"(..\..\cgi-bin)");
    EXPECT_EQ(folder.Path, R"(..\..\cgi-bin)");
    EXPECT_FALSE(folder.Startable);
}

// A caller killed while its program runs takes the program along: the job
// that holds the program kills it when the caller's handle to it closes.
TEST_F(CommandRunnerWin32, AKilledCallerTakesItsProgramAlong) {
    std::string commandLine =
        R"("..\..\cgi-bin\run_program.exe" "..\..\cgi-bin\sleep_for.exe 60000")";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION caller{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &caller));
    std::string pid;
    for (int i = 0; i < 1500 && pid.empty(); ++i) {
        Sleep(20);
        pid = ReadBytes(workDir_ / "sleeper.pid");
    }
    ASSERT_FALSE(pid.empty());
    HANDLE sleeper =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, std::stoul(pid));
    ASSERT_NE(sleeper, nullptr);

    TerminateProcess(caller.hProcess, 9);
    EXPECT_EQ(WaitForSingleObject(caller.hProcess, 30000), WAIT_OBJECT_0);
    // The program would sleep for a minute; the job ends it at once (with
    // exit code 0, so only its early end shows it). The bound keeps a
    // failure from hanging the suite.
    EXPECT_EQ(WaitForSingleObject(sleeper, 30000), WAIT_OBJECT_0)
        << "the program outlived its killed caller";
    CloseHandle(sleeper);
    CloseHandle(caller.hThread);
    CloseHandle(caller.hProcess);
}

}  // namespace
