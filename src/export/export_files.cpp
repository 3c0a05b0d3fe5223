#include "export/export_files.h"

#include "export/export_detection.h"
#include "platform/file_pattern.h"
#include "platform/files.h"

namespace {

constexpr std::string_view kMainPageExtension = ".htm";
constexpr std::string_view kExportFolderSuffix = "-Dateien";
constexpr std::string_view kExportFolderFiles = "\\*.*";
constexpr std::string_view kFilesBesideMainPage = "_*.*";

}  // namespace

std::string MainPageName(std::string_view presName) {
    std::string name(presName);
    name.append(kMainPageExtension);
    return name;
}

std::string ExportFolderName(std::string_view presName) {
    std::string name(presName);
    name.append(kExportFolderSuffix);
    return name;
}

std::string ExportFilesPattern(std::string_view presName, ExportVersion exportVersion) {
    if (exportVersion == ExportVersion::Layout2000) {
        std::string pattern = ExportFolderName(presName);
        pattern.append(kExportFolderFiles);
        return pattern;
    }
    std::string pattern(presName);
    pattern.append(kFilesBesideMainPage);
    return pattern;
}

std::string FindIrregularExportFile(std::string_view transferFolder, std::string_view presName,
                                    ExportVersion exportVersion) {
    const std::string folder(transferFolder);
    const std::string mainPage = MainPageName(presName);
    const FileType mainPageType = FileTypeOf(folder + mainPage);
    if (mainPageType != FileType::Missing && mainPageType != FileType::Regular) return mainPage;

    const std::string pattern = ExportFilesPattern(presName, exportVersion);
    const std::size_t separator = pattern.rfind('\\');
    // The folder part of the pattern, relative to the transfer folder, with
    // its separator; empty for files beside the main page.
    const std::string subFolder =
        separator == std::string::npos ? std::string() : pattern.substr(0, separator + 1);
    if (!subFolder.empty() &&
        FileTypeOf(folder + subFolder.substr(0, subFolder.size() - 1)) != FileType::Folder)
        return subFolder.substr(0, subFolder.size() - 1);

    for (const std::string& name :
         ExpandFilePattern(folder + subFolder, pattern.substr(subFolder.size()))) {
        // A backslash in a POSIX name is a byte of it, but a Windows terminal
        // that unpacks the archive reads it as a separator ("x_\..\..\y"):
        // no regular file of an export.
        if (name.find('\\') != std::string::npos ||
            EntryTypeOf(folder + subFolder, name) != FileType::Regular)
            return subFolder + name;
    }
    return {};
}
