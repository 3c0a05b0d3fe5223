#pragma once

#include <string>
#include <vector>

#include "check_report.h"
#include "export/line_list.h"

// The show an export of slidepub-export plays, one line per slide: its
// time, how it comes in, and its videos, each with a warning where a
// terminal's browser cannot play it (a file missing from the export, a
// format no browser plays, by its name and, where ffprobe is on PATH, by
// its codecs). `exportFiles` are the files the installer packs, relative to
// the transfer folder. Adds nothing for a script of another making.
void ReportShowSlides(CheckReport& report, const LineList& script,
                      const std::vector<std::string>& exportFiles);
