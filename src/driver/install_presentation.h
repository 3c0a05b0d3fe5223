#pragma once

#include <cstdint>

#include "driver/run_context.h"

class FolderLock;

// Installs the presentation that the run context names, stage after stage,
// and returns the run's exit code. The first stage that fails ends the run;
// nothing is retried and nothing already written is undone. The archiver
// holds the transfer lock, when given, as long as it runs, and a stop signal
// while it runs ends the run after it (kExitStoppedBySignal).
std::int32_t InstallPresentation(RunContext& run, const FolderLock* transferLock = nullptr);
