#pragma once

#include <string>

// The report on one export waiting in the transfer folder, from the working
// directory DIR (the current directory when empty): the working directory,
// then the export's layout, its files, each patch line of its player script
// found or not, and whether the installed show will run unattended, advance
// on its timings, start again after its last slide and play in any browser;
// for an export of slidepub-export, each slide's time, transition and videos.
// It reads the export as the installer will find, patch and pack it, and
// changes nothing. Prints the summary; returns the exit status (warnings do
// not fail).
int RunExportChecks(const std::string& dir, const std::string& presName);
