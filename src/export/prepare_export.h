#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Result of PrepareExport when the player script cannot be read, or when the
// player script, the launcher page or the descriptor cannot be written.
inline constexpr std::int32_t kPreparationFailed = 90;

// Files the preparation writes into the transfer folder and packs.
inline constexpr std::string_view kLauncherFileName = "start.html";
inline constexpr std::string_view kDescriptorFileName = "ExtPres.Orv";

// Makes the export ready for packing: patches the player script at
// scriptPath (its lines then end with LF only) and writes the launcher page
// and the descriptor file into the transfer folder (a Windows path ending in
// a separator).
//
// The three files are first written whole under temporary names in the
// transfer folder (see StagedFile: such a name matches no pattern of the
// archive command), then renamed into place: the launcher page, the
// descriptor, the player script last. A link at any of the three names is
// thus replaced, never followed, and a preparation that fails leaves the
// player script as it was, byte for byte, and no temporary file behind.
//
// Returns 0 when all three are in place, else kPreparationFailed: the script
// cannot be read or holds no line (then nothing is written), or a write,
// flush, close or rename failed.
std::int32_t PrepareExport(std::string_view transferFolder, std::string_view scriptPath,
                           std::string_view presName);
