// Drives the built slidepub-settings tool as an operator would.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_cipher.h"
#include "settings/settings_file.h"
#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryRun;
using testing_support::FolderNames;
using testing_support::ProductTree;
using testing_support::ReadBytes;
using testing_support::RunProgram;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Runs the built tool, whose path comes from the SLIDEPUB_SETTINGS_TOOL definition, in workDir,
// and collects its exit status, standard output and standard error.
BinaryRun Tool(const std::vector<std::string>& args, const fs::path& workDir) {
    return RunProgram(SLIDEPUB_SETTINGS_TOOL, args, workDir);
}

// The stored form the library gives a value; the tool's output and file contents are compared
// against it.
std::string Hex(const std::string& value) {
    return EncryptSetting(value, kSettingsKey);
}

TEST(SettingsTool, EncryptAndDecryptPrintOneLine) {
    TempFolder folder;
    BinaryRun run = Tool({"encrypt", "geheim"}, folder.Path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "18D48A6D1679B7D8\n");
    run = Tool({"decrypt", "18D48A6D1679B7D8"}, folder.Path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "geheim\n");
    EXPECT_EQ(run.err, "");
    // "\xE4" is a single byte passed raw as an argument; the tool has to encrypt the bytes as they
    // stand and decrypt them back to the same byte.
    run = Tool({"encrypt", "Pr\xE4sentation"}, folder.Path());
    EXPECT_EQ(run.out, Hex("Pr\xE4sentation") + "\n");
    EXPECT_EQ(Tool({"decrypt", Hex("Pr\xE4sentation")}, folder.Path()).out, "Pr\xE4sentation\n");
}

// The four connection settings written by the tool are what the installer's
// own lookup reads, from its working directory, by its Windows path.
TEST(SettingsTool, SetThenGetRoundTripsTheConnectionSettings) {
    // A folder layout where the Windows path "..\\..\\Files\\Orvantica.Ini", taken from WorkDir,
    // reaches SettingsFile.
    ProductTree tree;
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"LOGIN", "operator"},                     // 8 bytes: one block, no padding
        {"PASS", "geheim123"},                     // 9 bytes: two blocks
        {"DB_SYSTEM", "PostgreSQL Unicode(x64)"},  // 23 bytes
        {"DATABASE", "Pr\xE4sentationen"},         // a Windows-1252 umlaut byte
    };
    const std::string file = tree.SettingsFile().string();
    for (const auto& [key, value] : settings) {
        BinaryRun run = Tool({"set", file, key, value}, tree.WorkDir());
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // A successful set prints nothing.
        EXPECT_EQ(run.out, "");
    }
    // Starting with no records, each set appends a ";DB;" heading and a "1;KEY;hex" record with CR
    // LF line ends, in the order of the calls.
    EXPECT_EQ(ReadBytes(tree.SettingsFile()),
              ";DB;\r\n1;LOGIN;" + Hex("operator") + "\r\n;DB;\r\n1;PASS;" + Hex("geheim123") +
                  "\r\n;DB;\r\n1;DB_SYSTEM;" + Hex("PostgreSQL Unicode(x64)") +
                  "\r\n;DB;\r\n1;DATABASE;" + Hex("Pr\xE4sentationen") + "\r\n");
    // Only the settings file is left in Files, so the tool leaves no temporary or backup file
    // behind.
    EXPECT_EQ(FolderNames(tree.Files()), std::vector<std::string>{"Orvantica.Ini"});

    // ScopedCurrentDirectory changes back to the previous directory when the scope ends; inside
    // it, the relative Windows path resolves as it does for the installer.
    ScopedCurrentDirectory inWorkDir(tree.WorkDir());
    for (const auto& [key, value] : settings) {
        // The installer's own lookup: empty section and number 0.
        const std::optional<SettingRecord> record =
            ReadSetting("", key, 0, "..\\..\\Files\\Orvantica.Ini");
        ASSERT_TRUE(record.has_value()) << key;
        EXPECT_EQ(record->Value, value);
        BinaryRun run = Tool({"get", "..\\..\\Files\\Orvantica.Ini", key}, tree.WorkDir());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, value + "\n");
    }
}

// Only the value of the first record with the key changes; every other byte
// stays, line ends, other records and the unpaired last line included.
TEST(SettingsTool, SetKeepsEveryOtherLineByteForByte) {
    TempFolder folder;
    const fs::path file = folder.Path() / "Orvantica.Ini";
    // The fixture mixes CR LF and LF line ends, a heading with text around ";DB;", a value holding
    // a further separator ("5;PORT;;x") and an unpaired last line, so that any rewrite of other
    // bytes would show.
    const std::string head = "[x];DB;comment\r\n1;LOGIN;" + Hex("old") + "\r\n";
    const std::string pass = ";DB;\n2;PASS;" + Hex("first") + "\n";
    const std::string tail = ";DB;\r\n3;PASS;" + Hex("second") + "\r\n;DB;\n5;PORT;;x\n";
    const std::string unpaired = "0;LOGIN;ignored";
    WriteBytes(file, head + pass + tail + unpaired);
    // Mode 0640 is set before the call and compared after it, so replacing the value must not
    // change the file's permissions.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Two PASS records exist; only the first one (number 2) is expected to change, while the
    // record numbered 3 keeps its old value.
    BinaryRun run = Tool({"set", file.string(), "PASS", "new pass"}, folder.Path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The replaced line keeps its number 2 and its LF line end; only the hexadecimal value
    // differs.
    const std::string replaced = ";DB;\n2;PASS;" + Hex("new pass") + "\n";
    EXPECT_EQ(ReadBytes(file), head + replaced + tail + unpaired);
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new key is added after the last record; the unpaired line stays last.
    run = Tool({"set", file.string(), "DATABASE", "dsn"}, folder.Path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The new record follows the last paired record and uses CR LF with number 1, while the
    // unpaired line moves down to stay last.
    EXPECT_EQ(ReadBytes(file),
              head + replaced + tail + ";DB;\r\n1;DATABASE;" + Hex("dsn") + "\r\n" + unpaired);
    EXPECT_EQ(Tool({"get", file.string(), "DATABASE"}, folder.Path()).out, "dsn\n");
    EXPECT_EQ(Tool({"get", file.string(), "PASS"}, folder.Path()).out, "new pass\n");
    // No temporary file is left beside the settings file after either write.
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Orvantica.Ini"});
}

TEST(SettingsTool, SetThroughALinkChangesTheLinkedFile) {
    TempFolder folder;
    const fs::path real = folder.Path() / "real.ini", link = folder.Path() / "Orvantica.Ini";
    WriteBytes(real, ";DB;\n1;LOGIN;" + Hex("old") + "\n");
    fs::create_symlink(real, link);
    ASSERT_EQ(Tool({"set", link.string(), "LOGIN", "new"}, folder.Path()).exitStatus, 0);
    // The link stays a link and its target gets the new content, so the tool writes through the
    // link instead of replacing it with a plain file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), ";DB;\n1;LOGIN;" + Hex("new") + "\n");
}

// The settings file holds the database login: the file that set writes
// keeps the old one's owner, group and mode, so the service that reads it
// still can and nobody else can.
TEST(SettingsTool, SetKeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TempFolder folder;
    const fs::path file = folder.Path() / "Orvantica.Ini";
    WriteBytes(file, ";DB;\n1;LOGIN;" + Hex("old") + "\n");
    // The file is given to nobody with mode 0640, so a root run of the tool has to carry that
    // owner, group and mode over to the file it writes.
    ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);

    // LOGIN exists and is replaced, PASS does not and is appended; both ways of writing are
    // checked.
    for (const char* key : {"LOGIN", "PASS"}) {  // replaced, then appended
        SCOPED_TRACE(key);
        BinaryRun run = Tool({"set", file.string(), key, "new"}, folder.Path());
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        struct stat after;
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, nobody->pw_uid);
        EXPECT_EQ(after.st_gid, nobody->pw_gid);
        // The 07777 mask keeps the permission bits and the setuid, setgid and sticky bits, and
        // drops the file type.
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(ReadBytes(file),
              ";DB;\n1;LOGIN;" + Hex("new") + "\n;DB;\n1;PASS;" + Hex("new") + "\n");
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Orvantica.Ini"});
}

// Whatever the operator's umask lets others read.
TEST(SettingsTool, NewFileIsReadableByItsOwnerAlone) {
    // With umask 0 nothing is masked, so the 0600 expected below must be the mode the tool chooses
    // itself. The umask is restored before the ASSERT, which could otherwise return and leave it
    // at 0.
    const mode_t previous = umask(0);
    TempFolder folder;
    const fs::path file = folder.Path() / "Orvantica.Ini";
    BinaryRun run = Tool({"set", file.string(), "LOGIN", "operator"}, folder.Path());
    umask(previous);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Tool({"get", file.string(), "LOGIN"}, folder.Path()).out, "operator\n");
}

// A user who may replace the file (its folder is open to everyone) but
// cannot give the new file the old one's owner leaves it as it was.
TEST(SettingsTool, FileWhoseOwnerCannotBeKeptStaysAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "running the tool as another user needs root";
    TempFolder folder;
    // A folder open to all lets nobody create files there, so only the ownership rule, not folder
    // access, can stop the write.
    fs::permissions(folder.Path(), fs::perms::all);
    const fs::path file = folder.Path() / "Orvantica.Ini";
    const std::string content = ";DB;\n1;LOGIN;" + Hex("old") + "\n";
    WriteBytes(file, content);
    // The test runs as root, so the file belongs to root; mode 0666 lets nobody write it.
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);

    // setpriv switches to nobody and nogroup and drops supplementary groups before starting the
    // tool.
    BinaryRun run = RunProgram("/usr/bin/setpriv",
                               {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                SLIDEPUB_SETTINGS_TOOL, "set", file.string(), "LOGIN", "new"},
                               folder.Path());
    // Exit status 3, and the message gives the old file's owner, group and octal mode; the checks
    // that follow confirm the content, the folder listing, the owner and the mode are all
    // unchanged.
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err,
              "slidepub-settings: the new file cannot be given the owner (0), group (0) "
              "and mode (0666) of " +
                  file.string() + "; " + file.string() + " left unchanged\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(file), content);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Orvantica.Ini"});
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
}

// The operator writes the settings as root and hands the file to the user
// that runs the installer, which reads it then; the old mode stays, a new
// file is its new owner's alone. Only root may hand a file to another user.
TEST(SettingsTool, OwnerHandsTheFileToTheInstallersUser) {
    if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TempFolder folder;
    // A folder open to all, so nobody can read and write there in the later runs.
    fs::permissions(folder.Path(), fs::perms::all);
    const fs::path file = folder.Path() / "Orvantica.Ini";
    // The mode is printed in decimal through std::to_string, and so are the expectations:
    // to_string(0600) gives "384" on both sides.
    auto ownerAndMode = [&] {
        struct stat info;
        EXPECT_EQ(stat(file.c_str(), &info), 0);
        return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " +
               std::to_string(info.st_mode & 07777);
    };
    const std::string handed =
        std::to_string(nobody->pw_uid) + ":" + std::to_string(nobody->pw_gid);

    // A new file handed to nobody gets nobody's uid and primary group and mode 0600.
    BinaryRun run =
        Tool({"set", "--owner", "nobody", file.string(), "LOGIN", "operator"}, folder.Path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ownerAndMode(), handed + " " + std::to_string(0600));
    // Run as nobody with its primary group, get can read the value only because the new owner is
    // nobody.
    run = RunProgram("/usr/bin/setpriv",
                     {"--reuid=nobody", "--regid=" + std::to_string(nobody->pw_gid),
                      "--clear-groups", SLIDEPUB_SETTINGS_TOOL, "get", file.string(), "LOGIN"},
                     folder.Path());
    EXPECT_EQ(run.out, "operator\n") << run.err;

    // A file of root's, with its own mode.
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    // Root now owns the file with mode 0640; handing it over must keep that mode and not fall back
    // to 0600.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    run = Tool({"set", "--owner", "nobody", file.string(), "PASS", "geheim"}, folder.Path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ownerAndMode(), handed + " " + std::to_string(0640));

    const std::string content = ReadBytes(file);
    // An unknown user name is refused with exit status 2; the file's content is compared at the
    // end of the test.
    run = Tool({"set", "--owner", "kein-solcher-benutzer", file.string(), "PASS", "x"},
               folder.Path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "slidepub-settings: no user 'kein-solcher-benutzer' on this system\n");

    // nobody is not root, so handing the file to root is refused with exit status 3 and the file
    // stays nobody's with mode 0640.
    run =
        RunProgram("/usr/bin/setpriv",
                   {"--reuid=nobody", "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups",
                    SLIDEPUB_SETTINGS_TOOL, "set", "--owner", "root", file.string(), "PASS", "x"},
                   folder.Path());
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err,
              "slidepub-settings: the new file cannot be given to root (uid 0, group 0): "
              "only root may hand a file to another user; " +
                  file.string() + " left unchanged\n");
    EXPECT_EQ(ReadBytes(file), content);
    EXPECT_EQ(ownerAndMode(), handed + " " + std::to_string(0640));
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Orvantica.Ini"});
}

struct BadInputCase {
    const char* name;
    std::string content;            // the settings file before the call
    std::vector<std::string> args;  // "FILE" stands for the settings file's path
    int exitStatus;
    std::string message;  // a part of the message on standard error
};

// Bad input is refused with a message and a non-zero exit, and the settings
// file stays as it was.
TEST(SettingsTool, BadInputLeavesTheFileAsItWas) {
    const std::string good = ";DB;\n1;LOGIN;" + Hex("login") + "\n";
    // Exit statuses in the table: 2 for usage and argument errors, 3 when a file cannot be read or
    // written, 1 when get finds no record, 4 when the installer's first-match lookup would make
    // the change affect the wrong record. A 96-byte value fills 12 blocks, that is 192 hexadecimal
    // characters.
    const BadInputCase cases[] = {
        {"no command", good, {}, 2, "usage:"},
        {"unknown command", good, {"frob", "FILE"}, 2, "unknown command 'frob'"},
        // Names from outside as escapes: each message stays one line.
        {"command with controls",
         good,
         {"fr\x1B]0;x\x07\nob\xC2\x9B", "FILE"},
         2,
         "unknown command 'fr\\x1B]0;x\\x07\\x0Aob\\xC2\\x9B'\n"},
        {"missing file with a line break",
         "",
         {"get", "FILE.\nmissing", "LOGIN"},
         3,
         ".\\x0Amissing\n"},
        {"missing argument", good, {"set", "FILE", "LOGIN"}, 2, "wrong number of arguments"},
        {"extra argument", good, {"get", "FILE", "LOGIN", "x"}, 2, "wrong number of arguments"},
        {"odd hex length", good, {"decrypt", "18D48A6D1679B7D"}, 2, "odd length"},
        {"lower-case hex", good, {"decrypt", "18d48a6d1679b7d8"}, 2, "not a hexadecimal digit"},
        {"non-hex character", good, {"decrypt", "18D48A6D1679B7DG"}, 2, "not a hexadecimal"},
        {"empty key", good, {"set", "FILE", "", "v"}, 2, "must not be empty"},
        {"separator in key", good, {"set", "FILE", "A;B", "v"}, 2, "must not hold"},
        {"line end in key", good, {"set", "FILE", "A\nB", "v"}, 2, "must not hold"},
        {"key too long", good, {"set", "FILE", std::string(201, 'K'), "v"}, 2, "longer than 200"},
        {"value too long",
         good,
         {"set", "FILE", "LOGIN", std::string(97, 'v')},
         2,
         "longer than 96 bytes"},
        {"entry line too long",
         ";DB;\n" + std::string(300, '0') + "1;LOGIN;" + Hex("x") + "\n",
         {"set", "FILE", "LOGIN", std::string(96, 'v')},
         2,
         "longer than 398 characters"},
        {"missing file for get", "", {"get", "FILE.missing", "LOGIN"}, 3, "cannot read"},
        {"folder instead of file for get", good, {"get", "FOLDER", "LOGIN"}, 3, "cannot read"},
        {"folder instead of file for set", good, {"set", "FOLDER", "LOGIN", "v"}, 3, "cannot read"},
        {"missing folder for set",
         good,
         {"set", "FOLDER/missing/x.ini", "LOGIN", "v"},
         3,
         "cannot write"},
        {"no record for get", good, {"get", "FILE", "PASS"}, 1, "no record"},
        {"earlier record taken for every key",
         ";DB;\n0;OTHER;" + Hex("x") + "\n" + ";DB;\n1;PASS;" + Hex("p") + "\n",
         {"set", "FILE", "PASS", "v"},
         4,
         "record at line 1"},
        {"earlier heading without section",
         "DB\n1;OTHER;" + Hex("x") + "\n",
         {"set", "FILE", "PASS", "v"},
         4,
         "record at line 1"},
        {"record taken for other keys too",
         "\n1;PASS;" + Hex("p") + "\n;DB;\n1;LOGIN;" + Hex("l") + "\n",
         {"set", "FILE", "PASS", "v"},
         4,
         "also change what the installer reads for 'LOGIN'"},
        {"last record without line end",
         good + ";DB;\n1;PASS;" + Hex("p"),
         {"set", "FILE", "DATABASE", "v"},
         4,
         "has no line end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.Path() / "Orvantica.Ini";
        // An empty content means no file is written at all, which the folder count below expects
        // as zero entries.
        if (!c.content.empty()) WriteBytes(file, c.content);
        std::vector<std::string> args;
        // Each argument is a copy so that it can be rewritten: "FILE.missing" becomes the settings
        // path followed by ".missing", and "FOLDER/missing/x.ini" becomes the folder's path
        // followed by "/missing/x.ini".
        for (std::string arg : c.args) {
            // rfind with position 0 only matches at the start, so this is a prefix test.
            if (arg.rfind("FILE", 0) == 0) arg = file.string() + arg.substr(4);
            if (arg.rfind("FOLDER", 0) == 0) arg = folder.Path().string() + arg.substr(6);
            args.push_back(arg);
        }
        BinaryRun run = Tool(args, folder.Path());
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        // The expected message only has to occur somewhere in standard error.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused call prints nothing on standard output.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadBytes(file), c.content);
        // Exactly the settings file, or nothing at all, is left in the folder, so a refused set
        // leaves no temporary file behind.
        EXPECT_EQ(FolderNames(folder.Path()).size(), c.content.empty() ? 0u : 1u);
    }
}

}  // namespace
