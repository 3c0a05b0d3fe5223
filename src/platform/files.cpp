#include "platform/files.h"

#include "platform/paths.h"

FileHandle OpenFile(std::string_view windowsPath, const char* mode) {
    if (mode[0] == 'r') return OpenFileToRead(windowsPath);
    if (mode[0] == 'a') return OpenFileToAppend(windowsPath);
    return FileHandle(std::fopen(NativePath(windowsPath).c_str(), mode));
}

bool FileCanBeRead(std::string_view windowsPath) {
    return OpenRegularFile(windowsPath) != nullptr;
}

bool RemoveFile(std::string_view windowsPath) {
    return std::remove(NativePath(windowsPath).c_str()) == 0;
}
