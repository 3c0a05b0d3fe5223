// Names beyond ASCII, as a Linux shell, a file name and slidepub-export pass
// them (UTF-8) and as the product's own parts pass them (Windows-1252),
// installed against each engine's catalogue: the catalogue holds the name
// as it was typed, whatever the data source's client encoding, and a name
// that the encoding cannot hold is refused before anything changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_label.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"
#include "support/test_database.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kSpring = "Messe Fr\xC3\xBChjahr";             // u-umlaut, UTF-8
const std::string kLodz = "Messe \xC5\x81\xC3\xB3\x64\xC5\xBA";  // L-stroke: no Windows-1252 letter
const std::string kEuro = "Preis 10 \xE2\x82\xAC";               // Windows-1252 has it, Latin-1 not
const std::string kMarch = "M\xE4rz";                            // a Windows-1252 caller's a-umlaut
const std::string kC1 =
    "Messe \xC2\x9B"
    "31m";  // UTF-8 of U+009B, a terminal's control sequence

struct NameCase {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    bool utf8DataSource;  // PostgreSQL's second data source
    std::string name;
    const char* client;    // a catalogue row of its own per case
    std::string encoding;  // as the log names it, for a refused name
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

// The name as the engine's SQL client shows it: typed in UTF-8, read in
// UTF-8. SQLite stores the bytes it gets, which for a UTF-8 name are the
// same.
std::string AsTyped(const std::string& name) {
    return name == kMarch ? Windows1252ToUtf8(name) : name;
}

// The name as the verbose console shows it on Linux, where it reaches a
// UTF-8 terminal: a control as its escape, a Windows caller's bytes as they
// are (for iconv). The log keeps every byte.
std::string OnConsole(const std::string& name) {
    return name == kC1 ? "Messe \\xC2\\x9B31m" : name;
}

const NameCase kInstalledCases[] = {
    {"PostgreSQL_Win1252_Spring", DatabaseEngine::PostgreSQL, false, kSpring, "11", ""},
    {"PostgreSQL_Win1252_Percent", DatabaseEngine::PostgreSQL, false, "Preis 10%", "12", ""},
    {"PostgreSQL_Win1252_AmpersandHash", DatabaseEngine::PostgreSQL, false, "Q&A #2", "13", ""},
    {"PostgreSQL_Win1252_Euro", DatabaseEngine::PostgreSQL, false, kEuro, "14", ""},
    {"PostgreSQL_Win1252_Windows1252Caller", DatabaseEngine::PostgreSQL, false, kMarch, "15", ""},
    {"PostgreSQL_Utf8_Spring", DatabaseEngine::PostgreSQL, true, kSpring, "21", ""},
    {"PostgreSQL_Utf8_AnyLetter", DatabaseEngine::PostgreSQL, true, kLodz, "22", ""},
    {"MariaDB_Spring", DatabaseEngine::MariaDB, false, kSpring, "31", ""},
    {"MariaDB_AmpersandHash", DatabaseEngine::MariaDB, false, "Q&A #2", "32", ""},
    {"MariaDB_Euro", DatabaseEngine::MariaDB, false, kEuro, "33", ""},
    {"MariaDB_Windows1252Caller", DatabaseEngine::MariaDB, false, kMarch, "34", ""},
    {"SQLite_Spring", DatabaseEngine::SQLite, false, kSpring, "41", ""},
    {"SQLite_AnyLetter", DatabaseEngine::SQLite, false, kLodz, "42", ""},
    {"SQLite_C1Control", DatabaseEngine::SQLite, false, kC1, "43", ""},
};

const NameCase kRefusedCases[] = {
    {"PostgreSQL_Win1252", DatabaseEngine::PostgreSQL, false, kLodz, "16", "WIN1252"},
    {"MariaDB_Latin1", DatabaseEngine::MariaDB, false, kLodz, "35", "latin1"},
};

class NameEncoding : public ::testing::TestWithParam<NameCase> {
  protected:
    NameEncoding() : db(TestDatabase::Get(GetParam().engine)) {}

    void SetUp() override {
        tree.InstallRealArchiver();
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
        ConnectionValues settings = db.Settings();
        if (GetParam().utf8DataSource) settings.Database = TestDatabase::Get().Utf8Dsn();
        WriteConnectionSettings(tree.SettingsFile(), settings);
        db.Query("DELETE " + Rows());
        PlaceExport(tree.Transfer(), GetParam().name, kExportLayout2003);
    }

    std::string Rows() const {
        return "FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'ENC' AND TrdMnd = " +
               SqlLiteral(GetParam().client);
    }

    BinaryRun Run() const {
        return tree.Run({"operator", GetParam().name, "ENC", GetParam().client, "/D"},
                        db.OdbcEnvironment());
    }

    const TestDatabase& db;
    ProductTree tree;
};

class NameInstalled : public NameEncoding {};
class NameRefused : public NameEncoding {};

TEST_P(NameInstalled, TheCatalogueHoldsTheNameAsTyped) {
    const NameCase& c = GetParam();
    const BinaryRun first = Run();
    ASSERT_EQ(first.exitStatus, 0) << first.out << tree.ReadLog();
    EXPECT_EQ(first.out, ExpectedInstalledConsole(OnConsole(c.name), kExportLayout2003, true));
    EXPECT_EQ(LogAfterArguments(tree), ExpectedInstalledLog(c.name, kExportLayout2003));
    EXPECT_TRUE(fs::exists(tree.Presentations() / (c.name + ".exc")));
    EXPECT_EQ(db.Query("SELECT TrdNam || '|' || TrdTxt " + Rows()),
              AsTyped(c.name) + "|" + AsTyped(c.name));

    // The same bytes again find the entry.
    PlaceExport(tree.Transfer(), c.name, kExportLayout2003);
    EXPECT_EQ(Run().exitStatus, 95) << tree.ReadLog();
}

TEST_P(NameRefused, BeforeAnythingChanges) {
    const NameCase& c = GetParam();
    const BinaryRun run = Run();
    EXPECT_EQ(run.exitStatus, 97) << tree.ReadLog();
    EXPECT_EQ(run.out,
              "DbConnect\nName der Praesentation im Zeichensatz der Datenbank nicht "
              "darstellbar\n");
    EXPECT_EQ(LogAfterArguments(tree), "Name der Pr\xE4sentation im Zeichensatz der Datenbank (" +
                                           c.encoding + ") nicht darstellbar --> Abbruch\r\n");
    std::vector<std::string> exported;
    for (const ExportFile& file : ExportFiles(c.name, kExportLayout2003)) {
        exported.push_back(file.name);
        EXPECT_EQ(ReadBytes(tree.Transfer() / file.name), file.bytes) << file.name;
    }
    EXPECT_EQ(FolderNames(tree.Transfer()), exported);
    EXPECT_EQ(FolderNames(tree.Presentations()), std::vector<std::string>{"_Eigene.gif"});
    EXPECT_EQ(db.Query("SELECT COUNT(*) " + Rows()), "0");
}

INSTANTIATE_TEST_SUITE_P(Names, NameInstalled, ::testing::ValuesIn(kInstalledCases), CaseLabel{});
INSTANTIATE_TEST_SUITE_P(Names, NameRefused, ::testing::ValuesIn(kRefusedCases), CaseLabel{});

}  // namespace
