// slidepub-export's manual page lists exactly the exit statuses of its
// messages header, each with its meaning.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exporter/messages/export_messages.h"
#include "manual_page.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadBytes;

TEST(ExporterManual, ListsExactlyTheExitStatusesWithTheirMeanings) {
    const struct {
        int status;
        const char* meaning;
    } expected[] = {
        {kExitWritten, "export is in the transfer folder"},
        {kExitUsage, "Wrong usage"},
        {kExitUnreadable, "presentation cannot be used"},
        {kExitNoLibreOffice, "No LibreOffice"},
        {kExitLibreOfficeFailed, "LibreOffice did not finish"},
        {kExitWaiting, "export waits under the name"},
        {kExitNoFolder, "No transfer folder"},
        {kExitWriteFailed, "could not be written"},
    };
    const std::vector<ExitStatusEntry> entries = ExitStatusEntries(ReadBytes(
        std::filesystem::path(SLIDEPUB_SOURCE_DIR) / "doc" / "man" / "slidepub-export.1"));
    ASSERT_FALSE(entries.empty()) << "no EXIT STATUS section in doc/man/slidepub-export.1";

    std::set<int> listed;
    for (const ExitStatusEntry& entry : entries) {
        EXPECT_EQ(entry.Codes.size(), 1u) << "one status per entry: " << entry.Tag;
        for (int code : entry.Codes) EXPECT_TRUE(listed.insert(code).second) << code;
    }
    std::set<int> codes;
    for (const auto& c : expected) {
        codes.insert(c.status);
        bool found = false;
        for (const ExitStatusEntry& entry : entries) {
            if (entry.Codes != std::vector<int>{c.status}) continue;
            found = true;
            EXPECT_NE(entry.Meaning.find(c.meaning), std::string::npos)
                << c.status << " should say \"" << c.meaning << "\", says: " << entry.Meaning;
        }
        EXPECT_TRUE(found) << c.status << " (" << c.meaning << ") is not listed";
    }
    EXPECT_EQ(listed, codes);
}

}  // namespace
