#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's entry into its own logic: writes the start line of the run
// log, checks the arguments, fills the run context and hands over to
// InstallPresentation. Returns the run's result; main() alone turns it into
// the exit status.
std::int32_t RunFrame(int argc, char* argv[]);

// True for the verbose flag "/D" in either letter case, and nothing else.
bool IsVerboseFlag(std::string_view argument);

// A text from outside the installer (the presentation's name, a value of the
// settings file) as its console shows it, and a file's name from the
// transfer folder as its log names it too. Where names are bytes shown on a
// UTF-8 terminal (Linux), by the one rule of text/shown_text.h for the
// installer's Windows-1252 texts: its controls (C0, DEL, C1 in UTF-8) as
// escapes, every other byte as it is, so that a Windows caller's name still
// reads right through iconv. On Windows the console takes the names' own
// code page and no file's name holds a control character: the text as it
// is. The log's other lines keep the name's bytes, for the product's tools
// that read it.
std::string ShownOutsideText(std::string_view text);
