// Every relative link of the project's Markdown files leads somewhere: to a
// file or folder of the tree, and where it names a heading, to a heading of
// that file. Guides are moved and headings renamed; a link left behind is
// found here, not by a reader.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// The anchor a heading gets where the files are read (GitHub, and most
// renderers since): lower case, blanks as hyphens, punctuation dropped;
// a repeated heading gets "-1", "-2", ...
std::string Anchor(const std::string& heading) {
    std::string anchor;
    for (unsigned char c : heading) {
        if (c == ' ')
            anchor += '-';
        else if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
            anchor += static_cast<char>(std::tolower(c));
    }
    return anchor;
}

struct MarkdownFile {
    struct Link {
        int Line;
        std::string Target;
    };
    std::vector<Link> Links;
    std::set<std::string> Anchors;
};

// The links and heading anchors of a Markdown text; code blocks and code
// spans hold neither.
MarkdownFile ReadMarkdown(const std::string& text) {
    static const std::regex link(R"(\]\(([^()\s]+)\))");
    static const std::regex codeSpan("`[^`]*`");
    MarkdownFile file;
    std::map<std::string, int> seen;
    std::istringstream lines(text);
    std::string line;
    bool inCode = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent != std::string::npos && line.compare(indent, 3, "```") == 0) {
            inCode = !inCode;
            continue;
        }
        if (inCode) continue;
        if (line.starts_with('#')) {
            const std::size_t start = line.find_first_not_of('#');
            const std::string heading =
                start == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', start));
            const std::string anchor = Anchor(heading);
            const int repeat = seen[anchor]++;
            file.Anchors.insert(repeat == 0 ? anchor : anchor + "-" + std::to_string(repeat));
        }
        const std::string prose = std::regex_replace(line, codeSpan, "");
        for (auto match = std::sregex_iterator(prose.begin(), prose.end(), link);
             match != std::sregex_iterator(); ++match)
            file.Links.push_back({number, (*match)[1]});
    }
    return file;
}

bool IsExternal(const std::string& target) {
    return target.find("://") != std::string::npos || target.starts_with("mailto:");
}

// The Markdown files of a tree, build folders (those with a CMakeCache.txt)
// and hidden folders left out.
std::vector<fs::path> MarkdownFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (auto entry = fs::recursive_directory_iterator(root);
         entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() &&
            (name.starts_with('.') || fs::exists(entry->path() / "CMakeCache.txt"))) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file() && entry->path().extension() == ".md") {
            files.push_back(entry->path());
        }
    }
    return files;
}

struct LinkCheck {
    std::vector<std::string> Broken;  // "file:line: target"
    int Checked = 0;
};

LinkCheck CheckLinks(const fs::path& root) {
    LinkCheck check;
    std::map<fs::path, std::set<std::string>> anchorsOf;
    const auto anchors = [&](const fs::path& file) -> const std::set<std::string>& {
        auto found = anchorsOf.find(file);
        if (found == anchorsOf.end())
            found = anchorsOf.emplace(file, ReadMarkdown(ReadBytes(file)).Anchors).first;
        return found->second;
    };
    for (const fs::path& file : MarkdownFiles(root)) {
        for (const MarkdownFile::Link& link : ReadMarkdown(ReadBytes(file)).Links) {
            if (IsExternal(link.Target)) continue;
            ++check.Checked;
            const std::size_t hash = link.Target.find('#');
            const std::string path = link.Target.substr(0, hash);
            const fs::path target = path.empty() ? file : file.parent_path() / path;
            bool found = fs::exists(target);
            if (found && hash != std::string::npos)
                found = target.extension() == ".md" &&
                        anchors(fs::canonical(target)).contains(link.Target.substr(hash + 1));
            if (!found)
                check.Broken.push_back(fs::relative(file, root).string() + ":" +
                                       std::to_string(link.Line) + ": " + link.Target);
        }
    }
    return check;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(MarkdownLinks, OfTheProjectAllResolve) {
    const LinkCheck check = CheckLinks(SLIDEPUB_SOURCE_DIR);
    EXPECT_EQ(Lines(check.Broken), "");
    // A reading that found no link would pass anything.
    EXPECT_GT(check.Checked, 0);
}

// The check itself, on a small tree: what it must report and what it must
// let pass.
TEST(MarkdownLinks, BrokenFilesAndHeadingsAreReportedAndCodeIsNot) {
    TempFolder tree;
    WriteBytes(tree.Path() / "doc" / "guide.md",
               "# A guide\n"
               "## 1. Install, then run\n"
               "## Exit 95: `already` registered\n"
               "## Notes\n"
               "## Notes\n");
    WriteBytes(tree.Path() / "README.md",
               "[guide](doc/guide.md), [step](doc/guide.md#1-install-then-run)\n"
               "[code](doc/guide.md#exit-95-already-registered) [again](doc/guide.md#notes-1)\n"
               "[here](#top) [web](https://example.invalid/x.md) [folder](doc/)\n"
               "[gone](doc/moved.md) and [old](doc/guide.md#install)\n"
               "`[in code](nowhere.md)`\n"
               "```\n"
               "[in a block](nowhere.md)\n"
               "```\n"
               "# Top\n");
    WriteBytes(tree.Path() / "build" / "CMakeCache.txt", "");
    WriteBytes(tree.Path() / "build" / "generated.md", "[broken](nowhere.md)\n");

    const LinkCheck check = CheckLinks(tree.Path());
    EXPECT_EQ(Lines(check.Broken),
              "README.md:4: doc/moved.md\nREADME.md:4: doc/guide.md#install\n");
    EXPECT_EQ(check.Checked, 8);
}

}  // namespace
