#include "png_file.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char kind[4],
              const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// The row filtered four ways (none, sub, up, Paeth; average is rarely the
// best on slides), and the one whose bytes, read as signed, sum smallest.
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
               std::array<std::vector<std::uint8_t>, 4>& trials, std::vector<std::uint8_t>& out) {
    static constexpr std::uint8_t kFilterType[4] = {0, 1, 2, 4};
    std::array<unsigned long, 4> cost{};
    for (std::size_t i = 0; i < length; ++i) {
        const int left = i >= 3 ? row[i - 3] : 0;
        const int up = above ? above[i] : 0;
        const int upLeft = above && i >= 3 ? above[i - 3] : 0;
        const std::uint8_t values[4] = {
            row[i], static_cast<std::uint8_t>(row[i] - left),
            static_cast<std::uint8_t>(row[i] - up),
            static_cast<std::uint8_t>(row[i] - Paeth(left, up, upLeft))};
        for (int f = 0; f < 4; ++f) {
            trials[f][i] = values[f];
            cost[f] += values[f] < 128 ? values[f] : 256 - values[f];
        }
    }
    int best = 0;
    for (int f = 1; f < 4; ++f)
        if (cost[f] < cost[best]) best = f;
    out.push_back(kFilterType[best]);
    out.insert(out.end(), trials[best].begin(), trials[best].begin() + length);
}

}  // namespace

bool WritePngFile(const std::string& path, const std::uint8_t* rgb, int width, int height,
                  int stride) {
    if (width <= 0 || height <= 0) return false;
    const std::size_t length = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> filtered;
    filtered.reserve((length + 1) * static_cast<std::size_t>(height));
    std::array<std::vector<std::uint8_t>, 4> trials;
    for (auto& trial : trials) trial.resize(length);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * stride;
        FilterRow(row, y > 0 ? row - stride : nullptr, length, trials, filtered);
    }

    std::vector<std::uint8_t> compressed(compressBound(static_cast<uLong>(filtered.size())));
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    if (compress2(compressed.data(), &compressedSize, filtered.data(),
                  static_cast<uLong>(filtered.size()), 3) != Z_OK)
        return false;
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filtered rows, no interlace
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", compressed);
    PutChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return (std::fclose(out) == 0) && written;
}
