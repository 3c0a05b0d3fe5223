#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names of an export in the transfer folder, as the installer looks for
// them: "<name>.htm", "<name>_script.js", the rest "<name>_*.*".

// True for a name the installer accepts as its presentation name: 1 to 200
// bytes, no "-" at its start, none of the characters it refuses.
bool IsAcceptableExportName(std::string_view name);

// The name an export gets by default: the presentation's file name without
// its folder and without its last extension ("Messe.pptx" -> "Messe").
std::string DefaultExportName(std::string_view presentationPath);

// The picture of slide `number` (from 1): "<name>_slide0001.png".
std::string PictureFileName(std::string_view name, int number);

// The names in the transfer folder (a Windows path ending in a separator)
// that belong to an export waiting under this name, of either layout:
// "<name>.htm", "<name>_*" ("<name>_script.js", "<name>_files" among them)
// and "<name>-Dateien". Sorted byte-wise; empty when none is there.
std::vector<std::string> WaitingExportFiles(std::string_view transferFolder, std::string_view name);
