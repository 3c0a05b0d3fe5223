#include "platform/posix_arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/command_line.h"
#include "platform/file_pattern.h"
#include "text/text_case.h"

namespace {

bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool EndsWithExe(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    return LowerCaseText(tail) == ".exe";
}

// A name without a path: Windows looks in the current directory first and
// then along PATH; so do we. Empty when nothing of that name is found.
std::string SearchProgram(const std::string& name) {
    if (PathExists(name)) return "./" + name;
    const char* pathVariable = std::getenv("PATH");
    std::string searchPath = pathVariable != nullptr ? pathVariable : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t colon = searchPath.find(':', start);
        if (colon == std::string::npos) colon = searchPath.size();
        std::string folder = searchPath.substr(start, colon - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        start = colon + 1;
    }
    return {};
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Appends the names the pattern matches, sorted byte-wise, or the pattern
// itself when nothing matches (the program then reports it, as on Windows).
// Only the last component may hold wildcards, as on Windows.
void AppendExpanded(const std::string& argument, std::vector<std::string>& arguments) {
    std::size_t slash = argument.rfind('/');
    std::string prefix = slash == std::string::npos ? std::string() : argument.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? argument : argument.substr(slash + 1);
    if (!HasWildcard(pattern) || HasWildcard(prefix)) {
        arguments.push_back(argument);
        return;
    }
    std::vector<std::string> names = ExpandFilePattern(prefix, pattern);
    if (names.empty()) {
        arguments.push_back(argument);
        return;
    }
    for (const std::string& name : names) arguments.push_back(prefix + name);
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string ResolveProgram(const std::string& program) {
    if (program.empty()) return {};
    std::vector<std::string> candidates{program};
    if (EndsWithExe(program)) candidates.push_back(program.substr(0, program.size() - 4));
    if (program.find('/') != std::string::npos) {
        return PathExists(program) ? program : candidates.back();
    }
    for (const std::string& candidate : candidates) {
        std::string found = SearchProgram(candidate);
        if (!found.empty()) return found;
    }
    return {};
}

std::vector<std::string> PosixArguments(std::string_view windowsCommandLine) {
    std::vector<std::string> split = SplitCommandLine(windowsCommandLine);
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < split.size(); ++i) {
        std::replace(split[i].begin(), split[i].end(), '\\', '/');
        if (i == 0 || !HasWildcard(split[i])) {
            arguments.push_back(std::move(split[i]));
        } else {
            AppendExpanded(split[i], arguments);
        }
    }
    return arguments;
}

std::string FindProgramOnPath(std::string_view name) {
    const char* pathVariable = std::getenv("PATH");
    if (pathVariable == nullptr) return {};
    std::stringstream folders(pathVariable);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = folder + "/" + std::string(name);
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}
