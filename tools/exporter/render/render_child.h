#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exporter/render/font_check.h"
#include "exporter/render/layer_map.h"
#include "exporter/render/layer_pictures.h"
#include "exporter/render/pdf_pictures.h"

// The rendering of a PDF's pages in a child process: the exporter starts
// itself again with kRenderPagesMode (a mode of its own, not for operators),
// through the platform's runner, so that the rendering runs under the same
// time limit as LibreOffice, under a bound on its address space, in the
// private environment LibreOffice has (fonts, home), and ends with a stop
// signal or with the exporter. The child writes the pictures, and what the
// parent needs to know of them, into the output folder.

inline constexpr char kRenderPagesMode[] = "--render-pages";

// The address space the rendering may take: the pictures being rendered at
// once (picture_bounds::kPixelsAtOnce, poppler's bitmap and the picture
// copied out of it) with room for the decoded photographs of a page and
// poppler's own state.
inline constexpr std::uint64_t kRenderAddressSpaceBytes = std::uint64_t{2} << 30;

enum class RenderOutcome {
    Rendered,
    Unreadable,   // not a PDF, or a damaged one
    Protected,    // it needs a password
    Empty,        // no page at all
    WriteFailed,  // a picture could not be written
    TimedOut,     // stopped at the time limit
    OutOfMemory,  // it needed more than kRenderAddressSpaceBytes
    Failed,       // it could not be started, or ended abnormally
};

struct RenderedPdf {
    RenderOutcome Outcome = RenderOutcome::Failed;
    std::vector<PagePicture> Pages;
    // The deck's fonts that were drawn in another (empty for a PDF given
    // as it is).
    std::vector<FontSubstitution> Fonts;
    // For a derived deck's PDF (RenderRequest::Layers): the PDF's own
    // pages, which are the map's when LibreOffice drew the copy as it is;
    // and per page of Pages (a shown slide) its layers' pictures in
    // stacking order, none where PdfPages is not the map's.
    int PdfPages = 0;
    std::vector<std::vector<LayerPicture>> Layers;
};

struct RenderRequest {
    std::string Program;  // this program's own file (SelfProgram)
    std::string PdfFile;
    int WidthPx = 0;
    std::string OutFolder;  // exists; the pictures and the child's notes go there
    std::vector<std::string> DeckFonts;
    std::vector<std::string> Environment;  // entries the child gets ("NAME=value")
    std::uint32_t TimeLimitMs = 0;
    PictureFormat Format = PictureFormat::Auto;
    // The map of a derived deck's PDF (derived_deck.h): its first pages are
    // the slides, and the layers' pictures are drawn from the rest.
    std::optional<LayerMap> Layers = std::nullopt;
};

RenderedPdf RenderInChild(const RenderRequest& request);

// This program's file as the kernel started it; empty when it cannot be
// told.
std::string SelfProgram();

// The child's side: `arguments` are what follows kRenderPagesMode on its
// command line. Returns its exit status.
int RenderPagesMain(const std::vector<std::string>& arguments);
