#include "driver/db_connect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/presentation_catalogue.h"
#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

using testing_support::ConnectionValues;
using testing_support::DatabaseEngine;
using testing_support::EngineHasLogins;
using testing_support::EngineTestName;
using testing_support::kDatabaseEngines;
using testing_support::ProductTree;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TestDatabase;
using testing_support::WriteBytes;
using testing_support::WriteConnectionSettings;

constexpr char kFailedLine[] = "Datenbankverbindung fehlgeschlagen, Fehler: -1\n";

// DbConnect in a product tree, from its working directory, with the console
// captured.
class DbConnectTest : public ::testing::TestWithParam<DatabaseEngine> {
  protected:
    void SetUp() override { db.UseOdbcConfiguration(); }

    std::int32_t Connect() {
        ::testing::internal::CaptureStdout();
        std::int32_t result = DbConnect(catalogue, verbose);
        console = ::testing::internal::GetCapturedStdout();
        return result;
    }

    const TestDatabase& db = TestDatabase::Get(GetParam());
    ProductTree tree;
    ScopedCurrentDirectory inWorkDir{tree.WorkDir()};
    CatalogueConnection catalogue;
    bool verbose = false;
    std::string console;
};

TEST_P(DbConnectTest, FourSettingsConnectWithoutAWord) {
    WriteConnectionSettings(tree.SettingsFile(), db.Settings());
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(console, "");
    EXPECT_FALSE(std::filesystem::exists(tree.LogFile()));
    EXPECT_EQ(PresentationExists(catalogue, "Conn nobody", "12345", "001").Answer,
              Presence::Absent);
}

TEST_P(DbConnectTest, WithoutSettingsFileEveryValueIsEmptyButTheSchema) {
    verbose = true;
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(console, std::string(kFailedLine) +
                           "DBSys   : \nUser    : \nPasswort: \nNet8    : \nSchema  : OVSYSTEM\n");
    EXPECT_EQ(tree.ReadLog(), "DBSys: , User: , Passwort: , Net8: , Schema: OVSYSTEM\r\n\r\n");
}

// A DATABASE value of up to 41 characters is passed on as the data-source
// name, a longer one is not. The driver managers themselves refuse names
// longer than 32 characters (SQL_MAX_DSN_LENGTH), so 33 to 41 fail there;
// the log tells the two apart by its "Net8" field.
TEST_P(DbConnectTest, DataSourceNameOfAtMost41Characters) {
    std::string odbcIni = ReadBytes(db.OdbcIni());
    std::string section = "[" + db.Dsn() + "]";
    std::string body = odbcIni.substr(odbcIni.find(section) + section.size());
    body = body.substr(0, body.find("\n["));
    auto nameOf = [](std::size_t length) { return "SlidePub" + std::string(length - 8, 'L'); };
    std::string ownIni;
    for (std::size_t length : {32, 41, 42}) ownIni += "[" + nameOf(length) + "]" + body + "\n";
    WriteBytes(tree.Base() / "odbc.ini", ownIni);
    setenv("ODBCINI", (tree.Base() / "odbc.ini").c_str(), 1);

    struct Case {
        std::size_t length;
        std::int32_t result;
        std::string net8;
    } cases[] = {{32, 0, ""}, {41, -1, nameOf(41)}, {42, -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ConnectionValues settings = db.Settings();
        settings.Database = nameOf(c.length);
        WriteConnectionSettings(tree.SettingsFile(), settings);
        std::filesystem::remove(tree.LogFile());

        EXPECT_EQ(Connect(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(console, "");
            EXPECT_FALSE(std::filesystem::exists(tree.LogFile()));
        } else {
            EXPECT_EQ(console, kFailedLine);
            EXPECT_EQ(tree.ReadLog(), "DBSys: " + db.Settings().DbSystem + ", User: " + db.Login() +
                                          ", Passwort: ***, Net8: " + c.net8 +
                                          ", Schema: OVSYSTEM\r\n\r\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DbConnectTest, ::testing::ValuesIn(kDatabaseEngines),
                         EngineTestName);

// Cases that need a login check, which SQLite does not have.
class DbConnectLoginTest : public DbConnectTest {};

// The log is read by more people than the operator at the terminal: the
// password shows as "***" there, in full only on the verbose console.
TEST_P(DbConnectLoginTest, WrongPasswordIsMaskedInTheLog) {
    ConnectionValues settings = db.Settings();
    settings.Password = "Falsch-Geheim7";
    WriteConnectionSettings(tree.SettingsFile(), settings);

    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(console, kFailedLine);
    const std::string dbSystem = db.Settings().DbSystem;
    std::string expectedLog = "DBSys: " + dbSystem + ", User: " + db.Login() +
                              ", Passwort: ***, Net8: " + db.Dsn() + ", Schema: OVSYSTEM\r\n\r\n";
    EXPECT_EQ(tree.ReadLog(), expectedLog);

    verbose = true;
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(console,
              std::string(kFailedLine) + "DBSys   : " + dbSystem + "\nUser    : " + db.Login() +
                  "\nPasswort: Falsch-Geheim7\nNet8    : " + db.Dsn() + "\nSchema  : OVSYSTEM\n");
    EXPECT_EQ(tree.ReadLog(), expectedLog + expectedLog);
}

// The product's fields held 23 characters of user name and password; longer
// ones reach the server whole.
TEST_P(DbConnectLoginTest, LongLoginAndPasswordAreCarriedWhole) {
    std::string login = "sp_conn_" + std::string(32, 'l');
    std::string password = "Geheim-" + std::string(33, 'p');
    db.CreateLoginRole(login, password);
    WriteConnectionSettings(tree.SettingsFile(),
                            {login, password, db.Settings().DbSystem, db.Dsn()});
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(console, "");
}

std::vector<DatabaseEngine> EnginesWithLogins() {
    std::vector<DatabaseEngine> engines;
    for (DatabaseEngine engine : kDatabaseEngines)
        if (EngineHasLogins(engine)) engines.push_back(engine);
    return engines;
}

INSTANTIATE_TEST_SUITE_P(Engines, DbConnectLoginTest, ::testing::ValuesIn(EnginesWithLogins()),
                         EngineTestName);

}  // namespace
