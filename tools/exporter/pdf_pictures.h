#pragma once

#include <string>
#include <vector>

// A PDF's pages as PNG pictures, rendered in this process by poppler, the
// pages shared out over threads (one document per thread: poppler's objects
// are not shared between threads).

struct PagePicture {
    std::string File;  // native path of the PNG
    int WidthPx = 0;
    int HeightPx = 0;
    std::string Text;  // the page's text, UTF-8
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

// Renders every page widthPx pixels wide into the folder as
// "page0001.png" ..., on up to `threads` threads.
PdfPictures RenderPdfPages(const std::string& pdfFile, int widthPx, const std::string& outFolder,
                           unsigned threads);
