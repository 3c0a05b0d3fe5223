#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a Windows command line becomes what a POSIX program expects, with no
// process started: the runner (process_posix.cpp) only spawns and waits.

// The argument vector for the Windows command line, the program first as it
// was named: split by the Windows rules (command_line.h), every "\" turned
// into "/", and every later argument holding "*" or "?" in its last component
// expanded against the current directory into the names it matches, sorted
// byte-wise (file_pattern.h). A pattern without a match stays as it is, for
// the program to report. A Windows program expands its own patterns; a POSIX
// one expects its caller to, and zip does not expand quoted patterns itself.
std::vector<std::string> PosixArguments(std::string_view windowsCommandLine);

// The file to execute for the program argument. A path with "/" is taken as
// it stands, or without its ".exe" (any letter case) when the path itself
// does not exist: command lines of the product name their programs with
// ".exe", which the POSIX build of a program does not carry. A path is
// returned whether or not anything is there, so that the start itself
// fails on it. A bare name is looked for in the current directory first,
// then along PATH, as Windows does; empty when it is found nowhere, and for
// an empty argument.
std::string ResolveProgram(const std::string& program);

// True when the path, links followed, is a regular file that this process
// may execute (for root too, only with an execute permission set).
bool IsExecutableFile(const std::string& path);

// The program of that name in the absolute folders of PATH (never the
// current directory, where a product tree's files lie); empty when there is
// none.
std::string FindProgramOnPath(std::string_view name);
