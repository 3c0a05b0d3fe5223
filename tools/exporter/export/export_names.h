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

// The picture of slide `number` (from 1) with its extension (".png",
// ".webp"): "<name>_slide0001.png".
std::string PictureFileName(std::string_view name, int number, std::string_view extension = ".png");

// Picture `layer` (from 1) over slide `number`, of the slide's builds:
// "<name>_slide0003_layer01.webp", with the extension of its picture.
std::string LayerFileName(std::string_view name, int number, int layer, std::string_view extension);

// The export's video `number` (from 1), numbered through the export, with
// its extension (".mp4"): "<name>_media001.mp4" (more digits past 999).
std::string MediaFileName(std::string_view name, int number, std::string_view extension);

// The names in the transfer folder (a Windows path ending in a separator)
// that belong to an export waiting under this name, of either layout:
// "<name>.htm", "<name>_*" ("<name>_script.js", "<name>_files" among them)
// and "<name>-Dateien", but not the files of another waiting export whose
// name begins with this one ("<name>_2017_script.js"). Sorted byte-wise;
// empty when none is there.
std::vector<std::string> WaitingExportFiles(std::string_view transferFolder, std::string_view name);

// What keeps an export under the name out of the transfer folder now.
enum class WaitingObstacle {
    None,
    Waiting,           // an export of the name waits already
    TakesOthersFiles,  // "<name>_*.*" would take the files of another waiting export
    TakenByOther,      // another waiting export's "<other>_*.*" would take this one's
};
struct WaitingFinding {
    WaitingObstacle Obstacle = WaitingObstacle::None;
    std::string File;         // the first file concerned
    std::string OtherExport;  // for the two clashes: the other export's name
};
WaitingFinding FindWaitingObstacle(std::string_view transferFolder, std::string_view name);

// slidepub-export's one line for the finding, the folder as it is shown.
std::string WaitingMessage(const WaitingFinding& finding, std::string_view name,
                           std::string_view shownFolder);

// Warns on standard error, one line each, of what the written export's name
// may meet on its way although the installer accepts it: "#" or "%" in a URL written by
// hand, and a catalogue data source whose character set cannot hold it.
void WarnOfNameRisks(std::string_view name);
