/*
 * Turns a PDF's layer pages into cropped RGBA pictures and records where each lies on its slide.
 * RenderLayerPictures checks the document and numbers every layer's pictures per slide. It then
 * hands the layer jobs, largest frame first, to LayerRenderer workers on several threads; each
 * worker has its own poppler document and takes job indices from one shared atomic counter. For
 * each layer, Draw renders a small sketch to find where anything shows and renders that part at
 * full resolution, or the whole page if a piece touches the part's edge. MatteLayer then recovers
 * colour, coverage and the split into pictures. WriteLayerNote and ReadLayerNote carry the
 * resulting sizes and places through a text note in the output folder.
 */
#include "exporter/render/layer_pictures.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "exporter/render/pixel_budget.h"
#include "exporter/render/slide_picture.h"
#include "platform/files.h"

namespace {

// Swallows poppler's debug and error messages; RenderLayerPictures installs it for the whole
// process.
void IgnorePopplerMessage(const std::string&, void*) {}

// Below this level a code page's pixel is too faint to tell its hue.
constexpr int kFaintestCode = 32;
// How far a covered pixel without a code colour looks for one, in pixels.
constexpr int kCodeReach = 4;
// Around what a layer's pages show: at least this many pixels, or this
// share of the page's width.
constexpr int kExtentMarginPx = 4;
// Used as a divisor, so the share is a hundredth of the page's width.
constexpr int kExtentMarginShare = 100;
// A layer's pages are first drawn this many times smaller, to find where
// they show anything; a pixel of their black or white that differs by
// this much is still the page's own.
constexpr int kSketchScale = 4;
// With kPaperNoise 2, a black-page channel above 2 or a white-page channel below 253 counts as
// drawn.
constexpr int kPaperNoise = 2;

// The code colour whose hue the pixel has, or -1 where it has none.
int CodeOf(const std::uint8_t* rgb, int pieces) {
    // A pixel is judged by its brightest and dullest channels. One too dark, or less than half
    // saturated, has no hue to match: (200,150,150) fails because (200-150)*2 < 200.
    const int top = std::max({rgb[0], rgb[1], rgb[2]});
    const int low = std::min({rgb[0], rgb[1], rgb[2]});
    if (top < kFaintestCode || (top - low) * 2 < top) return -1;
    int best = -1;
    long bestDistance = 0;
    for (int k = 0; k < pieces; ++k) {
        long distance = 0;
        for (int c = 0; c < 3; ++c) {
            // Palette entries are 0xRRGGBB: c = 0 takes bits 16 to 23 and c = 2 takes bits 0 to 7.
            const int palette = static_cast<int>((kCodeColours[k] >> (16 - 8 * c)) & 0xFF);
            // Scaling so the brightest channel is 255 compares hue whatever the pixel's coverage:
            // (100,20,20) and (200,40,40) both become (255,51,51).
            const int level = rgb[c] * 255 / top;
            distance += static_cast<long>(level - palette) * (level - palette);
        }
        // Squared distance decides and the nearest wins. On a tie the lower index stays; with
        // pieces below 1 the loop never runs and the result is -1.
        if (best < 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

// Rows are Stride bytes apart, which may exceed Width*3; the caller keeps x and y inside the
// bitmap.
const std::uint8_t* PixelAt(const RgbPixels& pixels, int x, int y) {
    return pixels.Data + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.Stride) +
           static_cast<std::size_t>(x) * 3;
}

// Automatic colour: how much lighter on black than on white a pixel must
// be, how grey it must be on both, and how far its soft edges reach.
constexpr int kFlipMargin = 32;
constexpr int kGreyness = 24;
// kFlipEdge 2 marks a 5 by 5 square around each flipped pixel.
constexpr int kFlipEdge = 2;
// LibreOffice takes a background as dark up to this luminance (its
// weighting of red, green and blue, in 256ths): white text then.
constexpr int kDarkestLight = 63;

bool IsGrey(const std::uint8_t* rgb) {
    return std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]}) <= kGreyness;
}

// Every channel must be at least kFlipMargin lighter on the black page than on the white one, and
// both pixels near grey. For example, (200,200,200) on black against (60,60,60) on white
// qualifies.
bool IsFlipped(const std::uint8_t* black, const std::uint8_t* white) {
    for (int c = 0; c < 3; ++c)
        if (black[c] < white[c] + kFlipMargin) return false;
    return IsGrey(black) && IsGrey(white);
}

// White or black on the slide, as LibreOffice chooses for what lies behind.
int AutomaticLevel(const std::uint8_t* behind) {
    // The weights 76, 151 and 29 sum to 256, so shifting by 8 gives a 0 to 255 luminance. A
    // background of (40,40,40) gives 40, below kDarkestLight, so the text is white (255).
    const int luminance = (behind[0] * 76 + behind[1] * 151 + behind[2] * 29) >> 8;
    return luminance < kDarkestLight ? 255 : 0;
}

}  // namespace

// Returns at the first flipped pixel. Only onBlack's size bounds the scan, so onWhite must be at
// least as large.
bool HasAutomaticColour(const RgbPixels& onBlack, const RgbPixels& onWhite) {
    for (int y = 0; y < onBlack.Height; ++y)
        for (int x = 0; x < onBlack.Width; ++x)
            if (IsFlipped(PixelAt(onBlack, x, y), PixelAt(onWhite, x, y))) return true;
    return false;
}

// Works in passes over the page part. The black/white pair gives colour and alpha; a second pass
// redoes pixels near automatic-colour text; a third gives uncoded covered pixels the label of
// their nearest coded neighbour; a last pass crops one picture per label.
std::vector<LayerPiece> MatteLayer(const RgbPixels& onBlack, const RgbPixels& onWhite,
                                   const RgbPixels* code, int pieces, const RgbPixels* base) {
    const int width = onBlack.Width, height = onBlack.Height;
    // Without a code page everything is one picture, whatever pieces says. With one, pieces is
    // held to 1..kCodeColourCount so that CodeOf's indices stay inside the palette and fit an int8
    // label.
    pieces = code == nullptr ? 1 : std::clamp(pieces, 1, kCodeColourCount);
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Pixels left out stay all zero: transparent black.
    std::vector<std::uint8_t> rgba(area * 4, 0);
    // Per pixel: its piece, -1 while it has none, -2 where nothing covers it.
    std::vector<std::int8_t> label(area, -2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* black = PixelAt(onBlack, x, y);
            const std::uint8_t* white = PixelAt(onWhite, x, y);
            int spread = 0;
            // On black the page shows a·c and on white a·c + 1 - a, so white minus black is 1 - a
            // in every channel; the three differences, clamped at 0, are averaged.
            for (int c = 0; c < 3; ++c) spread += std::clamp(white[c] - black[c], 0, 255);
            // For example, black (64,64,64) and white (192,192,192) give spread 384 and alpha 255
            // - 385/3 = 127. A fully uncovered pixel, black 0 and white 255, gives spread 765 and
            // alpha 0.
            const int alpha = 255 - (spread + 1) / 3;
            // Uncovered pixels keep label -2 and a transparent rgba.
            if (alpha <= 0) continue;
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            // Un-premultiplies with rounding, c = a·c / a, capped at 255: for the example above,
            // (64·255 + 63) / 127 = 129.
            for (int c = 0; c < 3; ++c)
                rgba[at * 4 + c] =
                    static_cast<std::uint8_t>(std::min(255, (black[c] * 255 + alpha / 2) / alpha));
            rgba[at * 4 + 3] = static_cast<std::uint8_t>(alpha);
            // Without a code page every covered pixel is piece 0. With one, -1 marks a covered
            // pixel whose code pixel shows no clear hue.
            label[at] = code == nullptr
                            ? 0
                            : static_cast<std::int8_t>(CodeOf(PixelAt(*code, x, y), pieces));
        }
    }

    // Text in automatic colour and its soft edges: grey on both pages, the
    // two adding up to white as black and white text over each other do.
    std::vector<bool> flipped(area, false);
    bool anyFlipped = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Flipped pixels got alpha 255 and their black-page colour in the first pass, because
            // the clamp hides negative differences; they and their neighbourhood are redone below.
            if (!IsFlipped(PixelAt(onBlack, x, y), PixelAt(onWhite, x, y))) continue;
            anyFlipped = true;
            for (int ny = std::max(0, y - kFlipEdge); ny <= std::min(height - 1, y + kFlipEdge);
                 ++ny)
                for (int nx = std::max(0, x - kFlipEdge); nx <= std::min(width - 1, x + kFlipEdge);
                     ++nx)
                    flipped[static_cast<std::size_t>(ny) * width + nx] = true;
        }
    }
    // Skipped entirely when no pixel flipped, so layers without automatic colour keep the first
    // pass unchanged.
    for (int y = 0; anyFlipped && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (!flipped[at]) continue;
            const std::uint8_t* black = PixelAt(onBlack, x, y);
            const std::uint8_t* white = PixelAt(onWhite, x, y);
            bool fits = IsGrey(black) && IsGrey(white);
            int alpha = 0;
            for (int c = 0; c < 3; ++c) {
                // White text of coverage a shows a·255 on the black page, and black text shows 255
                // - a·255 on the white page. Each channel pair therefore sums to about 255, within
                // kGreyness.
                fits = fits && std::abs(black[c] + white[c] - 255) <= kGreyness;
                // This sums a·255 twice per channel, six times in all. Black 128 and white 127 on
                // each channel give 768, and (768 + 3) / 6 = 128.
                alpha += black[c] + 255 - white[c];
            }
            // Pixels in the square that don't fit keep what the first pass gave them.
            if (!fits) continue;
            alpha = std::clamp((alpha + 3) / 6, 0, 255);
            // Without a base picture the text is taken as black.
            const int level = base != nullptr ? AutomaticLevel(PixelAt(*base, x, y)) : 0;
            for (int c = 0; c < 3; ++c)
                rgba[at * 4 + c] = static_cast<std::uint8_t>(alpha ? level : 0);
            rgba[at * 4 + 3] = static_cast<std::uint8_t>(alpha);
            // A fitting pixel with alpha 0 is dropped even if the first pass covered it. A newly
            // covered one gets its code label; one already labelled keeps its label.
            if (alpha == 0) {
                label[at] = -2;
            } else if (label[at] == -2) {
                label[at] = code == nullptr
                                ? 0
                                : static_cast<std::int8_t>(CodeOf(PixelAt(*code, x, y), pieces));
            }
        }
    }
    if (code != nullptr) {
        // The nearest pixel that has a code colour of its own, as it was
        // read above; none within reach: the pixel is left out.
        const std::vector<std::int8_t> read = label;
        // Searching the copy rather than label means a pixel filled here never serves as a source
        // for another, so labels spread at most kCodeReach pixels from a coded pixel.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                if (read[at] != -1) continue;
                int nearest = -1, distance = 0;
                // Scans a 9 by 9 square (kCodeReach 4 each way) by squared Euclidean distance.
                // Among equally near pixels, the first met in row order, upper left first, wins.
                for (int dy = -kCodeReach; dy <= kCodeReach; ++dy) {
                    for (int dx = -kCodeReach; dx <= kCodeReach; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const int found = read[static_cast<std::size_t>(ny) * width + nx];
                        if (found >= 0 && (nearest < 0 || dx * dx + dy * dy < distance)) {
                            nearest = found;
                            distance = dx * dx + dy * dy;
                        }
                    }
                }
                // -2 drops the pixel from every picture.
                label[at] = static_cast<std::int8_t>(nearest < 0 ? -2 : nearest);
            }
        }
    }
    // Each label k becomes one picture; a label that no pixel has leaves its piece at width 0.
    // Each piece costs a full scan of the labels.
    std::vector<LayerPiece> result(static_cast<std::size_t>(pieces));
    for (int k = 0; k < pieces; ++k) {
        // With left and top starting past the far edges and right and bottom at -1, right stays -1
        // exactly when no pixel has label k.
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (label[static_cast<std::size_t>(y) * width + x] != k) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        LayerPiece& piece = result[static_cast<std::size_t>(k)];
        if (right < 0) continue;
        piece.Left = left;
        piece.Top = top;
        piece.Width = right + 1 - left;
        piece.Height = bottom + 1 - top;
        // The crop starts fully transparent, so pixels inside the box that belong to other pieces
        // stay clear in this one.
        piece.Rgba.assign(static_cast<std::size_t>(piece.Width) * piece.Height * 4, 0);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                if (label[at] != k) continue;
                std::copy_n(
                    &rgba[at * 4], 4,
                    &piece
                         .Rgba[(static_cast<std::size_t>(y - top) * piece.Width + (x - left)) * 4]);
            }
        }
    }
    return result;
}

namespace {

// One layer of one slide, given as indices into the map's Slides and that slide's Layers.
struct LayerJob {
    std::size_t Slide = 0, Layer = 0;
    int FirstPicture = 0;  // its pictures' numbers among the slide's, from 0
};

// A part of a page, in its pixels.
struct Clip {
    // Width 0 marks an empty part.
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// A piece (in page pixels) that reaches an edge of the part drawn, where
// that is not the page's, may go on beyond it (text that runs over its
// frame, a shadow).
bool ReachesClipEdge(const std::vector<LayerPiece>& pieces, const Clip& clip,
                     const PictureSize& size) {
    // Pieces must already be shifted into page pixels. A clip edge that is also a page edge (X or
    // Y at 0, or the far side at the page's size) never counts, so the whole-page clip always
    // gives false.
    for (const LayerPiece& piece : pieces) {
        // Empty pieces have no box to compare.
        if (piece.Width == 0) continue;
        if ((piece.Left == clip.X && clip.X > 0) || (piece.Top == clip.Y && clip.Y > 0) ||
            (piece.Left + piece.Width == clip.X + clip.Width &&
             clip.X + clip.Width < size.WidthPx) ||
            (piece.Top + piece.Height == clip.Y + clip.Height &&
             clip.Y + clip.Height < size.HeightPx))
            return true;
    }
    return false;
}

// Where a layer's pages show anything, from small drawings of them
// (kSketchScale times smaller): the box of the pixels that are not the
// page's own black or white, in the page's pixels, with a margin for the
// small drawings' coarseness; an empty box where there are none. The
// outermost pixels are left out: a page whose size is no whole number of
// pixels blends its edge with the paper.
Clip LitExtent(const RgbPixels& onBlack, const RgbPixels& onWhite, const PictureSize& size) {
    int left = onBlack.Width, top = onBlack.Height, right = -1, bottom = -1;
    // Scans from 1 to size-2 in both directions, so sketches under 3 pixels on a side give the
    // empty box. onWhite is read at onBlack's coordinates; Draw checks that both sketches are the
    // same size.
    for (int y = 1; y + 1 < onBlack.Height; ++y) {
        for (int x = 1; x + 1 < onBlack.Width; ++x) {
            const std::uint8_t* black = PixelAt(onBlack, x, y);
            const std::uint8_t* white = PixelAt(onWhite, x, y);
            bool lit = false;
            for (int c = 0; c < 3; ++c)
                lit = lit || black[c] > kPaperNoise || white[c] < 255 - kPaperNoise;
            if (!lit) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {0, 0, 0, 0};
    // For example, a page 1920 pixels wide gets a margin of 4 + max(4, 19) = 23. Sketch columns 10
    // to 50 then map to page columns 40 - 23 = 17 up to 51·4 + 23 = 227, exclusive.
    const int margin = kSketchScale + std::max(kExtentMarginPx, size.WidthPx / kExtentMarginShare);
    // Sketch coordinates times kSketchScale give page pixels, and the box is clamped to the page.
    const int x0 = std::max(0, left * kSketchScale - margin);
    const int y0 = std::max(0, top * kSketchScale - margin);
    const int x1 = std::min(size.WidthPx, (right + 1) * kSketchScale + margin);
    const int y1 = std::min(size.HeightPx, (bottom + 1) * kSketchScale + margin);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// One worker. It holds references to the shared inputs, the shared result and the pixel budget,
// all of which must outlive it. It owns its own poppler document and page renderer, so no poppler
// object passes between workers.
class LayerRenderer {
  public:
    LayerRenderer(const std::string& pdfFile, const LayerMap& map, int widthPx,
                  PictureFormat format, const std::string& outFolder, LayerRendering& result,
                  PixelBudget& budget)
        : pdfFile_(pdfFile),
          map_(map),
          widthPx_(widthPx),
          format_(format),
          outFolder_(outFolder),
          result_(result),
          budget_(budget) {}

    // Loads its own copy of the PDF, then takes job indices from the shared counter until they run
    // out; the atomic increment hands each index to exactly one worker. It returns at the first
    // layer that fails, while the other workers keep taking jobs.
    PdfOutcome Run(const std::vector<LayerJob>& jobs, std::atomic<std::size_t>& next) {
        document_.reset(poppler::document::load_from_file(pdfFile_));
        if (!document_) return PdfOutcome::Unreadable;
        // Antialiased shapes and text give the soft edges from which MatteLayer measures partial
        // coverage.
        renderer_.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer_.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        // format_rgb24 gives the three bytes per pixel that RgbPixels and PixelAt assume.
        renderer_.set_image_format(poppler::image::format_rgb24);
        for (std::size_t index = next++; index < jobs.size(); index = next++) {
            const PdfOutcome outcome = Draw(jobs[index]);
            if (outcome != PdfOutcome::Rendered) return outcome;
        }
        return PdfOutcome::Rendered;
    }

  private:
    // Draws one layer's pages and writes its pictures into the job's slots of result_.
    PdfOutcome Draw(const LayerJob& job) {
        const SlideLayers& slide = map_.Slides[job.Slide];
        const LayerPages& layer = slide.Layers[job.Layer];
        // A CodePage of 0 means the layer has no code page. Map pages count from 1 and poppler's
        // from 0, hence the - 1 below.
        const bool coded = layer.CodePage != 0;
        std::unique_ptr<poppler::page> black(document_->create_page(layer.BlackPage - 1));
        std::unique_ptr<poppler::page> white(document_->create_page(layer.WhitePage - 1));
        std::unique_ptr<poppler::page> code(coded ? document_->create_page(layer.CodePage - 1)
                                                  : nullptr);
        std::unique_ptr<poppler::page> base(document_->create_page(slide.Page - 1));
        if (!black || !white || !base || (coded && !code)) return PdfOutcome::Unreadable;
        // The black page's size stands for all four pages.
        const poppler::rectf box = black->page_rect();
        if (!(box.width() > 0) || !(box.height() > 0)) return PdfOutcome::Unreadable;
        // Points are 1/72 inch, so the resolution that draws the page PictureSizeOf's width wide
        // is that width times 72, over the width in points. A 720-point page drawn 1920 wide gets
        // 192 dpi.
        const double dpi =
            PictureSizeOf(box.width(), box.height(), widthPx_).WidthPx * 72.0 / box.width();
        // The slide's picture as poppler draws the whole page at that
        // resolution, its sides rounded to the nearest pixel: a layer's place
        // is a fraction of that.
        PictureSize size;
        // For example, 540 points tall at 192 dpi gives 540·192/72 = 1440 pixels; each side is at
        // least one pixel.
        size.WidthPx = std::max(1, static_cast<int>(box.width() * dpi / 72 + 0.5));
        size.HeightPx = std::max(1, static_cast<int>(box.height() * dpi / 72 + 0.5));
        const Clip whole{0, 0, size.WidthPx, size.HeightPx};
        // Renders a part of the page given in page pixels. An image of any other size than asked
        // comes back invalid, so callers only see valid bitmaps of the clip's size.
        auto render = [&](poppler::page* page, const Clip& clip) {
            poppler::image image =
                renderer_.render_page(page, dpi, dpi, clip.X, clip.Y, clip.Width, clip.Height);
            const bool valid =
                image.is_valid() && image.width() == clip.Width && image.height() == clip.Height;
            return valid ? image : poppler::image();
        };
        // Wraps an image's bytes without copying, so the image must outlive the view.
        auto view = [](const poppler::image& image) {
            return RgbPixels{reinterpret_cast<const std::uint8_t*>(image.const_data()),
                             image.width(), image.height(), image.bytes_per_row()};
        };
        // Where each try draws: first where a small drawing of the two
        // pages shows anything, then the whole page where something reaches
        // the edge of that.
        std::vector<Clip> tries;
        {
            const double small = dpi / kSketchScale;
            // Sketches are whole pages at a quarter of the resolution.
            const poppler::image sketchOnBlack = renderer_.render_page(black.get(), small, small);
            const poppler::image sketchOnWhite = renderer_.render_page(white.get(), small, small);
            // Both sketches must be valid and alike in size, since LitExtent reads them at the
            // same coordinates.
            if (!sketchOnBlack.is_valid() || !sketchOnWhite.is_valid() ||
                sketchOnBlack.width() != sketchOnWhite.width() ||
                sketchOnBlack.height() != sketchOnWhite.height())
                return PdfOutcome::Unreadable;
            tries.push_back(LitExtent(view(sketchOnBlack), view(sketchOnWhite), size));
        }
        // The whole page always follows as the second try.
        tries.push_back(whole);
        // Starts as one empty piece per picture, which is what remains when the pages show
        // nothing.
        std::vector<LayerPiece> pieces(layer.Pictures.size());
        Clip used;
        for (std::size_t attempt = 0; attempt < tries.size(); ++attempt) {
            used = tries[attempt];
            // A try identical to the one before is not drawn again.
            if (attempt > 0 && used.X == tries[attempt - 1].X && used.Y == tries[attempt - 1].Y &&
                used.Width == tries[attempt - 1].Width && used.Height == tries[attempt - 1].Height)
                continue;
            // Nothing on the pages: the layer shows nothing.
            if (used.Width == 0) break;
            // The pages' bitmaps, the base picture's where it is needed, and
            // the layer's own, at most.
            const std::int64_t pixels = std::int64_t{used.Width} * used.Height * 5;
            // Counts five bitmaps' worth of pixels, so a 400 by 300 part counts 600000. The budget
            // is given back below on every path, failure included, before returning.
            budget_.Take(pixels);
            const poppler::image onBlack = render(black.get(), used);
            const poppler::image onWhite = render(white.get(), used);
            const poppler::image codeImage = coded ? render(code.get(), used) : poppler::image();
            bool valid =
                onBlack.is_valid() && onWhite.is_valid() && (!coded || codeImage.is_valid());
            poppler::image behind;
            // The slide's base page is drawn only when automatic-colour text shows.
            if (valid && HasAutomaticColour(view(onBlack), view(onWhite))) {
                behind = render(base.get(), used);
                valid = behind.is_valid();
            }
            if (valid) {
                // The views point into the images, which live until the end of this attempt.
                const RgbPixels codeView = coded ? view(codeImage) : RgbPixels();
                const RgbPixels behindView = behind.is_valid() ? view(behind) : RgbPixels();
                pieces = MatteLayer(view(onBlack), view(onWhite), coded ? &codeView : nullptr,
                                    static_cast<int>(layer.Pictures.size()),
                                    behind.is_valid() ? &behindView : nullptr);
            }
            budget_.Give(pixels);
            if (!valid) return PdfOutcome::Unreadable;
            // Moves the boxes from the clip's pixels to the page's, which ReachesClipEdge and the
            // places below both expect.
            for (LayerPiece& piece : pieces) {
                piece.Left += used.X;
                piece.Top += used.Y;
            }
            // Done unless a piece touches a clip edge inside the page. Such a piece may run on
            // beyond the clip, so the next try draws the whole page.
            if (!ReachesClipEdge(pieces, used, size)) break;
        }
        // Each job writes only its own slots, from FirstPicture onwards, in a vector sized before
        // the threads start, so no two workers write the same picture.
        std::vector<LayerPicture>& pictures = result_.Slides[job.Slide];
        for (std::size_t k = 0; k < layer.Pictures.size(); ++k) {
            const LayerPiece& piece = pieces[k];
            LayerPicture& picture = pictures[static_cast<std::size_t>(job.FirstPicture) + k];
            // Nothing to show (an empty paragraph): one clear pixel where its
            // shape is, so every build keeps a picture to play on.
            static constexpr std::uint8_t kClear[4] = {0, 0, 0, 0};
            const bool shows = piece.Width > 0;
            if (shows) {
                picture.WidthPx = piece.Width;
                picture.HeightPx = piece.Height;
                // Places are fractions of the page: a piece at left 192 on a 1920-pixel page gives
                // 0.1.
                picture.Place = {static_cast<double>(piece.Left) / size.WidthPx,
                                 static_cast<double>(piece.Top) / size.HeightPx,
                                 static_cast<double>(piece.Width) / size.WidthPx,
                                 static_cast<double>(piece.Height) / size.HeightPx};
            } else {
                picture.WidthPx = picture.HeightPx = 1;
                // The pixel goes at the top-left corner of the layer's frame, clamped to 0..1, or
                // at a default SlideBox where the layer has none; its size is one page pixel.
                const SlideBox at = layer.Frame.value_or(SlideBox());
                picture.Place = {std::clamp(at.Left, 0.0, 1.0), std::clamp(at.Top, 0.0, 1.0),
                                 1.0 / size.WidthPx, 1.0 / size.HeightPx};
            }
            // Rows are packed at four bytes a pixel, hence the stride WidthPx·4. The file name
            // numbers pictures across the whole slide, starting from FirstPicture.
            const SlidePictureFile file = WriteLayerPicture(
                LayerPictureStem(outFolder_, slide.Page, job.FirstPicture + static_cast<int>(k)),
                shows ? piece.Rgba.data() : kClear, picture.WidthPx, picture.HeightPx,
                picture.WidthPx * 4, format_);
            // A write failure ends this worker's run with WriteFailed.
            if (!file.Written) return PdfOutcome::WriteFailed;
            picture.File = file.File;
            picture.Kind = layer.Kind;
            picture.Z = layer.Z;
            picture.Content = layer.Pictures[k];
            picture.Frame = layer.Frame;
        }
        return PdfOutcome::Rendered;
    }

    const std::string& pdfFile_;
    const LayerMap& map_;
    const int widthPx_;
    const PictureFormat format_;
    const std::string& outFolder_;
    LayerRendering& result_;
    PixelBudget& budget_;
    // Loaded by Run; Draw relies on it being set.
    std::unique_ptr<poppler::document> document_;
    poppler::page_renderer renderer_;
};

}  // namespace

// Returns Unreadable (the default) if the PDF can't be loaded, Protected if it is locked, and
// Rendered without pictures if its page count differs from the map's. Otherwise it returns
// Rendered with every picture written, or the failing outcome with Slides emptied.
LayerRendering RenderLayerPictures(const std::string& pdfFile, const LayerMap& map, int widthPx,
                                   PictureFormat format, const std::string& outFolder,
                                   unsigned threads) {
    poppler::set_debug_error_function(IgnorePopplerMessage, nullptr);
    LayerRendering result;
    {
        // This first copy only checks the document and counts its pages; it is closed before the
        // workers load their own.
        std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdfFile));
        if (!document) return result;
        if (document->is_locked()) {
            result.Outcome = PdfOutcome::Protected;
            return result;
        }
        result.PdfPages = document->pages();
    }
    result.Outcome = PdfOutcome::Rendered;
    // Slides is still empty here, so the caller sees the mismatch through PdfPages and gets no
    // pictures.
    if (result.PdfPages != map.PageCount) return result;
    std::vector<LayerJob> jobs;
    result.Slides.resize(map.Slides.size());
    for (std::size_t s = 0; s < map.Slides.size(); ++s) {
        int pictures = 0;
        for (std::size_t l = 0; l < map.Slides[s].Layers.size(); ++l) {
            // FirstPicture is the number of pictures in the slide's earlier layers. Layers with 2
            // and 3 pictures get 0 and 2, and the slide gets 5 slots.
            jobs.push_back({s, l, pictures});
            pictures += static_cast<int>(map.Slides[s].Layers[l].Pictures.size());
        }
        // Sized before any thread starts, so the workers only fill in existing slots.
        result.Slides[s].resize(static_cast<std::size_t>(pictures));
    }
    // The largest first, so that none is left alone at the end.
    std::stable_sort(jobs.begin(), jobs.end(), [&](const LayerJob& one, const LayerJob& other) {
        // A layer without a frame counts as area 1.0; stable_sort keeps map order among equal
        // areas.
        auto area = [&](const LayerJob& job) {
            const std::optional<SlideBox>& box = map.Slides[job.Slide].Layers[job.Layer].Frame;
            return box ? box->Width * box->Height : 1.0;
        };
        return area(one) > area(other);
    });
    // Uses at least one thread, and no more than asked, than picture_bounds::kMaxThreads, or than
    // there are jobs. With no jobs, one renderer still loads the PDF and finds nothing to do.
    const unsigned count = std::max(
        1u, std::min({threads, picture_bounds::kMaxThreads,
                      static_cast<unsigned>(std::min<std::size_t>(jobs.size(), 1u << 16))}));
    PixelBudget budget;
    std::atomic<std::size_t> next{0};
    std::vector<PdfOutcome> outcomes(count, PdfOutcome::Rendered);
    // All renderers exist before any thread starts, so the vector is not resized while workers
    // read it.
    std::vector<std::unique_ptr<LayerRenderer>> renderers;
    for (unsigned t = 0; t < count; ++t)
        renderers.push_back(std::make_unique<LayerRenderer>(pdfFile, map, widthPx, format,
                                                            outFolder, result, budget));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < count; ++t)
        workers.emplace_back([&, t] { outcomes[t] = renderers[t]->Run(jobs, next); });
    outcomes[0] = renderers[0]->Run(jobs, next);
    for (std::thread& worker : workers) worker.join();
    // When several workers fail, the highest-numbered one's outcome is kept.
    for (PdfOutcome outcome : outcomes)
        if (outcome != PdfOutcome::Rendered) result.Outcome = outcome;
    if (result.Outcome != PdfOutcome::Rendered) result.Slides.clear();
    return result;
}

// picture counts from 0 here and from 1 in the name: slide page 3 and picture 0 give
// "/slide0003-layer01".
std::string LayerPictureStem(const std::string& folder, int slidePage, int picture) {
    char name[48];
    std::snprintf(name, sizeof name, "/slide%04d-layer%02d", slidePage, picture + 1);
    return folder + name;
}

namespace {

// The note's name within the folder, slash included.
constexpr char kLayerNote[] = "/layers.txt";
// A line per picture: at most kMaxLayerPicturesPerSlide a slide.
constexpr std::uint64_t kMaxLayerNoteBytes = std::uint64_t{16} << 20;

}  // namespace

// The first line is "pdf-pages N". Then comes one line per picture: its slide index in the map,
// its index within the slide, its size in pixels and its place to nine decimals, in the order
// ReadLayerNote checks.
bool WriteLayerNote(const LayerRendering& rendering, const std::string& folder) {
    // A note that can't be opened leaves the stream failed, so the writes do nothing and the flush
    // reports false.
    std::ofstream note(folder + kLayerNote, std::ios::binary);
    note << "pdf-pages " << rendering.PdfPages << '\n';
    for (std::size_t s = 0; s < rendering.Slides.size(); ++s) {
        for (std::size_t k = 0; k < rendering.Slides[s].size(); ++k) {
            const LayerPicture& picture = rendering.Slides[s][k];
            char line[160];
            std::snprintf(line, sizeof line, "%zu %zu %d %d %.9f %.9f %.9f %.9f\n", s, k,
                          picture.WidthPx, picture.HeightPx, picture.Place.Left, picture.Place.Top,
                          picture.Place.Width, picture.Place.Height);
            note << line;
        }
    }
    return static_cast<bool>(note.flush());
}

// Fills slides by page, at index page - 1, for the first map.ShownSlides pages; slides without
// pictures stay empty.
bool ReadLayerNote(const std::string& folder, const LayerMap& map, PictureFormat format,
                   std::vector<std::vector<LayerPicture>>& slides, int& pdfPages) {
    // An unreadable note gives false.
    const std::optional<std::string> bytes = ReadFileBytes(folder + kLayerNote, kMaxLayerNoteBytes);
    if (!bytes) return false;
    std::istringstream lines(*bytes);
    std::string line, word;
    // The header must be the word pdf-pages followed by a number. pdfPages stays filled even when
    // a later check fails.
    if (!std::getline(lines, line) || !(std::istringstream(line) >> word >> pdfPages) ||
        word != "pdf-pages")
        return false;
    // A negative ShownSlides counts as none.
    slides.assign(static_cast<std::size_t>(std::max(0, map.ShownSlides)), {});
    // What the map says of each picture, by slide.
    std::vector<std::vector<LayerPicture>> planned(map.Slides.size());
    // Built in the same order RenderLayerPictures numbers pictures, layer after layer, so index k
    // in the note names the same picture here.
    for (std::size_t s = 0; s < map.Slides.size(); ++s) {
        for (const LayerPages& layer : map.Slides[s].Layers) {
            for (const LayerContent& content : layer.Pictures) {
                LayerPicture picture;
                picture.Kind = layer.Kind;
                picture.Z = layer.Z;
                picture.Content = content;
                picture.Frame = layer.Frame;
                planned[s].push_back(std::move(picture));
            }
        }
    }
    std::vector<std::size_t> seen(map.Slides.size(), 0);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::size_t s = 0, k = 0;
        LayerPicture read;
        // Each slide's lines must come in the order 0, 1, 2 with no gap or repeat, though lines of
        // different slides may interleave. Sizes must be positive, and s and k must lie within the
        // map.
        if (!(fields >> s >> k >> read.WidthPx >> read.HeightPx >> read.Place.Left >>
              read.Place.Top >> read.Place.Width >> read.Place.Height) ||
            s >= planned.size() || k != seen[s] || k >= planned[s].size() || read.WidthPx <= 0 ||
            read.HeightPx <= 0)
            return false;
        ++seen[s];
        LayerPicture& picture = planned[s][k];
        picture.WidthPx = read.WidthPx;
        picture.HeightPx = read.HeightPx;
        picture.Place = read.Place;
        // The file name is rebuilt from the folder and the format, not read from the note.
        picture.File = LayerPictureStem(folder, map.Slides[s].Page, static_cast<int>(k)) +
                       std::string(LayerPictureExtension(format));
    }
    // No picture at all: LibreOffice drew other pages than the map's.
    const bool none = std::all_of(seen.begin(), seen.end(), [](std::size_t n) { return n == 0; });
    for (std::size_t s = 0; s < planned.size(); ++s) {
        if (none) break;
        const int page = map.Slides[s].Page;
        // Otherwise each slide of the map must have all its pictures and a page among the shown
        // ones.
        if (seen[s] != planned[s].size() || page < 1 || page > map.ShownSlides) return false;
        slides[static_cast<std::size_t>(page - 1)] = std::move(planned[s]);
    }
    return true;
}
