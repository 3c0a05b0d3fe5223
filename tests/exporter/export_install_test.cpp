// An export made by slidepub-export is what the installer takes: exported
// from the hand-made deck and from the same deck saved as .pptx by
// LibreOffice, installed by the real SlidePub_ODBC with the real zip against
// the throwaway PostgreSQL catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/archive_members.h"
#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kDeck =
    fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "deck" / "Rundgang.fodp";

class ExportInstall : public ::testing::TestWithParam<DatabaseEngine> {
  protected:
    ExportInstall() : db(TestDatabase::Get(GetParam())) {}
    void SetUp() override {
        tree.InstallRealArchiver();
        WriteConnectionSettings(tree.SettingsFile(), db.Settings());
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
    }

    // Exports the presentation under the name and installs it; the export's
    // files as they were written come back, by name.
    std::vector<ExportFile> ExportAndInstall(const fs::path& presentation,
                                             const std::string& name) {
        BinaryRun exported = RunProgram(SLIDEPUB_EXPORT_TOOL, {presentation.string(), name},
                                        tree.WorkDir(), {"TMPDIR=" + tmp.Path().string()});
        EXPECT_EQ(exported.exitStatus, 0) << exported.err;
        std::vector<ExportFile> files;
        for (const std::string& file : FolderNames(tree.Transfer()))
            files.push_back({file, ReadBytes(tree.Transfer() / file)});

        BinaryRun installed = tree.Run({"operator", name, "EXP", "1"}, db.OdbcEnvironment());
        EXPECT_EQ(installed.exitStatus, 0) << installed.out << tree.ReadLog();
        return files;
    }

    const TestDatabase& db;
    ProductTree tree;
    TempFolder tmp;
};

TEST_P(ExportInstall, InstallerPacksTheWholeExport) {
    TempFolder decks;
    BinaryRun converted = RunProgram(
        "/usr/bin/soffice",
        {"-env:UserInstallation=file://" + (decks.Path() / "profile").string(), "--headless",
         "--convert-to", "pptx", "--outdir", decks.Path().string(), kDeck.string()},
        decks.Path());
    ASSERT_EQ(converted.exitStatus, 0) << converted.err;

    const std::pair<fs::path, std::string> presentations[] = {
        {kDeck, "E2E Export Rundgang"}, {decks.Path() / "Rundgang.pptx", "E2E Export Messe"}};
    for (const auto& [presentation, name] : presentations) {
        SCOPED_TRACE(name);
        db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'EXP' AND TrdNam = " +
                 SqlLiteral(name));
        const std::vector<ExportFile> exported = ExportAndInstall(presentation, name);
        EXPECT_TRUE(FolderNames(tree.Transfer()).empty());

        // Every file of the export is in the archive, unchanged but for the
        // player script, which the installer patches; beside them only the
        // launcher page and the descriptor.
        const std::vector<ExportFile> members =
            ArchiveMembers(tree.Presentations() / (name + ".exc"));
        std::vector<std::string> memberNames, expectedNames{"ExtPres.Orv", "start.html"};
        for (const ExportFile& member : members) memberNames.push_back(member.name);
        for (const ExportFile& file : exported) expectedNames.push_back(file.name);
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(memberNames, expectedNames);
        EXPECT_GE(exported.size(), 6u);  // main page, script, four pictures
        for (const ExportFile& file : exported) {
            if (file.name == name + "_script.js") continue;
            const auto member =
                std::find_if(members.begin(), members.end(),
                             [&](const ExportFile& m) { return m.name == file.name; });
            ASSERT_NE(member, members.end()) << file.name;
            EXPECT_TRUE(member->bytes == file.bytes) << file.name;
        }
        EXPECT_EQ(db.Query("SELECT COUNT(*) FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'EXP' AND "
                           "TrdNam = " +
                           SqlLiteral(name)),
                  "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportInstall, ::testing::Values(DatabaseEngine::PostgreSQL),
                         EngineTestName);

}  // namespace
