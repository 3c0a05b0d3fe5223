#include "export_names.h"

#include <algorithm>
#include <cstdio>

#include "driver/run_context.h"
#include "driver/run_frame.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/paths.h"

bool IsAcceptableExportName(std::string_view name) {
    return name.size() <= kPresNameMaxLength && IsSafePresentationName(name);
}

std::string DefaultExportName(std::string_view presentationPath) {
    const std::size_t slash = presentationPath.find_last_of('/');
    std::string_view file =
        slash == std::string_view::npos ? presentationPath : presentationPath.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // ".pptx" alone is a name without an extension, not an empty name.
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

std::string PictureFileName(std::string_view name, int number) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_slide%04d.png", number);
    return std::string(name) + suffix;
}

std::vector<std::string> WaitingExportFiles(std::string_view transferFolder,
                                            std::string_view name) {
    std::vector<std::string> waiting = ExpandFilePattern(transferFolder, std::string(name) + "_*");
    for (const char* suffix : {".htm", "-Dateien"}) {
        const std::string file = std::string(name) + suffix;
        if (FileTypeOf(PathInFolder(transferFolder, file)) != FileType::Missing)
            waiting.push_back(file);
    }
    std::sort(waiting.begin(), waiting.end());
    return waiting;
}
