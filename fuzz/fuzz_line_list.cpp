// The line list over any file: reading must split it exactly as the line
// rules say, also where a line crosses a read block (and the same bytes read
// already must split the same way), and what is written must
// read back to the same lines. The one thing a write cannot carry is a CR at
// a line's end: the line is written with a bare LF behind it, so the next
// read takes that CR as part of the line end.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "export/line_list.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::Check;

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/slidepub-fuzz-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    Check(std::fclose(file) == 0);
}

std::string ReadFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    Check(file != nullptr);
    std::string bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.reserve(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The lines of a file by the rules alone: a piece ends after each LF or at
// the end, and at most two line-end characters go from its end.
std::vector<std::string> ExpectedLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        std::string_view piece = bytes.substr(start, end - start);
        for (int i = 0; i < 2 && !piece.empty() && IsLineEnd(piece.back()); ++i)
            piece.remove_suffix(1);
        lines.emplace_back(piece);
        start = end;
    }
    return lines;
}

void WriteList(const LineList& list, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(LineListWriteStream(list, file));
    Check(std::fclose(file) == 0);
}

// Builds the file from the input. The first byte chooses whether the input
// sits right behind a read-block boundary, so that lines cross it, and
// whether the text before it is many short lines or one long line.
std::string FileBytes(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || (data[0] & 1) == 0)
        return std::string(reinterpret_cast<const char*>(data), size);
    const std::size_t before = kLineListReadBlockSize - data[1];
    std::string bytes;
    bytes.reserve(before + size);
    if (data[0] & 2) {
        bytes.assign(before - 1, 'x');
    } else {
        constexpr std::size_t kFillerLine = 1000;
        while (bytes.size() + kFillerLine < before) bytes.append(kFillerLine - 1, 'y') += '\n';
        bytes.append(before - 1 - bytes.size(), 'z');
    }
    bytes += (data[0] & 4) ? '\r' : '\n';
    bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = ScratchFolder();
    const std::string input = folder + "/input.js", output = folder + "/output.js";
    const std::string bytes = FileBytes(data, size);
    WriteFile(input, bytes);

    const std::vector<std::string> expected = ExpectedLines(bytes);
    const LineList list = LineListRead(input);
    Check(list == expected);
    Check(LineListOf(bytes) == expected);
    if (list.empty()) return 0;

    WriteList(list, output);
    std::string written;
    for (const std::string& line : list) written += line + '\n';
    Check(ReadFile(output) == written);

    std::vector<std::string> readBack = expected;
    for (std::string& line : readBack)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    Check(LineListRead(output) == readBack);
    return 0;
}
