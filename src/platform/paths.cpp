#include "platform/paths.h"

std::string PathInFolder(std::string_view folder, std::string_view name, std::string_view suffix) {
    std::string path;
    path.reserve(folder.size() + name.size() + suffix.size());
    path.append(folder);
    path.append(name);
    path.append(suffix);
    return path;
}

std::string NativeEntryPath(std::string_view folder, std::string_view entryName) {
    std::string path = NativePath(folder);
    path.append(entryName);
    return path;
}
