#pragma once

#include <string>

#include "exporter/render/slide_picture.h"

// One run of slidepub-export: from the operator's file to an export in the
// transfer folder, stage by stage (export_run.cpp).

struct ExportOptions {
    std::string Presentation;  // the operator's file, as given
    std::string Name;          // the export's name
    std::string Into;    // the folder to write into, ending in "/"; empty: the transfer folder
    int Seconds = 10;    // a click-only slide's time, and every PDF page's
    int WidthPx = 1920;  // the slide pictures'
    // A build step that waits for a click comes this long after the one
    // before it in the unattended show.
    int StepSeconds = 2;
    int TimeLimitSeconds = 300;
    PictureFormat Pictures = PictureFormat::Auto;
};

struct ExportEnd {
    int Status = 0;  // the exit status, when no stop came
    // A stop signal that came before the export was in place
    // (platform/stop_signal.h): the run ended at its next step with
    // everything of it taken back and nothing said, and the process is to
    // end by the signal. 0 when none came, or it came once the export was
    // whole.
    int StopSignal = 0;
};

ExportEnd RunExport(const ExportOptions& options);
