#include "exporter/render/png_file.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace {

// libpng reports a failure by jumping back to the setjmp of the call that
// met it; nothing is printed, the caller's result says it.
[[noreturn]] void StopWriting(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The rows into the open file. Kept apart from the file's own handling:
// between setjmp and a jump back only plain values may live here.
bool WriteRows(std::FILE* out, const std::uint8_t* rows, int width, int height, int stride,
               int colourType) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopWriting, IgnoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    // libpng's own bound on a side is a million pixels; the format's is 2^31 - 1.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Average is rarely the best filter on slides; of the other four each
    // row gets the one that leaves it the smallest differences. Run-length
    // matching at a low level is what slides need: flat colour and text pack
    // to about half of what zlib's default strategy gives, and photographs
    // take half the time at about the same size (measured on 1920-px pages:
    // 0.10-0.13 s against 0.21-0.24 s for a photograph, 23 KB against 44 KB
    // for a text slide). One IDAT chunk per MiB (libpng's default is a chunk
    // per 8 KiB) saves a little more.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_set_compression_level(png, 3);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_buffer_size(png, 1u << 20);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteFile(const std::string& path, const std::uint8_t* rows, int width, int height, int stride,
               int colourType) {
    if (width <= 0 || height <= 0) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = WriteRows(out, rows, width, height, stride, colourType);
    return (std::fclose(out) == 0) && written;
}

}  // namespace

bool WritePngFile(const std::string& path, const std::uint8_t* rgb, int width, int height,
                  int stride) {
    return WriteFile(path, rgb, width, height, stride, PNG_COLOR_TYPE_RGB);
}

bool WriteRgbaPngFile(const std::string& path, const std::uint8_t* rgba, int width, int height,
                      int stride) {
    return WriteFile(path, rgba, width, height, stride, PNG_COLOR_TYPE_RGB_ALPHA);
}
