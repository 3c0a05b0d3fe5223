/*
 * Maps the directory calls and the folder-writing checks onto POSIX, turning each Windows path
 * into a native one first. FolderWritingNow asks access() and then statvfs(), and it reuses
 * FolderWritingAfter to name an access() failure.
 */
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/directory.h"
#include "platform/paths.h"

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles (256, 512,
    // 1024 and so on) until the path fits; any other error gives empty.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool ChangeDirectory(std::string_view path) {
    return chdir(NativePath(path).c_str()) == 0;
}

bool RemoveEmptyDirectory(std::string_view path) {
    return rmdir(NativePath(path).c_str()) == 0;
}

FolderWriting FolderWritingAfter(int errorNumber) {
    switch (errorNumber) {
        case EACCES:
        case EPERM:
            return FolderWriting::NoPermission;
        case EROFS:
            return FolderWriting::ReadOnly;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FolderWriting::Full;
        default:
            return FolderWriting::Possible;
    }
}

FolderWriting FolderWritingNow(std::string_view windowsPath) {
    const std::string path = NativePath(windowsPath);
    // access() asks with the real user and its groups: the operator's.
    if (access(path.c_str(), W_OK | X_OK) != 0) return FolderWritingAfter(errno);
    // When statvfs itself fails, nothing more is known, and the folder is reported Possible.
    struct statvfs room;
    // A few blocks are what the smallest export needs.
    if (statvfs(path.c_str(), &room) == 0 && room.f_bavail < 16) return FolderWriting::Full;
    return FolderWriting::Possible;
}
