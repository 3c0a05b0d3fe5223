#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/export_detection.h"

// The files of the export that the archive command names besides the
// launcher page and the descriptor: the main page "<name>.htm" and the
// pattern after it.

// "<name>.htm".
std::string MainPageName(std::string_view presName);

// "<name>-Dateien": the 2000 layout's export folder beside the main page.
std::string ExportFolderName(std::string_view presName);

// The pattern: "<name>-Dateien\*.*" (the export folder's files) for the 2000
// layout, "<name>_*.*" (every file beside the main page whose name begins
// with the name and an underscore) for any other version.
std::string ExportFilesPattern(std::string_view presName, ExportVersion exportVersion);

// The first of the export's own files that is not a regular file, as a name
// relative to the transfer folder in Windows form ("<name>-Dateien\x.htm");
// empty when there is none. It looks, in this order, at the main page, for
// the 2000 layout at the export folder itself (which must be a real folder,
// not a link to one, since the archiver deletes what it packs), then at
// every name the pattern matches, sorted byte-wise, as the archiver gets
// them. A main page that is missing passes: the archiver reports it. Links
// are never followed: a link to a file elsewhere would be packed with that
// file's bytes, and the archiver would delete what it leads to. A name that
// holds a backslash (a byte like any other in a POSIX name) counts as not
// regular: unpacked on Windows it would name a file in another folder.
// transferFolder is a Windows path ending in a separator.
std::string FindIrregularExportFile(std::string_view transferFolder, std::string_view presName,
                                    ExportVersion exportVersion);
