/*
 * Keeps the POSIX 8-bit rule: -1 becomes 255 when its low byte names it, and 1 otherwise.
 */
#include "platform/exit_status.h"

int ExitStatusFor(std::int32_t result, bool lowByteNamesIt) {
    if (result >= 0 && result <= 255) return result;
    if (lowByteNamesIt) return static_cast<int>(static_cast<std::uint32_t>(result) & 0xFF);
    return 1;
}
