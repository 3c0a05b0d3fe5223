#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A rendered slide written in the format that suits it. A photographic
// slide (picture_look.h) becomes lossy WebP at the lowest quality tried
// whose picture stays within kLeastPsnrDb of the rendering, measured on the
// decoded file; a slide of flat colour and text, or a photograph that no
// quality keeps that close, is written losslessly. The operator may ask
// for PNG alone, for a site whose terminals cannot show WebP.

enum class PictureFormat {
    Auto,  // lossy WebP, lossless WebP or PNG, whichever suits the slide
    Webp,  // lossy or lossless WebP, never PNG
    Png,   // PNG alone, as exports were before WebP
};

// "auto", "webp", "png": the option's values and the child's argument.
std::optional<PictureFormat> PictureFormatNamed(std::string_view name);
std::string_view PictureFormatName(PictureFormat format);

// No person sees the difference at this peak signal-to-noise ratio
// against the rendering.
inline constexpr double kLeastPsnrDb = 40;

enum class PictureEncoding { Png, LosslessWebp, LossyWebp };

struct SlidePictureFile {
    bool Written = false;
    std::string File;  // the stem given, with ".png" or ".webp"
    PictureEncoding Encoding = PictureEncoding::Png;
    int Quality = 0;    // for lossy WebP: libwebp's quality, 0 to 100
    double PsnrDb = 0;  // for lossy WebP: as measured on the decoded file
};

// ".png" or ".webp", the extension of a picture file written here; empty
// for another file.
std::string PictureExtensionOf(std::string_view file);
bool IsPictureExtension(std::string_view extension);

// Writes the picture as `stem` (a native path without extension) with the
// extension of the encoding chosen for it. `rgb` holds `height` rows of
// `width` pixels, three bytes each, each row `stride` bytes from the last.
SlidePictureFile WriteSlidePicture(const std::string& stem, const std::uint8_t* rgb, int width,
                                   int height, int stride, PictureFormat format);

// A layer of a slide's builds (RGBA, four bytes a pixel, alpha not
// premultiplied): lossless WebP, which takes about half the bytes of its
// PNG, or the PNG where `format` asks for PNG alone. Layers are text and
// shapes over the slide far more often than photographs, and a lossy
// layer's edges would show against the slide beneath.
SlidePictureFile WriteLayerPicture(const std::string& stem, const std::uint8_t* rgba, int width,
                                   int height, int stride, PictureFormat format);
// The extension WriteLayerPicture gives a layer in `format`.
std::string_view LayerPictureExtension(PictureFormat format);
