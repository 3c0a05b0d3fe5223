// A presentation name in the form the catalogue's data source reads: a UTF-8
// name converted into a Windows-1252 or Latin-1 client encoding, refused
// where that set lacks one of its letters, every other name as given; and
// back again, as slidepub-check compares rows with archives.
#include "catalogue/catalogue_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "catalogue/catalogue_connection.h"
#include "catalogue/client_encoding.h"
#include "support/case_label.h"
#include "support/test_database.h"

namespace {

using testing_support::DatabaseEngine;
using testing_support::TestDatabase;

const std::string kSpring = "Messe Fr\xC3\xBChjahr";
const std::string kSpring1252 = "Messe Fr\xFChjahr";
const std::string kEuro = "10 \xE2\x82\xAC";
const std::string kStroke = "\xC5\x81\xC3\xB3\x64\xC5\xBA";

const ClientEncodingAnswer kWin1252{"WIN1252", "WINDOWS-1252"};
const ClientEncodingAnswer kLatin1{"LATIN1", "ISO-8859-1"};
const ClientEncodingAnswer kUtf8{"UTF8", ""};
const ClientEncodingAnswer kNone{"", ""};

TEST(CatalogueName, OnlyUtf8BeyondAsciiChangesAndOnlyForASingleByteSet) {
    const struct {
        const char* what;
        const ClientEncodingAnswer& encoding;
        std::string name;
        NameForm form;
        std::string bytes;
    } cases[] = {
        {"UTF-8 into Windows-1252", kWin1252, kSpring, NameForm::Converted, kSpring1252},
        {"UTF-8 into Latin-1", kLatin1, kSpring, NameForm::Converted, kSpring1252},
        {"the euro sign into Windows-1252", kWin1252, kEuro, NameForm::Converted, "10 \x80"},
        {"the euro sign into Latin-1", kLatin1, kEuro, NameForm::NotHeld, ""},
        {"a letter of neither", kWin1252, kStroke, NameForm::NotHeld, ""},
        {"ASCII", kWin1252, "Q&A #2", NameForm::AsGiven, "Q&A #2"},
        {"Windows-1252 bytes", kWin1252, kSpring1252, NameForm::AsGiven, kSpring1252},
        {"UTF-8 into UTF-8", kUtf8, kStroke, NameForm::AsGiven, kStroke},
        {"a data source that names no set", kNone, kSpring, NameForm::AsGiven, kSpring},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CatalogueName name = CatalogueNameIn(c.encoding, c.name);
        EXPECT_EQ(name.Form, c.form);
        EXPECT_EQ(name.Bytes, c.bytes);
        EXPECT_EQ(name.ClientEncoding, c.encoding.Name);
    }
}

TEST(CatalogueName, ARowReadsBackInTheFormOfTheFileNames) {
    EXPECT_EQ(NameAsFileName(kWin1252, kSpring1252), kSpring);
    EXPECT_EQ(NameAsFileName(kWin1252, "10 \x80"), kEuro);
    EXPECT_EQ(NameAsFileName(kLatin1, kSpring1252), kSpring);
    EXPECT_EQ(NameAsFileName(kWin1252, "Q&A #2"), "Q&A #2");
    EXPECT_EQ(NameAsFileName(kUtf8, kSpring), kSpring);
    EXPECT_EQ(NameAsFileName(kNone, kSpring1252), kSpring1252);
}

// Each engine's data source of the tests, as the installer reaches it.
struct EngineCase {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    const char* clientEncoding;
    NameForm springForm;
};

void PrintTo(const EngineCase& c, std::ostream* out) {
    *out << c.label;
}

const EngineCase kEngines[] = {
    {"PostgreSQL", DatabaseEngine::PostgreSQL, "WIN1252", NameForm::Converted},
    {"MariaDB", DatabaseEngine::MariaDB, "latin1", NameForm::Converted},
    {"SQLite", DatabaseEngine::SQLite, "UTF-8", NameForm::AsGiven},
};

class CatalogueNameOnEngine : public ::testing::TestWithParam<EngineCase> {};

// Only a UTF-8 name beyond ASCII asks the data source; every other name
// goes as it is without a query (the answer's encoding stays empty).
TEST_P(CatalogueNameOnEngine, AsksOnlyForAUtf8NameBeyondAscii) {
    const EngineCase& c = GetParam();
    const TestDatabase& db = TestDatabase::Get(c.engine);
    db.UseOdbcConfiguration();
    CatalogueConnection catalogue;
    ASSERT_TRUE(catalogue.Open({db.Login(), db.Password(), db.Dsn()}).Succeeded());

    EXPECT_EQ(ClientEncoding(catalogue).Name, c.clientEncoding);
    const CatalogueName spring = CatalogueNameOf(catalogue, kSpring);
    EXPECT_EQ(spring.Form, c.springForm);
    EXPECT_EQ(spring.Bytes, c.springForm == NameForm::Converted ? kSpring1252 : kSpring);
    EXPECT_EQ(spring.ClientEncoding, c.clientEncoding);

    for (const std::string& name : {std::string("Q&A #2"), kSpring1252}) {
        const CatalogueName asGiven = CatalogueNameOf(catalogue, name);
        EXPECT_EQ(asGiven.Form, NameForm::AsGiven);
        EXPECT_EQ(asGiven.Bytes, name);
        EXPECT_EQ(asGiven.ClientEncoding, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueNameOnEngine, ::testing::ValuesIn(kEngines),
                         testing_support::CaseLabel{});

}  // namespace
