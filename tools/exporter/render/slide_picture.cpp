#include "exporter/render/slide_picture.h"

#include <cstdio>

#include "exporter/render/picture_look.h"
#include "exporter/render/png_file.h"
#include "exporter/render/webp_file.h"

namespace {

constexpr char kPngExtension[] = ".png";
constexpr char kWebpExtension[] = ".webp";

// The quality tried first: it keeps 40 dB on most photographic slides of
// real decks (42-51 dB measured), so one encoding settles most of them;
// each more costs as much as the rendering of the page.
constexpr int kFirstQuality = 90;
// With this much to spare (a text slide with a small photograph) a lower
// quality is tried too, which takes about a third fewer bytes and kept
// 40 dB on every such slide measured.
constexpr double kWideMarginDb = 6;
constexpr int kLowerQuality = 75;
// Short of the bound, quality buys little: the halved colour resolution
// of lossy WebP caps what saturated edges keep, and 100 gained 0.3 to
// 1.4 dB over 90 on real slides. It is tried only this close.
constexpr double kCloseShortDb = 1;
constexpr int kHighestQuality = 100;

// A lossless WebP of a flat slide is a fraction of its PNG (a quarter to a
// half on real decks' slides); past this many bits per pixel the slide is
// not that flat, and the PNG is made too, the smaller kept.
constexpr double kPngWorthTryingBitsPerPixel = 1.5;

struct Trial {
    int Quality = 0;
    std::string Bytes;
    double PsnrDb = 0;
};

std::optional<Trial> TryQuality(int quality, const std::uint8_t* rgb, int width, int height,
                                int stride) {
    std::optional<std::string> bytes = EncodeWebpLossy(rgb, width, height, stride, quality);
    if (!bytes) return std::nullopt;
    const std::optional<double> psnr = WebpPsnrDb(*bytes, rgb, width, height, stride);
    if (!psnr) return std::nullopt;
    return Trial{quality, std::move(*bytes), *psnr};
}

// The lossy WebP of the lowest quality tried that keeps kLeastPsnrDb, in
// two encodings at most, so that a page takes about what its rendering
// and PNG did; empty where none does.
std::optional<Trial> LossyWithinBound(const std::uint8_t* rgb, int width, int height, int stride) {
    const auto tryQuality = [&](int quality) {
        return TryQuality(quality, rgb, width, height, stride);
    };
    const auto holds = [](const std::optional<Trial>& trial) {
        return trial && trial->PsnrDb >= kLeastPsnrDb;
    };
    std::optional<Trial> first = tryQuality(kFirstQuality);
    if (!first) return std::nullopt;
    const double margin = first->PsnrDb - kLeastPsnrDb;
    if (margin >= 0) {
        if (margin >= kWideMarginDb) {
            std::optional<Trial> lower = tryQuality(kLowerQuality);
            if (holds(lower)) return lower;
        }
        return first;
    }
    if (-margin > kCloseShortDb) return std::nullopt;
    std::optional<Trial> highest = tryQuality(kHighestQuality);
    return holds(highest) ? highest : std::nullopt;
}

bool WriteBytes(const std::string& file, const std::string& bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return (std::fclose(out) == 0) && written;
}

long long FileSize(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return -1;
    const bool atEnd = std::fseek(in, 0, SEEK_END) == 0;
    const long size = atEnd ? std::ftell(in) : -1;
    std::fclose(in);
    return size;
}

SlidePictureFile WritePng(const std::string& stem, const std::uint8_t* rgb, int width, int height,
                          int stride) {
    SlidePictureFile written;
    written.File = stem + kPngExtension;
    written.Encoding = PictureEncoding::Png;
    written.Written = WritePngFile(written.File, rgb, width, height, stride);
    return written;
}

// Lossless WebP, or for `format` Auto the PNG where it may be smaller and
// is.
SlidePictureFile WriteLossless(const std::string& stem, const std::uint8_t* rgb, int width,
                               int height, int stride, PictureFormat format) {
    const std::optional<std::string> webp = EncodeWebpLossless(rgb, width, height, stride);
    if (!webp) return WritePng(stem, rgb, width, height, stride);
    const double bitsPerPixel =
        8.0 * static_cast<double>(webp->size()) / (double{1} * width * height);
    if (format == PictureFormat::Auto && bitsPerPixel > kPngWorthTryingBitsPerPixel) {
        SlidePictureFile png = WritePng(stem, rgb, width, height, stride);
        const long long pngSize = png.Written ? FileSize(png.File) : -1;
        if (pngSize >= 0 && pngSize <= static_cast<long long>(webp->size())) return png;
        std::remove(png.File.c_str());
    }
    SlidePictureFile written;
    written.File = stem + kWebpExtension;
    written.Encoding = PictureEncoding::LosslessWebp;
    written.Written = WriteBytes(written.File, *webp);
    return written;
}

}  // namespace

std::optional<PictureFormat> PictureFormatNamed(std::string_view name) {
    for (PictureFormat format : {PictureFormat::Auto, PictureFormat::Webp, PictureFormat::Png}) {
        if (name == PictureFormatName(format)) return format;
    }
    return std::nullopt;
}

std::string_view PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Webp:
            return "webp";
        case PictureFormat::Png:
            return "png";
        case PictureFormat::Auto:
            break;
    }
    return "auto";
}

std::string PictureExtensionOf(std::string_view file) {
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view extension = file.substr(dot);
    return IsPictureExtension(extension) ? std::string(extension) : std::string();
}

bool IsPictureExtension(std::string_view extension) {
    return extension == kPngExtension || extension == kWebpExtension;
}

std::string_view LayerPictureExtension(PictureFormat format) {
    return format == PictureFormat::Png ? kPngExtension : kWebpExtension;
}

SlidePictureFile WriteLayerPicture(const std::string& stem, const std::uint8_t* rgba, int width,
                                   int height, int stride, PictureFormat format) {
    SlidePictureFile written;
    written.File = stem + std::string(LayerPictureExtension(format));
    if (format == PictureFormat::Png) {
        written.Written = WriteRgbaPngFile(written.File, rgba, width, height, stride);
        return written;
    }
    const std::optional<std::string> webp = EncodeWebpLosslessRgba(rgba, width, height, stride);
    written.Encoding = PictureEncoding::LosslessWebp;
    written.Written = webp && WriteBytes(written.File, *webp);
    return written;
}

SlidePictureFile WriteSlidePicture(const std::string& stem, const std::uint8_t* rgb, int width,
                                   int height, int stride, PictureFormat format) {
    if (format == PictureFormat::Png) return WritePng(stem, rgb, width, height, stride);
    if (LookAtPicture(rgb, width, height, stride).PhotographicShare >= kPhotographicShare) {
        std::optional<Trial> lossy = LossyWithinBound(rgb, width, height, stride);
        if (!lossy) {
            // A lossless WebP of a photograph takes ten times the PNG's time
            // (about a second for a 1920-px slide) for a fifth fewer bytes.
            return format == PictureFormat::Auto
                       ? WritePng(stem, rgb, width, height, stride)
                       : WriteLossless(stem, rgb, width, height, stride, format);
        }
        SlidePictureFile written;
        written.File = stem + kWebpExtension;
        written.Encoding = PictureEncoding::LossyWebp;
        written.Quality = lossy->Quality;
        written.PsnrDb = lossy->PsnrDb;
        written.Written = WriteBytes(written.File, lossy->Bytes);
        return written;
    }
    return WriteLossless(stem, rgb, width, height, stride, format);
}
