#include "driver/exit_codes.h"

#include "platform/exit_status.h"

int ExitStatusOf(std::int32_t result) {
    const bool namedByLowByte = result == kExitCatalogueFailed || result == kExitArchiverNotRun ||
                                result == kExitArchiverStopped;
    return ExitStatusFor(result, namedByLowByte);
}
