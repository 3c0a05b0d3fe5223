// The installer's manual page lists exactly the exit statuses of the driver's
// table, each with its meaning: a code added to, dropped from or renumbered in
// src/driver/exit_codes.h fails here until the page follows.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/exit_codes.h"
#include "export/prepare_export.h"
#include "manual_page.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadBytes;

std::vector<ExitStatusEntry> InstallerEntries() {
    return ExitStatusEntries(
        ReadBytes(std::filesystem::path(SLIDEPUB_SOURCE_DIR) / "doc" / "man" / "SlidePub_ODBC.1"));
}

// Each code that the caller can receive, as the process exits with it, and
// words that its entry must hold.
struct ExpectedStatus {
    int status;
    const char* meaning;
};

const ExpectedStatus kExpected[] = {
    {ExitStatusOf(0), "installed and registered"},
    {ExitStatusOf(kExitArgumentError), "argument is missing"},
    {ExitStatusOf(kExitNameNotInCharset), "cannot hold"},
    {ExitStatusOf(kExitAlreadyRegistered), "already holds the presentation"},
    {ExitStatusOf(kExitNoExport), "No export of either layout"},
    {ExitStatusOf(kPreparationFailed), "player script cannot be read"},
    {ExitStatusOf(kExitArchiveMissing), "no archive can be read"},
    {ExitStatusOf(kExitCatalogueFailed), "database connection failed"},
    {ExitStatusOf(kExitArchiverNotRun), "archiver could not be started"},
    {ExitStatusOf(kExitArchiverStopped), "stopped after five minutes"},
    {ExitStatusOf(kExitStoppedBySignal + SIGINT), "SIGINT"},
    {ExitStatusOf(kExitStoppedBySignal + SIGTERM), "SIGTERM"},
    {ExitStatusOf(kExitStoppedBySignal + SIGHUP), "SIGHUP"},
};

TEST(InstallerManual, ListsExactlyTheTablesExitStatusesWithTheirMeanings) {
    const std::vector<ExitStatusEntry> entries = InstallerEntries();
    ASSERT_FALSE(entries.empty()) << "no EXIT STATUS section in doc/man/SlidePub_ODBC.1";

    std::map<int, const ExitStatusEntry*> entryOf;
    for (const ExitStatusEntry& entry : entries)
        for (int code : entry.Codes)
            EXPECT_TRUE(entryOf.emplace(code, &entry).second) << code << " is listed twice";

    std::set<int> expectedCodes;
    for (const ExpectedStatus& expected : kExpected) {
        expectedCodes.insert(expected.status);
        const auto found = entryOf.find(expected.status);
        if (found == entryOf.end()) {
            ADD_FAILURE() << expected.status << " (" << expected.meaning << ") is not listed";
            continue;
        }
        EXPECT_NE(found->second->Meaning.find(expected.meaning), std::string::npos)
            << expected.status << " should say \"" << expected.meaning
            << "\", says: " << found->second->Meaning;
    }
    for (const auto& [code, entry] : entryOf)
        EXPECT_TRUE(expectedCodes.contains(code))
            << code << " is listed (" << entry->Meaning << ") but is no code of exit_codes.h";
}

// Every other result is passed through: the page says from where.
TEST(InstallerManual, SaysWhatAnyOtherStatusIs) {
    const std::vector<ExitStatusEntry> entries = InstallerEntries();
    const ExitStatusEntry* other = nullptr;
    for (const ExitStatusEntry& entry : entries)
        if (entry.Codes.empty()) other = &entry;
    ASSERT_NE(other, nullptr) << "no entry for the passed-through codes";
    EXPECT_NE(other->Meaning.find("archiver's own exit status"), std::string::npos)
        << other->Meaning;
    EXPECT_NE(other->Meaning.find("native error number"), std::string::npos) << other->Meaning;
    EXPECT_NE(other->Meaning.find("arrives as 1"), std::string::npos) << other->Meaning;
}

}  // namespace
