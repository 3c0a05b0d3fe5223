#pragma once

#include <cstdint>

// Turns a 32-bit result into the status the process exits with. Where the
// platform keeps the whole value (Windows) it is passed as it is. Where it
// keeps only 8 bits (POSIX), 0..255 pass as they are; any other result passes
// as its low byte when the caller says that byte names it, and as 1
// otherwise, since its low byte could be 0 (512 would) and no failure may
// arrive as 0.
int ExitStatusFor(std::int32_t result, bool lowByteNamesIt);
