// A show's folder under the served root through its versions: each publish
// of a new archive unpacks a version beside the others and switches the
// entry page to it; the same archive again changes nothing; a refused
// archive leaves the terminals' version and entry as they were; the older
// versions go once their successor has been out for the keeping time, and
// what a stopped run left goes at the next.
#include "published_show.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using std::chrono::minutes;

const std::string kName = "Preis 10% #2 Fr\xC3\xBChjahr";

// The name's archive as the installer packs it (2003 layout), with one file
// per slide holding the given text. The same slides pack to the same bytes
// however long the steps between two packings take (a sanitized build's
// take seconds): each file has one fixed date, and zip stores no other.
void PackShow(const fs::path& presentations, const std::vector<std::string>& slides) {
    TempFolder export_;
    std::vector<std::string> args{"-q", "-X", (presentations / (kName + ".exc")).string()};
    std::vector<std::pair<std::string, std::string>> files{{"start.html", "launcher"},
                                                           {kName + ".htm", "main page"}};
    for (std::size_t i = 0; i < slides.size(); ++i)
        files.emplace_back(kName + "_slide" + std::to_string(i + 1) + ".png", slides[i]);
    const timespec fixed[2] = {{1767225600, 0}, {1767225600, 0}};  // 2026-01-01
    for (const auto& [file, bytes] : files) {
        WriteBytes(export_.Path() / file, bytes);
        ASSERT_EQ(utimensat(AT_FDCWD, (export_.Path() / file).c_str(), fixed, 0), 0);
        args.push_back(file);
    }
    fs::remove(presentations / (kName + ".exc"));
    const BinaryRun zip = RunProgram("/usr/bin/zip", args, export_.Path());
    ASSERT_EQ(zip.exitStatus, 0) << zip.out << zip.err;
}

// Dates a version's publication back, as if it had happened that long ago.
void Backdate(const fs::path& folder, minutes ago) {
    const auto then = std::chrono::system_clock::now() - ago;
    const timespec times[2] = {{std::chrono::system_clock::to_time_t(then), 0},
                               {std::chrono::system_clock::to_time_t(then), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class PublishedShow : public ::testing::Test {
  protected:
    PublishOutcome Publish(minutes keep = minutes(60)) {
        return PublishShow((Presentations() / (kName + ".exc")).string(), kName, Root().string(),
                           keep);
    }
    fs::path Presentations() const { return scratch_.Path() / "presentations"; }
    fs::path Root() const { return scratch_.Path() / "root"; }
    fs::path Show() const { return Root() / kName; }
    std::string Entry() const { return ReadBytes(Show() / "index.html"); }
    void SetUp() override {
        fs::create_directories(Presentations());
        fs::create_directories(Root());
    }

  private:
    TempFolder scratch_;
};

TEST_F(PublishedShow, SwitchesTheEntryFromVersionToVersionAndTakesTheOldOnesAwayInTime) {
    PackShow(Presentations(), {"red", "green"});
    PublishOutcome outcome = Publish();
    ASSERT_EQ(outcome.Result, PublishResult::Published) << outcome.Path;
    EXPECT_EQ(outcome.Version, 1);
    EXPECT_EQ(ReadBytes(Show() / "v1" / (kName + "_slide2.png")), "green");
    // The refresh names the main page as a URL writes it; the title is the
    // name, escaped for HTML where it must be.
    EXPECT_NE(Entry().find("content=\"0; url=v1/Preis%2010%25%20%232%20Fr%C3%BChjahr.htm\""),
              std::string::npos)
        << Entry();
    EXPECT_NE(Entry().find("<title>" + kName + "</title>"), std::string::npos) << Entry();

    outcome = Publish();
    EXPECT_EQ(outcome.Result, PublishResult::Unchanged);
    EXPECT_EQ(outcome.Version, 1);

    // A new version beside the old one, which a terminal may still play.
    PackShow(Presentations(), {"blue", "yellow", "white"});
    outcome = Publish();
    ASSERT_EQ(outcome.Result, PublishResult::Published) << outcome.Path;
    EXPECT_EQ(outcome.Version, 2);
    EXPECT_TRUE(outcome.Removed.empty());
    EXPECT_NE(Entry().find("url=v2/"), std::string::npos);
    EXPECT_EQ(ReadBytes(Show() / "v1" / (kName + "_slide1.png")), "red");
    EXPECT_EQ(ReadBytes(Show() / "v2" / (kName + "_slide1.png")), "blue");

    // A refused archive changes nothing the terminals see.
    const std::string entry = Entry();
    WriteBytes(Presentations() / (kName + ".exc"), "damaged");
    outcome = Publish();
    EXPECT_EQ(outcome.Result, PublishResult::BadArchive);
    EXPECT_EQ(Entry(), entry);
    EXPECT_EQ(FolderNames(Show()), (std::vector<std::string>{"index.html", "v1", "v2"}));

    // Within the keeping time the old version stays; past it, it goes.
    PackShow(Presentations(), {"blue", "yellow", "white"});
    EXPECT_EQ(Publish().Result, PublishResult::Unchanged);
    EXPECT_TRUE(fs::exists(Show() / "v1"));
    Backdate(Show() / "v2", minutes(61));
    outcome = Publish();
    EXPECT_EQ(outcome.Result, PublishResult::Unchanged);
    EXPECT_EQ(outcome.Removed, std::vector<int>{1});
    EXPECT_EQ(FolderNames(Show()), (std::vector<std::string>{"index.html", "v2"}));
}

// A run stopped between its unpacking and its switch leaves a hidden folder
// or a version the entry never named; the next run takes both away, and
// numbers its own version past them.
TEST_F(PublishedShow, TakesAwayWhatAStoppedRunLeft) {
    PackShow(Presentations(), {"red"});
    ASSERT_EQ(Publish().Result, PublishResult::Published);
    fs::create_directories(Show() / ".unpacking-99999" / "half");
    fs::create_directories(Show() / "v2");
    WriteBytes(Show() / ".entry-99999", "half an entry");

    PackShow(Presentations(), {"green"});
    const PublishOutcome outcome = Publish(minutes(0));
    ASSERT_EQ(outcome.Result, PublishResult::Published);
    EXPECT_EQ(outcome.Version, 3);
    EXPECT_EQ(FolderNames(Show()), (std::vector<std::string>{"index.html", "v3"}));
}

TEST_F(PublishedShow, SaysWhenThereIsNoArchiveOrNoRootToWriteTo) {
    EXPECT_EQ(Publish().Result, PublishResult::NoArchive);
    fs::create_symlink("/etc/passwd", Presentations() / (kName + ".exc"));
    EXPECT_EQ(Publish().Result, PublishResult::NoArchive);
    fs::remove(Presentations() / (kName + ".exc"));

    PackShow(Presentations(), {"red"});
    fs::remove(Root());
    const PublishOutcome outcome = Publish();
    EXPECT_EQ(outcome.Result, PublishResult::WriteFailed);
    EXPECT_EQ(outcome.Path, Root().string());
}

}  // namespace
