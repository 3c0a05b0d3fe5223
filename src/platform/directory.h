#pragma once

#include <string>
#include <string_view>

// The current directory of the process, whatever its length; empty when it
// cannot be determined.
std::string CurrentDirectory();

// Paths are Windows paths (see paths.h) or ones CurrentDirectory returned.
bool ChangeDirectory(std::string_view path);

// Removes the directory only when it is empty.
bool RemoveEmptyDirectory(std::string_view path);

// Why this process may not make files in a folder, where that can be told.
enum class FolderWriting {
    Possible,      // as far as can be told before writing
    NoPermission,  // the folder's rights do not let this process in, as it runs now
    ReadOnly,      // its file system is mounted read-only
    Full,          // its file system has no room left (or the user's quota none)
};

// The folder (a Windows path) as this process finds it now: its rights are
// those of the process's user and groups as they were when it started, so a
// group the user joined since is not among them. Windows: always Possible.
FolderWriting FolderWritingNow(std::string_view windowsPath);

// The same reason for a write that failed with the system's error number
// (errno); Possible for any other failure.
FolderWriting FolderWritingAfter(int errorNumber);
