#pragma once

// What the fault tests share: a product tree ready for a whole installation
// against a catalogue server, and the few looks at what a run left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/archive_members.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_database.h"

namespace fault_testing {

using testing_support::BinaryRun;
using testing_support::ExportFile;
using testing_support::ProductTree;
using testing_support::TestDatabase;

// The line a run logs once when another run holds the transfer folder.
inline constexpr char kWaitingLine[] = "Warte auf andere Installation\r\n";

// The template of the preview picture that every tree gets.
std::string TemplatePicture();

using testing_support::ArchiveMembers;
using testing_support::FolderNames;
using testing_support::LogAfterArguments;

// The log lines of the archiver's call: the heading and the indented command.
std::string ArchiverLines(const std::string& name, int layout);

// Everything in the tree but the run log, by path relative to the base: a
// file's bytes, or what stands there for a folder, a link (and its target)
// and a pipe. Links are not followed and pipes not opened, so comparing two
// snapshots shows any file that a run created, changed or removed, inside
// the tree or behind a link into another part of it.
std::map<std::string, std::string> TreeSnapshot(const ProductTree& tree);

// A tree with the real archiver, the preview template and the settings of
// the database, and the database's rows for this run's names.
class FaultRun : public ::testing::Test {
  protected:
    void SetUp() override;

    BinaryRun Run(const std::string& name, const std::string& client, bool verbose = false) const;

    // The same installation started in the background, for a test that acts
    // on it while it runs.
    std::unique_ptr<testing_support::StartedProgram> Start(const std::string& name,
                                                           const std::string& client) const;

    // Number of catalogue rows of the presentation under licence "FLT".
    int CatalogueRows(const std::string& name, const std::string& client) const;

    static constexpr const char* kLicence = "FLT";

    const TestDatabase& db = TestDatabase::Get();
    ProductTree tree;
};

}  // namespace fault_testing
