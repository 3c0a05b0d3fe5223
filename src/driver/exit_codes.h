#pragma once

#include <cstdint>

#include "catalogue/presentation_catalogue.h"
#include "packaging/command_runner.h"

// The installer's results, which the calling parts of the product receive as
// its exit code: the one table of them (the manual page's EXIT STATUS mirrors
// it, and tests/docs checks that it does). The
// driver's own codes are 98, 97, 95, 92, 91 and 128 + n for a stop signal n;
// every other failure is its stage's number, passed through unchanged.
inline constexpr std::int32_t kExitArgumentError = 98;  // missing, too long or unsafe argument
// A UTF-8 name with a letter that the catalogue's Windows-1252 or Latin-1
// data source cannot hold; nothing was changed.
inline constexpr std::int32_t kExitNameNotInCharset = 97;
inline constexpr std::int32_t kExitAlreadyRegistered = 95;  // for this licence and client
inline constexpr std::int32_t kExitArchiveMissing = 92;     // the archiver left no archive
inline constexpr std::int32_t kExitNoExport = 91;  // no export, or one holding a foreign file
// 90: the export could not be prepared (PrepareExport's own number).
// -1: the connect or a catalogue statement could not be made, or a refusal
// came without a native error number of its own.
inline constexpr std::int32_t kExitCatalogueFailed = -1;
// -1: the archiver could not be started or awaited.
inline constexpr std::int32_t kExitArchiverNotRun = -1;
// -99, after five minutes: the exit code Windows gives the archiver it stops.
inline constexpr std::int32_t kExitArchiverStopped = kStoppedProgramExitCode;
// 128 + n: SIGINT, SIGTERM or SIGHUP (n) reached the run while the archiver
// ran; it was passed on and the archiver awaited, and nothing was registered.
inline constexpr std::int32_t kExitStoppedBySignal = 128;
// Any other result: the archiver's own exit code (128 + n when signal n ended
// it), or the native error number of a refused registration.

// The status the process exits with for the result. Where the platform's exit
// status has 8 bits, the negative codes of the table keep their low byte (-1
// as 255, -99 as 157), and any other result outside 0..255 becomes 1, so that
// no failure arrives as 0.
int ExitStatusOf(std::int32_t result);

// The catalogue's outcomes as results of the table: the one place where they
// become numbers. A connect that did not succeed gives kExitCatalogueFailed,
// whatever the driver said. A registration gives 0, or for a refusal the
// native error number of its record (kExitCatalogueFailed when that is 0 or
// there was none), or kExitCatalogueFailed when it could not be made.
std::int32_t ConnectResult(const CatalogueOutcome& outcome);
std::int32_t RegistrationResult(const CatalogueOutcome& outcome);

// The archiver's end as a result: its exit code when it exited (0 when it
// packed), kExitArchiverStopped at the time limit, kExitArchiverNotRun when
// it could not be started or awaited.
std::int32_t ArchiverResult(const CommandOutcome& outcome);
