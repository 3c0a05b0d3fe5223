#include "export/export_detection.h"

#include "export/export_files.h"
#include "platform/files.h"
#include "platform/paths.h"

ExportVersion DetectExportVersion(std::string_view transferFolder, std::string_view presName,
                                  std::string& scriptPath) {
    scriptPath = PathInFolder(transferFolder, presName, kScriptSuffix2003);
    if (FileCanBeRead(scriptPath)) return ExportVersion::Layout2003;
    scriptPath = PathInFolder(transferFolder, ExportFolderName(presName), kScriptInExportFolder);
    if (FileCanBeRead(scriptPath)) return ExportVersion::Layout2000;
    return ExportVersion::None;
}
