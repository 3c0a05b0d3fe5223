#pragma once

#include <cstddef>
#include <string_view>

// The product's rule for a presentation's name, which the installer, the
// exporter and the check all apply: the name becomes files in the transfer
// folder, members and arguments of the archive command, the launcher page's
// target and a catalogue row.

// Longest accepted name, in bytes. A longer one is refused, never cut: the
// catalogue's column and the product's other tools expect this size.
inline constexpr std::size_t kPresNameMaxLength = 200;

// False for a name that could lead the run out of the transfer folder, or
// break the archive command or the launcher page: a path separator, a drive
// colon, a wildcard, a quote, an angle bracket, a pipe, a control byte, or
// "." / "..". No Windows file name holds these, so no real export is
// refused. False too for the empty name and one beginning with "-": each
// puts an argument beginning with "-" into the archive command ("-x.htm",
// "-Dateien\*.*"), which the archiver would read as options, and some of its
// options run a command.
bool IsSafePresentationName(std::string_view name);

// A name the installer accepts: safe, and no longer than kPresNameMaxLength.
bool IsAcceptablePresentationName(std::string_view name);
