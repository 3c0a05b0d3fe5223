#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue_connection.h"
#include "catalogue/presentation_catalogue.h"
#include "support/test_database.h"

namespace {

using testing_support::DatabaseEngine;
using testing_support::TestDatabase;

class CatalogueServerDown : public ::testing::TestWithParam<DatabaseEngine> {};

// The connection of a run outlives nothing: a server that went away makes the
// next connect fail, and one that is back makes it work again. SQLite has no
// server: its database file goes away and comes back.
TEST_P(CatalogueServerDown, ConnectFailsWhileTheServerIsAway) {
    const TestDatabase& db = TestDatabase::Get(GetParam());
    db.UseOdbcConfiguration();

    CatalogueConnection catalogue;
    db.StopServer();
    const CatalogueOutcome whileDown = catalogue.Open({db.Login(), db.Password(), db.Dsn()});
    db.StartServer();
    EXPECT_EQ(whileDown.Call, CatalogueCall::Refused);

    ASSERT_TRUE(catalogue.Open({db.Login(), db.Password(), db.Dsn()}).Succeeded());
    EXPECT_EQ(PresentationExists(catalogue, "CatServerDown", "1", "1").Answer, Presence::Absent);
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueServerDown,
                         ::testing::ValuesIn(testing_support::kDatabaseEngines),
                         testing_support::EngineTestName);

}  // namespace
