#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/process_record_win32.h"

namespace {

// A stopped program releases its files only once it has gone; the wait for
// that is bounded, since a program stuck in the system may never go.
constexpr DWORD kStopWaitMs = 10000;

// Between calls: no handles, and identifiers with all 32 bits set.
PROCESS_INFORMATION processRecord = {nullptr, nullptr, 0xFFFFFFFF, 0xFFFFFFFF};

void EmptyProcessRecord() {
    processRecord.hProcess = nullptr;
    processRecord.hThread = nullptr;
    processRecord.dwProcessId = 0xFFFFFFFF;
    processRecord.dwThreadId = 0xFFFFFFFF;
}

// Thread first, then process; each only when present, and what is closed is
// marked absent at once.
void CloseProcessRecord() {
    if (processRecord.hThread != nullptr) {
        CloseHandle(processRecord.hThread);
        processRecord.hThread = nullptr;
        processRecord.dwThreadId = 0xFFFFFFFF;
    }
    if (processRecord.hProcess != nullptr) {
        CloseHandle(processRecord.hProcess);
        processRecord.hProcess = nullptr;
        processRecord.dwProcessId = 0xFFFFFFFF;
    }
}

void StopProgram() {
    TerminateProcess(processRecord.hProcess, static_cast<UINT>(kStoppedProgramExitCode));
    WaitForSingleObject(processRecord.hProcess, kStopWaitMs);
}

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

const PROCESS_INFORMATION& ProcessRecord() {
    return processRecord;
}

ProcessResult RunProcess(std::string_view windowsCommandLine, std::uint32_t timeLimitMs,
                         ProcessStreams streams) {
    std::fflush(stdout);
    EmptyProcessRecord();

    // The program runs in our console with its default window state; its
    // standard streams are the console's unless they are discarded.
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_SHOWDEFAULT;
    BOOL inheritHandles = FALSE;
    DWORD creationFlags = 0;

    DiscardedStreams discarded;
    if (streams == ProcessStreams::Discarded) {
        if (!discarded.Open()) return {ProcessOutcome::StartFailed, 0};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = discarded.Input();
        startup.StartupInfo.hStdOutput = discarded.Output();
        startup.StartupInfo.hStdError = discarded.Output();
        startup.lpAttributeList = discarded.AttributeList();
        inheritHandles = TRUE;
        creationFlags = EXTENDED_STARTUPINFO_PRESENT;
    }

    // Handed over unchanged: the program is the line's first token, and the
    // program splits the rest and expands its own wildcards. CreateProcessA
    // may write into the line, so it gets a copy.
    std::string commandLine(windowsCommandLine);
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles,
                        creationFlags, nullptr, nullptr, &startup.StartupInfo, &processRecord)) {
        EmptyProcessRecord();
        return {ProcessOutcome::StartFailed, 0};
    }

    ProcessResult result{ProcessOutcome::WaitFailed, 0};
    switch (WaitForSingleObject(processRecord.hProcess, timeLimitMs)) {
        case WAIT_OBJECT_0: {
            DWORD exitCode = 0;
            if (GetExitCodeProcess(processRecord.hProcess, &exitCode))
                result = {ProcessOutcome::Exited, static_cast<std::int32_t>(exitCode)};
            break;
        }
        case WAIT_TIMEOUT:
            StopProgram();
            result = {ProcessOutcome::TimedOut, 0};
            break;
        default:
            // No program of ours may outlive the call, awaited or not.
            StopProgram();
            break;
    }
    CloseProcessRecord();
    return result;
}

ProgramFile FindProgramFile(std::string_view windowsProgramPath) {
    ProgramFile file;
    const std::string path(windowsProgramPath);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return file;
    file.path = path;
    file.startable = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return file;
}

std::uint32_t CurrentProcessId() {
    return GetCurrentProcessId();
}
