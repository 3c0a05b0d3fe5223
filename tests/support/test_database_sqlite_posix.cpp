// The embedded SQLite catalogue of tests/support/testdb/testdb-sqlite.sh.
#include <memory>
#include <stdexcept>

#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_database_engines.h"
#include "support/test_database_state.h"

namespace testing_support {

namespace {

class SqliteTestDatabase : public TestDatabase {
  public:
    SqliteTestDatabase() : TestDatabase(DatabaseEngine::SQLite) {
        const std::filesystem::path stateDir =
            TestDatabaseStateDirectory("SLIDEPUB_TESTDB_SQLITE_DIR", "testdb-sqlite");
        auto values = ReadTestDatabaseState(stateDir, "testdb-sqlite.sh", "catalogue_db_sqlite");
        TakeCommonState(stateDir, values);
        emptyDsn_ = RequiredState(values, "SLIDEPUB_TESTDB_EMPTY_DSN");
        catalogue_ = RequiredState(values, "SLIDEPUB_TESTDB_CATALOGUE");
        shell_ = RequiredState(values, "SLIDEPUB_TESTDB_SQLITE3");
        CheckAnswers();
    }

    ConnectionValues SettingsWithoutCatalogue() const override {
        return ConnectionValues{login_, password_, EngineName(engine_), emptyDsn_};
    }

    // The shell opens an empty database and attaches the catalogue as
    // Ovsystem, which is the name the project's extension gives it in the
    // installer's connection (the shell does not load the extension: in a
    // sanitizer build it is instrumented, the shell is not).
    SqlRun RunSql(std::string_view sql) const override {
        BinaryRun run = RunProgram(
            shell_,
            {"-batch", "-bail", "-noheader", "-list", "-separator", "|", "-cmd", ".timeout 60000",
             "-cmd", "ATTACH DATABASE " + SqlLiteral(catalogue_.string()) + " AS Ovsystem",
             ":memory:", std::string(sql)},
            "/");
        return SqlRun{run.exitStatus == 0, run.out, run.err};
    }

    std::string StoredText(std::string_view windows1252) const override {
        return std::string(windows1252);
    }

    void CreateLoginRole(std::string_view, std::string_view) const override {
        throw std::logic_error("SQLite has no logins");
    }
    void RevokeRight(std::string_view, std::string_view) const override {
        throw std::logic_error("SQLite has no rights");
    }

    // With NoCreat=1 the data source refuses to connect to a missing file.
    void StopServer() const override { std::filesystem::rename(catalogue_, Away()); }
    void StartServer() const override { std::filesystem::rename(Away(), catalogue_); }

  private:
    std::filesystem::path Away() const {
        std::filesystem::path away = catalogue_;
        return away += ".away";
    }

    std::string emptyDsn_;
    std::filesystem::path catalogue_, shell_;
};

}  // namespace

std::unique_ptr<TestDatabase> OpenSqliteTestDatabase() {
    return std::make_unique<SqliteTestDatabase>();
}

}  // namespace testing_support
