#include "catalogue/presentation_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue_connection.h"
#include "catalogue/catalogue_statements.h"
#include "catalogue/diagnostics.h"
#include "catalogue/odbc_handle.h"
#include "support/case_label.h"
#include "support/test_database.h"

namespace {

using testing_support::DatabaseEngine;
using testing_support::PostgresTestDatabase;
using testing_support::SqlLiteral;
using testing_support::TestDatabase;

constexpr char kOldFingerprint[] = "00000000000000000000000000000000";
constexpr char kNewFingerprint[] = "0123456789ABCDEF0123456789ABCDEF";

// Where the engines differ in what the catalogue's cases see.
struct Engine {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    // psqlODBC rolls a failed statement back by itself unless its rollback
    // level is 0 (the raw data source); then, as with the other drivers, the
    // failed statement leaves its transaction to the application.
    bool rawDataSource;
    // A refused insert: how the test provokes it, and the state, native error
    // (the installer's result for it) and a piece of the message. SQLite
    // knows neither rights nor column lengths: its test catalogue refuses
    // names marked "(refused at insert)" instead.
    const char* refusedName;  // appended to the row's name
    const char* refusedFingerprint;
    const char* refusedState;
    std::int32_t refusedNative;  // psqlODBC gives 1 for every server error
    const char* refusedMessage;
    // A value longer than its column: refused like the above, or (SQLite)
    // stored whole.
    bool storesOverlongValues;
    // SQL_NO_DATA is the standard's code for a delete of no row; MariaDB's
    // driver returns SQL_SUCCESS. RegisterPresentation takes either.
    SQLRETURN deleteOfNoRow;
    // Whether the catalogue holds Windows-1252 texts as UTF-8 (the data
    // source converts) or as the very bytes (SQLite's driver, outside Windows).
    bool storesUtf8;
    bool hasLogins;            // SQLite has none
    bool refusesAtCommit;      // only PostgreSQL has deferred constraints
    const char* noRightState;  // an insert without the right
    std::int32_t noRightNative;
    // Ends every session of a login, and counts them; the login's name
    // follows as a literal. And what a registration on an ended session
    // gives: a refusal with psqlODBC's own number for a lost connection;
    // MariaDB's driver refuses a statement handle on it (08003, no server
    // error), so the registration is not made.
    std::string endSessionsSql;
    std::string countSessionsSql;
    CatalogueCall endedSessionCall;
    std::int32_t endedSessionNative;
};

constexpr char kPgEndSessions[] =
    "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = ";
constexpr char kPgCountSessions[] = "SELECT count(*) FROM pg_stat_activity WHERE usename = ";

const std::string kOverlongFingerprint = std::string(kNewFingerprint) + "0";  // 33 for 32

const Engine kEngines[] = {
    {"PostgreSQL", DatabaseEngine::PostgreSQL, false, "", kOverlongFingerprint.c_str(), "22001", 1,
     "character varying(32)", false, SQL_NO_DATA, true, true, true, "42501", 1, kPgEndSessions,
     kPgCountSessions, CatalogueCall::Refused, 35},
    {"PostgreSQLNoDriverRollback", DatabaseEngine::PostgreSQL, true, "",
     kOverlongFingerprint.c_str(), "22001", 1, "character varying(32)", false, SQL_NO_DATA, true,
     true, true, "42501", 1, kPgEndSessions, kPgCountSessions, CatalogueCall::Refused, 35},
    {"MariaDB", DatabaseEngine::MariaDB, false, "", kOverlongFingerprint.c_str(), "22001", 1406,
     "Data too long for column 'TrdTcn'", false, SQL_SUCCESS, true, true, false, "42000", 1142,
     "KILL USER ", "SELECT count(*) FROM information_schema.processlist WHERE user = ",
     CatalogueCall::NotMade, 0},
    {"SQLite", DatabaseEngine::SQLite, false, " (refused at insert)", kNewFingerprint, "HY000", 19,
     "refused at insert", true, SQL_NO_DATA, false, false, false, "", 0, "", "",
     CatalogueCall::NotMade, 0},
};

void PrintTo(const Engine& engine, std::ostream* out) {
    *out << engine.label;
}

const testing_support::CaseLabel EngineLabel;

std::vector<Engine> EnginesWhere(bool (*applies)(const Engine&)) {
    std::vector<Engine> engines;
    for (const Engine& engine : kEngines)
        if (applies(engine)) engines.push_back(engine);
    return engines;
}

// Connected to the engine's shared catalogue as the tests' login. Each test
// works on rows named after itself, so tests running side by side never meet.
class PresentationCatalogue : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        db.UseOdbcConfiguration();
        ASSERT_TRUE(catalogue.Open({db.Login(), db.Password(), DataSource()}).Succeeded());
        // Ended by a mark, so that no name of another test begins with it
        // ("X/PostgreSQL" would begin "X/PostgreSQLNoDriverRollback"): the
        // cleanup takes every row whose name begins with it.
        name = std::string("Cat ") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ";";
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdNam LIKE " + SqlLiteral(name + "%"));
    }

    std::string DataSource() const {
        return GetParam().rawDataSource ? PostgresTestDatabase::Get().RawDsn() : db.Dsn();
    }

    // A login of this test's own, whose rights it may change.
    std::string OwnLogin(const std::string& purpose) {
        std::string login = "sp_cat_" + purpose + (GetParam().rawDataSource ? "_raw" : "");
        db.CreateLoginRole(login, kOwnPassword);
        return login;
    }

    // A row as another tool of the product might have left it.
    static std::string InsertRowSql(const std::string& rowName, int type,
                                    const std::string& fingerprint,
                                    const std::string& lizenz = "12345",
                                    const std::string& mandant = "001") {
        return "INSERT INTO Ovsystem.O2006TrmDatei VALUES (" + SqlLiteral(rowName) + ", " +
               SqlLiteral(rowName) + ", 1, " + std::to_string(type) + ", ' ', " +
               SqlLiteral(fingerprint) + ", " + SqlLiteral(lizenz) + ", " + SqlLiteral(mandant) +
               ")";
    }
    void InsertRow(const std::string& rowName, int type, const std::string& fingerprint,
                   const std::string& lizenz = "12345", const std::string& mandant = "001") {
        db.Query(InsertRowSql(rowName, type, fingerprint, lizenz, mandant));
    }

    // Every row of the name, all columns, ordered by type and licence.
    std::string Rows(const std::string& rowName) {
        return db.Query(
            "SELECT TrdNam, TrdTxt, TrdArt, TrdTyp, '[' || TrdVer || ']', TrdTcn, TrdLiz, TrdMnd "
            "FROM Ovsystem.O2006TrmDatei WHERE TrdNam = " +
            SqlLiteral(rowName) + " ORDER BY TrdTyp, TrdLiz, TrdMnd");
    }

    bool AutoCommitIsOn() const {
        SQLULEN mode = 0;
        SQLGetConnectAttr(catalogue.Handle(), SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
        return mode == SQL_AUTOCOMMIT_ON;
    }

    static constexpr char kOwnPassword[] = "Eigene-Rechte1";

    const TestDatabase& db = TestDatabase::Get(GetParam().engine);
    CatalogueConnection catalogue;
    std::string name;
};

TEST_P(PresentationCatalogue, ExistenceNeedsNameTypeFourLicenceAndClient) {
    InsertRow(name, 4, kOldFingerprint);
    InsertRow(name + " typ3", 3, kOldFingerprint);

    EXPECT_EQ(PresentationExists(catalogue, name, "12345", "001").Answer, Presence::Found);
    EXPECT_EQ(PresentationExists(catalogue, name + " typ3", "12345", "001").Answer,
              Presence::Absent);
    EXPECT_EQ(PresentationExists(catalogue, name, "12345", "002").Answer, Presence::Absent);
    EXPECT_EQ(PresentationExists(catalogue, name, "54321", "001").Answer, Presence::Absent);
    EXPECT_EQ(PresentationExists(catalogue, name + "x", "12345", "001").Answer, Presence::Absent);
}

TEST_P(PresentationCatalogue, ExistenceQueryWithoutTheTableFails) {
    testing_support::ConnectionValues without = db.SettingsWithoutCatalogue();
    ASSERT_TRUE(catalogue.Open({without.Login, without.Password, without.Database}).Succeeded());
    EXPECT_EQ(PresentationExists(catalogue, name, "12345", "001").Answer, Presence::Failed);
}

TEST_P(PresentationCatalogue, NewEntryCarriesTheGivenValues) {
    EXPECT_TRUE(RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001").Succeeded());
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|4|[ ]|" + kNewFingerprint + "|12345|001");
    EXPECT_EQ(PresentationExists(catalogue, name, "12345", "001").Answer, Presence::Found);
    EXPECT_TRUE(AutoCommitIsOn());
}

TEST_P(PresentationCatalogue, ExistingEntryIsReplacedOthersKept) {
    InsertRow(name, 4, kOldFingerprint);
    InsertRow(name, 3, kOldFingerprint);
    InsertRow(name, 4, kOldFingerprint, "12345", "002");

    EXPECT_TRUE(RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001").Succeeded());
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|3|[ ]|" + kOldFingerprint + "|12345|001\n" +
                              name + "|" + name + "|1|4|[ ]|" + kNewFingerprint + "|12345|001\n" +
                              name + "|" + name + "|1|4|[ ]|" + kOldFingerprint + "|12345|002");
}

TEST_P(PresentationCatalogue, SingleQuotesAreStoredAndFound) {
    std::string quoted = name + " O'Brien''s";
    EXPECT_EQ(PresentationExists(catalogue, quoted, "1'2", "'").Answer, Presence::Absent);
    EXPECT_TRUE(RegisterPresentation(catalogue, quoted, kNewFingerprint, "1'2", "'").Succeeded());
    EXPECT_EQ(PresentationExists(catalogue, quoted, "1'2", "'").Answer, Presence::Found);
    EXPECT_EQ(db.Query("SELECT TrdNam || '|' || TrdLiz || '|' || TrdMnd FROM "
                       "Ovsystem.O2006TrmDatei WHERE TrdNam LIKE " +
                       SqlLiteral(name + " O%")),
              quoted + "|1'2|'");
}

// The byte 0xE4 must arrive as the letter where the data source converts,
// not as a stray byte, and be found again by the same bytes.
TEST_P(PresentationCatalogue, WindowsLettersArriveAsLetters) {
    std::string umlauts = name +
                          " Pr\xE4sentation \xDC"
                          "bersicht";
    EXPECT_TRUE(
        RegisterPresentation(catalogue, umlauts, kNewFingerprint, "12345", "001").Succeeded());
    EXPECT_EQ(PresentationExists(catalogue, umlauts, "12345", "001").Answer, Presence::Found);
    EXPECT_EQ(db.Query("SELECT TrdNam FROM Ovsystem.O2006TrmDatei WHERE TrdNam LIKE " +
                       SqlLiteral(name + " Pr%")),
              GetParam().storesUtf8 ? name +
                                          " Pr\xC3\xA4sentation \xC3\x9C"
                                          "bersicht"
                                    : umlauts);
}

// Nothing is cut, however long a value: where the column is shorter the
// database refuses it (rather than a shortened name being registered), and
// SQLite, which has no lengths, stores every byte.
TEST_P(PresentationCatalogue, LongValuesAreCarriedWhole) {
    std::string longName = name + " " + std::string(2000, 'x') + "'end";
    const CatalogueOutcome result =
        RegisterPresentation(catalogue, longName, kNewFingerprint, "12345", "001");
    if (GetParam().storesOverlongValues) {
        EXPECT_TRUE(result.Succeeded());
        EXPECT_EQ(PresentationExists(catalogue, longName, "12345", "001").Answer, Presence::Found);
        EXPECT_EQ(Rows(longName),
                  longName + "|" + longName + "|1|4|[ ]|" + kNewFingerprint + "|12345|001");
    } else {
        EXPECT_EQ(result.Call, CatalogueCall::Refused);
        EXPECT_EQ(result.Refusal.NativeError, GetParam().refusedNative);
        EXPECT_EQ(result.Refusal.SqlState, "22001");
        EXPECT_EQ(db.Query("SELECT count(*) FROM Ovsystem.O2006TrmDatei WHERE TrdNam LIKE " +
                           SqlLiteral(name + "%")),
                  "0");
    }
}

TEST_P(PresentationCatalogue, RefusedInsertKeepsTheOlderEntry) {
    const Engine& engine = GetParam();
    std::string refused = name + engine.refusedName;
    // Inserted under another name and renamed, so that SQLite's refusal of
    // marked names at insert lets the older entry in.
    InsertRow(name + " alt", 4, kOldFingerprint);
    db.Query("UPDATE Ovsystem.O2006TrmDatei SET TrdNam = " + SqlLiteral(refused) +
             ", TrdTxt = " + SqlLiteral(refused) + " WHERE TrdNam = " + SqlLiteral(name + " alt"));

    const CatalogueOutcome result =
        RegisterPresentation(catalogue, refused, engine.refusedFingerprint, "12345", "001");
    EXPECT_EQ(result.Call, CatalogueCall::Refused);
    EXPECT_EQ(result.Refusal.NativeError, engine.refusedNative);
    EXPECT_EQ(result.Refusal.SqlState, engine.refusedState);
    EXPECT_NE(result.Refusal.MessageText.find(engine.refusedMessage), std::string::npos)
        << result.Refusal.MessageText;
    EXPECT_EQ(Rows(refused),
              refused + "|" + refused + "|1|4|[ ]|" + kOldFingerprint + "|12345|001");
    EXPECT_TRUE(AutoCommitIsOn());

    // The connection is usable afterwards, and still commits on its own.
    EXPECT_TRUE(RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001").Succeeded());
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|4|[ ]|" + kNewFingerprint + "|12345|001");
}

// The delete's own return code plays no part: MariaDB's driver reports a
// delete of no row as SQL_SUCCESS, the others as SQL_NO_DATA.
TEST_P(PresentationCatalogue, DeleteOfNoRowIsNoFailure) {
    OdbcHandle statement;
    ASSERT_TRUE(SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle())));
    EXPECT_EQ(ExecuteWithValues(statement, kDeleteStatement, {name, "12345", "001"}),
              GetParam().deleteOfNoRow);
    EXPECT_TRUE(RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001").Succeeded());
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|4|[ ]|" + kNewFingerprint + "|12345|001");
}

TEST_P(PresentationCatalogue, WithoutConnectionNothingRuns) {
    ASSERT_FALSE(catalogue.Open({db.Login(), db.Password(), "SlidePubNoSuchSource"}).Succeeded());
    EXPECT_EQ(PresentationExists(catalogue, name, "12345", "001").Answer, Presence::Failed);
    EXPECT_EQ(RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001").Call,
              CatalogueCall::NotMade);
    EXPECT_EQ(Rows(name), "");
}

// Each outcome tells why its own call failed. An earlier call's refusal
// must never show as the cause of a later failure: not after a call that
// succeeded, and not after one that failed before any driver could say why
// (no handle on a closed connection).
TEST_P(PresentationCatalogue, EachOutcomeCarriesOnlyItsOwnRefusal) {
    const Engine& engine = GetParam();
    const std::string refused = name + engine.refusedName;
    ASSERT_EQ(RegisterPresentation(catalogue, refused, engine.refusedFingerprint, "12345", "001")
                  .Refusal.SqlState,
              engine.refusedState);
    const PresenceAnswer absent = PresentationExists(catalogue, name, "12345", "001");
    EXPECT_EQ(absent.Answer, Presence::Absent);
    EXPECT_EQ(absent.Refusal.SqlState, "");
    const CatalogueOutcome registered =
        RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001");
    EXPECT_TRUE(registered.Succeeded());
    EXPECT_EQ(registered.Refusal.SqlState, "");

    const CatalogueOutcome noSource =
        catalogue.Open({db.Login(), db.Password(), "SlidePubNoSuchSource"});
    EXPECT_EQ(noSource.Call, CatalogueCall::Refused);
    EXPECT_EQ(noSource.Refusal.SqlState, "IM002");
    const PresenceAnswer unanswered = PresentationExists(catalogue, name, "12345", "001");
    EXPECT_EQ(unanswered.Answer, Presence::Failed);
    EXPECT_EQ(unanswered.Refusal.SqlState, "");
    const CatalogueOutcome notMade =
        RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001");
    EXPECT_EQ(notMade.Call, CatalogueCall::NotMade);
    EXPECT_EQ(notMade.Refusal.SqlState, "");
    const CatalogueListing unlisted = ListPresentations(catalogue);
    EXPECT_FALSE(unlisted.Entries);
    EXPECT_EQ(unlisted.Refusal.SqlState, "");

    EXPECT_TRUE(catalogue.Open({db.Login(), db.Password(), DataSource()}).Succeeded());
}

// The listing that slidepub-check compares with the archives: every entry
// of type 4 with its values whole, a long name with a Windows letter as the
// installer registered it, and nothing of another type.
TEST_P(PresentationCatalogue, ListingGivesEveryEntryOfTypeFourWhole) {
    std::string longName = name + " \xE4";
    longName.resize(200, 'x');
    ASSERT_TRUE(
        RegisterPresentation(catalogue, longName, kNewFingerprint, "12345", "001").Succeeded());
    ASSERT_TRUE(RegisterPresentation(catalogue, name, kOldFingerprint, "54321", "002").Succeeded());
    InsertRow(name + " typ3", 3, kOldFingerprint);

    const CatalogueListing listing = ListPresentations(catalogue);
    const std::optional<std::vector<CatalogueEntry>>& all = listing.Entries;
    ASSERT_TRUE(all);
    EXPECT_EQ(listing.Refusal.SqlState, "");
    std::vector<std::string> own;
    for (const CatalogueEntry& entry : *all) {
        if (entry.Name.compare(0, name.size(), name) != 0) continue;
        own.push_back(entry.Name + "|" + entry.Lizenz + "|" + entry.Mandant + "|" +
                      entry.Fingerprint);
    }
    std::vector<std::string> expected = {name + "|54321|002|" + kOldFingerprint,
                                         longName + "|12345|001|" + kNewFingerprint};
    std::sort(own.begin(), own.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(own, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, PresentationCatalogue, ::testing::ValuesIn(kEngines),
                         EngineLabel);

// Rights of the login; SQLite has no logins.
class CatalogueRights : public PresentationCatalogue {};

// Without the transaction the delete would go through and the entry be lost.
TEST_P(CatalogueRights, InsertWithoutRightKeepsTheOlderEntry) {
    std::string login = OwnLogin("noinsert");
    db.RevokeRight("INSERT", login);
    ASSERT_TRUE(catalogue.Open({login, kOwnPassword, DataSource()}).Succeeded());
    InsertRow(name, 4, kOldFingerprint);

    const CatalogueOutcome result =
        RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001");
    EXPECT_EQ(result.Call, CatalogueCall::Refused);
    EXPECT_EQ(result.Refusal.NativeError, GetParam().noRightNative);
    EXPECT_EQ(result.Refusal.SqlState, GetParam().noRightState);  // insufficient privilege
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|4|[ ]|" + kOldFingerprint + "|12345|001");
    EXPECT_TRUE(AutoCommitIsOn());
}

// A refused delete must not leave an aborted transaction behind for the
// insert.
TEST_P(CatalogueRights, RefusedDeleteStillLetsTheInsertRun) {
    std::string login = OwnLogin("nodelete");
    db.RevokeRight("DELETE", login);
    ASSERT_TRUE(catalogue.Open({login, kOwnPassword, DataSource()}).Succeeded());

    EXPECT_TRUE(RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001").Succeeded());
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|4|[ ]|" + kNewFingerprint + "|12345|001");
    EXPECT_TRUE(AutoCommitIsOn());
}

// The server ends the installer's session between the existence query and
// the registration (an administrator, a restart): the registration fails,
// and the older entry stays.
TEST_P(CatalogueRights, RegistrationOnAnEndedSessionFails) {
    std::string login = OwnLogin("ended");
    ASSERT_TRUE(catalogue.Open({login, kOwnPassword, DataSource()}).Succeeded());
    InsertRow(name, 4, kOldFingerprint);
    ASSERT_EQ(PresentationExists(catalogue, name, "12345", "001").Answer, Presence::Found);

    db.Query(GetParam().endSessionsSql + SqlLiteral(login));
    // Both servers end a session a moment after they were told to.
    for (int waited = 0; waited < 100; ++waited) {
        if (db.Query(GetParam().countSessionsSql + SqlLiteral(login)) == "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const CatalogueOutcome result =
        RegisterPresentation(catalogue, name, kNewFingerprint, "12345", "001");
    EXPECT_EQ(result.Call, GetParam().endedSessionCall);
    EXPECT_EQ(result.Refusal.NativeError, GetParam().endedSessionNative);
    EXPECT_EQ(Rows(name), name + "|" + name + "|1|4|[ ]|" + kOldFingerprint + "|12345|001");
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueRights,
                         ::testing::ValuesIn(EnginesWhere([](const Engine& engine) {
                             return engine.hasLogins;
                         })),
                         EngineLabel);

// A refusal at commit; only PostgreSQL's test catalogue has a deferred
// constraint to give one.
class CatalogueCommit : public PresentationCatalogue {};

// The test server refuses rows with this mark in their name only when their
// transaction commits: insert accepted, commit refused.
TEST_P(CatalogueCommit, RefusedCommitIsNoSuccessAndKeepsTheOlderEntry) {
    std::string refused = name + " [refused at commit]";
    // The older entry gets in past the server's triggers, for this session only.
    db.Query("SET session_replication_role = replica; " +
             InsertRowSql(refused, 4, kOldFingerprint));

    const CatalogueOutcome result =
        RegisterPresentation(catalogue, refused, kNewFingerprint, "12345", "001");
    EXPECT_EQ(result.Call, CatalogueCall::Refused);
    EXPECT_NE(result.Refusal.MessageText.find("refused at commit"), std::string::npos)
        << result.Refusal.MessageText;
    EXPECT_EQ(Rows(refused),
              refused + "|" + refused + "|1|4|[ ]|" + kOldFingerprint + "|12345|001");
    EXPECT_TRUE(AutoCommitIsOn());
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueCommit,
                         ::testing::ValuesIn(EnginesWhere([](const Engine& engine) {
                             return engine.refusesAtCommit;
                         })),
                         EngineLabel);

}  // namespace
