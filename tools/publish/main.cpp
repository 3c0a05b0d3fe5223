// slidepub-publish: brings installed shows from the presentations folder to
// the folder that the terminals' web server serves (published_show.h).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "export/presentation_name.h"
#include "export/product_folders.h"
#include "options/option_table.h"
#include "platform/paths.h"
#include "publish_messages.h"
#include "published_show.h"

namespace {

// Also quoted in the --root help text, so the two change together.
constexpr char kDefaultRoot[] = "/var/www/slidepub";
constexpr int kDefaultKeepMinutes = 60;
// The upper bound handed to the table; kBadMinutes quotes the same number.
constexpr int kMaxKeepMinutes = 525600;

// Filled by ParseArguments; with --all, Names is filled later in main from the presentations
// folder.
struct Options {
    std::string Root = kDefaultRoot;
    int KeepMinutes = kDefaultKeepMinutes;
    bool All = false;
    std::vector<std::string> Names;
};

// The options, or the exit status of a usage error (printed); -1 after the
// usage text that --help asks for.
int ParseArguments(int argc, char* argv[], Options& options) {
    // The entries point into options, so parsing writes straight into the caller's object.
    const OptionSpec table[] = {
        {.Name = "--root",
         .ValueName = "DIR",
         .Help = "the folder the terminals' web server serves (default /var/www/slidepub)",
         .Text = &options.Root},
        {.Name = "--keep-minutes",
         .ValueName = "N",
         .Help = "a version that a newer one replaced stays N minutes (default 60)",
         .Number = &options.KeepMinutes,
         .Lowest = 0,
         .Highest = kMaxKeepMinutes},
        {.Name = "--all",
         .Help = "every archive of the presentations folder",
         .Switch = &options.All},
    };
    // The fixed text of publish_messages.h followed by the generated option lines.
    const std::string usage = std::string(kUsage) + OptionsHelp(table);
    // argv[0] is skipped; under the default Mixed rule a name beginning with "-" is an unknown
    // option unless it comes after "--".
    const ParsedArguments parsed =
        ParseOptions(std::vector<std::string>(argv + 1, argv + argc), table);
    // A help request returns from the parser with no error, so the error switch never hides it.
    switch (parsed.Error) {
        case OptionError::None:
            break;
        // Only an unknown option also prints the usage text; the other errors print their line
        // alone.
        case OptionError::Unknown:
            std::fprintf(stderr, kUnknownOption, parsed.Argument.c_str());
            std::fputs(usage.c_str(), stderr);
            return kExitUsage;
        case OptionError::MissingValue:
            std::fprintf(stderr, kOptionNeedsValue, parsed.Argument.c_str());
            return kExitUsage;
        case OptionError::BadNumber:
            // --keep-minutes is the only number option, so BadNumber can only concern it.
            std::fputs(kBadMinutes, stderr);
            return kExitUsage;
    }
    if (parsed.Help) {
        std::fputs(usage.c_str(), stdout);
        // -1 keeps help apart from success; main turns it into exit status 0 without publishing.
        return -1;
    }
    options.Names = parsed.Operands;
    while (options.Root.size() > 1 && options.Root.back() == '/') options.Root.pop_back();
    // NAME... and --all exclude each other; giving neither prints the usage text on stderr.
    if (options.All && !options.Names.empty()) {
        std::fputs(kNamesAndAll, stderr);
        return kExitUsage;
    }
    if (!options.All && options.Names.empty()) {
        std::fputs(usage.c_str(), stderr);
        return kExitUsage;
    }
    return kExitPublished;
}

// Every archive of the presentations folder, sorted byte-wise; the name is
// the file's name without ".exc".
std::vector<std::string> ArchiveNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    // An unreadable folder gives no names; main checked beforehand that the folder exists.
    if (listing == nullptr) return names;
    const std::string_view extension = kArchiveExtension;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view file = entry->d_name;
        // The size test leaves out a file named just the extension, which would give an empty
        // name.
        if (file.size() > extension.size() && file.ends_with(extension))
            names.emplace_back(file.substr(0, file.size() - extension.size()));
    }
    closedir(listing);
    // Sorted so that --all publishes in the same order on every run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string VersionList(const std::vector<int>& versions) {
    std::string list;
    for (const int version : versions) {
        if (!list.empty()) list += ", ";
        // For versions 3 and 4 the list is "v3, v4".
        list += "v" + std::to_string(version);
    }
    return list;
}

// The line's tail that names the versions taken away, or those that could
// not be.
std::string RemovalNote(const PublishOutcome& outcome) {
    std::string note;
    if (!outcome.Removed.empty()) {
        const std::string list = VersionList(outcome.Removed);
        // sizeof counts the format's "%s" and its NUL: "v3" (2) + 13 gives 15 bytes, enough for ";
        // removed v3" (12) and the NUL.
        std::vector<char> text(list.size() + sizeof kRemovedVersions);
        std::snprintf(text.data(), text.size(), kRemovedVersions, list.c_str());
        note += text.data();
    }
    if (!outcome.NotRemoved.empty()) {
        const std::string list = VersionList(outcome.NotRemoved);
        // Only one error text is shown, that of the last removal that failed.
        const char* why = std::strerror(outcome.RemovalErrno);
        std::vector<char> text(list.size() + std::strlen(why) + sizeof kRemovalFailed);
        std::snprintf(text.data(), text.size(), kRemovalFailed, list.c_str(), why);
        note += text.data();
    }
    return note;
}

// Publishes one name and says so in one line; returns its exit status.
int PublishName(const Options& options, const std::string& folder, const std::string& name) {
    const char* shown = name.c_str();
    // A name beginning with "." is refused even when the installer takes it: the web server serves
    // no such name, and the publisher's staging folders begin with one.
    if (!IsSafePresentationName(name) || name.front() == '.') {
        std::printf(kNameRefused, shown);
        return kExitBadArchive;
    }
    const std::string archive = folder + name + std::string(kArchiveExtension);
    const PublishOutcome outcome =
        PublishShow(archive, name, options.Root, std::chrono::minutes(options.KeepMinutes));
    const UnpackOutcome& unpack = outcome.Unpack;
    const char* member = unpack.Member.c_str();
    // The other results return here; only BadArchive falls through to the second switch, which
    // names the unpack fault.
    switch (outcome.Result) {
        case PublishResult::Published:
            std::printf(kPublished, shown, outcome.Version,
                        static_cast<unsigned long long>(unpack.Files),
                        static_cast<unsigned long long>(unpack.Bytes), options.Root.c_str(), shown,
                        RemovalNote(outcome).c_str());
            return kExitPublished;
        case PublishResult::Unchanged:
            std::printf(kUnchanged, shown, outcome.Version, options.Root.c_str(), shown,
                        RemovalNote(outcome).c_str());
            return kExitPublished;
        case PublishResult::NoArchive:
            // Errno 0 means the path is there but is no regular file, or is a link that open
            // refused.
            if (outcome.Errno == 0)
                std::printf(kArchiveNotRegular, shown, archive.c_str());
            else
                std::printf(kNoArchive, shown, archive.c_str(), std::strerror(outcome.Errno));
            return kExitNoArchive;
        case PublishResult::WriteFailed:
            std::printf(kWriteFailed, shown, outcome.Path.c_str(), std::strerror(outcome.Errno));
            return kExitWriteFailed;
        case PublishResult::BadArchive:
            break;
    }
    switch (unpack.Fault) {
        case UnpackFault::NotAZip:
            std::printf(kNotAZip, shown, archive.c_str(), unpack.LibzipError.c_str());
            break;
        case UnpackFault::UnsafeName:
            std::printf(kUnsafeMember, shown, member);
            break;
        case UnpackFault::LinkMember:
            std::printf(kLinkMember, shown, member);
            break;
        case UnpackFault::Duplicate:
            std::printf(kDuplicateMember, shown, member);
            break;
        case UnpackFault::Unreadable:
            std::printf(kEncryptedMember, shown, member);
            break;
        case UnpackFault::TooLarge:
            // The bounds themselves are printed, not what the archive held.
            std::printf(kTooLarge, shown,
                        static_cast<unsigned long long>(unpack_bounds::kMaxMembers),
                        static_cast<unsigned long long>(unpack_bounds::kMaxUnpackedBytes));
            break;
        case UnpackFault::NoMainPage:
            std::printf(kNoMainPage, shown, member);
            break;
        case UnpackFault::BadMember:
        // PublishShow reports an unpack write failure as WriteFailed, so here it only shares the
        // fallback line.
        case UnpackFault::WriteFailed:
        case UnpackFault::None:
            std::printf(kBadMember, shown, member);
            break;
    }
    return kExitBadArchive;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (const int usage = ParseArguments(argc, argv, options); usage != kExitPublished)
        return usage < 0 ? kExitPublished : usage;

    struct stat info;
    // A missing served folder is a write failure (4), checked before the presentations folder (2).
    if (stat(options.Root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, kNoRoot, options.Root.c_str());
        return kExitWriteFailed;
    }
    const std::string folder = NativePath(kPresentationsFolder);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, kNoPresentationsFolder, folder.c_str());
        return kExitNoArchive;
    }
    // An empty folder gives no names, so --all publishes nothing and exits 0.
    if (options.All) options.Names = ArchiveNames(folder);

    int status = kExitPublished;
    for (const std::string& name : options.Names) {
        // The highest status wins, so one failed name makes the whole run fail even when others
        // were published.
        status = std::max(status, PublishName(options, folder, name));
        // Each name's line goes out at once, even when stdout is a pipe or file.
        std::fflush(stdout);
    }
    return status;
}
