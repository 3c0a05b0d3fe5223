#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace windows_testing {

// Makes name, in the folder, a symbolic link to the folder target (a
// relative path with "/"), and tells whether the platform sees a reparse
// point there. Wine 8's CreateSymbolicLink makes nothing, but Wine shows the
// host's links to folders as reparse points, so the host's ln makes the
// link. Wine cannot await a host program reliably: the link is looked for
// instead, for at most ten seconds.
inline bool MakeFolderLink(const std::filesystem::path& folder, const std::string& target,
                           const std::string& name) {
    std::string commandLine = std::filesystem::path(SLIDEPUB_HOST_LN).make_preferred().string() +
                              " -s \"" + target + "\" \"" + name + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.string().c_str(), &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string link = (folder / name).string();
    for (int look = 0; look < 1000; ++look) {
        const DWORD attributes = GetFileAttributesA(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        Sleep(10);
    }
    return false;
}

}  // namespace windows_testing
