// slidepub-check as an operator runs it: the real program in a temporary
// product tree with the real archiver, against the catalogue's engines. A
// good set-up passes every check; each broken one fails its own line and no
// other, naming the cause. Every run leaves the catalogue's rows as they
// were, so the tests run alone (RUN_SERIAL).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_lock.h"
#include "settings/settings_cipher.h"
#include "support/product_tree.h"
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
constexpr char kLineLock[] = "transfer folder's lock";
constexpr int kChecks = 17;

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
    const char* clientEncoding;  // as its test data source names it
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
    }

    // The check in the working directory, as the user it runs as. A run that
    // waits for anything is stopped by the guard and fails its test.
    BinaryRun Check(const std::string& user = {}) const {
        StartOptions options;
        options.extraEnvironment = db.OdbcEnvironment();
        options.killAfterSeconds = 60;
        options.runAsUser = user;
        return StartedProgram(kCheckTool, {}, tree.WorkDir(), options).Wait();
    }

    // A row of another presentation, so that "as before" is not trivially
    // an empty catalogue.
    void AddBystanderRow() const {
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdNam = 'Check Nachbar'");
        db.Query(
            "INSERT INTO Ovsystem.O2006TrmDatei VALUES ('Check Nachbar', 'Check Nachbar', 1, 4, "
            "' ', 'ALT', '12345', '001')");
    }
    void RemoveBystanderRow() const {
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdNam = 'Check Nachbar'");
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
    void TearDown() override { RemoveBystanderRow(); }
};

TEST_P(CheckGoodSetUp, PassesEveryCheckAndLeavesEverythingAsItWas) {
    const std::vector<std::string> rowsBefore = db.CatalogueRows();
    const BinaryRun run = Check();

    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<ReportLine> lines = ReportLines(run.out);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kChecks)) << run.out;
    for (const ReportLine& line : lines) EXPECT_EQ(line.verdict, "ok") << line.text;
    EXPECT_EQ(LastLine(run.out), "17 checks: 17 ok, 0 warning, 0 FAILED, 0 skipped");
    const auto encoding = std::find_if(lines.begin(), lines.end(), [](const ReportLine& line) {
        return LineIs(line, kLineClientEncoding);
    });
    ASSERT_NE(encoding, lines.end()) << run.out;
    EXPECT_EQ(encoding->text, std::string(kLineClientEncoding) + ": " + GetParam().clientEncoding);
    EXPECT_EQ(run.out.find(db.Password()), std::string::npos) << run.out;

    EXPECT_EQ(db.CatalogueRows(), rowsBefore);
    // The probe files are gone, and no log was started.
    for (const fs::path& folder : {tree.Transfer(), tree.Presentations(), tree.LogDir()}) {
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename(), "_Eigene.gif") << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CheckGoodSetUp,
    testing::Values(Engine{"PostgreSQL", DatabaseEngine::PostgreSQL, "WIN1252"},
                    Engine{"MariaDB", DatabaseEngine::MariaDB, "latin1"},
                    Engine{"SQLite", DatabaseEngine::SQLite, "UTF-8"}),
    [](const testing::TestParamInfo<Engine>& info) { return std::string(info.param.label); });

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
        const ConnectionSettings usual = db.Settings();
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

  protected:
    void SetUp() override {
        Prepare();
        AddBystanderRow();
    }
    void TearDown() override { RemoveBystanderRow(); }

    // The tree as an unprivileged user finds it: the transfer folder its
    // own, but without the right to write in it. Root writes wherever it
    // likes, so root's check runs as that user.
    std::string TakeAwayWriteRight() const {
        fs::permissions(tree.Transfer(), fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        if (geteuid() != 0) return {};
        const std::string user = "nobody";
        for (const auto& entry : fs::recursive_directory_iterator(tree.Base()))
            ChangeOwner(entry.path(), user);
        ChangeOwner(tree.Base(), user);
        return user;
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
    {"DeleteRevoked", [](CheckBrokenSetUp& t) { t.UseLoginWithout("DELETE"); }, kLineRights,
     "FAILED", "the delete was refused: SQL state 42501"},
    {"InstallationRunning",
     [](CheckBrokenSetUp& t) {
         t.heldLock = std::make_unique<FolderLock>();
         ASSERT_EQ(t.heldLock->TryTake(t.tree.Transfer().string()), FolderLock::Attempt::Taken);
     },
     kLineLock, "warning", "an installation is running now"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckBrokenSetUp, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return "PostgreSQL_" + std::string(info.param.label);
                         });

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
    const std::string usage = "usage: slidepub-check [DIR]\n";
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
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.label); });

}  // namespace
