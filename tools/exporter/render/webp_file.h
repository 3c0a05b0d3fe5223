#pragma once

#include <cstdint>
#include <optional>
#include <string>

// 8-bit RGB pictures encoded as WebP with libwebp, in memory: losslessly,
// or lossy at a quality from 0 to 100. `rgb` holds `height` rows of `width`
// pixels, three bytes each, each row `stride` bytes from the last. Empty
// where libwebp cannot encode it (a side beyond WebP's 16383 pixels, no
// memory).
std::optional<std::string> EncodeWebpLossless(const std::uint8_t* rgb, int width, int height,
                                              int stride);
// The same losslessly for a picture with alpha (a layer's): four bytes a
// pixel, the alpha not premultiplied.
std::optional<std::string> EncodeWebpLosslessRgba(const std::uint8_t* rgba, int width, int height,
                                                  int stride);
std::optional<std::string> EncodeWebpLossy(const std::uint8_t* rgb, int width, int height,
                                           int stride, int quality);

// The peak signal-to-noise ratio in dB of the decoded WebP `webp` against
// the picture it was made from, over all three channels (255 the peak);
// infinity where they are equal, empty where `webp` does not decode to a
// picture of that size.
std::optional<double> WebpPsnrDb(const std::string& webp, const std::uint8_t* rgb, int width,
                                 int height, int stride);
