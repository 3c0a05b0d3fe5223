#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Files are named by Windows paths (see paths.h) and mapped here, so no caller
// has to remember the mapping.

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file as the mode's first letter asks: "r" as OpenFileToRead,
// "a" as OpenFileToAppend, anything else as std::fopen does; empty when it
// cannot be opened. Reads and appends thus never block and never go
// through anything but a regular file, whoever asks.
FileHandle OpenFile(std::string_view windowsPath, const char* mode);

// What stands at a name, seen without following a link there.
enum class FileType {
    Missing,  // nothing of that name, or the name cannot be examined
    Regular,  // an ordinary file
    Folder,   // a real folder, not a link to one
    Other,    // a symbolic link, a pipe, a device, a socket; on Windows any reparse point
};

// Never follows a link at the name and never blocks, whatever stands there.
// Links in the folders leading to the name are followed, as by every open.
FileType FileTypeOf(std::string_view windowsPath);

// Every byte left in the stream, read to its end; nothing when a read fails
// or the stream holds more than maxBytes, so that no caller works on part of
// a file or takes in one without bound.
std::optional<std::string> ReadAllBytes(std::FILE* stream, std::uint64_t maxBytes);
// ReadAllBytes of the file at a path in this platform's own form (one the
// operator or the program itself made, not a Windows path of the product);
// nothing when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& nativePath, std::uint64_t maxBytes);
// FileTypeOf for an entry that a listing of the folder (ExpandFilePattern)
// named: its name's bytes as they are (see NativeEntryPath).
FileType EntryTypeOf(std::string_view windowsFolder, std::string_view entryName);

// Opens a regular file for byte-wise reading; empty for anything else at the
// name (a link, a pipe, a folder, a device) and when it cannot be opened.
// Never blocks: a pipe planted under a file's name must not stall a run.
FileHandle OpenRegularFile(std::string_view windowsPath);

// Opens a file for byte-wise reading that may be reached through a link at
// the name (the settings file, the picture template, an archive); empty
// unless what was opened is a regular file, and when it cannot be opened.
// Never blocks: a pipe there counts as missing, like a folder or a device.
FileHandle OpenFileToRead(std::string_view windowsPath);

// Opens a file for appending, creating it when nothing has the name; empty
// when anything but a regular file stands there (a link, a pipe, a folder,
// a device) and when it cannot be opened. Never follows a link at the name,
// so nothing is ever written behind one, and never blocks.
FileHandle OpenFileToAppend(std::string_view windowsPath);

// True when the name is a regular file that can be opened for reading.
bool FileCanBeRead(std::string_view windowsPath);

// Creates a new file for byte-wise writing. Fails when anything has the name
// already, a link included, which is thus never followed.
FileHandle CreateNewFile(std::string_view windowsPath);

// Puts the file in place of the target in one step: an existing file there
// is replaced, and so is a link, whatever it points to. Fails for a folder
// at the target.
bool RenameOver(std::string_view fromWindowsPath, std::string_view toWindowsPath);

bool RemoveFile(std::string_view windowsPath);
