// The unpacking of an installed show's archive: what the installer packs
// comes out whole, as plain files the web server can read; an archive
// holding a member that would land outside the show's folder, a link, an
// encrypted or damaged member, or no main page is refused before anything
// is written.
#include "show_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// An archive written by libzip with exactly these member names, which no
// archiver writes from a folder ("../x", "/x", "a\\b").
void WriteZip(const fs::path& archive,
              const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT inside this void helper returns from the helper only, so the calling test
    // goes on and then fails at its own checks on the outcome.
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : members) {
        // The last argument 0 leaves the bytes owned by the caller, and libzip reads them only
        // when the archive is closed, so every string in members must stay alive until zip_close
        // below.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        // ZIP_FL_ENC_RAW stores each name's bytes exactly as given, so backslashes, control bytes
        // and ".." parts reach the archive unchanged; the name is added to the failure message.
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
    }
    // Nothing is written to disk before zip_close, which is where the archive file is actually
    // produced.
    ASSERT_EQ(zip_close(zip), 0);
}

// Runs the zip program with folder as its working directory, so member names are the relative
// paths given in args.
void Zip(const fs::path& folder, const std::vector<std::string>& args) {
    const BinaryRun run = RunProgram("/usr/bin/zip", args, folder);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
}

// Pairs the outcome with the folder it unpacked into, so a test can look at what was or was not
// written there.
struct Unpacked {
    UnpackOutcome Outcome;
    fs::path Into;
};

// Hands UnpackShowArchive descriptors, not paths, so the target is fixed by the opened folder; the
// folder is created empty first, which lets the refusal tests check that it stays empty.
Unpacked Unpack(const fs::path& scratch, const fs::path& archive, const std::string& mainPage) {
    const fs::path into = scratch / "into";
    fs::create_directories(into);
    const int intoFd = open(into.c_str(), O_RDONLY | O_DIRECTORY);
    const UnpackOutcome outcome =
        UnpackShowArchive(open(archive.c_str(), O_RDONLY), intoFd, mainPage);
    // The outcome is already a value here, so the folder's descriptor can be closed before
    // returning.
    close(intoFd);
    return {outcome, into};
}

// lstat rather than stat, so a link reports its own type instead of its target's; a missing path
// gives 0, which equals no expected mode.
mode_t ModeOf(const fs::path& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The 2000 layout as the installer packs it (a folder of the export's
// files beside the main page), with an umlaut in the name, under a umask
// that would hide every file from the web server.
TEST(ShowArchive, UnpacksTheInstallersArchiveAsFilesTheWebServerReads) {
    TempFolder scratch;
    const fs::path source = scratch.Path() / "source";
    const std::string name = "Messe Fr\xC3\xBChjahr";
    fs::create_directories(source / (name + "-Dateien"));
    WriteBytes(source / "start.html", "launcher");
    WriteBytes(source / "ExtPres.Orv", "descriptor");
    WriteBytes(source / (name + ".htm"), "main page");
    // A member of 300000 bytes, checked byte for byte below, so more than a small write is
    // exercised.
    WriteBytes(source / (name + "-Dateien") / "script.js", std::string(300000, 'x'));
    // Writing the archive to "../show.exc" keeps it outside source, so zip -r does not pack the
    // archive into itself.
    Zip(source,
        {"-q", "-r", "../show.exc", "start.html", "ExtPres.Orv", name + ".htm", name + "-Dateien"});

    // Under umask 077 new files would get 0600 and folders 0700; the 0644 and 0755 expected below
    // therefore have to come from the unpacker. The old umask is restored straight after the call
    // so later tests are not affected.
    const mode_t umaskBefore = umask(077);
    const Unpacked unpacked = Unpack(scratch.Path(), scratch.Path() / "show.exc", name + ".htm");
    umask(umaskBefore);

    ASSERT_EQ(unpacked.Outcome.Fault, UnpackFault::None) << unpacked.Outcome.Member;
    // Four files: start.html, ExtPres.Orv, the main page and script.js; the folder is not counted.
    EXPECT_EQ(unpacked.Outcome.Files, 4u);
    // The sum of the members' lengths: "launcher" 8, "descriptor" 10, "main page" 9, and the
    // 300000-byte script.
    EXPECT_EQ(unpacked.Outcome.Bytes, 8u + 10u + 9u + 300000u);
    EXPECT_EQ(ReadBytes(unpacked.Into / (name + ".htm")), "main page");
    EXPECT_EQ(ReadBytes(unpacked.Into / (name + "-Dateien") / "script.js"),
              std::string(300000, 'x'));
    // The comparison is exact, so it also proves a regular file with no link type or extra mode
    // bits.
    EXPECT_EQ(ModeOf(unpacked.Into / "start.html"), S_IFREG | 0644);
    EXPECT_EQ(ModeOf(unpacked.Into / (name + "-Dateien")), S_IFDIR | 0755);
    EXPECT_EQ(ModeOf(unpacked.Into / (name + "-Dateien") / "script.js"), S_IFREG | 0644);
}

TEST(ShowArchive, RefusesBeforeWritingAnythingWhatCouldLeaveTheFolderOrIsNoPlainFile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& scratch, const fs::path& archive)> make;
        UnpackFault fault;
        std::string member;
    };
    // Each maker captures its own copy of list, so its names and bytes live inside the Case and
    // stay valid until WriteZip closes the archive.
    auto members = [](std::vector<std::pair<std::string, std::string>> list) {
        return [list](const fs::path&, const fs::path& archive) { WriteZip(archive, list); };
    };
    // Every case except "no main page" includes the main page, so each refusal has to come from
    // the other member.
    const std::pair<std::string, std::string> page{"Show.htm", "page"};
    const Case cases[] = {
        {"a member one folder up", members({page, {"../evil.htm", "x"}}), UnpackFault::UnsafeName,
         "../evil.htm"},
        {"up from inside a folder", members({page, {"a/../../evil", "x"}}), UnpackFault::UnsafeName,
         "a/../../evil"},
        {"an absolute member", members({page, {"/tmp/evil", "x"}}), UnpackFault::UnsafeName,
         "/tmp/evil"},
        {"a backslash", members({page, {"..\\evil", "x"}}), UnpackFault::UnsafeName, "..\\evil"},
        {"an empty part", members({page, {"a//b", "x"}}), UnpackFault::UnsafeName, "a//b"},
        {"a control byte", members({page, {"a\nb", "x"}}), UnpackFault::UnsafeName, "a\nb"},
        {"no main page", members({{"Other.htm", "page"}}), UnpackFault::NoMainPage, "Show.htm"},
        {"a symbolic link, as Info-ZIP stores one",
         [](const fs::path& scratch, const fs::path& archive) {
             const fs::path source = scratch / "source";
             fs::create_directories(source);
             WriteBytes(source / "Show.htm", "page");
             // The link points outside the folder; --symlinks makes zip store the link itself, not
             // the contents of its target.
             fs::create_symlink("/etc/passwd", source / "Show_link.png");
             Zip(source, {"-q", "--symlinks", archive.string(), "Show.htm", "Show_link.png"});
         },
         UnpackFault::LinkMember, "Show_link.png"},
        {"an encrypted member",
         [](const fs::path& scratch, const fs::path& archive) {
             const fs::path source = scratch / "source";
             fs::create_directories(source);
             WriteBytes(source / "Show.htm", "page");
             // -P encrypts the member with a password; the unpacker is given none, so the main
             // page itself is the member it cannot read.
             Zip(source, {"-q", "-P", "secret", archive.string(), "Show.htm"});
         },
         UnpackFault::Unreadable, "Show.htm"},
        {"no zip at all",
         [](const fs::path&, const fs::path& archive) { WriteBytes(archive, "not a zip"); },
         UnpackFault::NotAZip, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scratch folder for each case, so a file left behind by one case cannot satisfy
        // or spoil the checks of the next.
        TempFolder scratch;
        const fs::path archive = scratch.Path() / "show.exc";
        c.make(scratch.Path(), archive);
        const Unpacked unpacked = Unpack(scratch.Path(), archive, "Show.htm");
        EXPECT_EQ(unpacked.Outcome.Fault, c.fault);
        EXPECT_EQ(unpacked.Outcome.Member, c.member);
        // The into folder stays empty even though the valid main page comes first in most
        // archives, which shows that the whole archive is checked before anything is written.
        EXPECT_TRUE(FolderNames(unpacked.Into).empty());
        // "../evil.htm" taken relative to scratch/into would land at scratch/evil.htm.
        EXPECT_FALSE(fs::exists(scratch.Path() / "evil.htm"));
    }
}

// A member whose bytes no longer match its CRC: the file it was being
// written to is the caller's to remove, and the fault names it.
TEST(ShowArchive, RefusesAMemberThatFailsItsChecksum) {
    TempFolder scratch;
    const fs::path archive = scratch.Path() / "show.exc";
    const std::string picture(4096, 'p');
    WriteBytes(scratch.Path() / "Show.htm", "page");
    WriteBytes(scratch.Path() / "Show_slide0001.png", picture);
    // -0 stores members uncompressed, so the picture's bytes appear verbatim in the archive and
    // find can locate them.
    Zip(scratch.Path(), {"-q", "-0", archive.string(), "Show.htm", "Show_slide0001.png"});
    std::string bytes = ReadBytes(archive);
    const std::size_t at = bytes.find(picture);
    ASSERT_NE(at, std::string::npos);
    // One byte inside the member's data is changed and the sizes stay the same, so the archive
    // still parses and only the CRC check can catch the damage.
    bytes[at + 100] = 'q';
    WriteBytes(archive, bytes);

    const Unpacked unpacked = Unpack(scratch.Path(), archive, "Show.htm");
    EXPECT_EQ(unpacked.Outcome.Fault, UnpackFault::BadMember);
    EXPECT_EQ(unpacked.Outcome.Member, "Show_slide0001.png");
}

TEST(ShowArchive, TellsMemberNamesThatStayInside) {
    // Accepted: a trailing slash, dots that are not a whole part, spaces and '%', and up to nine
    // parts ("1/…/8/x").
    for (const char* name : {"a", "a/", "a/b.png", "Messe Fr\xC3\xBChjahr.htm", "Preis 10%.htm",
                             "..a", "a..b/c", "1/2/3/4/5/6/7/8/x"})
        EXPECT_TRUE(IsSafeMemberName(name)) << name;
    // Refused: empty names, a leading '/', "." or ".." as a part, empty parts, a backslash, DEL, a
    // tab, and ten parts ("1/…/9/x").
    for (const char* name : {"", "/", "/a", "..", "../a", "a/..", "a/../b", ".", "./a", "a//b",
                             "a\\b", "a\x7F", "a\tb", "1/2/3/4/5/6/7/8/9/x"})
        EXPECT_FALSE(IsSafeMemberName(name)) << name;
}

}  // namespace
