#include "export/export_detection.h"

#include "export/export_files.h"
#include "platform/files.h"

namespace {

std::string InFolder(std::string_view folder, std::string_view name, std::string_view suffix) {
    std::string path(folder);
    path.append(name);
    path.append(suffix);
    return path;
}

}  // namespace

std::int32_t DetectExportVersion(std::string_view transferFolder, std::string_view presName,
                                 std::string& scriptPath) {
    scriptPath = InFolder(transferFolder, presName, kScriptSuffix2003);
    if (FileCanBeRead(scriptPath)) return kExportVersion2003;
    scriptPath = InFolder(transferFolder, ExportFolderName(presName), kScriptInExportFolder);
    if (FileCanBeRead(scriptPath)) return kExportVersion2000;
    return kNoExportFound;
}
