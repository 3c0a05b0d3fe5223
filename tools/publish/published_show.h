#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "show_archive.h"

// A show as the terminals' web server serves it: the folder ROOT/NAME/
// holds one folder per published version ("v1", "v2", ...) and the entry
// page index.html, whose refresh sends a browser to the current version's
// main page. A new version is unpacked beside the others under a hidden
// name, renamed to its version's name once whole, and only then does a new
// entry page take the old one's place (rename(2), atomic): a terminal
// opening the entry gets one whole version, never half of one and never a
// mix of two. A version's files never change once it is published, so a
// terminal still playing an older version keeps it whole until its player
// moves on at the end of its round; the older versions go once the newer
// version that replaced them has been published for the keeping time.
// Runs for one name hold a lock on its folder, one after the other.

enum class PublishResult {
    Published,    // a new version, and the entry names it
    Unchanged,    // the entry names a version of this very archive already
    NoArchive,    // no archive of the name (Errno), or it is not a regular file
    BadArchive,   // the archive is refused: Unpack says why
    WriteFailed,  // the served folder refused a write (Path, Errno)
};

struct PublishOutcome {
    PublishResult Result = PublishResult::WriteFailed;
    int Version = 0;  // the version the entry names now
    UnpackOutcome Unpack;
    std::string Path;  // what could not be written
    int Errno = 0;
    std::vector<int> Removed;     // versions taken away
    std::vector<int> NotRemoved;  // versions due to go that could not
    int RemovalErrno = 0;
};

// Publishes the archive as the show name under root (an existing folder).
// An archive whose fingerprint the current version carries is not unpacked
// again. Either way, the versions due to go are removed: every one older
// than the current whose successor was published more than keep ago, and
// every one newer (left by a run that was stopped before its switch).
PublishOutcome PublishShow(const std::string& archivePath, const std::string& name,
                           const std::string& root, std::chrono::seconds keep);

// The entry page that names the version's main page. The main page's name
// is percent-encoded as a URL's path writes it; the name shown as the title
// is escaped for HTML.
std::string EntryPage(const std::string& name, int version, const std::string& fingerprint);
