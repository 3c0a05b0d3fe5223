#pragma once

#include <cstdint>
#include <string>

// Writes an 8-bit RGB picture as a PNG file. Slide pictures are mostly flat
// colour and text: each row gets the filter that leaves it the smallest
// differences, and deflate looks for runs only, at a low level, which keeps
// the files about as small as the usual encoders make them in a fraction of
// their time.
//
// `rgb` holds `height` rows of `width` pixels, three bytes each (red, green,
// blue), each row `stride` bytes from the last. True when every byte
// reached the file and it was closed without error.
bool WritePngFile(const std::string& path, const std::uint8_t* rgb, int width, int height,
                  int stride);

// The same for an 8-bit picture with alpha (a layer's): four bytes a pixel,
// red, green, blue and a straight (not premultiplied) alpha.
bool WriteRgbaPngFile(const std::string& path, const std::uint8_t* rgba, int width, int height,
                      int stride);
