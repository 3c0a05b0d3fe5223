#include <windows.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

// A stopped program releases its files only once it has gone; the wait for
// that is bounded, since a program stuck in the system may never go.
constexpr DWORD kStopWaitMs = 10000;

// The started program's handles, and the job that ties it to this process:
// the job kills what it holds when its last handle closes, which the system
// does however this process ends, so a killed installer takes its archiver
// along. Closed, thread before process before job, when it goes.
class StartedProgram {
  public:
    StartedProgram() = default;
    ~StartedProgram() {
        if (info_.hThread != nullptr) CloseHandle(info_.hThread);
        if (info_.hProcess != nullptr) CloseHandle(info_.hProcess);
        if (job_ != nullptr) CloseHandle(job_);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // A job that kills on close; without one (a system that refuses it) the
    // program runs as it did before jobs, tied to nothing.
    void CreateJob() {
        job_ = CreateJobObjectA(nullptr, nullptr);
        if (job_ == nullptr) return;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(job_);
            job_ = nullptr;
        }
    }

    // Puts the program, started suspended, into the job and lets it run.
    // False when it cannot run; it is stopped then.
    bool JoinJobAndResume() {
        if (job_ != nullptr && !AssignProcessToJobObject(job_, info_.hProcess)) {
            CloseHandle(job_);
            job_ = nullptr;
        }
        if (ResumeThread(info_.hThread) != static_cast<DWORD>(-1)) return true;
        Stop();
        return false;
    }

    void Stop() {
        TerminateProcess(info_.hProcess, static_cast<UINT>(kStoppedProgramExitCode));
        WaitForSingleObject(info_.hProcess, kStopWaitMs);
    }

    PROCESS_INFORMATION* Record() { return &info_; }
    HANDLE Process() const { return info_.hProcess; }

  private:
    PROCESS_INFORMATION info_ = {nullptr, nullptr, 0, 0};
    HANDLE job_ = nullptr;
};

// The null device as a program's standard streams, and the list that lets
// the program inherit these two handles and no other of ours.
class DiscardedStreams {
  public:
    DiscardedStreams() = default;
    ~DiscardedStreams() {
        if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
        for (HANDLE handle : handles_)
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    DiscardedStreams(const DiscardedStreams&) = delete;
    DiscardedStreams& operator=(const DiscardedStreams&) = delete;

    bool Open() {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handles_[0] = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr);
        handles_[1] = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr);
        if (handles_[0] == INVALID_HANDLE_VALUE || handles_[1] == INVALID_HANDLE_VALUE)
            return false;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
        list_ = list;
        return UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                         sizeof handles_, nullptr, nullptr);
    }
    HANDLE Input() const { return handles_[0]; }
    HANDLE Output() const { return handles_[1]; }
    LPPROC_THREAD_ATTRIBUTE_LIST AttributeList() const { return list_; }

  private:
    HANDLE handles_[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

ProcessResult RunProcess(std::string_view windowsCommandLine, std::uint32_t timeLimitMs,
                         const ProcessOptions& options) {
    // The program runs in our console with its default window state; its
    // standard streams are the console's unless they are discarded.
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_SHOWDEFAULT;
    BOOL inheritHandles = FALSE;
    // Suspended until it is in the job, so that nothing it starts escapes.
    DWORD creationFlags = CREATE_SUSPENDED;

    DiscardedStreams discarded;
    if (options.Streams == ProcessStreams::Discarded) {
        if (!discarded.Open()) return {ProcessOutcome::StartFailed, 0};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = discarded.Input();
        startup.StartupInfo.hStdOutput = discarded.Output();
        startup.StartupInfo.hStdError = discarded.Output();
        startup.lpAttributeList = discarded.AttributeList();
        inheritHandles = TRUE;
        creationFlags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    // Handed over unchanged: the program is the line's first token, and the
    // program splits the rest and expands its own wildcards. CreateProcessA
    // may write into the line, so it gets a copy.
    std::string commandLine(windowsCommandLine);
    StartedProgram program;
    program.CreateJob();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles,
                        creationFlags, nullptr, nullptr, &startup.StartupInfo, program.Record())) {
        return {ProcessOutcome::StartFailed, 0};
    }
    if (!program.JoinJobAndResume()) return {ProcessOutcome::StartFailed, 0};

    ProcessResult result{ProcessOutcome::WaitFailed, 0};
    switch (WaitForSingleObject(program.Process(), timeLimitMs)) {
        case WAIT_OBJECT_0: {
            DWORD exitCode = 0;
            if (GetExitCodeProcess(program.Process(), &exitCode))
                result = {ProcessOutcome::Exited, static_cast<std::int32_t>(exitCode)};
            break;
        }
        case WAIT_TIMEOUT:
            program.Stop();
            result = {ProcessOutcome::TimedOut, 0};
            break;
        default:
            // No program of ours may outlive the call, awaited or not.
            program.Stop();
            break;
    }
    return result;
}

ProgramFile FindProgramFile(std::string_view windowsProgramPath) {
    ProgramFile file;
    const std::string path(windowsProgramPath);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return file;
    file.Path = path;
    file.Startable = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return file;
}

std::uint32_t CurrentProcessId() {
    return GetCurrentProcessId();
}

ProcessOptions HelperProgramOptions() {
    ProcessOptions options;
    options.Streams = ProcessStreams::Discarded;
    options.OwnProcessGroup = true;
    options.PassOnStopSignals = true;
    return options;
}
