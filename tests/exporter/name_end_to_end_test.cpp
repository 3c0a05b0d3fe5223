// Names beyond ASCII and names a URL must encode, the whole way on Linux: a
// deck exported by the real slidepub-export under the name as a UTF-8 shell
// passes it, installed by the real SlidePub_ODBC with the real zip against
// the throwaway catalogues (PostgreSQL through its Windows-1252 and its
// UTF-8 data source, MariaDB through latin1), read back from the catalogue
// as typed, and the archive unpacked as a terminal receives it and opened
// through its start.html in headless Chromium, where the show's first slide
// appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/case_label.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kDeck =
    fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "deck" / "Rundgang.pdf";

const std::string kSpring = "Messe Fr\xC3\xBChjahr";

struct NameCase {
    const char* label;  // begins with the engine's name: slidepub_add_engine_tests
    DatabaseEngine engine;
    bool utf8DataSource;  // PostgreSQL's second data source
    std::string name;
    const char* client;  // a catalogue row of its own per case
    // The launcher does not depend on the data source: it is opened once per
    // name.
    bool openInBrowser;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

const NameCase kCases[] = {
    {"PostgreSQL_Win1252_Spring", DatabaseEngine::PostgreSQL, false, kSpring, "1", true},
    {"PostgreSQL_Win1252_Percent", DatabaseEngine::PostgreSQL, false, "Preis 10%", "2", true},
    {"PostgreSQL_Win1252_AmpersandHash", DatabaseEngine::PostgreSQL, false, "Q&A #2", "3", true},
    {"PostgreSQL_Utf8_Spring", DatabaseEngine::PostgreSQL, true, kSpring, "4", false},
    {"PostgreSQL_Utf8_AmpersandHash", DatabaseEngine::PostgreSQL, true, "Q&A #2", "5", false},
    {"MariaDB_Spring", DatabaseEngine::MariaDB, false, kSpring, "6", false},
    {"MariaDB_Percent", DatabaseEngine::MariaDB, false, "Preis 10%", "7", false},
};

class NameEndToEnd : public ::testing::TestWithParam<NameCase> {
  protected:
    NameEndToEnd() : db(TestDatabase::Get(GetParam().engine)) {}

    void SetUp() override {
        if (GetParam().openInBrowser && !fs::exists(kChromium)) GTEST_SKIP() << "no " << kChromium;
        tree.InstallRealArchiver();
        ConnectionValues settings = db.Settings();
        if (GetParam().utf8DataSource) settings.Database = TestDatabase::Get().Utf8Dsn();
        WriteConnectionSettings(tree.SettingsFile(), settings);
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
        db.Query("DELETE " + Rows());
    }

    std::string Rows() const {
        return "FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'E2N' AND TrdMnd = " +
               SqlLiteral(GetParam().client);
    }

    const TestDatabase& db;
    ProductTree tree;
    TempFolder scratch;
};

TEST_P(NameEndToEnd, ExportedInstalledStoredAsTypedAndOpenedThroughTheLauncher) {
    const NameCase& c = GetParam();
    const BinaryRun exported =
        RunProgram(SLIDEPUB_EXPORT_TOOL, {"--width", "320", kDeck.string(), c.name}, tree.WorkDir(),
                   {"TMPDIR=" + scratch.Path().string()});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;

    const BinaryRun installed =
        tree.Run({"operator", c.name, "E2N", c.client}, db.OdbcEnvironment());
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << tree.ReadLog();
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
    EXPECT_EQ(db.Query("SELECT TrdNam || '|' || TrdTxt " + Rows()), c.name + "|" + c.name);
    if (!c.openInBrowser) return;

    const fs::path terminal = scratch.Path() / "terminal";
    const BinaryRun unpacked = RunProgram(
        "/usr/bin/unzip",
        {"-q", (tree.Presentations() / (c.name + ".exc")).string(), "-d", terminal.string()},
        scratch.Path());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
    ASSERT_TRUE(fs::is_regular_file(terminal / (c.name + ".htm")));

    // The page the launcher opens, as Chromium resolves the launcher's URL:
    // the name's bytes percent-encoded, its blanks too.
    std::string opened = "/" + ExpectedLauncherTarget(c.name);
    for (std::size_t at = opened.find(' '); at != std::string::npos; at = opened.find(' '))
        opened.replace(at, 1, "%20");
    const std::vector<std::string> pages = ChromiumOpenPages(
        FileUrl(terminal / "start.html"), {"--disable-popup-blocking"}, opened, 30);
    const auto show = std::find_if(pages.begin(), pages.end(),
                                   [&](const std::string& page) { return page.ends_with(opened); });
    ASSERT_NE(show, pages.end()) << ::testing::PrintToString(pages);
    EXPECT_EQ(BodyAttribute(ChromiumDumpDom(*show, 1000), "data-slide"), "1") << *show;
}

INSTANTIATE_TEST_SUITE_P(Names, NameEndToEnd, ::testing::ValuesIn(kCases), CaseLabel{});

}  // namespace
