#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/export_detection.h"

// The archiver's command line for the presentation, in Windows form:
//   <archiver> -q -m "<archive>" "start.html" "ExtPres.Orv" "<name>.htm" "<pattern>"
// Run in the transfer folder, it moves launcher page, descriptor, main page
// and the export's files ("<name>-Dateien\*.*" for the 2000 layout,
// "<name>_*.*" for any other version) into the archive. The archiver's and
// the archive's paths are taken as given, relative to the transfer folder.
// Built whole, however long the name.
std::string BuildArchiveCommand(std::string_view archiverPath, std::string_view archivePath,
                                std::string_view presName, ExportVersion exportVersion);
