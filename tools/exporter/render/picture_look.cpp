#include "exporter/render/picture_look.h"

#include <cstring>

namespace {

// Square tiles, each judged alone: a photograph on a slide fills some of
// them, and the share of the area is counted in whole tiles.
constexpr int kTile = 16;

// A tile is photographic when at least this share of its pixels differ
// from both the pixel on their left and the one above: text, lines and
// flat fills repeat one of them for most pixels even where they are
// dense, a photograph's grain and a gradient repeat neither.
constexpr int kVaryingPerTile = kTile * kTile * 5 / 8;

bool SamePixel(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 3) == 0;
}

}  // namespace

PictureLook LookAtPicture(const std::uint8_t* rgb, int width, int height, int stride) {
    PictureLook look;
    if (width < 2 || height < 2) return look;
    const int columns = (width - 1) / kTile;
    const int rows = (height - 1) / kTile;
    if (columns == 0 || rows == 0) return look;
    const auto pixel = [&](int x, int y) {
        return rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
               static_cast<std::size_t>(x) * 3;
    };
    int photographic = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The tiles start one pixel in, so every pixel has a left and an
            // upper neighbour.
            const int x0 = 1 + column * kTile;
            const int y0 = 1 + row * kTile;
            int varying = 0;
            for (int y = y0; y < y0 + kTile; ++y) {
                for (int x = x0; x < x0 + kTile; ++x) {
                    const std::uint8_t* here = pixel(x, y);
                    if (!SamePixel(here, pixel(x - 1, y)) && !SamePixel(here, pixel(x, y - 1)))
                        ++varying;
                }
            }
            if (varying >= kVaryingPerTile) ++photographic;
        }
    }
    look.PhotographicShare = static_cast<double>(photographic) / (double{1} * columns * rows);
    return look;
}
