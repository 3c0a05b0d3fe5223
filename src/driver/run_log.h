#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "text/format_text.h"

// Past this size after a write the log becomes the single backup file.
inline constexpr std::int64_t kLogSizeLimit = 10485760;

// Appends the line and a line end to the run log. Line ends are CR LF, also
// for a line feed inside the text, so the file reads the same as the one the
// product's Windows tools write. A log that cannot be written never stops a
// run: the line is then lost without a word. Only a regular file at the
// log's name is written; a link, a pipe or a folder there is left alone,
// and the run goes on without a log.
void LogWrite(std::string_view line);

// Text from a file name (the presentation's name, a path or the archive
// command holding it) as the log's own encoding, Windows-1252, writes it.
// Linux passes a name as UTF-8, the product's Windows parts as
// Windows-1252: a well-formed UTF-8 text beyond ASCII is converted, every
// letter Windows-1252 has not becoming "?", so the log reads right in one
// encoding; any other bytes (Windows-1252 already), and every text on
// Windows, stay as they are.
std::string LogText(std::string_view fileNameText);

// Formats a log line printf-style. The line is never cut, however long its
// values.
std::string LogLine(const char* format, ...) SLIDEPUB_PRINTF_FORMAT(1, 2);

// The current local time as 14 digits in the order the format name gives:
// "YYYYMMDDHHMINSS" or "DDMMYYYYHHMINSS" (MM month, MI minute), in any letter
// case. Any other name gives the empty text.
std::string FormatTimestamp(std::string_view formatName);

// The same for a given broken-down local time, so the result can be checked
// at a fixed moment.
std::string FormatTimestampAt(std::string_view formatName, const std::tm& localTime);
