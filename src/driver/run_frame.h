#pragma once

#include <cstdint>
#include <string_view>

// The program's entry into its own logic: writes the start line of the run
// log, checks the arguments, fills the run context and hands over to
// InstallPresentation. Returns the run's result; main() alone turns it into
// the exit status.
std::int32_t RunFrame(int argc, char* argv[]);

// True for the verbose flag "/D" in either letter case, and nothing else.
bool IsVerboseFlag(std::string_view argument);
