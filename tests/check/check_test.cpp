// slidepub-check as an operator runs it: the real program in a temporary
// product tree with the real archiver, against the catalogue's engines. A
// good set-up passes every check; each broken one fails its own line and no
// other, naming the cause. Every run leaves the catalogue's rows as they
// were, so the tests run alone (RUN_SERIAL). The check compares every entry
// with the tree's archives, so the entries that other tests left are set
// aside while a case runs, and brought back after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_lock.h"
#include "settings/settings_cipher.h"
#include "support/archive_members.h"
#include "support/case_label.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"
#include "support/reference_md5.h"
#include "support/started_program.h"
#include "support/test_database.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kCheckTool = SLIDEPUB_CHECK_TOOL;

// The lines that name what they check, as the report shows them.
constexpr char kLineProductFolders[] = "product folders";
constexpr char kLineTransferFolder[] = "transfer folder Transfer/Vidazara Dirodav";
constexpr char kLineArchiver[] = "archiver cgi-bin/zip";
constexpr char kLineLogFolder[] = "log folder Orvantica_php/log";
constexpr char kLineSettingsFile[] = "settings file Files/Orvantica.Ini";
constexpr char kLineConnection[] = "connection";
constexpr char kLineClientEncoding[] = "client encoding";
constexpr char kLineCatalogueTable[] = "catalogue table";
constexpr char kLineRights[] = "login's rights";
constexpr char kLineArchivesAndRows[] = "archives and catalogue rows";
constexpr char kLineFingerprints[] = "fingerprints";
constexpr char kLineLock[] = "transfer folder's lock";
constexpr int kChecks = 19;
constexpr int kAuditChecks = 20;

// The type under which the entries of other tests wait while a case runs.
constexpr char kSetAsideType[] = "-4";

// A login of the tests' own, whose rights a case takes away.
constexpr char kOwnLogin[] = "slidepub_check_login";
constexpr char kOwnPassword[] = "Pruef-Login.2006";

// One line of the report: its verdict and the rest.
struct ReportLine {
    std::string verdict, text;
};

std::vector<ReportLine> ReportLines(const std::string& out) {
    std::vector<ReportLine> lines;
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.size() < 8 || line.find(" checks: ") != std::string::npos) continue;
        std::string verdict = line.substr(0, 8);
        verdict.erase(verdict.find_last_not_of(' ') + 1);
        lines.push_back({verdict, line.substr(8)});
    }
    return lines;
}

bool LineIs(const ReportLine& line, const std::string& what) {
    return line.text.compare(0, what.size(), what) == 0 &&
           (line.text.size() == what.size() || line.text[what.size()] == ':');
}

std::string LastLine(const std::string& out) {
    std::string text = out;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

struct Engine {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    const char* clientEncoding;     // as its test data source names it
    const char* singleByteCharset;  // a UTF-8 name's set in the catalogue; "": none
};

void PrintTo(const Engine& engine, std::ostream* out) {
    *out << engine.label;
}

// A product tree set up as the installer needs it, the check's runs in it,
// and the catalogue's rows to compare.
class CheckFixture {
  protected:
    explicit CheckFixture(DatabaseEngine engine) : db(TestDatabase::Get(engine)) {}

    void Prepare() {
        tree.InstallRealArchiver();
        WriteConnectionSettings(tree.SettingsFile(), db.Settings());
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
        SetAsideOtherRows();
    }
    void CleanUp() const { BringBackOtherRows(); }

    // The check in the working directory, as the user it runs as. A run that
    // waits for anything is stopped by the guard and fails its test.
    BinaryRun Check(const std::string& user = {}, const std::vector<std::string>& args = {}) const {
        StartOptions options;
        options.extraEnvironment = db.OdbcEnvironment();
        options.killAfterSeconds = 60;
        options.runAsUser = user;
        return StartedProgram(kCheckTool, args, tree.WorkDir(), options).Wait();
    }

    // Rows of other presentations with their archives, so that "as before"
    // is not trivially an empty catalogue: one of them a UTF-8 name, whose
    // row a Windows-1252 data source gives back in Windows-1252.
    void AddBystanderRow() const {
        const std::string archive = "GIF89a stands in for an archive";
        for (const std::string name : {kBystander, kBystanderUtf8}) {
            WriteBytes(tree.Presentations() / (name + ".exc"), archive);
            db.Query("INSERT INTO Ovsystem.O2006TrmDatei VALUES (" + SqlLiteral(name) + ", " +
                     SqlLiteral(name) + ", 1, 4, ' ', '" +
                     ReferenceFingerprint(name + ".exc", archive) + "', '12345', '001')");
        }
    }
    static constexpr char kBystander[] = "Check Nachbar";
    static constexpr char kBystanderUtf8[] = "Check Fr\xC3\xBChling";

  private:
    // The check reads the entries of type 4 only; the others' entries wait
    // under a type of their own. Changed, never inserted anew, so that no
    // trigger of a test catalogue refuses them on their way back; the case's
    // own entries go.
    void SetAsideOtherRows() const {
        db.Query(std::string("UPDATE Ovsystem.O2006TrmDatei SET TrdTyp = ") + kSetAsideType +
                 " WHERE TrdTyp = 4");
    }
    void BringBackOtherRows() const {
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdTyp = 4");
        db.Query(std::string("UPDATE Ovsystem.O2006TrmDatei SET TrdTyp = 4 WHERE TrdTyp = ") +
                 kSetAsideType);
    }

  public:
    const TestDatabase& db;
    ProductTree tree;
};

class CheckGoodSetUp : public testing::TestWithParam<Engine>, public CheckFixture {
  protected:
    CheckGoodSetUp() : CheckFixture(GetParam().engine) {}
    void SetUp() override {
        Prepare();
        AddBystanderRow();
    }
    void TearDown() override { CleanUp(); }
};

TEST_P(CheckGoodSetUp, PassesEveryCheckAndLeavesEverythingAsItWas) {
    const std::vector<std::string> rowsBefore = db.CatalogueRows();
    const BinaryRun run = Check({}, {"--audit"});

    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<ReportLine> lines = ReportLines(run.out);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kAuditChecks)) << run.out;
    for (const ReportLine& line : lines) EXPECT_EQ(line.verdict, "ok") << line.text;
    EXPECT_EQ(LastLine(run.out), "20 checks: 20 ok, 0 warning, 0 FAILED, 0 skipped");
    const auto encoding = std::find_if(lines.begin(), lines.end(), [](const ReportLine& line) {
        return LineIs(line, kLineClientEncoding);
    });
    ASSERT_NE(encoding, lines.end()) << run.out;
    // What a name beyond ASCII becomes in the catalogue.
    const std::string single = GetParam().singleByteCharset;
    EXPECT_EQ(encoding->text,
              std::string(kLineClientEncoding) + ": " + GetParam().clientEncoding +
                  (single.empty()
                       ? "; a name beyond ASCII is stored as the bytes passed: UTF-8 as typed, "
                         "Windows-1252 bytes (from a Windows caller) as they are or refused by "
                         "the server"
                       : "; a UTF-8 name beyond ASCII is stored converted into " + single +
                             ", and refused (exit 97) when it holds a letter that " + single +
                             " has not; Windows-1252 bytes are stored as passed"));
    EXPECT_EQ(run.out.find(db.Password()), std::string::npos) << run.out;
    // Which user the report holds for.
    EXPECT_NE(run.out.find("\nok      user: checks as " +
                           std::string(geteuid() == 0 ? "root (uid 0)" : "")),
              std::string::npos)
        << run.out;

    EXPECT_EQ(db.CatalogueRows(), rowsBefore);
    // The probe files are gone, and no log was started.
    for (const fs::path& folder : {tree.Transfer(), tree.Presentations(), tree.LogDir()}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_TRUE(entry.path().filename() == "_Eigene.gif" ||
                        entry.path().filename() == std::string(kBystander) + ".exc" ||
                        entry.path().filename() == std::string(kBystanderUtf8) + ".exc")
                << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CheckGoodSetUp,
    testing::Values(Engine{"PostgreSQL", DatabaseEngine::PostgreSQL, "WIN1252", "WINDOWS-1252"},
                    Engine{"MariaDB", DatabaseEngine::MariaDB, "latin1", "WINDOWS-1252"},
                    Engine{"SQLite", DatabaseEngine::SQLite, "UTF-8", ""}),
    testing_support::CaseLabel{});

// The connection values of a case, as the settings file stores them: the
// operator tool's encryption, or the stored text itself.
struct StoredSetting {
    std::string key, stored;
};

class CheckBrokenSetUp;

struct BrokenCase {
    const char* label;
    std::function<void(CheckBrokenSetUp&)> breakIt;
    const char* line;           // the one line that does not pass
    const char* verdict;        // "FAILED" or "warning"
    const char* cause;          // a text the line names
    std::string secret = {};    // must appear nowhere in the output
    bool unprivileged = false;  // the check runs as a user without root's rights
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.label;
}

class CheckBrokenSetUp : public testing::TestWithParam<BrokenCase>, public CheckFixture {
  public:
    CheckBrokenSetUp() : CheckFixture(DatabaseEngine::PostgreSQL) {}

    // The four values with these in place of the usual ones; an empty
    // stored text leaves the key out.
    void WriteSettings(const std::vector<StoredSetting>& changed) const {
        const ConnectionValues usual = db.Settings();
        std::vector<StoredSetting> settings = {
            {"LOGIN", EncryptSetting(usual.Login, kSettingsKey)},
            {"PASS", EncryptSetting(usual.Password, kSettingsKey)},
            {"DB_SYSTEM", EncryptSetting(usual.DbSystem, kSettingsKey)},
            {"DATABASE", EncryptSetting(usual.Database, kSettingsKey)},
        };
        for (const StoredSetting& change : changed) {
            for (StoredSetting& setting : settings)
                if (setting.key == change.key) setting.stored = change.stored;
        }
        std::string content;
        for (const StoredSetting& setting : settings) {
            if (!setting.stored.empty())
                content += ";DB;\r\n1;" + setting.key + ";" + setting.stored + "\r\n";
        }
        WriteBytes(tree.SettingsFile(), content);
    }

    static std::string Encrypted(const std::string& value) {
        return EncryptSetting(value, kSettingsKey);
    }

    // The tests' own login with one right taken away, in the settings.
    void UseLoginWithout(const char* right) const {
        db.CreateLoginRole(kOwnLogin, kOwnPassword);
        db.RevokeRight(right, kOwnLogin);
        WriteSettings({{"LOGIN", Encrypted(kOwnLogin)}, {"PASS", Encrypted(kOwnPassword)}});
    }

    std::unique_ptr<FolderLock> heldLock;

    // The whole tree, the base folder included, handed to the user.
    void GiveTreeTo(const std::string& user) const {
        for (const auto& entry : fs::recursive_directory_iterator(tree.Base()))
            ChangeOwner(entry.path(), user);
        ChangeOwner(tree.Base(), user);
    }

  protected:
    void SetUp() override {
        Prepare();
        AddBystanderRow();
    }
    void TearDown() override { CleanUp(); }

    // The tree as an unprivileged user finds it: the transfer folder its
    // own, but without the right to write in it. Root writes wherever it
    // likes, so root's check runs as that user.
    std::string TakeAwayWriteRight() const {
        fs::permissions(tree.Transfer(), fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        if (geteuid() != 0) return {};
        GiveTreeTo("nobody");
        return "nobody";
    }

  private:
    static void ChangeOwner(const fs::path& path, const std::string& user) {
        const BinaryRun run = RunProgram("/bin/chown", {"-h", user + ":", path.string()}, "/");
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
};

TEST_P(CheckBrokenSetUp, FailsItsOwnLineOnlyAndNamesTheCause) {
    const BrokenCase& c = GetParam();
    c.breakIt(*this);
    const std::vector<std::string> rowsBefore = db.CatalogueRows();

    const std::string user = c.unprivileged ? TakeAwayWriteRight() : std::string();
    const BinaryRun run = Check(user);

    const bool failed = std::string(c.verdict) == "FAILED";
    EXPECT_EQ(run.exitStatus, failed ? 1 : 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<ReportLine> lines = ReportLines(run.out);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kChecks)) << run.out;
    int notPassed = 0, skipped = 0;
    for (const ReportLine& line : lines) {
        if (line.verdict == "ok") continue;
        if (line.verdict == "skipped") {
            ++skipped;
            continue;
        }
        ++notPassed;
        EXPECT_TRUE(LineIs(line, c.line)) << "another line does not pass:\n" << run.out;
        EXPECT_EQ(line.verdict, c.verdict) << run.out;
        EXPECT_NE(line.text.find(c.cause), std::string::npos) << run.out;
    }
    EXPECT_EQ(notPassed, 1) << run.out;
    EXPECT_EQ(LastLine(run.out), std::to_string(kChecks) +
                                     " checks: " + std::to_string(kChecks - 1 - skipped) + " ok, " +
                                     (failed ? "0 warning, 1 FAILED, " : "1 warning, 0 FAILED, ") +
                                     std::to_string(skipped) + " skipped");

    for (const std::string& secret : {db.Password(), c.secret}) {
        if (secret.empty()) continue;
        EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
    }
    EXPECT_EQ(db.CatalogueRows(), rowsBefore);
}

const BrokenCase kBrokenCases[] = {
    {"ProductFolderMissing", [](CheckBrokenSetUp& t) { fs::remove_all(t.tree.CgiBin()); },
     kLineProductFolders, "FAILED", "missing: cgi-bin"},
    {"TransferFolderNotWritable",
     [](CheckBrokenSetUp&) {},
     kLineTransferFolder,
     "FAILED",
     "a new file cannot be created in it",
     {},
     true},
    // Root passes where the installer's user may not: the check says so.
    // (The suite runs as root.)
    {"RootInAnotherUsersTree", [](CheckBrokenSetUp& t) { t.GiveTreeTo("nobody"); }, "user",
     "warning",
     "checks as root, while the working directory belongs to nobody: root writes where nobody "
     "cannot and reads its own data sources (~/.odbc.ini), so what passes here may fail for the "
     "installer; run the check as the user that runs the installer, e.g. sudo -u nobody "
     "slidepub-check"},
    // Named as the installer names it when neither file is there.
    {"ArchiverMissing", [](CheckBrokenSetUp& t) { fs::remove(t.tree.CgiBin() / "zip"); },
     "archiver cgi-bin/zip.exe", "FAILED", "missing (neither cgi-bin/zip.exe nor cgi-bin/zip)"},
    {"ArchiverNotExecutable",
     [](CheckBrokenSetUp& t) {
         fs::remove(t.tree.CgiBin() / "zip");
         fs::copy_file("/usr/bin/zip", t.tree.CgiBin() / "zip");
         fs::permissions(t.tree.CgiBin() / "zip", fs::perms::owner_read | fs::perms::owner_write);
     },
     kLineArchiver, "FAILED", "not executable"},
    {"ArchiverFails",
     [](CheckBrokenSetUp& t) {
         fs::remove(t.tree.CgiBin() / "zip");
         WriteBytes(t.tree.CgiBin() / "zip", "#!/bin/sh\necho broken\nexit 3\n");
         fs::permissions(t.tree.CgiBin() / "zip", fs::perms::owner_all);
     },
     kLineArchiver, "FAILED", "-v ended with exit status 3"},
    {"LogFolderMissing", [](CheckBrokenSetUp& t) { fs::remove_all(t.tree.LogDir()); },
     kLineLogFolder, "warning", "missing; runs go unlogged"},
    {"SettingsFileMissing", [](CheckBrokenSetUp& t) { fs::remove(t.tree.SettingsFile()); },
     kLineSettingsFile, "FAILED", "missing"},
    {"KeyMissing",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings({{"PASS", ""}});
     },
     "setting PASS", "FAILED", "no record of PASS in the settings file"},
    {"ValueInPlainText",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings({{"DATABASE", "SlidePubCatalogue"}});
     },
     "setting DATABASE", "FAILED", "DATABASE does not decrypt"},
    {"ValueUnderAnotherKey",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings({{"LOGIN", EncryptSetting(t.db.Login(), "ANDERER")}});
     },
     "setting LOGIN", "FAILED", "LOGIN does not decrypt"},
    {"DataSourceNameTooLong",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings({{"DATABASE", CheckBrokenSetUp::Encrypted(std::string(35, 'D'))}});
     },
     "setting DATABASE", "FAILED", "the driver manager takes at most 32"},
    {"DataSourceDoesNotExist",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings({{"DATABASE", CheckBrokenSetUp::Encrypted("SlidePubNirgends")}});
     },
     kLineConnection, "FAILED", "SQL state IM002"},
    {"WrongPassword",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings({{"PASS", CheckBrokenSetUp::Encrypted("Falsch-Pass.17")}});
     },
     kLineConnection, "FAILED", "password authentication failed", "Falsch-Pass.17"},
    // The server names the login in its message; here the login is the
    // password.
    {"PasswordInTheDriversMessage",
     [](CheckBrokenSetUp& t) {
         const std::string secret = CheckBrokenSetUp::Encrypted("Geheim.Login-42");
         t.WriteSettings({{"LOGIN", secret}, {"PASS", secret}});
     },
     kLineConnection, "FAILED", "for user \"***\"", "Geheim.Login-42"},
    {"TableMissing",
     [](CheckBrokenSetUp& t) {
         t.WriteSettings(
             {{"DATABASE", CheckBrokenSetUp::Encrypted(PostgresTestDatabase::Get().EmptyDsn())}});
     },
     kLineCatalogueTable, "FAILED", "SQL state 42P01"},
    {"InsertRevoked", [](CheckBrokenSetUp& t) { t.UseLoginWithout("INSERT"); }, kLineRights,
     "FAILED", "the insert was refused: SQL state 42501"},
    // The installer goes on without the delete; so does the check.
    {"DeleteRevoked", [](CheckBrokenSetUp& t) { t.UseLoginWithout("DELETE"); }, kLineRights,
     "warning",
     "the delete was refused, the insert allowed; installations still succeed: SQL state 42501"},
    {"InstallationRunning",
     [](CheckBrokenSetUp& t) {
         t.heldLock = std::make_unique<FolderLock>();
         ASSERT_EQ(t.heldLock->TryTake(t.tree.Transfer().string()), FolderLock::Attempt::Taken);
     },
     kLineLock, "warning", "an installation is running now"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckBrokenSetUp, testing::ValuesIn(kBrokenCases),
                         testing_support::CaseLabel{"PostgreSQL_"});

// What an installation left, as the check and the troubleshooting guide's
// way back see it.
class CheckUnfinished : public CheckFixture {
  public:
    explicit CheckUnfinished(DatabaseEngine engine = DatabaseEngine::PostgreSQL)
        : CheckFixture(engine) {}

    std::string ArchiveLine(const std::string& name) const {
        return "archive Zusatzmodule/ExternePraesentationen/" + name + ".exc";
    }
    fs::path Archive(const std::string& name) const {
        return tree.Presentations() / (name + ".exc");
    }

    BinaryRun Install(const std::string& name, const std::string& licence) const {
        return tree.Run({"operator", name, licence, "001"}, db.OdbcEnvironment());
    }

    // The lines that did not pass.
    static std::vector<ReportLine> NotPassed(const BinaryRun& run) {
        std::vector<ReportLine> lines;
        for (const ReportLine& line : ReportLines(run.out))
            if (line.verdict != "ok") lines.push_back(line);
        return lines;
    }

    // The troubleshooting guide's way back from an archive without a row,
    // step by step, as an operator types it: in the transfer folder, unpack
    // the archive, remove the launcher page and the descriptor, delete the
    // archive and the picture; then run the installer again as before.
    BinaryRun FollowTheWayBack(const std::string& name, const std::string& licence) const {
        const std::string presentations = "../../Zusatzmodule/ExternePraesentationen/";
        const BinaryRun unzip =
            RunProgram("/usr/bin/unzip", {presentations + name + ".exc"}, tree.Transfer());
        EXPECT_EQ(unzip.exitStatus, 0) << unzip.out << unzip.err;
        const BinaryRun removeOwn =
            RunProgram("/bin/rm", {"start.html", "ExtPres.Orv"}, tree.Transfer());
        EXPECT_EQ(removeOwn.exitStatus, 0) << removeOwn.err;
        const BinaryRun removeOld =
            RunProgram("/bin/rm", {presentations + name + ".exc", presentations + name + ".gif"},
                       tree.Transfer());
        EXPECT_EQ(removeOld.exitStatus, 0) << removeOld.err;
        return Install(name, licence);
    }

    // A normal installation: the row with the archive's fingerprint, every
    // member as a first installation packs it - but the player script, which
    // came back patched and was patched again. A patch takes the first line
    // it matches, so a script that holds one of its lines twice has the
    // second one patched now too; nothing else may differ.
    void ExpectInstalled(const std::string& name, int layout) const {
        const std::string archive = ReadBytes(Archive(name));
        EXPECT_EQ(
            db.Query("SELECT TrdTcn FROM Ovsystem.O2006TrmDatei WHERE TrdTyp = 4 AND TrdNam = " +
                     SqlLiteral(name)),
            ReferenceFingerprint(name + ".exc", archive));
        EXPECT_TRUE(fs::is_regular_file(tree.Presentations() / (name + ".gif")));
        EXPECT_TRUE(fs::is_empty(tree.Transfer()));

        const std::vector<ExportFile> expected = ExpectedArchiveMembers(name, layout);
        const std::vector<ExportFile> members = ArchiveMembers(Archive(name));
        ASSERT_EQ(members.size(), expected.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            ASSERT_EQ(members[i].name, expected[i].name);
            if (members[i].name != PlayerScriptName(name, layout)) {
                EXPECT_EQ(members[i].bytes, expected[i].bytes) << members[i].name;
                continue;
            }
            const std::vector<std::string> got = Lines(members[i].bytes),
                                           want = Lines(expected[i].bytes);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t line = 0; line < got.size(); ++line) {
                if (got[line] == want[line]) continue;
                EXPECT_EQ(want[line], "\t\t\tEndShow()");
                EXPECT_EQ(got[line], "\t\t\tGoToFirst()");
            }
        }
    }

  private:
    static std::vector<std::string> Lines(const std::string& bytes) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
            lines.push_back(bytes.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
};

struct UnfinishedCase {
    const char* label;
    int layout;
    // Leaves the presentation packed, its archive without a row.
    std::function<void(CheckUnfinished&, const std::string& name)> leaveUnfinished;
};

void PrintTo(const UnfinishedCase& c, std::ostream* out) {
    *out << c.label;
}

class CheckUnfinishedInstallation : public testing::TestWithParam<UnfinishedCase>,
                                    public CheckUnfinished {
  protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { CleanUp(); }
};

TEST_P(CheckUnfinishedInstallation, IsNamedAndTheWayBackEndsInANormalInstallation) {
    const std::string name = "Halb Fertig";
    PlaceExport(tree.Transfer(), name, GetParam().layout);
    GetParam().leaveUnfinished(*this, name);
    ASSERT_TRUE(fs::is_regular_file(Archive(name)));
    ASSERT_EQ(db.Query("SELECT count(*) FROM Ovsystem.O2006TrmDatei WHERE TrdTyp = 4"), "0");

    const BinaryRun found = Check();
    EXPECT_EQ(found.exitStatus, 1) << found.out;
    const std::vector<ReportLine> notPassed = NotPassed(found);
    ASSERT_EQ(notPassed.size(), 1u) << found.out;
    EXPECT_EQ(notPassed[0].verdict, "FAILED");
    EXPECT_EQ(notPassed[0].text,
              ArchiveLine(name) +
                  ": no catalogue row: an installation that did not finish (see the way back "
                  "in troubleshooting.md)");

    const BinaryRun again = FollowTheWayBack(name, "12345");
    EXPECT_EQ(again.exitStatus, 0) << again.out << tree.ReadLog();
    ExpectInstalled(name, GetParam().layout);
    const BinaryRun clean = Check();
    EXPECT_EQ(clean.exitStatus, 0) << clean.out;
    EXPECT_TRUE(NotPassed(clean).empty()) << clean.out;
}

const UnfinishedCase kUnfinishedCases[] = {
    // The login may not insert: the archive is made, its row refused.
    {"RegistrationRefused", kExportLayout2003,
     [](CheckUnfinished& t, const std::string& name) {
         t.db.CreateLoginRole(kOwnLogin, kOwnPassword);
         t.db.RevokeRight("INSERT", kOwnLogin);
         ConnectionValues login = t.db.Settings();
         login.Login = kOwnLogin;
         login.Password = kOwnPassword;
         WriteConnectionSettings(t.tree.SettingsFile(), login);
         EXPECT_NE(t.Install(name, "12345").exitStatus, 0);
         EXPECT_NE(t.tree.ReadLog().find("Fehler beim Eintragen in Datenbank"), std::string::npos)
             << t.tree.ReadLog();
         // The cause put right, as the troubleshooting guide says first.
         WriteConnectionSettings(t.tree.SettingsFile(), t.db.Settings());
     }},
    // Killed after its archiver and picture, before its registration: what
    // is left is an installation whose row never came.
    {"KilledBeforeRegistration", kExportLayout2000,
     [](CheckUnfinished& t, const std::string& name) {
         ASSERT_EQ(t.Install(name, "12345").exitStatus, 0) << t.tree.ReadLog();
         t.db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdNam = " + SqlLiteral(name));
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, CheckUnfinishedInstallation, testing::ValuesIn(kUnfinishedCases),
                         testing_support::CaseLabel{"PostgreSQL_"});

class CheckAudit : public testing::TestWithParam<DatabaseEngine>, public CheckUnfinished {
  protected:
    CheckAudit() : CheckUnfinished(GetParam()) {}
    void SetUp() override { Prepare(); }
    void TearDown() override { CleanUp(); }
};

// One archive per name serves every licence and client; installing the name
// for a second one repacks it under the first one's row.
TEST_P(CheckAudit, FindsFingerprintsTheirArchiveNoLongerGives) {
    const std::string name = "Geteilt";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    ASSERT_EQ(Install(name, "11111").exitStatus, 0) << tree.ReadLog();
    // The second licence's export saved later, as it would be.
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    for (const auto& entry : fs::recursive_directory_iterator(tree.Transfer()))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() + std::chrono::hours(1));
    ASSERT_EQ(Install(name, "22222").exitStatus, 0) << tree.ReadLog();
    const std::string stale =
        db.Query("SELECT TrdTcn FROM Ovsystem.O2006TrmDatei WHERE TrdTyp = 4 AND TrdLiz = '11111'");
    const std::string now = ReferenceFingerprint(name + ".exc", ReadBytes(Archive(name)));
    ASSERT_NE(stale, now);

    // Without --audit no archive is read.
    EXPECT_EQ(Check().exitStatus, 0);

    BinaryRun audit = Check({}, {"--audit"});
    EXPECT_EQ(audit.exitStatus, 1) << audit.out;
    std::vector<ReportLine> notPassed = NotPassed(audit);
    ASSERT_EQ(notPassed.size(), 1u) << audit.out;
    EXPECT_EQ(notPassed[0].verdict, "FAILED");
    EXPECT_EQ(notPassed[0].text,
              "catalogue row 'Geteilt' (licence '11111', client '001'): the row holds '" + stale +
                  "', its archive Zusatzmodule/ExternePraesentationen/Geteilt.exc gives " + now +
                  "; the row of licence '22222', client '001' matches it: installing the name "
                  "for a second licence or client repacked the shared archive");

    // Cut short, the archive matches no row any more.
    fs::resize_file(Archive(name), fs::file_size(Archive(name)) / 2);
    const std::string truncated = ReferenceFingerprint(name + ".exc", ReadBytes(Archive(name)));
    audit = Check({}, {"--audit"});
    EXPECT_EQ(audit.exitStatus, 1) << audit.out;
    notPassed = NotPassed(audit);
    ASSERT_EQ(notPassed.size(), 2u) << audit.out;
    for (const ReportLine& line : notPassed) {
        EXPECT_EQ(line.verdict, "FAILED");
        EXPECT_NE(line.text.find("gives " + truncated +
                                 "; the archive is shared with the name's rows for other "
                                 "licences or clients"),
                  std::string::npos)
            << line.text;
    }
}

// A row whose archive is gone is named with the archive it misses.
TEST_P(CheckAudit, NamesARowWithoutItsArchive) {
    const std::string name = "Verloren";
    PlaceExport(tree.Transfer(), name, kExportLayout2003);
    ASSERT_EQ(Install(name, "12345").exitStatus, 0) << tree.ReadLog();
    fs::remove(Archive(name));

    const BinaryRun run = Check({}, {"--audit"});
    EXPECT_EQ(run.exitStatus, 1) << run.out;
    const std::vector<ReportLine> notPassed = NotPassed(run);
    ASSERT_EQ(notPassed.size(), 1u) << run.out;
    EXPECT_EQ(notPassed[0].text,
              "catalogue row 'Verloren' (licence '12345', client '001'): its archive "
              "Zusatzmodule/ExternePraesentationen/Verloren.exc is missing");
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckAudit, testing::ValuesIn(kDatabaseEngines), EngineTestName);

// Started anywhere but two levels below a product's base folder, the check
// says that the working directory is the likely mistake.
struct WrongDirCase {
    const char* label;
    std::function<fs::path(const ProductTree&)> dir;
    std::function<std::string(const ProductTree&)> hint;
};

void PrintTo(const WrongDirCase& c, std::ostream* out) {
    *out << c.label;
}

class CheckInWrongDirectory : public testing::TestWithParam<WrongDirCase> {};

TEST_P(CheckInWrongDirectory, SaysTheWorkingDirectoryIsTheLikelyMistake) {
    ProductTree tree;
    const fs::path dir = GetParam().dir(tree);
    fs::create_directories(dir);
    const BinaryRun run = RunProgram(kCheckTool, {dir.string()}, "/");
    EXPECT_EQ(run.exitStatus, 1) << run.out;
    const std::vector<ReportLine> lines = ReportLines(run.out);
    const auto folders = std::find_if(lines.begin(), lines.end(), [](const ReportLine& line) {
        return LineIs(line, kLineProductFolders);
    });
    ASSERT_NE(folders, lines.end()) << run.out;
    EXPECT_EQ(folders->verdict, "FAILED");
    EXPECT_NE(folders->text.find(GetParam().hint(tree)), std::string::npos) << folders->text;
}

INSTANTIATE_TEST_SUITE_P(
    Dirs, CheckInWrongDirectory,
    testing::Values(
        WrongDirCase{"BaseFolder", [](const ProductTree& t) { return t.Base(); },
                     [](const ProductTree& t) {
                         return t.Base().string() + " looks like the product's base folder";
                     }},
        WrongDirCase{"OneBelowBase", [](const ProductTree& t) { return t.Base() / "Module"; },
                     [](const ProductTree& t) {
                         return t.Base().string() + " looks like the product's base folder";
                     }},
        WrongDirCase{"NoProductAround",
                     [](const ProductTree& t) { return t.WorkDir() / "a" / "b" / "c"; },
                     [](const ProductTree&) {
                         return std::string(
                             "none of them lies two levels above the working directory: the "
                             "working directory is likely the mistake");
                     }}),
    testing_support::CaseLabel{});

struct UsageCase {
    const char* label;
    std::vector<std::string> args;
    int exitStatus;
    bool usageOnStdout;
    const char* error;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.label;
}

class CheckUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CheckUsage, HelpOnStandardOutputWrongUsageOnStandardError) {
    const UsageCase& c = GetParam();
    TempFolder folder;
    const BinaryRun run = RunProgram(kCheckTool, c.args, folder.Path());
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    const std::string usage = "usage: slidepub-check [--audit] [DIR]\n";
    const std::string& withUsage = c.usageOnStdout ? run.out : run.err;
    const std::string& other = c.usageOnStdout ? run.err : run.out;
    EXPECT_EQ(withUsage.find(std::string(c.error) + usage), 0u) << withUsage;
    EXPECT_EQ(other, "");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CheckUsage,
    testing::Values(
        UsageCase{"Help", {"--help"}, 0, true, ""},
        UsageCase{"HelpAfterDir", {"dir", "-h"}, 0, true, ""},
        UsageCase{"UnknownOption", {"-v"}, 2, false, "slidepub-check: unknown option '-v'\n"},
        UsageCase{"TwoDirs", {"a", "b"}, 2, false, "slidepub-check: more than one DIR\n"},
        UsageCase{"TwoDirsAfterOptionsEnd",
                  {"--", "a", "-b"},
                  2,
                  false,
                  "slidepub-check: more than one DIR\n"}),
    testing_support::CaseLabel{});

}  // namespace
