#pragma once

#include <string>
#include <string_view>

// The system names every file with a Windows path relative to the working
// directory ("..\..\Files\Orvantica.Ini"). NativePath turns such a path into
// one the platform's file calls accept; the relative layout stays the same.
std::string NativePath(std::string_view windowsPath);

// The Windows path of a file in a folder: the folder (a path ending in a
// separator, or empty for the current directory), then the name and the
// suffix, as they are.
std::string PathInFolder(std::string_view folder, std::string_view name,
                         std::string_view suffix = {});

// The native path of a folder's entry whose name came from the folder itself
// (a listing, ExpandFilePattern): the folder (a Windows path ending in a
// separator, or empty for the current directory) mapped, the name kept byte
// for byte. On POSIX a "\" in a name is a byte of the name like any other,
// and turning it into a separator, as NativePath(PathInFolder(...)) would,
// names another file ("a_\..\b" is no folder "a_").
std::string NativeEntryPath(std::string_view folder, std::string_view entryName);

// What the bytes of a file name beyond ASCII are on this platform, which
// decides how a page names the file in a URL and which text a name is.
enum class FileNameBytes {
    // POSIX: a name is its bytes. A Linux shell, a file manager and
    // slidepub-export give them as UTF-8; a Windows caller's Windows-1252
    // bytes are a name just as well.
    AsStored,
    // Windows: letters of the ANSI code page (Windows-1252), which the system
    // keeps as Unicode letters.
    AnsiCodePage,
};
FileNameBytes PlatformFileNameBytes();

// The file's extension in lower case (".pptx") when it is a plain one: up
// to seven ASCII letters and digits after the last dot of the name (after
// the last "/"), which does not begin with it. Empty for any other.
std::string PlainExtension(std::string_view file);
