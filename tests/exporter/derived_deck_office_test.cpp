// A deck with builds of the tests' own, as .pptx and .odp: its derived copy
// converted by the real LibreOffice and its pages drawn by the exporter's
// rendering child, each slide's base picture with its layers laid over it
// equals LibreOffice's picture of the slide in the deck itself.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exporter/render/derived_deck.h"
#include "exporter/render/libreoffice.h"
#include "exporter/render/office_profile.h"
#include "exporter/render/pdf_pictures.h"
#include "exporter/render/render_child.h"
#include "layered_decks.h"
#include "support/test_files.h"

namespace {

using namespace test_decks;
using namespace testing_support;
namespace fs = std::filesystem;

constexpr int kWidthPx = 800;
constexpr std::uint32_t kTimeLimitMs = 240000;

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
};

Picture ReadPng(const std::string& file) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.Rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.Rgba.data(), 0, nullptr)) return {};
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    return picture;
}

// The layer laid over the picture where its place says.
void LayOver(Picture& picture, const LayerPicture& layer) {
    const Picture pixels = ReadPng(layer.File);
    ASSERT_EQ(pixels.Width, layer.WidthPx) << layer.File;
    const int left = static_cast<int>(std::lround(layer.Place.Left * picture.Width));
    const int top = static_cast<int>(std::lround(layer.Place.Top * picture.Height));
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x) {
            const int px = left + x, py = top + y;
            ASSERT_TRUE(px >= 0 && py >= 0 && px < picture.Width && py < picture.Height);
            const std::uint8_t* from =
                &pixels.Rgba[(static_cast<std::size_t>(y) * pixels.Width + x) * 4];
            std::uint8_t* to =
                &picture.Rgba[(static_cast<std::size_t>(py) * picture.Width + px) * 4];
            const double alpha = from[3] / 255.0;
            for (int c = 0; c < 3; ++c)
                to[c] =
                    static_cast<std::uint8_t>(std::lround(from[c] * alpha + to[c] * (1 - alpha)));
        }
    }
}

DeckBuild Build(const std::string& shape, int first = -1, int last = -1) {
    DeckBuild build;
    build.Target.Shape = shape;
    build.Target.FirstParagraph = first;
    build.Target.LastParagraph = last;
    return build;
}

struct Format {
    const char* Name;
    DeckFormat Kind;
    std::string (*Bytes)();
    std::vector<DeckBuild> Builds;
};

class DerivedDeckOffice : public ::testing::TestWithParam<Format> {};

TEST_P(DerivedDeckOffice, BaseAndLayersMakeTheSlidesPicture) {
    const Format& format = GetParam();
    TempFolder folder;
    const std::string work = folder.Path().string();
    const std::string deckFile = work + "/deck." + format.Name;
    const std::string copyFile = work + "/derived." + format.Name;
    WriteBytes(deckFile, format.Bytes());
    DeckReading reading = ReadDeckFile(deckFile);
    ASSERT_TRUE(reading.Content);
    Deck deck = *reading.Content;
    deck.Slides[0].Builds = format.Builds;
    const DerivedDeck derived = WriteDerivedDeck(deckFile, format.Kind, deck, copyFile);
    ASSERT_EQ(derived.Outcome, DerivedOutcome::Written);
    ASSERT_EQ(derived.Map.Slides.size(), 1u);

    const std::vector<std::string> environment = PrepareOfficeEnvironment(work);
    ASSERT_FALSE(environment.empty());
    const std::string soffice = FindLibreOffice();
    ASSERT_FALSE(soffice.empty());
    std::vector<std::string> pdfs;
    for (const std::string& file : {deckFile, copyFile}) {
        const std::string name = fs::path(file).stem().string();
        const Conversion converted =
            ConvertDocument(soffice, file, "pdf", work + "/" + name, work + "/profile-" + name,
                            environment, kTimeLimitMs);
        ASSERT_EQ(converted.Outcome, ConversionOutcome::Converted) << file;
        pdfs.push_back(converted.File);
    }
    fs::create_directory(work + "/deck-pictures");
    const PdfPictures original = RenderPdfPages(pdfs[0], kWidthPx, work + "/deck-pictures", 2);
    ASSERT_EQ(original.Outcome, PdfOutcome::Rendered);
    ASSERT_EQ(original.Pages.size(), 2u);

    fs::create_directory(work + "/pictures");
    RenderRequest request{SLIDEPUB_EXPORT_TOOL, pdfs[1],     kWidthPx, work + "/pictures", {},
                          environment,          kTimeLimitMs};
    request.Layers = derived.Map;
    request.Format = PictureFormat::Png;
    const RenderedPdf rendered = RenderInChild(request);
    ASSERT_EQ(rendered.Outcome, RenderOutcome::Rendered);
    EXPECT_EQ(rendered.PdfPages, derived.Map.PageCount);
    ASSERT_EQ(rendered.Pages.size(), 2u);
    ASSERT_EQ(rendered.Layers.size(), 2u);
    // The text's two paragraphs, the red box, the blue box lifted over it,
    // the lines below their frame.
    ASSERT_EQ(rendered.Layers[0].size(), 5u);
    EXPECT_TRUE(rendered.Layers[1].empty());
    const LayerPicture& red = rendered.Layers[0][2];
    EXPECT_FALSE(red.Content.VisibleAtStart);
    ASSERT_TRUE(red.Frame);
    // Its shadow reaches beyond its frame, down and to the right.
    EXPECT_NEAR(red.Place.Left, red.Frame->Left, 0.01);
    EXPECT_GT(red.Place.Left + red.Place.Width, red.Frame->Left + red.Frame->Width + 0.002);
    EXPECT_EQ(rendered.Layers[0][3].Kind, LayerKind::Static);
    EXPECT_TRUE(rendered.Layers[0][3].Content.VisibleAtStart);
    // Drawn whole where they reach beyond the frame and its margin.
    const LayerPicture& tall = rendered.Layers[0][4];
    ASSERT_TRUE(tall.Frame);
    EXPECT_GT(tall.Place.Top + tall.Place.Height, tall.Frame->Top + tall.Frame->Height + 0.1);
    for (const LayerPicture& layer : rendered.Layers[0])
        EXPECT_LT(layer.Place.Width * layer.Place.Height, 0.25) << layer.File;

    for (std::size_t page = 0; page < rendered.Pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        const Picture reference = ReadPng(original.Pages[page].File);
        Picture composite = ReadPng(rendered.Pages[page].File);
        ASSERT_EQ(composite.Width, reference.Width);
        ASSERT_EQ(composite.Height, reference.Height);
        for (const LayerPicture& layer : rendered.Layers[page]) LayOver(composite, layer);
        int most = 0;
        long differing = 0;
        for (std::size_t i = 0; i < reference.Rgba.size(); i += 4) {
            int here = 0;
            for (int c = 0; c < 3; ++c)
                here = std::max(here, std::abs(reference.Rgba[i + c] - composite.Rgba[i + c]));
            most = std::max(most, here);
            differing += here > 2 ? 1 : 0;
        }
        // LibreOffice draws the same shapes on the copy's pages; rounding
        // of the matte and of laying over stays within a few levels.
        EXPECT_LE(most, 8);
        EXPECT_EQ(differing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DerivedDeckOffice,
                         ::testing::Values(Format{"pptx",
                                                  DeckFormat::Ooxml,
                                                  [] { return PptxBytes(LayeredPptx()); },
                                                  {Build("3", 1, 1), Build("3", 3, 3), Build("4"),
                                                   Build("6"), Build("30")}},
                                           Format{"odp",
                                                  DeckFormat::Odf,
                                                  [] { return OdpBytes(LayeredOdp()); },
                                                  {Build("#2", 1, 1), Build("#2", 3, 3),
                                                   Build("box"), Build("tall"), Build("num")}}),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
