#include "export/archive_command.h"

#include "export/export_files.h"
#include "export/prepare_export.h"

namespace {

// Quiet, and move what is packed: the export leaves the transfer folder.
constexpr std::string_view kArchiverOptions = " -q -m";

void AppendQuoted(std::string& command, std::string_view argument) {
    command.append(" \"");
    command.append(argument);
    command.push_back('"');
}

}  // namespace

std::string BuildArchiveCommand(std::string_view archiverPath, std::string_view archivePath,
                                std::string_view presName, ExportVersion exportVersion) {
    std::string command(archiverPath);
    command.append(kArchiverOptions);
    AppendQuoted(command, archivePath);
    AppendQuoted(command, kLauncherFileName);
    AppendQuoted(command, kDescriptorFileName);
    AppendQuoted(command, MainPageName(presName));
    AppendQuoted(command, ExportFilesPattern(presName, exportVersion));
    return command;
}
