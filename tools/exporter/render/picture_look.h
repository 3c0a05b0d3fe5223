#pragma once

#include <cstdint>

// A cheap look at a rendered slide that tells which encoding suits it,
// before any is tried: the share of the picture that is photographic, where
// nearly every pixel differs from the one beside it (a photograph, a soft
// gradient, a scanned page), against flat colour, lines and text, where most
// pixels repeat their neighbour. A lossless encoder spends many times the
// bytes of a lossy one on the former and packs the latter tightly.
//
// `rgb` holds `height` rows of `width` pixels, three bytes each, each row
// `stride` bytes from the last.
struct PictureLook {
    double PhotographicShare = 0;  // 0 to 1, of the picture's area
};

PictureLook LookAtPicture(const std::uint8_t* rgb, int width, int height, int stride);

// Photographic enough for lossy WebP: from this share of the area on, the
// lossy file was the smaller on every slide of the real decks measured (a
// photograph of 2% of a slide already halves the bytes), below it the
// lossless one (on text slides lossy takes 1.2 to 2 times the bytes).
inline constexpr double kPhotographicShare = 0.01;
