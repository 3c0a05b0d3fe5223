// The throwaway MariaDB server of tests/support/testdb/testdb-mariadb.sh.
#include <memory>
#include <stdexcept>

#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_database_engines.h"
#include "support/test_database_state.h"

namespace testing_support {

namespace {

class MariaDbTestDatabase : public TestDatabase {
  public:
    MariaDbTestDatabase() : TestDatabase(DatabaseEngine::MariaDB) {
        const std::filesystem::path stateDir =
            TestDatabaseStateDirectory("SLIDEPUB_TESTDB_MARIADB_DIR", "testdb-mariadb");
        auto values = ReadTestDatabaseState(stateDir, "testdb-mariadb.sh", "catalogue_db_mariadb");
        TakeCommonState(stateDir, values);
        noRightsLogin_ = RequiredState(values, "SLIDEPUB_TESTDB_NO_RIGHTS_LOGIN");
        noRightsPassword_ = RequiredState(values, "SLIDEPUB_TESTDB_NO_RIGHTS_PASSWORD");
        host_ = RequiredState(values, "SLIDEPUB_TESTDB_HOST");
        socket_ = RequiredState(values, "SLIDEPUB_TESTDB_SOCKET");
        client_ = RequiredState(values, "SLIDEPUB_TESTDB_MARIADB_CLIENT");
        CheckAnswers();
    }

    ConnectionValues SettingsWithoutCatalogue() const override {
        return ConnectionValues{noRightsLogin_, noRightsPassword_, EngineName(engine_), dsn_};
    }

    // Root over the socket, no option files read. The session takes "||" as
    // concatenation and backslashes as ordinary characters, as the other
    // engines do; the client prints raw fields, separated by tabs, which
    // become "|".
    SqlRun RunSql(std::string_view sql) const override {
        BinaryRun run =
            RunProgram(client_,
                       {"--no-defaults", "--protocol=socket", "--socket=" + socket_, "--user=root",
                        "--default-character-set=utf8mb4", "--connect-timeout=10",
                        "--init-command=SET SESSION sql_mode = "
                        "'PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'",
                        "--batch", "--raw", "--skip-column-names", "--execute=" + std::string(sql)},
                       "/");
        for (char& c : run.out)
            if (c == '\t') c = '|';
        return SqlRun{run.exitStatus == 0, run.out, run.err};
    }

    std::string StoredText(std::string_view windows1252) const override {
        return Windows1252ToUtf8(windows1252);
    }

    void CreateLoginRole(std::string_view name, std::string_view password) const override {
        const std::string account = Account(name);
        Query("DROP USER IF EXISTS " + account + "; CREATE USER " + account + " IDENTIFIED BY " +
              SqlLiteral(password) +
              "; GRANT SELECT, INSERT, DELETE ON Ovsystem.O2006TrmDatei TO " + account);
    }

    void RevokeRight(std::string_view right, std::string_view login) const override {
        Query("REVOKE " + std::string(right) + " ON Ovsystem.O2006TrmDatei FROM " + Account(login));
    }

    void StopServer() const override { Server("stop"); }
    void StartServer() const override { Server("start"); }

  private:
    // Logins connect over TCP from the loopback address.
    std::string Account(std::string_view login) const {
        return SqlLiteral(login) + "@" + SqlLiteral(host_);
    }

    void Server(const char* action) const {
        BinaryRun run = RunProgram("/bin/bash",
                                   {TestDatabaseScript("testdb-mariadb.sh").string(), "server",
                                    stateDir_.string(), action},
                                   "/");
        if (run.exitStatus != 0)
            throw std::runtime_error(std::string("MariaDB server ") + action +
                                     " failed: " + run.err);
    }

    std::string noRightsLogin_, noRightsPassword_, host_, socket_, client_;
};

}  // namespace

std::unique_ptr<TestDatabase> OpenMariaDbTestDatabase() {
    return std::make_unique<MariaDbTestDatabase>();
}

}  // namespace testing_support
