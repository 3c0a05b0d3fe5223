// Values that would change the catalogue's statements if they were written
// into their text, on every engine. Each case compares the whole catalogue
// before and after, so the tests run alone (RUN_SERIAL).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/catalogue_connection.h"
#include "catalogue/presentation_catalogue.h"
#include "support/test_database.h"

namespace {

using testing_support::DatabaseEngine;
using testing_support::SqlLiteral;
using testing_support::TestDatabase;

constexpr char kFingerprint[] = "0123456789ABCDEF0123456789ABCDEF";

struct HostileCase {
    const char* label;
    std::string name, fingerprint, lizenz, mandant;
};

// Licence and client numbers may hold any byte within their 5 characters;
// the installer refuses a backslash only in the name, not at this level.
const HostileCase kCases[] = {
    // MariaDB reads a backslash in a text literal as an escape: the quote
    // after it would no longer end the licence, "or 1" would become a
    // condition and "#" would comment out the rest.
    {"BackslashLicenceCommentClient", "Feind Backslash", kFingerprint, "\\", "or 1#"},
    {"QuotesBackslashPercentInName", "Feind O'Brien '' \\' 100%", kFingerprint, "12345", "001"},
    {"QuoteCommentClient", "Feind Kommentar", kFingerprint, "12345", "'--"},
    {"WindowsLetter", "Feind Pr\xE4sentation", kFingerprint, "\xE4", "001"},
    {"QuotesInEveryPlace", "Feind it's", "F'P", "1'2", "'"},
    {"PrintfAndLikeMarks", "Feind %s%s_", kFingerprint, "%d", "%"},
    {"StatementInName", "Feind a'; DELETE FROM Ovsystem.O2006TrmDatei; --", kFingerprint, "12345",
     "001"},
    // Empty texts, not NULL: the columns refuse NULL.
    {"EmptyValues", "", "", "", ""},
};

// Rows that stay whatever the cases do, among them ones a statement gone
// wrong would hit first.
const char* const kBystanderRows[] = {
    "'Feind Nachbar', 'Feind Nachbar', 1, 4, ' ', 'ALT', '12345', '001'",
    "'Feind Nachbar', 'Feind Nachbar', 1, 4, ' ', 'ALT', '\\', 'x'",
    "'Feind Backslash', 'Feind Backslash', 1, 4, ' ', 'ALT', '12345', 'or 1#'",
    "'', '', 1, 4, ' ', 'ALT', '', 'z'",
};

class HostileValues : public ::testing::TestWithParam<DatabaseEngine> {
  protected:
    void SetUp() override {
        db.UseOdbcConfiguration();
        ASSERT_TRUE(catalogue.Open({db.Login(), db.Password(), db.Dsn()}).Succeeded());
        RemoveOwnRows();
        for (const char* row : kBystanderRows)
            db.Query(std::string("INSERT INTO Ovsystem.O2006TrmDatei VALUES (") + row + ")");
    }
    void TearDown() override { RemoveOwnRows(); }

    void RemoveOwnRows() const {
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdNam LIKE 'Feind %' OR TrdNam = ''");
    }

    // Every row of the catalogue, sorted; checked against the count.
    std::vector<std::string> Catalogue() const {
        std::vector<std::string> rows = db.CatalogueRows();
        EXPECT_EQ(db.Query("SELECT count(*) FROM Ovsystem.O2006TrmDatei"),
                  std::to_string(rows.size()));
        return rows;
    }

    std::string Literal(const std::string& windows1252) const {
        return SqlLiteral(db.StoredText(windows1252));
    }

    // A row like the case's but for its type or client.
    void InsertTwin(const HostileCase& c, int type, const std::string& mandant) const {
        db.Query("INSERT INTO Ovsystem.O2006TrmDatei VALUES (" + Literal(c.name) + ", " +
                 Literal(c.name) + ", 1, " + std::to_string(type) + ", ' ', 'ALT', " +
                 Literal(c.lizenz) + ", " + Literal(mandant) + ")");
    }
    void DeleteRow(const HostileCase& c, int type, const std::string& mandant) const {
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdNam = " + Literal(c.name) +
                 " AND TrdTyp = " + std::to_string(type) + " AND TrdLiz = " + Literal(c.lizenz) +
                 " AND TrdMnd = " + Literal(mandant));
    }

    const TestDatabase& db = TestDatabase::Get(GetParam());
    CatalogueConnection catalogue;
};

TEST_P(HostileValues, EachRowHoldsItsBytesAndNoOtherRowIsTouched) {
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> untouched = Catalogue();
        ASSERT_FALSE(untouched.empty());

        // Rows that differ from the case's entry in one of its keys only.
        const std::string otherMandant = c.mandant == "x" ? "y" : "x";
        InsertTwin(c, 3, c.mandant);
        InsertTwin(c, 4, otherMandant);
        const std::vector<std::string> before = Catalogue();

        EXPECT_EQ(PresentationExists(catalogue, c.name, c.lizenz, c.mandant).Answer,
                  Presence::Absent);
        EXPECT_TRUE(RegisterPresentation(catalogue, c.name, c.fingerprint, c.lizenz, c.mandant)
                        .Succeeded());

        std::vector<std::string> expected = before;
        expected.push_back(db.StoredText(c.name + "|" + c.name + "|1|4| |" + c.fingerprint + "|" +
                                         c.lizenz + "|" + c.mandant));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Catalogue(), expected);
        EXPECT_EQ(PresentationExists(catalogue, c.name, c.lizenz, c.mandant).Answer,
                  Presence::Found);

        // Registered again: the delete takes the entry and nothing else.
        EXPECT_TRUE(RegisterPresentation(catalogue, c.name, c.fingerprint, c.lizenz, c.mandant)
                        .Succeeded());
        EXPECT_EQ(Catalogue(), expected);

        DeleteRow(c, 4, c.mandant);
        DeleteRow(c, 3, c.mandant);
        DeleteRow(c, 4, otherMandant);
        EXPECT_EQ(PresentationExists(catalogue, c.name, c.lizenz, c.mandant).Answer,
                  Presence::Absent);
        EXPECT_EQ(Catalogue(), untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileValues,
                         ::testing::ValuesIn(testing_support::kDatabaseEngines),
                         testing_support::EngineTestName);

}  // namespace
