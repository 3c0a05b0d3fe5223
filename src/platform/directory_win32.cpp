/*
 * Windows versions of the directory calls: paths go to the ANSI calls unchanged, and both
 * folder-writing checks report Possible.
 */
#include <windows.h>

#include <vector>

#include "platform/directory.h"

std::string CurrentDirectory() {
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return {};
    std::vector<char> buffer(needed);
    DWORD length = GetCurrentDirectoryA(needed, buffer.data());
    // The first call counts the terminating zero and the second returns the length without it, so
    // a length not below that size means the buffer no longer fit.
    if (length == 0 || length >= needed) return {};
    return std::string(buffer.data(), length);
}

bool ChangeDirectory(std::string_view path) {
    return SetCurrentDirectoryA(std::string(path).c_str()) != 0;
}

bool RemoveEmptyDirectory(std::string_view path) {
    return RemoveDirectoryA(std::string(path).c_str()) != 0;
}

FolderWriting FolderWritingNow(std::string_view) {
    return FolderWriting::Possible;
}

FolderWriting FolderWritingAfter(int) {
    return FolderWriting::Possible;
}
