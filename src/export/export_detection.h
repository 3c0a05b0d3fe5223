#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Layouts of the slide-show web export that the installer knows, told apart
// by where the export keeps its player script.
// The numbers are the layouts' names in the log and on the console.
enum class ExportVersion : std::int32_t {
    None = -1,
    Layout2000 = 2000,  // "<name>-Dateien\script.js"
    Layout2003 = 2003,  // "<name>_script.js" beside the main page
};

// The player script's name beside the main page (2003), behind the name, and
// in the export folder (2000).
inline constexpr std::string_view kScriptSuffix2003 = "_script.js";
inline constexpr std::string_view kScriptInExportFolder = "\\script.js";

// Looks for the player script of the presentation in the transfer folder (a
// Windows path ending in a separator), the 2003 layout first, so it wins when
// both are present. A probe succeeds when a regular file stands at the path
// and can be opened for reading; a link, a pipe, a folder or a device there
// counts as absent, and no probe blocks. Nothing is read. The name goes into
// the paths unchanged. scriptPath is left holding the last path probed
// (the transfer folder followed by the script's name): the "_script.js" path
// for 2003, the "-Dateien\script.js" path for 2000 and for none.
ExportVersion DetectExportVersion(std::string_view transferFolder, std::string_view presName,
                                  std::string& scriptPath);
