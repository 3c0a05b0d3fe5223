/*
 * Builds paths by plain concatenation and derives extensions. Nothing here adds separators, so
 * folders must already end in one.
 */
#include "platform/paths.h"

#include "text/text_case.h"

std::string PathInFolder(std::string_view folder, std::string_view name, std::string_view suffix) {
    std::string path;
    path.reserve(folder.size() + name.size() + suffix.size());
    path.append(folder);
    path.append(name);
    path.append(suffix);
    return path;
}

std::string PlainExtension(std::string_view file) {
    const std::size_t slash = file.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Empty for no dot, a leading dot (".profile") or more than seven characters after the dot;
    // for "a.pptx", size minus dot is 5.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 8) return {};
    std::string extension(name.substr(dot));
    for (std::size_t i = 1; i < extension.size(); ++i) {
        const char c = extension[i];
        const bool letterOrDigit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letterOrDigit) return {};
    }
    // Only ASCII letters and digits remain, so lowering the case changes just the letters: ".PPTX"
    // becomes ".pptx".
    return LowerCaseText(extension);
}

std::string NativeEntryPath(std::string_view folder, std::string_view entryName) {
    std::string path = NativePath(folder);
    path.append(entryName);
    return path;
}
