/*
 * Lets FindFirstFileA and FindNextFileA match the folder and pattern joined as one search string,
 * then sorts the names byte-wise.
 */
#include <windows.h>

#include <algorithm>

#include "platform/file_pattern.h"

std::vector<std::string> ExpandFilePattern(std::string_view folder, std::string_view pattern) {
    std::vector<std::string> names;
    const std::string search = std::string(folder) + std::string(pattern);
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(search.c_str(), &found);
    // A failed search, no match included, yields an empty list with no handle to close.
    if (handle == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string_view name = found.cFileName;
        if (name != "." && name != "..") names.emplace_back(name);
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    std::sort(names.begin(), names.end());
    return names;
}
