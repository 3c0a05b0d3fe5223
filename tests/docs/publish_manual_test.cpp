// slidepub-publish's manual page lists exactly the exit statuses of its
// messages header, each with its meaning.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "manual_page.h"
#include "publish_messages.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadBytes;

TEST(PublishManual, ListsExactlyTheExitStatusesWithTheirMeanings) {
    const struct {
        int status;
        const char* meaning;
    } expected[] = {
        {kExitPublished, "Every show is published"}, {kExitUsage, "Wrong usage"},
        {kExitNoArchive, "No archive to publish"},   {kExitBadArchive, "archive is refused"},
        {kExitWriteFailed, "Cannot write"},
    };
    const std::vector<ExitStatusEntry> entries = ExitStatusEntries(ReadBytes(
        std::filesystem::path(SLIDEPUB_SOURCE_DIR) / "doc" / "man" / "slidepub-publish.1"));
    ASSERT_FALSE(entries.empty()) << "no EXIT STATUS section in doc/man/slidepub-publish.1";

    std::set<int> listed, codes;
    for (const ExitStatusEntry& entry : entries) {
        EXPECT_EQ(entry.Codes.size(), 1u) << "one status per entry: " << entry.Tag;
        for (int code : entry.Codes) EXPECT_TRUE(listed.insert(code).second) << code;
    }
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
