#include "exporter/render/webp_file.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <cmath>
#include <limits>

namespace {

// libwebp's own picture frees its planes however the encoding ends.
class WebpPicture {
  public:
    WebpPicture() { valid_ = WebPPictureInit(&picture_) != 0; }
    ~WebpPicture() { WebPPictureFree(&picture_); }
    WebpPicture(const WebpPicture&) = delete;
    WebpPicture& operator=(const WebpPicture&) = delete;
    bool Valid() const { return valid_; }
    WebPPicture& Get() { return picture_; }

  private:
    WebPPicture picture_{};
    bool valid_ = false;
};

// `channels` 3 (RGB) or 4 (RGBA, unassociated alpha).
std::optional<std::string> Encode(const WebPConfig& config, const std::uint8_t* pixels, int width,
                                  int height, int stride, int channels = 3) {
    if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION ||
        !WebPValidateConfig(&config))
        return std::nullopt;
    WebpPicture holder;
    if (!holder.Valid()) return std::nullopt;
    WebPPicture& picture = holder.Get();
    picture.use_argb = config.lossless;
    picture.width = width;
    picture.height = height;
    const int imported = channels == 4 ? WebPPictureImportRGBA(&picture, pixels, stride)
                                       : WebPPictureImportRGB(&picture, pixels, stride);
    if (!imported) return std::nullopt;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded = WebPEncode(&config, &picture) != 0;
    std::optional<std::string> bytes;
    if (encoded) bytes.emplace(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    return bytes;
}

}  // namespace

std::optional<std::string> EncodeWebpLossless(const std::uint8_t* rgb, int width, int height,
                                              int stride) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) return std::nullopt;
    // Level 1 of libwebp's ten: on 1920-px text slides a quarter to a half
    // of the PNG's bytes in about the PNG writer's time; level 0 is larger
    // than the PNG, the higher ones win little for several times the time.
    if (!WebPConfigLosslessPreset(&config, 1)) return std::nullopt;
    return Encode(config, rgb, width, height, stride);
}

std::optional<std::string> EncodeWebpLosslessRgba(const std::uint8_t* rgba, int width, int height,
                                                  int stride) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) return std::nullopt;
    // The same level as a slide's: a layer's text and shapes take about half
    // their RGBA PNG's bytes, in about the PNG writer's time.
    if (!WebPConfigLosslessPreset(&config, 1)) return std::nullopt;
    return Encode(config, rgba, width, height, stride, 4);
}

std::optional<std::string> EncodeWebpLossy(const std::uint8_t* rgb, int width, int height,
                                           int stride, int quality) {
    WebPConfig config;
    if (!WebPConfigPreset(&config, WEBP_PRESET_PICTURE, static_cast<float>(quality)))
        return std::nullopt;
    // Method 2 of 0-6: 2-3% more bytes than the default 4 in half its time
    // (60-90 ms for a 1920-px slide); 0 and 1 take a fifth more bytes.
    config.method = 2;
    return Encode(config, rgb, width, height, stride);
}

std::optional<double> WebpPsnrDb(const std::string& webp, const std::uint8_t* rgb, int width,
                                 int height, int stride) {
    int decodedWidth = 0;
    int decodedHeight = 0;
    std::uint8_t* decoded = WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(webp.data()),
                                          webp.size(), &decodedWidth, &decodedHeight);
    if (decoded == nullptr) return std::nullopt;
    if (decodedWidth != width || decodedHeight != height) {
        WebPFree(decoded);
        return std::nullopt;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::uint64_t squares = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a =
            rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const std::uint8_t* b = decoded + static_cast<std::size_t>(y) * row;
        for (std::size_t i = 0; i < row; ++i) {
            const int difference = int{a[i]} - int{b[i]};
            squares += static_cast<std::uint64_t>(difference * difference);
        }
    }
    WebPFree(decoded);
    if (squares == 0) return std::numeric_limits<double>::infinity();
    const double meanSquare = static_cast<double>(squares) / (static_cast<double>(row) * height);
    return 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}
