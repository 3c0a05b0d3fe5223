#include "export/waiting_exports.h"

#include <algorithm>

#include "export/export_detection.h"
#include "export/export_files.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr std::string_view kExportFolderSuffix = "-Dateien";

// A name that is the suffix alone belongs to no export.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.ends_with(end);
}

// The name's pattern beside the main page, as the archive command has it
// for the 2003 layout.
std::string PatternOf(std::string_view name) {
    return ExportFilesPattern(name, ExportVersion::Layout2003);
}

// Whether the waiting export packs the files beside its main page: the 2003
// layout's player script is there (it wins over the 2000 layout's).
bool PacksFilesBesideItsPage(std::string_view transferFolder, std::string_view name) {
    return FileTypeOf(PathInFolder(transferFolder, name, kScriptSuffix2003)) == FileType::Regular;
}

}  // namespace

std::vector<std::string> WaitingExportNames(std::string_view transferFolder) {
    std::vector<std::string> names;
    for (const std::string& file : ExpandFilePattern(transferFolder, "*")) {
        // A backslash is a byte of a POSIX name, but no installer is ever given
        // such a name (it refuses it with 98): no export waits under it.
        if (file.find('\\') != std::string::npos) continue;
        const std::string path = PathInFolder(transferFolder, file);
        if (EndsWith(file, kScriptSuffix2003) && FileTypeOf(path) == FileType::Regular) {
            names.push_back(file.substr(0, file.size() - kScriptSuffix2003.size()));
        } else if (EndsWith(file, kExportFolderSuffix) && FileTypeOf(path) == FileType::Folder &&
                   FileTypeOf(path + std::string(kScriptInExportFolder)) == FileType::Regular) {
            names.push_back(file.substr(0, file.size() - kExportFolderSuffix.size()));
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string ExportOwningFile(const std::vector<std::string>& exportNames,
                             std::string_view fileName) {
    std::string owner;
    for (const std::string& name : exportNames) {
        const bool belongs = fileName == MainPageName(name) || fileName == ExportFolderName(name) ||
                             std::string_view(fileName).starts_with(name + "_");
        if (belongs && name.size() > owner.size()) owner = name;
    }
    return owner;
}

std::vector<std::string> OthersFilesInPattern(std::string_view transferFolder,
                                              std::string_view name) {
    const std::vector<std::string> exports = WaitingExportNames(transferFolder);
    std::vector<std::string> others;
    for (const std::string& file : ExpandFilePattern(transferFolder, PatternOf(name))) {
        const std::string owner = ExportOwningFile(exports, file);
        if (!owner.empty() && owner != name) others.push_back(file);
    }
    return others;
}

ExportClashFinding FindExportClash(std::string_view transferFolder, std::string_view name) {
    const std::vector<std::string> exports = WaitingExportNames(transferFolder);
    for (const std::string& file : ExpandFilePattern(transferFolder, PatternOf(name))) {
        const std::string owner = ExportOwningFile(exports, file);
        if (!owner.empty() && owner != name) return {ExportClash::TakesOthersFiles, owner, file};
    }
    const std::string mainPage = MainPageName(name);
    for (const std::string& other : exports) {
        if (other != name && MatchesFilePattern(PatternOf(other), mainPage) &&
            PacksFilesBesideItsPage(transferFolder, other))
            return {ExportClash::TakenByOther, other, mainPage};
    }
    return {};
}
