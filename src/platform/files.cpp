/*
 * Platform-independent file helpers built on the per-platform opens and NativePath.
 */
#include "platform/files.h"

#include "platform/paths.h"

FileHandle OpenFile(std::string_view windowsPath, const char* mode) {
    // Only the first letter is looked at, so "rb" takes the same route as "r".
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

std::optional<std::string> ReadAllBytes(std::FILE* stream, std::uint64_t maxBytes) {
    std::string bytes;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) {
        // The limit is checked before appending, so a file of exactly maxBytes passes, and with
        // maxBytes 0 any non-empty stream is refused.
        if (bytes.size() + got > maxBytes) return std::nullopt;
        bytes.append(block, got);
    }
    // fread returning 0 can mean an error as well as the end, and ferror tells the two apart.
    if (std::ferror(stream)) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& nativePath, std::uint64_t maxBytes) {
    const FileHandle file(std::fopen(nativePath.c_str(), "rb"));
    if (!file) return std::nullopt;
    return ReadAllBytes(file.get(), maxBytes);
}
