#include <iconv.h>

#include <cerrno>

#include "platform/text_encoding.h"

namespace {

// One conversion descriptor, closed with the object.
class Converter {
  public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // The whole text converted; nothing at the first byte that has no
    // counterpart (EILSEQ), at a sequence cut short (EINVAL), or whatever
    // else iconv refuses.
    std::optional<std::string> Convert(std::string_view text) {
        std::string converted;
        char buffer[256];
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        for (;;) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            // A null input at the end writes what a stateful set still owes.
            const std::size_t done = inLeft > 0
                                         ? iconv(descriptor_, &in, &inLeft, &out, &outLeft)
                                         : iconv(descriptor_, nullptr, nullptr, &out, &outLeft);
            converted.append(buffer, static_cast<std::size_t>(out - buffer));
            if (done != static_cast<std::size_t>(-1)) {
                if (inLeft == 0 && out == buffer) return converted;
                continue;
            }
            if (errno != E2BIG) return std::nullopt;
        }
    }

  private:
    iconv_t descriptor_;
};

std::optional<std::string> ConvertWith(const char* to, const char* from, std::string_view text) {
    Converter converter(to, from);
    if (!converter.Ok()) return std::nullopt;
    return converter.Convert(text);
}

}  // namespace

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const char* charset) {
    return ConvertWith(charset, "UTF-8", utf8);
}

std::optional<std::string> ConvertToUtf8(std::string_view text, const char* charset) {
    return ConvertWith("UTF-8", charset, text);
}
