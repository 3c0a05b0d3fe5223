#include <iconv.h>
#include <stdlib.h>

#include <cerrno>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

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

std::string Windows1252ToUtf8(std::string_view text) {
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert from WINDOWS-1252 to UTF-8");
    const std::unique_ptr<void, int (*)(iconv_t)> closing(converter, iconv_close);
    std::string in(text);
    // A Windows-1252 byte is at most three bytes of UTF-8 (the euro sign).
    std::string utf8(in.size() * 3, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = utf8.data();
    std::size_t toLeft = utf8.size();
    while (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        if (errno != EILSEQ) throw std::runtime_error("iconv failed on a Windows-1252 text");
        // 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves
        // undefined: each stays the C1 control of its number, as Latin-1
        // reads it.
        *to++ = '\xC2';
        *to++ = *from++;
        toLeft -= 2;
        --fromLeft;
    }
    utf8.resize(utf8.size() - toLeft);
    return utf8;
}

std::string PostgresTestDatabase::StoredText(std::string_view windows1252) const {
    return Windows1252ToUtf8(windows1252);
}

}  // namespace testing_support
