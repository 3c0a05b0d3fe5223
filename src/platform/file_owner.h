#pragma once

#include <string>
#include <string_view>

// Who runs this process and who owns a file, where the system has owners
// that decide who may replace a file: POSIX. On Windows neither holds, and
// nothing warns.

// True when the process runs as root (effective user 0).
bool RunsAsRoot();

// The user owning the file or folder (a Windows path; a link is followed,
// as a folder on the way may be one) by name, or "uid N" where the system
// knows no name; empty when root owns it, when it cannot be looked at, and
// on Windows.
std::string OwnerOtherThanRoot(std::string_view windowsPath);

// The user this process runs as (its effective user), by name, or "uid N"
// where the system knows no name; empty on Windows.
std::string CurrentUserName();
