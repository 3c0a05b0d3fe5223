// The deployment guide's data-source sections for MariaDB and SQLite are the
// ones the tests use, but for the places that an installation chooses itself;
// its PostgreSQL data source and driver section connect, and leave no
// communication log of psqlODBC behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/case_label.h"
#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

using testing_support::DatabaseEngine;
using testing_support::FolderNames;
using testing_support::PostgresTestDatabase;
using testing_support::ReadBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TestDatabase;
using testing_support::WriteBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string Trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r") + 1 - begin);
}

// The "key = value" lines of the ini section, in order, up to the next
// section, empty line or end of a Markdown code block; leading blanks (the
// guide's indentation) do not count.
Entries Section(const std::string& text, const std::string& name) {
    Entries entries;
    std::size_t at = text.find("[" + name + "]\n");
    if (at == std::string::npos) return {{"<no section>", name}};
    at = text.find('\n', at) + 1;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = Trimmed(text.substr(at, end - at));
        if (line.empty() || line[0] == '[' || line.starts_with("```")) break;
        std::size_t equals = line.find('=');
        entries.emplace_back(Trimmed(line.substr(0, equals)),
                             equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1)));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return entries;
}

struct Engine {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    const char* driver;  // the driver's section in odbcinst.ini
    // Keys whose values name the places of one installation: the tests'
    // server port, files and driver libraries.
    std::set<std::string> placeKeys;
};

const Engine kEngines[] = {
    {"MariaDB", DatabaseEngine::MariaDB, "MariaDB Unicode", {"Port", "Driver"}},
    {"SQLite", DatabaseEngine::SQLite, "SQLite3", {"Database", "LoadExt", "Driver"}},
};

void PrintTo(const Engine& engine, std::ostream* out) {
    *out << engine.label;
}

class DeployingDataSources : public ::testing::TestWithParam<Engine> {
  protected:
    // The guide's entries with the values of the place keys taken from the
    // tests' own.
    Entries Expected(const std::string& guide, const std::string& section,
                     const Entries& tested) const {
        Entries entries = Section(guide, section);
        for (auto& [key, value] : entries)
            for (const auto& [testedKey, testedValue] : tested)
                if (key == testedKey && GetParam().placeKeys.contains(key)) value = testedValue;
        return entries;
    }
};

TEST_P(DeployingDataSources, AreTheTestedOnes) {
    const TestDatabase& db = TestDatabase::Get(GetParam().engine);
    const std::string guide =
        ReadBytes(std::filesystem::path(SLIDEPUB_SOURCE_DIR) / "doc" / "deploying.md");

    const Entries dataSource = Section(ReadBytes(db.OdbcIni()), db.Dsn());
    EXPECT_EQ(Expected(guide, db.Dsn(), dataSource), dataSource);

    const Entries driver = Section(ReadBytes(db.OdbcSysIni() / "odbcinst.ini"), GetParam().driver);
    EXPECT_EQ(Expected(guide, GetParam().driver, driver), driver);
}

INSTANTIATE_TEST_SUITE_P(Engines, DeployingDataSources, ::testing::ValuesIn(kEngines),
                         testing_support::CaseLabel{});

std::string IniSection(const std::string& name, const Entries& entries) {
    std::string text = "[" + name + "]\n";
    for (const auto& [key, value] : entries) text += key + " = " + value + "\n";
    return text;
}

void Set(Entries& entries, const std::string& key, const std::string& value) {
    for (auto& [entryKey, entryValue] : entries)
        if (entryKey == key) entryValue = value;
}

struct CommLogCase {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    // The driver section's CommLog: the guide's own, or another value.
    const char* commLog;
    bool logWritten;
};

void PrintTo(const CommLogCase& c, std::ostream* out) {
    *out << c.label;
}

// The second case is the driver section as Debian's odbc-postgresql writes
// it: it shows that a log would be seen where the guide's section writes none.
const CommLogCase kCommLogCases[] = {
    {"PostgreSQL_AsTheGuideHasIt", nullptr, false},
    {"PostgreSQL_AsDebianInstallsIt", "1", true},
};

class DeployingPostgresDataSource : public ::testing::TestWithParam<CommLogCase> {};

// psqlODBC takes CommLog from the driver's section: one set in the data
// source does not keep the line it writes at every disconnect away. The log
// goes to /tmp unless the driver section names a Logdir; the test names one
// of its own to see it.
TEST_P(DeployingPostgresDataSource, ConnectsAndLeavesNoCommunicationLog) {
    const PostgresTestDatabase& db = PostgresTestDatabase::Get();
    const std::string guide =
        ReadBytes(std::filesystem::path(SLIDEPUB_SOURCE_DIR) / "doc" / "deploying.md");
    Entries dataSource = Section(guide, "Orvantica");
    Set(dataSource, "Servername", db.Host());
    Set(dataSource, "Port", std::to_string(db.Port()));
    Set(dataSource, "Database", db.Database());
    Entries driver = Section(guide, "PostgreSQL ANSI");
    ASSERT_EQ(driver.front().first, "Description") << "no driver section in the guide";
    if (GetParam().commLog != nullptr) Set(driver, "CommLog", GetParam().commLog);

    TempFolder odbc, logs;
    driver.emplace_back("Logdir", logs.Path().string());
    WriteBytes(odbc.Path() / "odbcinst.ini", IniSection("PostgreSQL ANSI", driver));
    WriteBytes(odbc.Path() / "odbc.ini", IniSection("Orvantica", dataSource));
    const auto connected = RunProgram(
        "/usr/bin/isql", {"-b", "Orvantica", db.Login(), db.Password()}, odbc.Path(),
        {"ODBCSYSINI=" + odbc.Path().string(), "ODBCINI=" + (odbc.Path() / "odbc.ini").string()});
    ASSERT_EQ(connected.exitStatus, 0) << connected.out << connected.err;

    EXPECT_EQ(!FolderNames(logs.Path()).empty(), GetParam().logWritten)
        << ::testing::PrintToString(FolderNames(logs.Path()));
}

INSTANTIATE_TEST_SUITE_P(Drivers, DeployingPostgresDataSource, ::testing::ValuesIn(kCommLogCases),
                         testing_support::CaseLabel{});

}  // namespace
