// The choice of each slide picture's format on pictures made here, read
// back by libwebp and libpng: a photograph becomes lossy WebP within 40 dB
// of what was rendered, flat colour and text lossless WebP with every pixel
// kept, and PNG alone where it is asked for; a layer of builds keeps every
// pixel with its alpha.
#include "exporter/render/slide_picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exporter/render/picture_look.h"
#include "exporter/render/webp_file.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows without padding
    int Stride() const { return width * 3; }
};

// A photograph's likeness: soft gradients under sensor grain, every pixel
// its own.
Picture Photograph(int width, int height, unsigned seed) {
    Picture picture{width, height, {}};
    std::mt19937 random(seed);
    std::normal_distribution<double> grain(0, 2.5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const double base[3] = {80 + 120 * u, 60 + 100 * v + 40 * std::sin(7 * u),
                                    140 - 90 * u * v};
            for (double channel : base)
                picture.rgb.push_back(
                    static_cast<std::uint8_t>(std::clamp(channel + grain(random), 0.0, 255.0)));
        }
    }
    return picture;
}

// A slide of flat colour: a background, a title bar and "text" (short
// strokes of one colour with a grey edge, as anti-aliased glyphs have).
Picture FlatSlide(int width, int height) {
    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{3} * width * height)};
    auto paint = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &picture.rgb[(std::size_t{1} * y * width + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y < height / 6) {
                paint(x, y, 0x20, 0x40, 0x90);
            } else if (y % 24 >= 8 && y % 24 < 18 && x % 14 < 9 && x > width / 10) {
                const bool edge = x % 14 == 0 || x % 14 == 8;
                paint(x, y, edge ? 0x80 : 0x10, edge ? 0x80 : 0x10, edge ? 0x80 : 0x10);
            } else {
                paint(x, y, 0xF4, 0xF0, 0xE8);
            }
        }
    }
    return picture;
}

// A flat slide with a photograph over a quarter of it.
Picture SlideWithPhotograph(int width, int height) {
    Picture slide = FlatSlide(width, height);
    const Picture photo = Photograph(width / 2, height / 2, 7);
    for (int y = 0; y < photo.height; ++y)
        std::copy_n(&photo.rgb[std::size_t{1} * y * photo.Stride()], photo.Stride(),
                    &slide.rgb[(std::size_t{1} * (y + height / 2) * width + width / 2) * 3]);
    return slide;
}

std::vector<std::uint8_t> DecodeWebp(const std::string& bytes, int& width, int& height) {
    std::uint8_t* decoded = WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size(), &width, &height);
    if (decoded == nullptr) return {};
    std::vector<std::uint8_t> rgb(decoded, decoded + std::size_t{3} * width * height);
    WebPFree(decoded);
    return rgb;
}

std::vector<std::uint8_t> DecodePng(const std::string& bytes, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

double PsnrDb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
    return squares == 0
               ? INFINITY
               : 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(a.size())));
}

TEST(PictureLook, TellsPhotographsFromFlatSlides) {
    const struct {
        const char* label;
        Picture picture;
        double least, most;
    } cases[] = {
        {"photograph", Photograph(320, 180, 1), 0.95, 1.0},
        {"flat slide with text", FlatSlide(320, 180), 0.0, 0.0},
        {"a quarter photograph", SlideWithPhotograph(320, 180), 0.15, 0.30},
        {"too small to judge", Photograph(12, 12, 2), 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const double share = LookAtPicture(c.picture.rgb.data(), c.picture.width, c.picture.height,
                                           c.picture.Stride())
                                 .PhotographicShare;
        EXPECT_GE(share, c.least);
        EXPECT_LE(share, c.most);
    }
}

// Each format asked for, on each kind of slide: the file's extension, its
// content read back by the format's own decoder, every pixel of a lossless
// one and 40 dB of a lossy one.
TEST(SlidePicture, EachSlideInTheFormatThatSuitsIt) {
    TempFolder folder;
    const Picture photograph = Photograph(480, 270, 3);
    const Picture flat = FlatSlide(480, 270);
    const Picture mixed = SlideWithPhotograph(480, 270);
    const struct {
        const char* label;
        const Picture& picture;
        PictureFormat format;
        PictureEncoding encoding;
    } cases[] = {
        {"photograph, auto", photograph, PictureFormat::Auto, PictureEncoding::LossyWebp},
        {"photograph, webp", photograph, PictureFormat::Webp, PictureEncoding::LossyWebp},
        {"photograph, png", photograph, PictureFormat::Png, PictureEncoding::Png},
        {"flat, auto", flat, PictureFormat::Auto, PictureEncoding::LosslessWebp},
        {"flat, webp", flat, PictureFormat::Webp, PictureEncoding::LosslessWebp},
        {"flat, png", flat, PictureFormat::Png, PictureEncoding::Png},
        {"photograph on a slide, auto", mixed, PictureFormat::Auto, PictureEncoding::LossyWebp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string stem = (folder.Path() / "page0001").string();
        const SlidePictureFile file =
            WriteSlidePicture(stem, c.picture.rgb.data(), c.picture.width, c.picture.height,
                              c.picture.Stride(), c.format);
        ASSERT_TRUE(file.Written);
        EXPECT_EQ(file.Encoding, c.encoding);
        const bool png = c.encoding == PictureEncoding::Png;
        EXPECT_EQ(file.File, stem + (png ? ".png" : ".webp"));
        const std::string bytes = ReadBytes(file.File);
        int width = 0, height = 0;
        const std::vector<std::uint8_t> read =
            png ? DecodePng(bytes, width, height) : DecodeWebp(bytes, width, height);
        EXPECT_EQ(width, c.picture.width);
        EXPECT_EQ(height, c.picture.height);
        ASSERT_EQ(read.size(), c.picture.rgb.size());
        if (c.encoding == PictureEncoding::LossyWebp) {
            EXPECT_GE(PsnrDb(read, c.picture.rgb), kLeastPsnrDb);
            // What the writer measured is what the file holds.
            EXPECT_NEAR(file.PsnrDb, PsnrDb(read, c.picture.rgb), 0.01);
            EXPECT_GE(file.Quality, 50);
            EXPECT_LE(file.Quality, 100);
            // Lossy only where it pays: below the lossless file.
            const std::optional<std::string> lossless = EncodeWebpLossless(
                c.picture.rgb.data(), c.picture.width, c.picture.height, c.picture.Stride());
            ASSERT_TRUE(lossless.has_value());
            EXPECT_LT(bytes.size(), lossless->size());
        } else {
            EXPECT_TRUE(read == c.picture.rgb);
        }
        std::filesystem::remove(file.File);
    }
}

// Pure noise holds 40 dB at no lossy quality: the picture is kept
// losslessly rather than spoiled.
TEST(SlidePicture, NoiseThatNoLossyQualityHoldsIsKeptLosslessly) {
    TempFolder folder;
    Picture noise{256, 144, {}};
    std::mt19937 random(11);
    for (int i = 0; i < 256 * 144 * 3; ++i)
        noise.rgb.push_back(static_cast<std::uint8_t>(random()));
    for (PictureFormat format : {PictureFormat::Auto, PictureFormat::Webp}) {
        const SlidePictureFile file =
            WriteSlidePicture((folder.Path() / "noise").string(), noise.rgb.data(), noise.width,
                              noise.height, noise.Stride(), format);
        ASSERT_TRUE(file.Written);
        EXPECT_NE(file.Encoding, PictureEncoding::LossyWebp);
        int width = 0, height = 0;
        const std::string bytes = ReadBytes(file.File);
        const std::vector<std::uint8_t> read = file.Encoding == PictureEncoding::Png
                                                   ? DecodePng(bytes, width, height)
                                                   : DecodeWebp(bytes, width, height);
        EXPECT_TRUE(read == noise.rgb);
        std::filesystem::remove(file.File);
    }
}

// A layer of text with soft edges and a shadow over clear pixels: every
// pixel that shows keeps its colour and its alpha exactly, whether it is
// WebP (auto, webp) or PNG; a folder that is not there is a failure.
TEST(SlidePicture, ALayerKeepsEveryPixelWithItsAlpha) {
    TempFolder folder;
    constexpr int kWidth = 120, kHeight = 40;
    std::vector<std::uint8_t> rgba(std::size_t{4} * kWidth * kHeight, 0);
    std::mt19937 random(5);
    for (int y = 4; y < 36; ++y) {
        for (int x = 6; x < 114; ++x) {
            std::uint8_t* pixel = &rgba[(std::size_t{1} * y * kWidth + x) * 4];
            const bool stroke = (x / 3 + y / 5) % 4 == 0;
            pixel[0] = stroke ? 200 : 20;
            pixel[1] = stroke ? 30 : 20;
            pixel[2] = stroke ? static_cast<std::uint8_t>(random()) : 20;
            pixel[3] = stroke ? 255 : static_cast<std::uint8_t>(1 + random() % 120);
        }
    }
    const std::string stem = (folder.Path() / "slide0002-layer01").string();
    for (PictureFormat format : {PictureFormat::Auto, PictureFormat::Webp, PictureFormat::Png}) {
        SCOPED_TRACE(std::string(PictureFormatName(format)));
        const SlidePictureFile file =
            WriteLayerPicture(stem, rgba.data(), kWidth, kHeight, kWidth * 4, format);
        ASSERT_TRUE(file.Written);
        EXPECT_EQ(file.File, stem + std::string(LayerPictureExtension(format)));
        const std::string bytes = ReadBytes(file.File);
        std::vector<std::uint8_t> read;
        int width = 0, height = 0;
        if (format == PictureFormat::Png) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
            image.format = PNG_FORMAT_RGBA;
            read.resize(PNG_IMAGE_SIZE(image));
            ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
            width = static_cast<int>(image.width);
            height = static_cast<int>(image.height);
        } else {
            EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
            std::uint8_t* decoded = WebPDecodeRGBA(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width, &height);
            ASSERT_NE(decoded, nullptr);
            read.assign(decoded, decoded + std::size_t{4} * width * height);
            WebPFree(decoded);
        }
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        std::size_t differing = 0;
        for (std::size_t at = 0; at < rgba.size(); at += 4) {
            // What no pixel shows may take any colour.
            const std::size_t compared = rgba[at + 3] == 0 ? 1 : 4;
            if (!std::equal(&rgba[at + 4 - compared], &rgba[at + 4], &read[at + 4 - compared]))
                ++differing;
        }
        EXPECT_EQ(differing, 0u);
        std::filesystem::remove(file.File);
        EXPECT_FALSE(WriteLayerPicture("/nonexistent/folder/layer", rgba.data(), kWidth, kHeight,
                                       kWidth * 4, format)
                         .Written);
    }
}

TEST(SlidePicture, TheOptionsValues) {
    EXPECT_EQ(PictureFormatNamed("auto"), PictureFormat::Auto);
    EXPECT_EQ(PictureFormatNamed("webp"), PictureFormat::Webp);
    EXPECT_EQ(PictureFormatNamed("png"), PictureFormat::Png);
    for (const char* wrong : {"", "PNG", "jpeg", "webp ", "auto\n"})
        EXPECT_EQ(PictureFormatNamed(wrong), std::nullopt) << wrong;
    for (PictureFormat format : {PictureFormat::Auto, PictureFormat::Webp, PictureFormat::Png})
        EXPECT_EQ(PictureFormatNamed(PictureFormatName(format)), format);
}

// A file the writer cannot create is reported, in each format.
TEST(SlidePicture, AFolderThatIsNotThereIsAFailure) {
    const Picture flat = FlatSlide(64, 36);
    for (PictureFormat format : {PictureFormat::Auto, PictureFormat::Webp, PictureFormat::Png}) {
        EXPECT_FALSE(WriteSlidePicture("/nonexistent/folder/page0001", flat.rgb.data(), flat.width,
                                       flat.height, flat.Stride(), format)
                         .Written);
    }
}

}  // namespace
