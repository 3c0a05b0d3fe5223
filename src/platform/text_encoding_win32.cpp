#include <windows.h>

#include <cstring>
#include <string>

#include "platform/text_encoding.h"

namespace {

// The Windows code page of a set as iconv names it; 0 for one it has not.
UINT CodePageOf(const char* charset) {
    if (std::strcmp(charset, "WINDOWS-1252") == 0) return 1252;
    if (std::strcmp(charset, "ISO-8859-1") == 0) return 28591;
    return 0;
}

// The text as UTF-16; nothing when a byte is no letter of the code page.
std::optional<std::wstring> Wide(std::string_view text, UINT codePage) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                            length) != length)
        return std::nullopt;
    return wide;
}

// The UTF-16 text in the code page; nothing when a letter has no byte
// there (the system would put a best fit or a "?" in its place).
std::optional<std::string> Narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    BOOL* defaultUsed = utf8 ? nullptr : &usedDefault;
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, defaultUsed);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, nullptr,
                            defaultUsed) != length ||
        usedDefault)
        return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const char* charset) {
    const UINT codePage = CodePageOf(charset);
    if (codePage == 0) return std::nullopt;
    const std::optional<std::wstring> wide = Wide(utf8, CP_UTF8);
    if (!wide) return std::nullopt;
    return Narrow(*wide, codePage);
}

std::optional<std::string> ConvertToUtf8(std::string_view text, const char* charset) {
    const UINT codePage = CodePageOf(charset);
    if (codePage == 0) return std::nullopt;
    const std::optional<std::wstring> wide = Wide(text, codePage);
    if (!wide) return std::nullopt;
    return Narrow(*wide, CP_UTF8);
}
