// The slide and layer pictures' PNG writer, read back by libpng: every
// pixel as written, whatever filter each row got, with a row stride wider
// than the row as poppler hands it over; a layer's alpha as it is, also
// under the colour of a pixel that nothing covers.
#include "exporter/render/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using namespace testing_support;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows without padding
};

Picture ReadWithLibpng(const std::string& path, int channels) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return {};
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

TEST(PngFile, EveryPixelComesBackThroughLibpng) {
    TempFolder folder;
    std::mt19937 random(20261213);
    const struct {
        const char* label;
        int width, height, channels;
    } shapes[] = {{"one pixel", 1, 1, 3},       {"odd", 37, 11, 3},       {"slide", 320, 180, 3},
                  {"one layer pixel", 1, 1, 4}, {"odd layer", 37, 11, 4}, {"layer", 320, 180, 4}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.label);
        // Padded rows, as a renderer aligns them; the padding is never read.
        const int stride = shape.width * shape.channels + 5;
        std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * shape.height, 0xEE);
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width * shape.channels; ++x) {
                // A diagonal gradient (where Paeth predicts every byte, its
                // ties included), flat rows, ramps and noise, so that each
                // filter wins somewhere.
                std::uint8_t value;
                if (y < shape.height / 3) {
                    value = static_cast<std::uint8_t>((x / shape.channels) * 5 + y * 5 +
                                                      x % shape.channels);
                } else if (y % 3 == 0) {
                    value = 0x40;
                } else if (y % 3 == 1) {
                    value = static_cast<std::uint8_t>(x + y);
                } else {
                    value = static_cast<std::uint8_t>(random());
                }
                padded[static_cast<std::size_t>(y) * stride + x] = value;
                expected.push_back(value);
            }
        }
        const std::string path = (folder.Path() / "picture.png").string();
        ASSERT_TRUE(shape.channels == 4
                        ? WriteRgbaPngFile(path, padded.data(), shape.width, shape.height, stride)
                        : WritePngFile(path, padded.data(), shape.width, shape.height, stride));
        const Picture read = ReadWithLibpng(path, shape.channels);
        EXPECT_EQ(read.width, shape.width);
        EXPECT_EQ(read.height, shape.height);
        EXPECT_TRUE(read.pixels == expected);
    }
}

// libpng refuses a side of more than a million pixels unless told the
// format's own bound; a narrow --width on a tall page gets there.
TEST(PngFile, APictureTallerThanAMillionRowsIsWritten) {
    TempFolder folder;
    const int height = 1000001;
    const std::vector<std::uint8_t> column(static_cast<std::size_t>(height) * 3, 0x80);
    const std::string path = (folder.Path() / "tall.png").string();
    ASSERT_TRUE(WritePngFile(path, column.data(), 1, height, 3));
    const std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 24u);
    // IHDR's height, big-endian, after the signature, the chunk's length and type and the width.
    EXPECT_EQ(bytes.substr(20, 4), std::string("\x00\x0F\x42\x41", 4));
}

TEST(PngFile, AFileThatCannotBeWrittenIsAFailure) {
    TempFolder folder;
    const std::uint8_t pixel[3] = {1, 2, 3};
    EXPECT_FALSE(WritePngFile((folder.Path() / "missing" / "p.png").string(), pixel, 1, 1, 3));
    EXPECT_FALSE(WritePngFile((folder.Path() / "empty.png").string(), pixel, 0, 1, 3));
    // A full device: the bytes are refused when the file is flushed and closed.
    EXPECT_FALSE(WritePngFile("/dev/full", pixel, 1, 1, 3));
}

}  // namespace
