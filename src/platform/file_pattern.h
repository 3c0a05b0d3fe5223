#pragma once

#include <string>
#include <string_view>
#include <vector>

// File-name patterns as Windows programs take them: "*" matches any run of
// bytes, "?" exactly one, every other byte only itself ("[" is an ordinary
// character in a Windows name), and a final "*.*" matches every name, with
// or without a dot. Byte for byte, case-sensitive.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// The names of the entries in the folder that the pattern (a name without a
// folder) matches, sorted byte-wise, without "." and "..": on POSIX by
// MatchesFilePattern, as the command runner expands a program's patterns
// there; on Windows as the platform itself expands them for a program that
// asks (FindFirstFile: letter case ignored). The folder is a Windows path
// ending in a separator, or empty for the current directory. Empty when
// nothing matches or the folder cannot be read.
std::vector<std::string> ExpandFilePattern(std::string_view folder, std::string_view pattern);
