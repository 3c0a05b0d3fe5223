#include "libreoffice.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/posix_arguments.h"
#include "platform/process.h"
#include "text/hex.h"

namespace {

std::string Quoted(std::string_view argument) {
    std::string quoted;
    quoted.reserve(argument.size() + 2);
    quoted += '"';
    quoted += argument;
    quoted += '"';
    return quoted;
}

// "file:///..." for a native absolute path, every byte outside the
// unreserved set percent-encoded.
std::string FileUrl(std::string_view path) {
    return "file://" + PercentEncoded(path, "/");
}

std::string BaseNameWithout(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

}  // namespace

bool IsPlainCommandPath(std::string_view path) {
    return !path.empty() && path.find_first_of("\\*?\"") == std::string_view::npos;
}

std::string FindLibreOffice() {
    const char* pathVariable = std::getenv("PATH");
    if (pathVariable == nullptr) return {};
    std::stringstream folders(pathVariable);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry or "." would mean the current directory, where a
        // product tree's files lie: never a place for the office.
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = folder + "/soffice";
        if (IsPlainCommandPath(candidate) && IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

ConversionOutcome ConvertDocument(const std::string& soffice, const std::string& document,
                                  std::string_view format, const std::string& outFolder,
                                  const std::string& profileFolder, std::uint32_t timeLimitMs) {
    const std::string commandLine =
        Quoted(soffice) + " " + Quoted("-env:UserInstallation=" + FileUrl(profileFolder)) +
        " --headless --invisible --nologo --norestore --nolockcheck --nodefault --convert-to " +
        std::string(format) + " --outdir " + Quoted(outFolder) + " " + Quoted(document);
    const ProcessResult result = RunProcess(commandLine, timeLimitMs, ProcessStreams::Discarded);
    switch (result.Outcome) {
        case ProcessOutcome::TimedOut:
            return ConversionOutcome::TimedOut;
        case ProcessOutcome::Exited:
            break;
        default:
            return ConversionOutcome::Failed;
    }
    // LibreOffice ends with 0 also when it could not load the document.
    const std::string converted =
        outFolder + "/" + BaseNameWithout(document) + "." + std::string(format);
    return FileTypeOf(converted) == FileType::Regular ? ConversionOutcome::Converted
                                                      : ConversionOutcome::Refused;
}

bool ConversionsMayRunSideBySide() {
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

void AdoptOrphanedPrograms() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void EndLeftoverPrograms() {
    const pid_t self = getpid();
    std::vector<pid_t> children;
    if (DIR* processes = opendir("/proc")) {
        while (dirent* entry = readdir(processes)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // "pid (name) state ppid ...": the name may hold blanks and ")".
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(line.substr(close + 1));
            char state = 0;
            long parent = 0;
            if (fields >> state >> parent && parent == self) children.push_back(pid);
        }
        closedir(processes);
    }
    for (pid_t child : children) kill(child, SIGKILL);
    for (pid_t child : children) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}
