#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A text file held in memory as its lines, in file order and without their
// line ends, so single lines can be found and replaced and the whole text
// written out again. Lines are bytes (Windows-1252 text, or whatever the file
// holds): they are copied and compared byte for byte, NUL bytes and lines of
// any length included, so a read and a write never break or shorten a line.
using LineList = std::vector<std::string>;

// Bytes fetched from the file per read call. Lines are not limited by it: a
// line may span any number of blocks.
inline constexpr std::size_t kLineListReadBlockSize = 64 * 1024;

// Reads the file byte for byte (no line-end translation). A line ends after
// each LF or at the end of the file; at most two line-end characters (CR or
// LF) are taken from its end, so CR LF and bare LF both go and a CR inside a
// line stays. The empty list when the file cannot be opened or read whole, or
// yields no line: a script read in part must never be written back short.
// Only a regular file is read: a link, a pipe or a device at the name counts
// as a file that cannot be opened, so a read never blocks.
LineList LineListRead(std::string_view windowsPath);

// The same lines of bytes already read (LineListRead's rule: a file of these
// bytes reads as this list).
LineList LineListOf(std::string_view bytes);

// Writes every line followed by one LF (no CR) into a file the caller opened
// and closes. True when the stream took every byte without an error so far;
// the caller's flush and close decide the rest.
bool LineListWriteStream(const LineList& list, std::FILE* file);
