#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

// The descriptor, opened with O_NONBLOCK, as a blocking stream that owns it;
// empty, with the descriptor closed, unless it is a regular file. The type
// is looked at on the descriptor, in case the name was swapped since it was
// looked at by name.
FileHandle RegularStreamOf(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) close(fd);
    return FileHandle(file);
}

}  // namespace

namespace {

FileType TypeAt(const std::string& nativePath) {
    struct stat info;
    if (lstat(nativePath.c_str(), &info) != 0) return FileType::Missing;
    if (S_ISREG(info.st_mode)) return FileType::Regular;
    if (S_ISDIR(info.st_mode)) return FileType::Folder;
    return FileType::Other;
}

}  // namespace

FileType FileTypeOf(std::string_view windowsPath) {
    return TypeAt(NativePath(windowsPath));
}

FileType EntryTypeOf(std::string_view windowsFolder, std::string_view entryName) {
    return TypeAt(NativeEntryPath(windowsFolder, entryName));
}

// Each open looks at the type by name first, so that no device is ever
// opened; O_NONBLOCK keeps a pipe swapped in after that from blocking.
FileHandle OpenRegularFile(std::string_view windowsPath) {
    const std::string path = NativePath(windowsPath);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return RegularStreamOf(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC),
                           "rb");
}

FileHandle OpenFileToRead(std::string_view windowsPath) {
    const std::string path = NativePath(windowsPath);
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return RegularStreamOf(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), "rb");
}

FileHandle OpenFileToAppend(std::string_view windowsPath) {
    const std::string path = NativePath(windowsPath);
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return nullptr;
    return RegularStreamOf(
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC,
             0666),
        "ab");
}

FileHandle CreateNewFile(std::string_view windowsPath) {
    const int fd = open(NativePath(windowsPath).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
    return FileHandle(file);
}

// rename() never follows a link at the target: the link itself is replaced.
bool RenameOver(std::string_view fromWindowsPath, std::string_view toWindowsPath) {
    return rename(NativePath(fromWindowsPath).c_str(), NativePath(toWindowsPath).c_str()) == 0;
}
