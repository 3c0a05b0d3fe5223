#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Reparse points (symbolic links, junctions, mount points) and devices are
// never ordinary files or folders here, whatever they lead to.
FileType TypeOfAttributes(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileType::Missing;
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return FileType::Other;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileType::Folder;
    return FileType::Regular;
}

// The open handle as a byte-wise stream that owns it; empty, with the handle
// closed, when the C runtime cannot take it over.
FileHandle StreamOf(HANDLE handle, int access, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), access | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd);
    return FileHandle(file);
}

// The open handle as a stream, unless it is something other than a file on a
// disk (a pipe, a device, a folder or a reparse point); then it is closed.
FileHandle RegularStreamOf(HANDLE handle, int access, const char* mode) {
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        TypeOfAttributes(info.dwFileAttributes) != FileType::Regular) {
        CloseHandle(handle);
        return nullptr;
    }
    return StreamOf(handle, access, mode);
}

}  // namespace

FileType FileTypeOf(std::string_view windowsPath) {
    return TypeOfAttributes(GetFileAttributesA(std::string(windowsPath).c_str()));
}

FileType EntryTypeOf(std::string_view windowsFolder, std::string_view entryName) {
    return FileTypeOf(NativeEntryPath(windowsFolder, entryName));
}

FileHandle OpenRegularFile(std::string_view windowsPath) {
    const std::string path(windowsPath);
    if (TypeOfAttributes(GetFileAttributesA(path.c_str())) != FileType::Regular) return nullptr;
    // Opened on the reparse point itself, should one have been put there
    // since; the handle's own attributes and type decide.
    return RegularStreamOf(CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                           _O_RDONLY, "rb");
}

FileHandle OpenFileToRead(std::string_view windowsPath) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all; a
    // link is followed to what it leads to, which must be a file on a disk.
    return RegularStreamOf(CreateFileA(std::string(windowsPath).c_str(), GENERIC_READ, kShareAll,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                           _O_RDONLY, "rb");
}

FileHandle OpenFileToAppend(std::string_view windowsPath) {
    const std::string path(windowsPath);
    const FileType type = TypeOfAttributes(GetFileAttributesA(path.c_str()));
    if (type != FileType::Regular && type != FileType::Missing) return nullptr;
    // A reparse point swapped in since is opened as itself and refused
    // below; nothing is written before that.
    return RegularStreamOf(CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                           _O_WRONLY | _O_APPEND, "ab");
}

FileHandle CreateNewFile(std::string_view windowsPath) {
    HANDLE handle = CreateFileA(std::string(windowsPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return StreamOf(handle, _O_WRONLY, "wb");
}

// MoveFileEx replaces a symbolic link at the target rather than what it
// points to, and refuses a folder there.
bool RenameOver(std::string_view fromWindowsPath, std::string_view toWindowsPath) {
    return MoveFileExA(std::string(fromWindowsPath).c_str(), std::string(toWindowsPath).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}
