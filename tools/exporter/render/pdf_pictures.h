#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exporter/render/slide_picture.h"

// A PDF's pages as pictures (slide_picture.h), rendered by poppler, the pages shared out
// over threads (one document per thread: poppler's objects are not shared
// between threads). The exporter runs this in a child process of its own
// (render_child.h), where a time limit and a memory bound can stop it:
// poppler cannot be interrupted.

// The bounds every picture is held to, in one place. A picture is as wide
// as asked and as tall as its page's shape makes it, up to kMaxHeightRatio
// times the width asked and kMaxPixels in all; a page beyond either is
// drawn smaller, whole and in its shape, to fit them. The pictures being rendered at once hold at
// most kPixelsAtOnce pixels together, whatever the number of cores.
namespace picture_bounds {
inline constexpr int kMaxWidthPx = 7680;
inline constexpr int kMaxHeightRatio = 4;
inline constexpr std::int64_t kMaxPixels = std::int64_t{7680} * 4320;  // an 8K frame
inline constexpr std::int64_t kPixelsAtOnce = 2 * kMaxPixels;
inline constexpr unsigned kMaxThreads = 8;
}  // namespace picture_bounds

struct PictureSize {
    int WidthPx = 0;
    int HeightPx = 0;
    bool Scaled = false;  // drawn smaller than asked to stay within the bounds
};

// The picture of a page of that size (in points, as it is shown) asked
// widthPx wide.
PictureSize PictureSizeOf(double pageWidthPt, double pageHeightPt, int widthPx);

struct PagePicture {
    std::string File;  // native path of the picture, ".png" or ".webp"
    int WidthPx = 0;
    int HeightPx = 0;
    std::string Text;     // the page's text, UTF-8
    bool Scaled = false;  // drawn smaller than asked (PictureSizeOf)
};

enum class PdfOutcome {
    Rendered,
    Unreadable,   // not a PDF, or a damaged one
    Protected,    // it needs a password
    Empty,        // no page at all
    WriteFailed,  // a picture could not be written
};

struct PdfPictures {
    PdfOutcome Outcome = PdfOutcome::Unreadable;
    std::vector<PagePicture> Pages;
};

// Renders every page widthPx pixels wide (within the bounds above) into the
// folder as "page0001.png" or "page0001.webp" ..., on up to `threads`
// threads, each rendering a page and writing it in `format`; where pageCount
// is given, the first pageCount pages alone (a derived deck's slides, whose
// layers' pages follow them: layer_pictures.h).
PdfPictures RenderPdfPages(const std::string& pdfFile, int widthPx, const std::string& outFolder,
                           unsigned threads, PictureFormat format = PictureFormat::Png,
                           int pageCount = 0);
