// A layer's colour and coverage from its pages on black and on white, and
// its paragraphs told apart by the code page, on pages made here: what a
// layer covers comes back as it was drawn, cropped to its box, each range's
// pixels with its range alone.
#include "exporter/render/layer_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Rgb {
    int R = 0, G = 0, B = 0;
};

// A page as poppler hands it over, rows padded, every pixel one colour.
class Page {
  public:
    Page(int width, int height, Rgb paper)
        : width_(width),
          height_(height),
          stride_(width * 3 + 4),
          bytes_(static_cast<std::size_t>(stride_) * height, 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Set(x, y, paper);
    }
    void Set(int x, int y, Rgb colour) {
        std::uint8_t* pixel = &bytes_[static_cast<std::size_t>(y) * stride_ + x * 3];
        pixel[0] = static_cast<std::uint8_t>(colour.R);
        pixel[1] = static_cast<std::uint8_t>(colour.G);
        pixel[2] = static_cast<std::uint8_t>(colour.B);
    }
    RgbPixels Pixels() const { return {bytes_.data(), width_, height_, stride_}; }

  private:
    int width_, height_, stride_;
    std::vector<std::uint8_t> bytes_;
};

// One layer drawn twice, as LibreOffice draws it: colour c with coverage a
// over black (a·c) and over white (a·c + 1 - a).
struct Layer {
    Layer(int width, int height)
        : black(width, height, {}), white(width, height, {255, 255, 255}) {}
    void Draw(int x, int y, Rgb colour, int alpha) {
        auto over = [&](int c, int paper) {
            return (alpha * c + (255 - alpha) * paper + 127) / 255;
        };
        black.Set(x, y, {over(colour.R, 0), over(colour.G, 0), over(colour.B, 0)});
        white.Set(x, y, {over(colour.R, 255), over(colour.G, 255), over(colour.B, 255)});
    }
    Page black, white;
};

const std::uint8_t* PixelOf(const LayerPiece& piece, int pageX, int pageY) {
    return &piece.Rgba[(static_cast<std::size_t>(pageY - piece.Top) * piece.Width +
                        (pageX - piece.Left)) *
                       4];
}

TEST(LayerMatte, ColourAndCoverageComeBackFromTheTwoBackdrops) {
    const struct {
        Rgb colour;
        int alpha;
    } pixels[] = {{{200, 50, 10}, 255}, {{0, 0, 0}, 255},   {{255, 255, 255}, 255},
                  {{200, 50, 10}, 128}, {{0, 0, 0}, 64},    {{90, 160, 250}, 200},
                  {{255, 255, 255}, 1}, {{10, 20, 30}, 254}};
    Layer layer(40, 30);
    const int row = 7, first = 11;
    for (std::size_t i = 0; i < std::size(pixels); ++i)
        layer.Draw(first + static_cast<int>(i), row, pixels[i].colour, pixels[i].alpha);
    const RgbPixels black = layer.black.Pixels(), white = layer.white.Pixels();
    const std::vector<LayerPiece> pieces = MatteLayer(black, white, nullptr, 1);
    ASSERT_EQ(pieces.size(), 1u);
    const LayerPiece& piece = pieces[0];
    EXPECT_EQ(piece.Left, first);
    EXPECT_EQ(piece.Top, row);
    EXPECT_EQ(piece.Width, static_cast<int>(std::size(pixels)));
    EXPECT_EQ(piece.Height, 1);
    for (std::size_t i = 0; i < std::size(pixels); ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* got = PixelOf(piece, first + static_cast<int>(i), row);
        EXPECT_NEAR(got[3], pixels[i].alpha, 1);
        // The colour is known as finely as its coverage lets it be drawn.
        if (pixels[i].alpha < 64) continue;
        EXPECT_NEAR(got[0], pixels[i].colour.R, 2);
        EXPECT_NEAR(got[1], pixels[i].colour.G, 2);
        EXPECT_NEAR(got[2], pixels[i].colour.B, 2);
    }
    // Nothing drawn: nothing covered.
    const Layer empty(40, 30);
    const RgbPixels emptyBlack = empty.black.Pixels(), emptyWhite = empty.white.Pixels();
    const std::vector<LayerPiece> none = MatteLayer(emptyBlack, emptyWhite, nullptr, 1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Width, 0);
}

TEST(LayerMatte, ParagraphsAreToldApartByTheirCodeColours) {
    // Two lines of "text" in one layer: the first over x 2..9 of row 2, the
    // second over x 2..9 of row 6; their code colours red and green, faded
    // at the letters' edges as antialiasing on black fades them.
    Layer layer(30, 12);
    Page code(30, 12, {});
    for (int x = 2; x <= 9; ++x) {
        const int edge = x == 2 || x == 9 ? 100 : 255;
        layer.Draw(x, 2, {20, 20, 20}, edge);
        code.Set(x, 2, {edge, 0, 0});
        layer.Draw(x, 6, {240, 240, 240}, edge);
        code.Set(x, 6, {0, edge, 0});
    }
    // A shadow pixel below the second line whose code page shows no colour
    // of its own, one grey there, and one too faint to tell: each goes with
    // the nearest line.
    layer.Draw(5, 7, {0, 0, 0}, 90);
    layer.Draw(6, 3, {0, 0, 0}, 90);
    code.Set(6, 3, {70, 70, 70});
    layer.Draw(7, 1, {0, 0, 0}, 90);
    code.Set(7, 1, {20, 0, 0});
    // Covered but far from any line: left out.
    layer.Draw(25, 10, {0, 0, 0}, 255);
    const RgbPixels black = layer.black.Pixels(), white = layer.white.Pixels(),
                    codes = code.Pixels();
    const std::vector<LayerPiece> pieces = MatteLayer(black, white, &codes, 3);
    ASSERT_EQ(pieces.size(), 3u);
    const LayerPiece& first = pieces[0];
    EXPECT_EQ(first.Left, 2);
    EXPECT_EQ(first.Top, 1);
    EXPECT_EQ(first.Width, 8);
    EXPECT_EQ(first.Height, 3);
    EXPECT_NEAR(PixelOf(first, 4, 2)[0], 20, 1);
    EXPECT_EQ(PixelOf(first, 4, 2)[3], 255);
    EXPECT_NEAR(PixelOf(first, 2, 2)[3], 100, 1);
    EXPECT_NEAR(PixelOf(first, 6, 3)[3], 90, 1);
    EXPECT_NEAR(PixelOf(first, 7, 1)[3], 90, 1);
    const LayerPiece& second = pieces[1];
    EXPECT_EQ(second.Left, 2);
    EXPECT_EQ(second.Top, 6);
    EXPECT_EQ(second.Width, 8);
    EXPECT_EQ(second.Height, 2);
    EXPECT_NEAR(PixelOf(second, 5, 6)[0], 240, 1);
    EXPECT_NEAR(PixelOf(second, 5, 7)[3], 90, 1);
    EXPECT_EQ(PixelOf(second, 4, 7)[3], 0);
    // The third range covers nothing on this page.
    EXPECT_EQ(pieces[2].Width, 0);
}

TEST(LayerMatte, TextWithoutAColourOfItsOwnTakesTheSlidesChoice) {
    // LibreOffice draws such text white on the black page, black on the
    // white one: a stroke of full cover with a soft edge either side.
    for (const int behind : {230, 40}) {
        SCOPED_TRACE(behind);
        Page black(20, 5, {}), white(20, 5, {255, 255, 255}), base(20, 5, {behind, behind, behind});
        const int cover[] = {90, 255, 255, 255, 90};
        for (int i = 0; i < 5; ++i) {
            const int level = cover[i];
            black.Set(6 + i, 2, {level, level, level});
            white.Set(6 + i, 2, {255 - level, 255 - level, 255 - level});
        }
        const RgbPixels onBlack = black.Pixels(), onWhite = white.Pixels(), slide = base.Pixels();
        ASSERT_TRUE(HasAutomaticColour(onBlack, onWhite));
        const std::vector<LayerPiece> pieces = MatteLayer(onBlack, onWhite, nullptr, 1, &slide);
        ASSERT_EQ(pieces.size(), 1u);
        ASSERT_EQ(pieces[0].Width, 5);
        EXPECT_EQ(pieces[0].Left, 6);
        // On a light slide black, on a dark one white, as LibreOffice chooses.
        const int expected = behind > 128 ? 0 : 255;
        for (int i = 0; i < 5; ++i) {
            const std::uint8_t* pixel = PixelOf(pieces[0], 6 + i, 2);
            EXPECT_EQ(pixel[0], expected);
            EXPECT_EQ(pixel[2], expected);
            EXPECT_NEAR(pixel[3], cover[i], 1);
        }
    }
    // A colour of its own, darker on black than on white: nothing to choose.
    Layer layer(20, 5);
    layer.Draw(3, 3, {128, 128, 128}, 255);
    const RgbPixels onBlack = layer.black.Pixels(), onWhite = layer.white.Pixels();
    EXPECT_FALSE(HasAutomaticColour(onBlack, onWhite));
}

}  // namespace
