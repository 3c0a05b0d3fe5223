#include "pdf_pictures.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "png_file.h"

namespace {

// poppler reports what it stumbles over on standard error; the exporter's
// one-line verdict says what matters.
void IgnorePopplerMessage(const std::string&, void*) {}

// Renders pages of its own copy of the document, each the next one no
// thread has taken yet: pages differ in cost (a photograph takes many times
// a page of text), so a fixed share would leave one thread idle early.
PdfOutcome RenderShare(const std::string& pdfFile, int widthPx, const std::string& outFolder,
                       std::atomic<int>& nextPage, std::vector<PagePicture>& pages) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdfFile));
    if (!document) return PdfOutcome::Unreadable;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_rgb24);
    for (int index = nextPage++; index < static_cast<int>(pages.size()); index = nextPage++) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) return PdfOutcome::Unreadable;
        const poppler::rectf box = page->page_rect();
        const bool turned = page->orientation() == poppler::page::landscape ||
                            page->orientation() == poppler::page::seascape;
        const double widthPt = turned ? box.height() : box.width();
        if (widthPt <= 0) return PdfOutcome::Unreadable;
        const double dpi = widthPx * 72.0 / widthPt;
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        if (!image.is_valid()) return PdfOutcome::Unreadable;
        char name[32];
        std::snprintf(name, sizeof name, "/page%04d.png", index + 1);
        PagePicture& picture = pages[index];
        picture.File = outFolder + name;
        picture.WidthPx = image.width();
        picture.HeightPx = image.height();
        if (!WritePngFile(picture.File, reinterpret_cast<const std::uint8_t*>(image.const_data()),
                          image.width(), image.height(), image.bytes_per_row()))
            return PdfOutcome::WriteFailed;
        const poppler::byte_array text = page->text().to_utf8();
        picture.Text.assign(text.begin(), text.end());
    }
    return PdfOutcome::Rendered;
}

}  // namespace

PdfPictures RenderPdfPages(const std::string& pdfFile, int widthPx, const std::string& outFolder,
                           unsigned threads) {
    poppler::set_debug_error_function(IgnorePopplerMessage, nullptr);
    PdfPictures result;
    {
        std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdfFile));
        if (!document) return result;
        if (document->is_locked()) {
            result.Outcome = PdfOutcome::Protected;
            return result;
        }
        if (document->pages() <= 0) {
            result.Outcome = PdfOutcome::Empty;
            return result;
        }
        result.Pages.resize(static_cast<std::size_t>(document->pages()));
    }
    const unsigned count =
        std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(result.Pages.size())));
    std::vector<PdfOutcome> outcomes(count, PdfOutcome::Rendered);
    std::atomic<int> nextPage{0};
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < count; ++t) {
        workers.emplace_back([&, t] {
            outcomes[t] = RenderShare(pdfFile, widthPx, outFolder, nextPage, result.Pages);
        });
    }
    outcomes[0] = RenderShare(pdfFile, widthPx, outFolder, nextPage, result.Pages);
    for (std::thread& worker : workers) worker.join();
    result.Outcome = PdfOutcome::Rendered;
    for (PdfOutcome outcome : outcomes) {
        if (outcome != PdfOutcome::Rendered) result.Outcome = outcome;
    }
    return result;
}
