#include "support/test_database.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "settings/settings_cipher.h"
#include "support/product_tree.h"
#include "support/test_database_engines.h"
#include "support/test_database_state.h"

namespace testing_support {

std::filesystem::path TestDatabaseStateDirectory(const char* environmentVariable,
                                                 const char* folderName) {
    if (const char* dir = std::getenv(environmentVariable); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::path(SLIDEPUB_BUILD_DIR) / folderName;
}

std::filesystem::path TestDatabaseScript(const char* name) {
    return std::filesystem::path(SLIDEPUB_SOURCE_DIR) / "tests" / "support" / "testdb" / name;
}

TestDatabaseState ReadTestDatabaseState(const std::filesystem::path& stateDir,
                                        const char* scriptName, const char* fixture) {
    const std::filesystem::path file = stateDir / "testdb.env";
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(
            "the test database is not there: " + file.string() +
            " is missing. Tests using it need the CTest fixture " + fixture +
            ", or start it by hand: " + TestDatabaseScript(scriptName).string() + " start " +
            stateDir.string());
    TestDatabaseState values;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string RequiredState(const TestDatabaseState& values, const std::string& key) {
    auto found = values.find(key);
    if (found == values.end() || found->second.empty())
        throw std::runtime_error("the test database's state file lacks " + key);
    return found->second;
}

std::string EngineName(DatabaseEngine engine) {
    switch (engine) {
        case DatabaseEngine::PostgreSQL:
            return "PostgreSQL";
        case DatabaseEngine::MariaDB:
            return "MariaDB";
        case DatabaseEngine::SQLite:
            return "SQLite";
    }
    return "?";
}

void PrintTo(DatabaseEngine engine, std::ostream* out) {
    *out << EngineName(engine);
}

std::string EngineTestName(const ::testing::TestParamInfo<DatabaseEngine>& info) {
    return EngineName(info.param);
}

bool EngineHasLogins(DatabaseEngine engine) {
    return engine != DatabaseEngine::SQLite;
}

const TestDatabase& TestDatabase::Get(DatabaseEngine engine) {
    if (engine == DatabaseEngine::PostgreSQL) return PostgresTestDatabase::Get();
    return OtherEngineTestDatabase(engine);
}

const PostgresTestDatabase& TestDatabase::Get() {
    return PostgresTestDatabase::Get();
}

void TestDatabase::TakeCommonState(const std::filesystem::path& stateDir,
                                   const std::map<std::string, std::string>& values) {
    stateDir_ = stateDir;
    dsn_ = RequiredState(values, "SLIDEPUB_TESTDB_DSN");
    login_ = RequiredState(values, "SLIDEPUB_TESTDB_LOGIN");
    password_ = RequiredState(values, "SLIDEPUB_TESTDB_PASSWORD");
    odbcSysIni_ = RequiredState(values, "ODBCSYSINI");
    odbcIni_ = RequiredState(values, "ODBCINI");
}

void TestDatabase::CheckAnswers() const {
    SqlRun probe = RunSql("SELECT 1");
    if (!probe.ok || probe.out != "1\n")
        throw std::runtime_error("the " + EngineName(engine_) +
                                 " test database does not answer (state in " + stateDir_.string() +
                                 "): " + probe.out + probe.err);
}

std::vector<std::string> TestDatabase::OdbcEnvironment() const {
    return {"ODBCSYSINI=" + odbcSysIni_.string(), "ODBCINI=" + odbcIni_.string()};
}

std::string TestDatabase::Query(std::string_view sql) const {
    SqlRun run = RunSql(sql);
    if (!run.ok)
        throw std::runtime_error("SQL on " + EngineName(engine_) + " failed on \"" +
                                 std::string(sql) + "\": " + run.err + run.out);
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return run.out;
}

std::vector<std::string> TestDatabase::CatalogueRows() const {
    const std::string out = Query(
        "SELECT TrdNam || '|' || TrdTxt || '|' || TrdArt || '|' || TrdTyp || '|' || TrdVer || "
        "'|' || TrdTcn || '|' || TrdLiz || '|' || TrdMnd FROM Ovsystem.O2006TrmDatei");
    std::vector<std::string> rows;
    for (std::size_t at = 0; !out.empty() && at <= out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        rows.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

ConnectionValues TestDatabase::Settings() const {
    return ConnectionValues{login_, password_, EngineName(engine_), dsn_};
}

const PostgresTestDatabase& PostgresTestDatabase::Get() {
    static std::unique_ptr<PostgresTestDatabase> instance;
    if (instance) return *instance;

    std::unique_ptr<PostgresTestDatabase> database(new PostgresTestDatabase());
    const std::filesystem::path stateDir =
        TestDatabaseStateDirectory("SLIDEPUB_TESTDB_DIR", "testdb");
    auto values = ReadTestDatabaseState(stateDir, "testdb.sh", "catalogue_db");
    database->TakeCommonState(stateDir, values);
    database->emptyDsn_ = RequiredState(values, "SLIDEPUB_TESTDB_EMPTY_DSN");
    database->rawDsn_ = RequiredState(values, "SLIDEPUB_TESTDB_RAW_DSN");
    database->utf8Dsn_ = RequiredState(values, "SLIDEPUB_TESTDB_UTF8_DSN");
    database->host_ = RequiredState(values, "SLIDEPUB_TESTDB_HOST");
    database->port_ = std::stoi(RequiredState(values, "SLIDEPUB_TESTDB_PORT"));
    database->database_ = RequiredState(values, "SLIDEPUB_TESTDB_DATABASE");
    database->emptyDatabase_ = RequiredState(values, "SLIDEPUB_TESTDB_EMPTY_DATABASE");
    database->superuser_ = RequiredState(values, "SLIDEPUB_TESTDB_SUPERUSER");
    database->socketDir_ = RequiredState(values, "SLIDEPUB_TESTDB_SOCKET_DIR");
    database->pgBin_ = RequiredState(values, "SLIDEPUB_TESTDB_PG_BIN");
    database->CheckAnswers();
    instance = std::move(database);
    return *instance;
}

std::string PostgresTestDatabase::Query(std::string_view sql, std::string_view database) const {
    SqlRun run = RunSql(sql, database);
    if (!run.ok)
        throw std::runtime_error("psql failed on \"" + std::string(sql) + "\": " + run.err);
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return run.out;
}

ConnectionValues PostgresTestDatabase::SettingsWithoutCatalogue() const {
    return ConnectionValues{login_, password_, EngineName(engine_), emptyDsn_};
}

namespace {

// Changes to the table's rights from tests running side by side would meet
// in its access list, which PostgreSQL then refuses ("tuple concurrently
// updated"): each takes this lock first, for its transaction (psql runs the
// statements of one call in one transaction).
constexpr char kRightsLock[] = "DO $$ BEGIN PERFORM pg_advisory_xact_lock(2006); END $$;";

}  // namespace

void PostgresTestDatabase::CreateLoginRole(std::string_view name, std::string_view password) const {
    std::string role(name);
    Query(std::string(kRightsLock) +
          "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = " + SqlLiteral(role) +
          ") THEN DROP OWNED BY " + role + "; DROP ROLE " + role + "; END IF; END $$;" +
          "CREATE ROLE " + role + " LOGIN PASSWORD " + SqlLiteral(password) + ";" +
          "GRANT USAGE ON SCHEMA Ovsystem TO " + role + ";" +
          "GRANT SELECT, INSERT, DELETE ON Ovsystem.O2006TrmDatei TO " + role + ";");
}

void PostgresTestDatabase::RevokeRight(std::string_view right, std::string_view login) const {
    Query(std::string(kRightsLock) + "REVOKE " + std::string(right) +
          " ON Ovsystem.O2006TrmDatei FROM " + std::string(login));
}

void PostgresTestDatabase::StopServer() const {
    BinaryRun run = RunProgram(
        "/bin/bash",
        {TestDatabaseScript("testdb.sh").string(), "pg_ctl", stateDir_.string(), "stop"}, "/");
    if (run.exitStatus != 0)
        throw std::runtime_error("stopping the test database failed: " + run.err);
}

void PostgresTestDatabase::StartServer() const {
    BinaryRun run = RunProgram(
        "/bin/bash",
        {TestDatabaseScript("testdb.sh").string(), "pg_ctl", stateDir_.string(), "start"}, "/");
    if (run.exitStatus != 0)
        throw std::runtime_error("starting the test database failed: " + run.err);
}

void WriteConnectionSettings(const std::filesystem::path& file, const ConnectionValues& settings) {
    std::string content;
    for (const auto& [key, value] :
         {std::pair<const char*, const std::string&>{"LOGIN", settings.Login},
          {"PASS", settings.Password},
          {"DB_SYSTEM", settings.DbSystem},
          {"DATABASE", settings.Database}}) {
        content += ";DB;\r\n1;";
        content += key;
        content += ";" + EncryptSetting(value, kSettingsKey) + "\r\n";
    }
    WriteBytes(file, content);
}

std::string SqlLiteral(std::string_view value) {
    std::string literal = "'";
    for (char c : value) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    return literal + "'";
}

}  // namespace testing_support
