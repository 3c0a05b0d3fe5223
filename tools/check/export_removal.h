#pragma once

#include <string>

// slidepub-check --export NAME --remove: clears the export NAME waiting in
// the transfer folder, from the working directory DIR (the current
// directory when empty). It removes exactly the export's own files - its
// main page, its files "<NAME>_*" and its folder "<NAME>-Dateien" - never
// those of another waiting export whose name begins with NAME and "_", and
// the player script's original that an interrupted installation kept beside
// the log. It holds the transfer folder's lock meanwhile, waiting for an
// installation that runs. Prints the working directory's line, one line of
// what it removed, and the summary; returns the exit status.
int RunExportRemoval(const std::string& dir, const std::string& presName);
