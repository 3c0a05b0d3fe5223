/*
 * Turns a PDF's pages into picture files and collects each page's size and text. RenderPdfPages
 * first opens the document once to check it and size the page list. It then runs RenderShare on a
 * bounded number of threads, the calling one among them, and each opens its own copy of the
 * document. The threads draw page indices from one atomic counter and fill only the slots of the
 * shared vector they drew, while one PixelBudget holds their bitmaps together under a bound.
 * PictureSizeOf sets each picture's size.
 */
#include "exporter/render/pdf_pictures.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "exporter/render/pixel_budget.h"
#include "exporter/render/slide_picture.h"

namespace {

// poppler reports what it stumbles over on standard error; the exporter's
// one-line verdict says what matters.
void IgnorePopplerMessage(const std::string&, void*) {}

// Renders pages of its own copy of the document, each the next one no
// thread has taken yet: pages differ in cost (a photograph takes many times
// a page of text), so a fixed share would leave one thread idle early.
PdfOutcome RenderShare(const std::string& pdfFile, int widthPx, const std::string& outFolder,
                       PictureFormat format, std::atomic<int>& nextPage,
                       std::vector<PagePicture>& pages, PixelBudget& budget) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdfFile));
    if (!document) return PdfOutcome::Unreadable;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_rgb24);
    // The post-increment is atomic, so each index goes to exactly one thread. A thread that
    // returns early on a failure takes no more pages, while the others carry on to the end.
    for (int index = nextPage++; index < static_cast<int>(pages.size()); index = nextPage++) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) return PdfOutcome::Unreadable;
        const poppler::rectf box = page->page_rect();
        // For a page turned a quarter, width and height are swapped to give the page's size as it
        // is shown.
        const bool turned = page->orientation() == poppler::page::landscape ||
                            page->orientation() == poppler::page::seascape;
        const double widthPt = turned ? box.height() : box.width();
        const double heightPt = turned ? box.width() : box.height();
        // Written as negated comparisons so that a NaN size is also rejected.
        if (!(widthPt > 0) || !(heightPt > 0)) return PdfOutcome::Unreadable;
        const PictureSize size = PictureSizeOf(widthPt, heightPt, widthPx);
        // A point is 1/72 inch. A 612 pt wide page asked 1920 px wide renders at 1920 * 72 / 612 ≈
        // 225.9 dpi.
        const double dpi = size.WidthPx * 72.0 / widthPt;
        // The bitmap poppler draws into and the picture copied out of it.
        const std::int64_t pixels = std::int64_t{size.WidthPx} * size.HeightPx;
        budget.Take(pixels);
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        PagePicture& picture = pages[index];
        picture.WidthPx = image.width();
        picture.HeightPx = image.height();
        picture.Scaled = size.Scaled;
        char name[32];
        // Index 0 becomes "/page0001". Past 9999 pages the number simply grows wider.
        std::snprintf(name, sizeof name, "/page%04d", index + 1);
        bool written = false;
        if (image.is_valid()) {
            const SlidePictureFile file = WriteSlidePicture(
                outFolder + name, reinterpret_cast<const std::uint8_t*>(image.const_data()),
                image.width(), image.height(), image.bytes_per_row(), format);
            picture.File = file.File;
            written = file.Written;
        }
        budget.Give(pixels);
        // Checked only after Give, so a failed render never keeps its pixels from the other
        // threads.
        if (!image.is_valid()) return PdfOutcome::Unreadable;
        if (!written) return PdfOutcome::WriteFailed;
        const poppler::byte_array text = page->text().to_utf8();
        picture.Text.assign(text.begin(), text.end());
    }
    return PdfOutcome::Rendered;
}

}  // namespace

PictureSize PictureSizeOf(double pageWidthPt, double pageHeightPt, int widthPx) {
    using namespace picture_bounds;
    // A width of zero or below becomes 1, so the division by the page's width is the only ratio
    // that matters.
    const double width = std::clamp(widthPx, 1, kMaxWidthPx);
    const double height = width * pageHeightPt / pageWidthPt;
    // Smaller by this factor, whichever bound asks for more.
    double factor = 1;
    // For a 100 x 1000 pt page at 1920 px, the height is 19200, above 4 * 1920 = 7680. The factor
    // becomes 0.4, giving 768 x 7680.
    if (height > width * kMaxHeightRatio) factor = width * kMaxHeightRatio / height;
    if (width * height * factor * factor > static_cast<double>(kMaxPixels))
        factor = std::sqrt(static_cast<double>(kMaxPixels) / (width * height));
    PictureSize size;
    size.Scaled = factor < 1;
    // Flooring never goes over a bound, and max(1, …) keeps a sliver page at least one pixel.
    size.WidthPx = std::max(1, static_cast<int>(std::floor(width * factor)));
    size.HeightPx = std::max(1, static_cast<int>(std::floor(height * factor)));
    return size;
}

PdfPictures RenderPdfPages(const std::string& pdfFile, int widthPx, const std::string& outFolder,
                           unsigned threads, PictureFormat format, int pageCount) {
    // Set before any document is loaded, so the checks here and every thread stay quiet.
    poppler::set_debug_error_function(IgnorePopplerMessage, nullptr);
    PdfPictures result;
    {
        // Scoped so that this probe copy is closed before the threads open their own.
        std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdfFile));
        // The default Outcome, Unreadable, is returned.
        if (!document) return result;
        if (document->is_locked()) {
            result.Outcome = PdfOutcome::Protected;
            return result;
        }
        if (document->pages() <= 0) {
            result.Outcome = PdfOutcome::Empty;
            return result;
        }
        result.Pages.resize(static_cast<std::size_t>(
            pageCount > 0 ? std::min(pageCount, document->pages()) : document->pages()));
    }
    // The thread count is at least 1 and at most threads, kMaxThreads and the number of pages. For
    // example, 16 threads asked for a 3-page deck gives 3.
    const unsigned count = std::max(
        1u,
        std::min({threads, picture_bounds::kMaxThreads,
                  static_cast<unsigned>(std::min<std::size_t>(result.Pages.size(), 1u << 16))}));
    std::vector<PdfOutcome> outcomes(count, PdfOutcome::Rendered);
    std::atomic<int> nextPage{0};
    PixelBudget budget;
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < count; ++t) {
        workers.emplace_back([&, t] {
            outcomes[t] =
                RenderShare(pdfFile, widthPx, outFolder, format, nextPage, result.Pages, budget);
        });
    }
    outcomes[0] = RenderShare(pdfFile, widthPx, outFolder, format, nextPage, result.Pages, budget);
    for (std::thread& worker : workers) worker.join();
    result.Outcome = PdfOutcome::Rendered;
    // Of several failures, the one from the highest thread slot is reported.
    for (PdfOutcome outcome : outcomes) {
        if (outcome != PdfOutcome::Rendered) result.Outcome = outcome;
    }
    return result;
}
