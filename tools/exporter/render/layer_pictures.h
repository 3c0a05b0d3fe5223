#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exporter/render/layer_map.h"
#include "exporter/render/pdf_pictures.h"
#include "exporter/render/slide_picture.h"

// The layers' pictures of a derived deck's PDF (derived_deck.h). A layer is
// drawn on black and on white; the two give each pixel's colour c and
// coverage a exactly (on black a·c, on white a·c + 1 - a), shadows and
// the letters' soft edges included. A Text layer's third page paints each
// of its paragraph ranges in its code colour (layer_map.h): a covered pixel
// goes to the range whose colour has its hue there, or where that page
// shows none (the faintest edge, a shadow) to the nearest that has one.
// Each picture is cropped to the box of its covered pixels and written
// with its alpha (WriteLayerPicture); its place on the slide is that box as
// fractions of the page. A picture that covers nothing is one transparent
// pixel.
//
// Text and bullets without a colour of their own LibreOffice draws in black
// or white, whichever stands out from what lies behind them: white on a
// layer's black page and black on its white one. Such a pixel is lighter on
// black than on white, which no colour drawn alike on both can be; it and
// its soft edges take the colour LibreOffice chooses on the slide itself,
// where the slide's base picture shows what lies behind them.

// Part of a page as poppler draws it: three bytes a pixel, red, green,
// blue, each row Stride bytes after the one before.
struct RgbPixels {
    const std::uint8_t* Data = nullptr;
    int Width = 0, Height = 0;
    int Stride = 0;
};

// One picture of a layer: the box of its covered pixels within the pages
// given, its pixels in RGBA with a straight alpha. Width 0: nothing covered.
struct LayerPiece {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// The layer from its pages on black and on white, all the same size; with
// a code page, in `pieces` pictures by the first `pieces` code colours, else
// in one. `base`, the same part of the slide's base picture, decides the
// colour of text without one (black where none is given).
std::vector<LayerPiece> MatteLayer(const RgbPixels& onBlack, const RgbPixels& onWhite,
                                   const RgbPixels* code, int pieces,
                                   const RgbPixels* base = nullptr);

// True where the pages show text without a colour of its own (see above):
// the base picture is needed.
bool HasAutomaticColour(const RgbPixels& onBlack, const RgbPixels& onWhite);

// A layer's picture as the export keeps it.
struct LayerPicture {
    std::string File;  // native path of the PNG
    int WidthPx = 0, HeightPx = 0;
    SlideBox Place;  // where it lies on the slide, as fractions of the slide
    // From the map: what it shows, the layer's kind, its place in the
    // slide's stack, the shapes' frame.
    LayerKind Kind = LayerKind::Build;
    int Z = 0;
    LayerContent Content;
    std::optional<SlideBox> Frame;
};

struct LayerRendering {
    PdfOutcome Outcome = PdfOutcome::Unreadable;
    // The PDF's pages. Where they are not the map's, LibreOffice drew
    // something else than the copy holds, and no picture is made.
    int PdfPages = 0;
    // Per slide of the map, its pictures in stacking order (each layer's
    // Pictures, one after the other), written into the folder as
    // "slide0003-layer01.webp" (the slide's page, the picture's number; the
    // extension LayerPictureExtension gives the format).
    std::vector<std::vector<LayerPicture>> Slides;
};

// Draws each layer's pages widthPx wide, as the slides are (PictureSizeOf):
// first four times smaller, then in full only where that shows anything
// (the whole page where something reaches the edge of it). On up to
// `threads` threads, a layer's pages together counted against the same
// bound of pixels at once as the slides'.
LayerRendering RenderLayerPictures(const std::string& pdfFile, const LayerMap& map, int widthPx,
                                   PictureFormat format, const std::string& outFolder,
                                   unsigned threads);

// The name of a layer's picture in the folder without its extension:
// "slide0003-layer01" for the first picture of the slide on the third page.
std::string LayerPictureStem(const std::string& folder, int slidePage, int picture);

// What the rendering child (render_child.h) tells its parent of the
// pictures, as a note in the folder; read back against the map the parent
// gave it, per shown slide (the derived PDF's first map.ShownSlides pages),
// each slide's pictures in stacking order, with what the map says of them.
// False where the note is not one the child writes for that map.
bool WriteLayerNote(const LayerRendering& rendering, const std::string& folder);
bool ReadLayerNote(const std::string& folder, const LayerMap& map, PictureFormat format,
                   std::vector<std::vector<LayerPicture>>& slides, int& pdfPages);
