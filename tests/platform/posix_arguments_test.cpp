// The Windows command line as a POSIX program's argument vector, worked out
// without starting a program.
#include "platform/posix_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_label.h"
#include "support/test_files.h"

namespace {

using testing_support::ScopedCurrentDirectory;
using testing_support::TempFolder;
using testing_support::WriteBytes;

struct ArgumentCase {
    const char* label;
    const char* arguments;
    std::vector<std::string> files;  // created in the working folder first
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentCase& c, std::ostream* out) {
    *out << c.label;
}

class ArgumentTable : public testing::TestWithParam<ArgumentCase> {
  protected:
    ArgumentTable() : cwd_(temp_.Path()) {}

    TempFolder temp_;
    ScopedCurrentDirectory cwd_;
};

TEST_P(ArgumentTable, AreMappedAndExpanded) {
    for (const std::string& file : GetParam().files) WriteBytes(temp_.Path() / file, "x");
    std::vector<std::string> expected = GetParam().expected;
    expected.insert(expected.begin(), "../show-args.exe");
    EXPECT_EQ(PosixArguments(std::string("..\\show-args.exe ") + GetParam().arguments), expected)
        << GetParam().arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTable,
    testing::Values(
        // The two patterns of the archive command; a final *.* also takes
        // names without a dot, and names that only look alike stay out.
        ArgumentCase{"ArchivePattern2003",
                     R"("Name_*.*")",
                     {"Name_b.js", "Name_a", "Name.htm", "Name_", "name_c.js", "Other_d.js"},
                     {"Name_", "Name_a", "Name_b.js"}},
        ArgumentCase{"ArchivePattern2000",
                     R"("Name-Dateien\*.*")",
                     {"Name-Dateien/b.css", "Name-Dateien/a.js", "Name-Dateien/frame",
                      "Name-Dateien/.hidden", "Name.htm"},
                     {"Name-Dateien/.hidden", "Name-Dateien/a.js", "Name-Dateien/b.css",
                      "Name-Dateien/frame"}},
        ArgumentCase{
            "StarDotStarTakesNamesWithoutDot", "*.*", {"README", "a.b"}, {"README", "a.b"}},
        ArgumentCase{"NameWithBlanks",
                     R"("Mein Rundgang_*.*" x)",
                     {"Mein Rundgang_a.js", "Mein Rundgang.htm"},
                     {"Mein Rundgang_a.js", "x"}},
        // Sorted byte-wise, so capitals come first.
        ArgumentCase{"SortedByteWise", "*", {"b", "B", "a"}, {"B", "a", "b"}},
        ArgumentCase{"QuestionMarkIsOneByte", "a?c", {"abc", "ac", "abbc"}, {"abc"}},
        ArgumentCase{"BracketIsLiteral", "x[1]*", {"x[1]a", "x1a"}, {"x[1]a"}},
        ArgumentCase{"CaseCounts", "*.js", {"a.js", "b.json", "c.JS"}, {"a.js"}},
        // Nothing matches: the pattern arrives as it was (mapped).
        ArgumentCase{"NoMatchKeepsPattern", R"("Nothing_*.*")", {"Name_a"}, {"Nothing_*.*"}},
        ArgumentCase{"MissingFolderKeepsPattern", R"("missing\*.*")", {}, {"missing/*.*"}},
        // Only the last component is a pattern, as on Windows.
        ArgumentCase{"OnlyLastComponentIsPattern", R"("N*\x")", {"Name/x"}, {"N*/x"}},
        // Backslashes become slashes, the Windows quoting rules apply.
        ArgumentCase{"MappedAndUnquoted",
                     R"(-q sub\file.txt "a\"b" "two words" "")",
                     {},
                     {"-q", "sub/file.txt", "a\"b", "two words", ""}}),
    testing_support::CaseLabel{});

struct ProgramCase {
    const char* label;
    const char* program;   // as the split command line names it, "\\" already "/"
    const char* resolved;  // empty: nothing to execute
};

TEST(ResolveProgram, FindsTheFileAWindowsCallerNamed) {
    TempFolder temp;
    ScopedCurrentDirectory cwd(temp.Path());
    WriteBytes(temp.Path() / "bin" / "tool", "x");
    WriteBytes(temp.Path() / "bin" / "both.exe", "x");
    WriteBytes(temp.Path() / "bin" / "both", "x");
    WriteBytes(temp.Path() / "here", "x");
    const ProgramCase cases[] = {
        {"path kept", "bin/tool", "bin/tool"},
        {"exe dropped", "bin/tool.exe", "bin/tool"},
        {"exe dropped in any case", "bin/tool.EXE", "bin/tool"},
        {"existing exe kept", "bin/both.exe", "bin/both.exe"},
        {"bare name here first", "here", "./here"},
        {"bare name along PATH", "sh", "/bin/sh"},
        {"bare name exe dropped", "sh.exe", "/bin/sh"},
        {"empty", "", ""},
        {"bare name missing", "no-such-program-anywhere", ""},
    };
    for (const ProgramCase& c : cases) {
        const std::string resolved = ResolveProgram(c.program);
        if (std::string(c.resolved) == "/bin/sh") {
            EXPECT_TRUE(resolved.size() >= 3 && resolved.substr(resolved.size() - 3) == "/sh")
                << c.label << ": " << resolved;
        } else {
            EXPECT_EQ(resolved, c.resolved) << c.label;
        }
    }
}

}  // namespace
