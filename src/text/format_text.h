#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define SLIDEPUB_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define SLIDEPUB_PRINTF_FORMAT(fmt, args)
#endif

// printf into a string of its own, never cut however long the values are. A
// format the C library refuses gives the empty text.
std::string FormatText(const char* format, ...) SLIDEPUB_PRINTF_FORMAT(1, 2);

// The same for arguments a variadic caller has already started; args is
// left as vsnprintf leaves it, so the caller still ends it.
std::string FormatTextList(const char* format, std::va_list args);

// Ascending numbers as a person reads them in one line: "2, 5-7, 9", runs of
// three or more as first and last.
std::string NumberRuns(const std::vector<int>& ascending);
