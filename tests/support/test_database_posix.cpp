#include <stdlib.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_database_engines.h"

namespace testing_support {

void TestDatabase::UseOdbcConfiguration() const {
    setenv("ODBCSYSINI", odbcSysIni_.c_str(), 1);
    setenv("ODBCINI", odbcIni_.c_str(), 1);
}

const TestDatabase& OtherEngineTestDatabase(DatabaseEngine engine) {
    static std::map<DatabaseEngine, std::unique_ptr<TestDatabase>> instances;
    std::unique_ptr<TestDatabase>& instance = instances[engine];
    if (!instance) {
        if (engine == DatabaseEngine::MariaDB) instance = OpenMariaDbTestDatabase();
        if (engine == DatabaseEngine::SQLite) instance = OpenSqliteTestDatabase();
        if (!instance) throw std::runtime_error("no test database for " + EngineName(engine));
    }
    return *instance;
}

SqlRun PostgresTestDatabase::RunSql(std::string_view sql, std::string_view database) const {
    std::string target = database.empty() ? database_ : std::string(database);
    BinaryRun run = RunProgram(
        pgBin_ / "psql",
        {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", socketDir_.string(), "-p",
         std::to_string(port_), "-U", superuser_, "-d", target, "-c", std::string(sql)},
        "/", {"PGCLIENTENCODING=UTF8", "PGCONNECT_TIMEOUT=10"});
    return SqlRun{run.exitStatus == 0, run.out, run.err};
}

std::string PostgresTestDatabase::StoredText(std::string_view windows1252) const {
    return Windows1252ToUtf8(windows1252);
}

}  // namespace testing_support
