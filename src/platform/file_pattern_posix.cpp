/*
 * Lists a folder with opendir and readdir, and filters each name through MatchesFilePattern, so
 * matching here is byte-wise and case-sensitive.
 */
#include <dirent.h>

#include <algorithm>
#include <memory>

#include "platform/file_pattern.h"
#include "platform/paths.h"

namespace {

// Lets unique_ptr close the directory stream on every return path.
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

std::vector<std::string> ExpandFilePattern(std::string_view folder, std::string_view pattern) {
    const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(native.c_str()));
    if (directory == nullptr) return names;
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (MatchesFilePattern(pattern, name)) names.emplace_back(name);
    }
    // readdir gives entries in no set order; sorting makes the result byte-wise.
    std::sort(names.begin(), names.end());
    return names;
}
