// Names reach the catalogue as the bytes the caller passed; the data
// source's client encoding decides what the server makes of them. A UTF-8
// name, as a Linux shell or a file name passes it, installed through the
// usual Windows-1252 data source and through a UTF-8 one of the throwaway
// PostgreSQL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_label.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"
#include "support/test_database.h"

namespace {

using namespace testing_support;

// The name with a-umlaut and capital U-umlaut, as UTF-8 bytes.
const std::string kUtf8Name = "Pr\xC3\xA4sentation \xC3\x9C";

struct EncodingCase {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    bool utf8DataSource;
    const char* client;  // a catalogue row of its own per case
    std::string stored;  // TrdNam as psql shows it in UTF-8
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << c.label;
}

const EncodingCase kCases[] = {
    // Each byte read as a Windows-1252 letter: C3 A4 becomes A-tilde and the
    // currency sign, C3 9C A-tilde and the oe ligature.
    {"PostgreSQL_Win1252DataSource", false, "1", "Pr\xC3\x83\xC2\xA4sentation \xC3\x83\xC5\x93"},
    {"PostgreSQL_Utf8DataSource", true, "2", kUtf8Name},
};

class NameEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(NameEncoding, StoresTheCallersBytesAsTheDataSourceReadsThem) {
    const EncodingCase& c = GetParam();
    const PostgresTestDatabase& db = TestDatabase::Get();
    const std::string row =
        "FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'ENC' AND TrdMnd = " + SqlLiteral(c.client);
    db.Query("DELETE " + row);

    ProductTree tree;
    tree.InstallRealArchiver();
    ConnectionValues settings = db.Settings();
    if (c.utf8DataSource) settings.Database = db.Utf8Dsn();
    WriteConnectionSettings(tree.SettingsFile(), settings);
    const std::vector<std::string> args{"operator", kUtf8Name, "ENC", c.client};

    PlaceExport(tree.Transfer(), kUtf8Name, kExportLayout2003);
    BinaryRun first = tree.Run(args, db.OdbcEnvironment());
    ASSERT_EQ(first.exitStatus, 0) << first.out << tree.ReadLog();
    EXPECT_EQ(db.Query("SELECT TrdNam || '|' || TrdTxt " + row), c.stored + "|" + c.stored);

    // The same bytes again find the entry.
    PlaceExport(tree.Transfer(), kUtf8Name, kExportLayout2003);
    EXPECT_EQ(tree.Run(args, db.OdbcEnvironment()).exitStatus, 95) << tree.ReadLog();
}

INSTANTIATE_TEST_SUITE_P(DataSources, NameEncoding, ::testing::ValuesIn(kCases),
                         testing_support::CaseLabel{});

}  // namespace
