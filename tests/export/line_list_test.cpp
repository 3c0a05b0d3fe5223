#include "export/line_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/product_tree.h"

namespace {

using testing_support::ProductTree;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::WriteBytes;

// Paths as the system names them: Windows form, relative to the working
// directory.
constexpr char kListFile[] = "..\\..\\Transfer\\Vidazara Dirodav\\liste.txt";

class LineListFile : public ::testing::Test {
  protected:
    ProductTree tree;
    ScopedCurrentDirectory inWorkDir{tree.WorkDir()};
    std::filesystem::path listFile = tree.Transfer() / "liste.txt";
};

// Writes the list the way the installer writes its files: through a stream
// that the caller opens and closes.
bool WriteList(const LineList& list, const std::filesystem::path& file) {
    std::FILE* stream = std::fopen(file.string().c_str(), "wb");
    if (stream == nullptr) return false;
    const bool written = LineListWriteStream(list, stream);
    return std::fclose(stream) == 0 && written;
}

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::string written;
};

TEST_F(LineListFile, ReadsLinesAndWritesThemBackWithLineFeeds) {
    const std::string longLine(5000, 'x');
    const std::string almostBlock(1021,
                                  'y');  // with CR LF the old 1022-byte piece split the CR off
    const ReadCase cases[] = {
        {"only CR LF", "\r\n", {""}, "\n"},
        {"only LF", "\n", {""}, "\n"},
        {"only CR", "\r", {""}, "\n"},
        {"no final line end", "a\r\nb", {"a", "b"}, "a\nb\n"},
        {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}, "a\r\n"},
        {"two CRs at the end of the file", "a\r\r", {"a"}, "a\n"},
        {"CR inside a line", "a\rb\n", {"a\rb"}, "a\rb\n"},
        {"LF CR LF: the CR belongs to the second line", "\n\r\n", {"", ""}, "\n\n"},
        {"empty lines in the middle", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}, "a\n\n\nb\n"},
        {"mixed line ends", "a\nb\r\nc", {"a", "b", "c"}, "a\nb\nc\n"},
        {"blanks and TABs kept", " \ta \t\r\n", {" \ta \t"}, " \ta \t\n"},
        {"NUL bytes kept",
         std::string("a\0b\r\n\0\n", 7),
         {std::string("a\0b", 3), std::string(1, '\0')},
         std::string("a\0b\n\0\n", 6)},
        {"Windows-1252 bytes",
         "Pr\xE4sentation \x96 \xFC\r\n",
         {"Pr\xE4sentation \x96 \xFC"},
         "Pr\xE4sentation \x96 \xFC\n"},
        {"long line kept whole", longLine + "\r\nz", {longLine, "z"}, longLine + "\nz\n"},
        {"line end past byte 1022", almostBlock + "\r\n", {almostBlock}, almostBlock + "\n"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(listFile, c.bytes);
        const LineList list = LineListRead(kListFile);
        EXPECT_EQ(list, c.lines);
        EXPECT_EQ(LineListOf(c.bytes), c.lines);
        EXPECT_TRUE(WriteList(list, listFile));
        EXPECT_EQ(ReadBytes(listFile), c.written);
    }
}

TEST_F(LineListFile, NothingToReadGivesNoLines) {
    WriteBytes(listFile, "");
    EXPECT_TRUE(LineListRead(kListFile).empty());
    EXPECT_TRUE(LineListRead("..\\..\\Transfer\\Vidazara Dirodav\\fehlt.txt").empty());
    EXPECT_TRUE(LineListRead("..\\..\\Transfer\\kein Ordner\\liste.txt").empty());
    // Opens on some platforms but yields no byte.
    EXPECT_TRUE(LineListRead("..\\..\\Transfer\\Vidazara Dirodav").empty());
}

// Lines that end right at, just before or just after the edge of a read
// block, and one that spans several blocks, come out whole.
TEST_F(LineListFile, LinesAcrossReadBlocksStayWhole) {
    const std::size_t block = kLineListReadBlockSize;
    std::vector<std::string> expected;
    std::string bytes;
    auto add = [&](std::string line, const std::string& end) {
        bytes += line + end;
        expected.push_back(std::move(line));
    };
    add(std::string(block - 2, 'a'), "\r\n");  // LF is the last byte of block 1
    add(std::string(block - 1, 'b'), "\r\n");  // CR last in block 2, LF first in block 3
    add(std::string(block - 3, 'c'), "\n");    // block 3 ends with the first byte of the next line
    add(std::string(3 * block + 7, 'd'), "\r\n");  // spans four blocks
    add("", "\n");
    add(std::string(block, 'e'), "");  // no line end, file ends at a block edge or not
    WriteBytes(listFile, bytes);

    const LineList list = LineListRead(kListFile);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].size(), expected[i].size());
        EXPECT_TRUE(list[i] == expected[i]);
    }
}

}  // namespace
