#include "catalogue/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_connection.h"
#include "catalogue/odbc_handle.h"
#include "support/case_label.h"
#include "support/test_database.h"

namespace {

using testing_support::DatabaseEngine;
using testing_support::TestDatabase;

constexpr char kMarker[] = "Ende der langen Meldung";

struct Engine {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    // A statement whose message is longer than the product's 999 characters
    // and ends with the marker, and its state. The drivers of MariaDB and
    // SQLite cut every message to 512 bytes, so they have none (empty).
    std::string longMessageStatement;
    const char* longMessageState;
    // The state of a query on a table that is not there (MariaDB: not there
    // for the login, which may see only the catalogue table).
    const char* missingTableState;
};

const Engine kEngines[] = {
    {"PostgreSQL", DatabaseEngine::PostgreSQL,
     "DO $$ BEGIN RAISE EXCEPTION '%', repeat('x', 3000) || '" + std::string(kMarker) +
         "' USING ERRCODE = '22023'; END $$",
     "22023", "42P01"},
    {"MariaDB", DatabaseEngine::MariaDB, "", "", "42000"},
    {"SQLite", DatabaseEngine::SQLite, "", "", "HY000"},
};

void PrintTo(const Engine& engine, std::ostream* out) {
    *out << engine.label;
}

const testing_support::CaseLabel EngineLabel;

class Diagnostics : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        db.UseOdbcConfiguration();
        ASSERT_TRUE(catalogue.Open({db.Login(), db.Password(), db.Dsn()}).Succeeded());
        ASSERT_TRUE(SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle())));
    }

    SQLRETURN Execute(std::string text) {
        return SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    }

    const TestDatabase& db = TestDatabase::Get(GetParam().engine);
    CatalogueConnection catalogue;
    OdbcHandle statement;
};

class LongDiagnostics : public Diagnostics {};

// The product's buffer held 999 characters of a message; longer ones are
// read whole.
TEST_P(LongDiagnostics, LongMessagesArriveWhole) {
    ASSERT_EQ(Execute(GetParam().longMessageStatement), SQL_ERROR);
    const DiagRecord record = FetchDiagnostics(SQL_HANDLE_STMT, statement.Get());
    EXPECT_EQ(record.SqlState, GetParam().longMessageState);
    EXPECT_NE(record.NativeError, 0);
    EXPECT_NE(record.MessageText.find(std::string(3000, 'x') + kMarker), std::string::npos)
        << record.MessageText.size();
}

std::vector<Engine> EnginesWithLongMessages() {
    std::vector<Engine> engines;
    for (const Engine& engine : kEngines)
        if (!engine.longMessageStatement.empty()) engines.push_back(engine);
    return engines;
}

INSTANTIATE_TEST_SUITE_P(Engines, LongDiagnostics, ::testing::ValuesIn(EnginesWithLongMessages()),
                         EngineLabel);

TEST_P(Diagnostics, HandleWithoutRecordGivesTheEmptyRecord) {
    ASSERT_EQ(Execute("SELECT * FROM Ovsystem.NoSuchTable"), SQL_ERROR);
    ASSERT_EQ(FetchDiagnostics(SQL_HANDLE_STMT, statement.Get()).SqlState,
              GetParam().missingTableState);

    OdbcHandle fresh;
    ASSERT_TRUE(SQL_SUCCEEDED(fresh.Allocate(SQL_HANDLE_STMT, catalogue.Handle())));
    const DiagRecord record = FetchDiagnostics(SQL_HANDLE_STMT, fresh.Get());
    EXPECT_EQ(record.SqlState, "");
    EXPECT_EQ(record.MessageText, "");
    EXPECT_EQ(record.NativeError, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Diagnostics, ::testing::ValuesIn(kEngines), EngineLabel);

}  // namespace
