#include "driver/exit_codes.h"

#include "platform/exit_status.h"

int ExitStatusOf(std::int32_t result) {
    const bool namedByLowByte = result == kExitCatalogueFailed || result == kExitArchiverNotRun ||
                                result == kExitArchiverStopped;
    return ExitStatusFor(result, namedByLowByte);
}

std::int32_t ArchiverResult(const CommandOutcome& outcome) {
    switch (outcome.End) {
        case CommandEnd::Exited:
            return outcome.ExitCode;
        case CommandEnd::TimedOut:
            return kExitArchiverStopped;
        case CommandEnd::NotStarted:
        case CommandEnd::NotAwaited:
            break;
    }
    return kExitArchiverNotRun;
}

std::int32_t ConnectResult(const CatalogueOutcome& outcome) {
    return outcome.Succeeded() ? 0 : kExitCatalogueFailed;
}

std::int32_t RegistrationResult(const CatalogueOutcome& outcome) {
    switch (outcome.Call) {
        case CatalogueCall::Succeeded:
            return 0;
        case CatalogueCall::Refused:
            // Never 0, so that no refusal reads as success.
            return outcome.Refusal.NativeError != 0 ? outcome.Refusal.NativeError
                                                    : kExitCatalogueFailed;
        case CatalogueCall::NotMade:
            break;
    }
    return kExitCatalogueFailed;
}
