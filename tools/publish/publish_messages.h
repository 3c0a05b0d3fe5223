/*
 * Holds the exit statuses and the printf formats of slidepub-publish, which main.cpp prints. Each
 * format's conversions must keep the order and types its call passes; kPublished, for one, takes
 * the name, an int version, two unsigned long long counts, the root, the name again and the
 * removal note. The statuses grow with severity because main returns the highest that any name
 * gave.
 */
#pragma once

// Texts and exit statuses of slidepub-publish. The console lines name a show
// by its file name's bytes, as the presentations folder holds them.

// Exit statuses; with several names, the highest that any of them gave.
inline constexpr int kExitPublished = 0;
// Usage errors and wrong option values, from ParseArguments.
inline constexpr int kExitUsage = 1;
// Also given when the presentations folder itself is missing.
inline constexpr int kExitNoArchive = 2;
inline constexpr int kExitBadArchive = 3;
// The highest status; a missing served folder gives it too.
inline constexpr int kExitWriteFailed = 4;

// Printed with the generated option lines appended, on stdout for --help and on stderr otherwise.
inline constexpr char kUsage[] =
    "usage: slidepub-publish [--root DIR] [--keep-minutes N] NAME...\n"
    "       slidepub-publish [--root DIR] [--keep-minutes N] --all\n"
    "Unpacks each installed show NAME (the presentations folder's NAME.exc, seen from the\n"
    "installer's working directory) into DIR/NAME/ for the terminals' web server, and\n"
    "switches the show's entry page DIR/NAME/index.html over to it; --all takes every\n"
    "archive of the presentations folder. A version that a newer one replaced is removed\n"
    "once N minutes have passed since.\n";
inline constexpr char kUnknownOption[] = "slidepub-publish: unknown option %s\n";
inline constexpr char kOptionNeedsValue[] = "slidepub-publish: %s needs a value\n";
// The bounds here repeat the table's Lowest and kMaxKeepMinutes in main.cpp.
inline constexpr char kBadMinutes[] =
    "slidepub-publish: --keep-minutes takes a whole number of minutes from 0 to 525600\n";
inline constexpr char kNamesAndAll[] = "slidepub-publish: either NAME... or --all, not both\n";
inline constexpr char kNoRoot[] =
    "slidepub-publish: the served folder %s is not there (or not a folder): make it, owned by "
    "the user that publishes, readable by the web server\n";
inline constexpr char kNoPresentationsFolder[] =
    "slidepub-publish: no presentations folder %s: run it in the installer's working directory, "
    "two levels below the product's base folder\n";

// One line per name.
inline constexpr char kPublished[] =
    "published %s: version %d (%llu files, %llu bytes) at %s/%s/; its entry page names it now%s\n";
// Ends with the same %s as kPublished, filled by RemovalNote, which may be empty.
inline constexpr char kUnchanged[] =
    "unchanged %s: version %d at %s/%s/ is the archive's already%s\n";
// Appended to either line: the older versions taken away.
inline constexpr char kRemovedVersions[] = "; removed %s";
// The first %s is the version list, the second the strerror text of the last failed removal.
inline constexpr char kRemovalFailed[] = "; could not remove %s (%s)";

inline constexpr char kNameRefused[] =
    "refused %s: not a name the installer takes, or beginning with \".\"\n";
// Used when open reported an error; kArchiveNotRegular when the error number is 0.
inline constexpr char kNoArchive[] = "failed %s: no archive %s (%s)\n";
inline constexpr char kArchiveNotRegular[] = "failed %s: %s is not a regular file\n";
inline constexpr char kNotAZip[] = "failed %s: %s cannot be read as a zip archive (%s)\n";
inline constexpr char kUnsafeMember[] =
    "failed %s: the archive holds the member '%s', whose name would leave the show's folder or "
    "is not a plain file name\n";
inline constexpr char kLinkMember[] =
    "failed %s: the archive's member '%s' is a link or another special file, never unpacked\n";
inline constexpr char kDuplicateMember[] = "failed %s: the archive holds '%s' twice\n";
inline constexpr char kEncryptedMember[] =
    "failed %s: the archive's member '%s' is encrypted or packed in a way not read here\n";
// The two counts come from unpack_bounds, not from the archive.
inline constexpr char kTooLarge[] =
    "failed %s: the archive unpacks beyond the bounds (%llu members, %llu bytes at most)\n";
inline constexpr char kBadMember[] =
    "failed %s: the archive's member '%s' is damaged (it fails its checksum or its size)\n";
// The %s is the main page's member name.
inline constexpr char kNoMainPage[] = "failed %s: the archive holds no main page %s\n";
inline constexpr char kWriteFailed[] =
    "failed %s: cannot write %s (%s); the terminals keep the version they have\n";
