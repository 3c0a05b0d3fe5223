#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The database engines that the catalogue is tested on.
enum class DatabaseEngine { PostgreSQL, MariaDB, SQLite };

// "PostgreSQL", "MariaDB" or "SQLite".
std::string EngineName(DatabaseEngine engine);

// Names the engine in GoogleTest's messages and test lists.
void PrintTo(DatabaseEngine engine, std::ostream* out);

// Every engine, for tests parameterised over them:
//   INSTANTIATE_TEST_SUITE_P(Engines, X, ::testing::ValuesIn(kDatabaseEngines), EngineTestName);
inline constexpr DatabaseEngine kDatabaseEngines[] = {
    DatabaseEngine::PostgreSQL, DatabaseEngine::MariaDB, DatabaseEngine::SQLite};

// The engine's name as the test's name, which slidepub_add_engine_tests
// reads to give the test its engine's fixture.
std::string EngineTestName(const ::testing::TestParamInfo<DatabaseEngine>& info);

// Whether the engine has logins and rights; SQLite has neither.
bool EngineHasLogins(DatabaseEngine engine);

class PostgresTestDatabase;

// The four connection values that the installer reads from the product's
// settings file.
struct ConnectionValues {
    std::string Login;     // "LOGIN"
    std::string Password;  // "PASS"
    std::string DbSystem;  // "DB_SYSTEM", shown in messages only
    std::string Database;  // "DATABASE": the ODBC data-source name
};

// Writes a settings file holding the four values, encrypted as the product
// stores them, one record each (heading ";DB;", entry "1;KEY;HEX", CR LF).
void WriteConnectionSettings(const std::filesystem::path& file, const ConnectionValues& settings);

// What the superuser's SQL client left after one call.
struct SqlRun {
    bool ok = false;  // the client ended with status 0
    std::string out;  // rows, one a line, fields separated by "|"
    std::string err;
};

// A throwaway catalogue database of the tests, with the product's table
// Ovsystem.O2006TrmDatei, reached through unixODBC with private driver and
// data-source files (nothing system-wide). A CTest fixture prepares each
// engine once per ctest run; a test needing one sets FIXTURES_REQUIRED:
//
//   PostgreSQL  catalogue_db          tests/support/testdb/testdb.sh
//   MariaDB     catalogue_db_mariadb  tests/support/testdb/testdb-mariadb.sh
//   SQLite      catalogue_db_sqlite   tests/support/testdb/testdb-sqlite.sh
//
// (slidepub_add_engine_tests in tests/CMakeLists.txt does that per engine.)
// Tests share each database and may run in parallel: use rows with names of
// your own, and never change what others rely on (the shared login's rights,
// the table) - create a login of your own for that.
class TestDatabase {
  public:
    // Reads what the fixture's script left and checks that the database
    // answers. Throws std::runtime_error with the reason otherwise, so a test
    // needing it fails loudly instead of being skipped. Under Wine only
    // PostgreSQL is there.
    static const TestDatabase& Get(DatabaseEngine engine);
    // PostgreSQL, with what only it offers.
    static const PostgresTestDatabase& Get();

    virtual ~TestDatabase() = default;

    DatabaseEngine Engine() const { return engine_; }

    // The catalogue's data source and a login with SELECT, INSERT and DELETE
    // on the table (SQLite takes any login).
    const std::string& Dsn() const { return dsn_; }
    const std::string& Login() const { return login_; }
    const std::string& Password() const { return password_; }

    // Login, password and data source of the catalogue, DB_SYSTEM the
    // engine's name, for WriteConnectionSettings.
    ConnectionValues Settings() const;

    // A login and data source on which the existence query cannot run: on
    // PostgreSQL a database without the table, in SQLite a file without it,
    // on MariaDB (where the statements name the schema, so no other database
    // hides the table) a login without any right on it.
    virtual ConnectionValues SettingsWithoutCatalogue() const = 0;

    // The private driver and data-source files: ODBCSYSINI (the folder of
    // odbcinst.ini and odbc.ini) and ODBCINI (odbc.ini).
    const std::filesystem::path& OdbcSysIni() const { return odbcSysIni_; }
    const std::filesystem::path& OdbcIni() const { return odbcIni_; }

    // "ODBCSYSINI=...", "ODBCINI=..." for a child process (ProductTree::Run).
    std::vector<std::string> OdbcEnvironment() const;

    // Points this process's driver manager at the private files; call before
    // the first ODBC call of the process. Under Wine it only checks that the
    // process was started with them (test_database_win32.cpp).
    void UseOdbcConfiguration() const;

    // Runs SQL as the superuser: psql over the server's socket, the mariadb
    // client over the server's socket, the sqlite3 shell on the file. The
    // same SQL works on every engine as long as it keeps to what they share:
    // the table as Ovsystem.O2006TrmDatei, text literals with single quotes
    // doubled (SqlLiteral; MariaDB's session reads backslashes as ordinary
    // characters), "||" for concatenation. Texts as StoredText gives them.
    // Under Wine (PostgreSQL only): through ODBC as Login(), texts in
    // Windows-1252.
    virtual SqlRun RunSql(std::string_view sql) const = 0;

    // The same; throws std::runtime_error when the client fails. Returns the
    // output without its last line end.
    std::string Query(std::string_view sql) const;

    // Every row of the catalogue table, all columns joined by "|", sorted:
    // what a test compares before and after a run to see that nothing else
    // changed.
    std::vector<std::string> CatalogueRows() const;

    // A Windows-1252 text of the installer as the catalogue holds it and
    // RunSql shows it: UTF-8 on PostgreSQL and MariaDB, whose data sources
    // convert from Windows-1252; the very bytes in SQLite, whose driver
    // stores ANSI texts unconverted outside Windows.
    virtual std::string StoredText(std::string_view windows1252) const = 0;

    // SQLite has no logins and no rights: HasLogins() is false there, and the
    // two functions below throw.
    bool HasLogins() const { return EngineHasLogins(engine_); }
    // A further login with the same rights as Login(), created afresh.
    virtual void CreateLoginRole(std::string_view name, std::string_view password) const = 0;
    // Takes one of the login's rights on the table away ("INSERT", "DELETE").
    virtual void RevokeRight(std::string_view right, std::string_view login) const = 0;

    // Stops the server or starts it again (same data, same port); in SQLite
    // the database file goes away and comes back. Affects every test running
    // at the same time: only for tests with RUN_SERIAL.
    virtual void StopServer() const = 0;
    virtual void StartServer() const = 0;

  protected:
    explicit TestDatabase(DatabaseEngine engine) : engine_(engine) {}

    // Takes what every engine's state file holds: data source, login and the
    // ODBC files.
    void TakeCommonState(const std::filesystem::path& stateDir,
                         const std::map<std::string, std::string>& values);
    // Throws when the database does not answer the superuser.
    void CheckAnswers() const;

    DatabaseEngine engine_;
    std::filesystem::path stateDir_;
    std::string dsn_, login_, password_;
    std::filesystem::path odbcSysIni_, odbcIni_;
};

// PostgreSQL's database, with what only it offers: a second database
// without the table on the same server, and a second data source.
class PostgresTestDatabase : public TestDatabase {
  public:
    static const PostgresTestDatabase& Get();

    const std::string& EmptyDsn() const { return emptyDsn_; }  // database without the table
    // The catalogue database with psqlODBC's rollback level 0: a failed
    // statement leaves the transaction aborted, as the server has it.
    const std::string& RawDsn() const { return rawDsn_; }
    // The catalogue database with client encoding UTF8 instead of WIN1252.
    const std::string& Utf8Dsn() const { return utf8Dsn_; }
    const std::string& Host() const { return host_; }  // loopback address for TCP clients
    int Port() const { return port_; }
    const std::string& Database() const { return database_; }
    const std::string& EmptyDatabase() const { return emptyDatabase_; }

    // In the catalogue database unless another is named. Client encoding
    // UTF8. Under Wine: through ODBC as Login(), texts in Windows-1252.
    SqlRun RunSql(std::string_view sql) const override { return RunSql(sql, {}); }
    SqlRun RunSql(std::string_view sql, std::string_view database) const;
    using TestDatabase::Query;
    std::string Query(std::string_view sql, std::string_view database) const;

    ConnectionValues SettingsWithoutCatalogue() const override;
    std::string StoredText(std::string_view windows1252) const override;
    void CreateLoginRole(std::string_view name, std::string_view password) const override;
    void RevokeRight(std::string_view right, std::string_view login) const override;
    void StopServer() const override;
    void StartServer() const override;

  private:
    PostgresTestDatabase() : TestDatabase(DatabaseEngine::PostgreSQL) {}

    std::string emptyDsn_, rawDsn_, utf8Dsn_, host_, database_, emptyDatabase_, superuser_;
    int port_ = 0;
    std::filesystem::path socketDir_, pgBin_;
};

// The value as an SQL text literal, single quotes doubled, for test SQL.
std::string SqlLiteral(std::string_view value);

// The bytes of a Windows-1252 text as UTF-8 (by glibc's iconv: POSIX
// builds only). The five bytes that Windows-1252 leaves undefined become
// the C1 controls of their numbers.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace testing_support
