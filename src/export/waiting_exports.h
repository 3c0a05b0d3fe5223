#pragma once

#include <string>
#include <string_view>
#include <vector>

// The exports waiting side by side in a transfer folder, and where the
// archive pattern of one would take the files of another: the 2003 layout's
// "<name>_*.*" takes every file whose name begins with the name and an
// underscore, so installing "aws" packs and removes the files of "aws_2017"
// waiting beside it.

// The names of the exports waiting in the transfer folder (a Windows path
// ending in a separator), each known by its player script, as the installer
// finds it: "<name>_script.js" (2003 layout), or "script.js" in the folder
// "<name>-Dateien" (2000 layout). Sorted byte-wise, each once. A name with
// a backslash is none (the installer refuses it); the files of the folder
// are taken by their names' bytes as they are, never as Windows paths.
std::vector<std::string> WaitingExportNames(std::string_view transferFolder);

// The export among the names that a name in the transfer folder belongs to:
// the longest name of which it is the main page "<x>.htm", the export folder
// "<x>-Dateien" or a file "<x>_..."; empty when it belongs to none.
std::string ExportOwningFile(const std::vector<std::string>& exportNames,
                             std::string_view fileName);

// How an export of the 2003 layout under a name would meet the exports
// waiting beside it.
enum class ExportClash {
    None,
    // Its pattern "<name>_*.*" takes files of another waiting export.
    TakesOthersFiles,
    // Another waiting export's pattern "<other>_*.*" would take its files:
    // the name begins with the other's and an underscore.
    TakenByOther,
};
struct ExportClashFinding {
    ExportClash Clash = ExportClash::None;
    std::string OtherExport;  // the other export's name
    std::string File;         // the first file that would be taken: the other's, or "<name>.htm"
};
ExportClashFinding FindExportClash(std::string_view transferFolder, std::string_view name);

// The files of the transfer folder that the pattern "<name>_*.*" takes but
// that belong to another waiting export, sorted byte-wise.
std::vector<std::string> OthersFilesInPattern(std::string_view transferFolder,
                                              std::string_view name);
