#include "export/line_list.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/files.h"

namespace {

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// No more than two characters go, so a line ending in CR CR LF keeps one CR.
std::string_view WithoutLineEnd(std::string_view piece) {
    for (int removed = 0; removed < 2 && !piece.empty() && IsLineEnd(piece.back()); ++removed)
        piece.remove_suffix(1);
    return piece;
}

// Appends a line gathered across read blocks and leaves gathered empty.
void AppendGathered(LineList& list, std::string& gathered) {
    gathered.resize(WithoutLineEnd(gathered).size());
    list.push_back(std::move(gathered));
    gathered.clear();
}

}  // namespace

LineList LineListRead(std::string_view windowsPath) {
    FileHandle file = OpenRegularFile(windowsPath);
    if (!file) return {};

    // A read error or a line that finds no memory loses the whole list rather
    // than some of its lines.
    try {
        LineList list;
        std::string block(kLineListReadBlockSize, '\0');
        std::string pending;  // the start of a line that began in an earlier block
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
            if (got == 0) break;
            std::string_view rest(block.data(), got);
            while (!rest.empty()) {
                const void* lineFeed = std::memchr(rest.data(), '\n', rest.size());
                if (lineFeed == nullptr) {
                    pending.append(rest);
                    break;
                }
                const std::size_t pieceLength =
                    static_cast<const char*>(lineFeed) - rest.data() + 1;
                const std::string_view piece = rest.substr(0, pieceLength);
                rest.remove_prefix(pieceLength);
                if (pending.empty()) {
                    list.emplace_back(WithoutLineEnd(piece));
                } else {
                    pending.append(piece);
                    AppendGathered(list, pending);
                }
            }
        }
        if (std::ferror(file.get())) return {};
        if (!pending.empty()) AppendGathered(list, pending);
        return list;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

LineList LineListOf(std::string_view bytes) {
    LineList list;
    while (!bytes.empty()) {
        const std::size_t lineFeed = bytes.find('\n');
        const std::size_t length = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
        list.emplace_back(WithoutLineEnd(bytes.substr(0, length)));
        bytes.remove_prefix(length);
    }
    return list;
}

bool LineListWriteStream(const LineList& list, std::FILE* file) {
    for (const std::string& line : list) {
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
        if (std::fputc('\n', file) == EOF) return false;
    }
    return std::ferror(file) == 0;
}
