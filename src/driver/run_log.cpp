#include "driver/run_log.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "export/product_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "text/text_case.h"
#include "text/utf8.h"

void LogWrite(std::string_view line) {
    std::int64_t size = 0;
    {
        FileHandle log = OpenFileToAppend(kLogFilePath);
        if (!log) return;
        std::string bytes;
        bytes.reserve(line.size() + 8);
        for (char c : line) {
            if (c == '\n') bytes += '\r';
            bytes += c;
        }
        bytes += "\r\n";
        std::fwrite(bytes.data(), 1, bytes.size(), log.get());
        // The Windows C runtime appends only when it flushes; before that its
        // ftell counts from where the file was opened, not from its end.
        std::fflush(log.get());
        size = std::ftell(log.get());
    }
    // The line that crosses the limit ends the backup; the next call starts a
    // new log. The log replaces whatever is at the backup's name in one step,
    // a link included, so nothing is written behind one; a folder there makes
    // the rename fail, which leaves the log growing and is tried again.
    if (size > kLogSizeLimit) RenameOver(kLogFilePath, kLogBackupPath);
}

std::string LogText(std::string_view fileNameText) {
    if (PlatformFileNameBytes() != FileNameBytes::AsStored || IsAsciiText(fileNameText) ||
        !IsWellFormedUtf8(fileNameText))
        return std::string(fileNameText);
    std::string text;
    text.reserve(fileNameText.size());
    for (std::size_t at = 0; at < fileNameText.size();) {
        // The length of a well-formed sequence, by its first byte.
        const auto lead = static_cast<unsigned char>(fileNameText[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::optional<std::string> letter =
            ConvertFromUtf8(fileNameText.substr(at, length), "WINDOWS-1252");
        text += letter ? *letter : std::string("?");
        at += length;
    }
    return text;
}

std::string LogLine(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string line = FormatTextList(format, args);
    va_end(args);
    return line;
}

std::string FormatTimestampAt(std::string_view formatName, const std::tm& localTime) {
    std::string name(formatName);
    UpperCaseText(name);
    int year = localTime.tm_year + 1900, month = localTime.tm_mon + 1, day = localTime.tm_mday;
    char digits[64];
    if (name == "YYYYMMDDHHMINSS") {
        std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", year, month, day,
                      localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
        return digits;
    }
    if (name == "DDMMYYYYHHMINSS") {
        std::snprintf(digits, sizeof digits, "%02d%02d%04d%02d%02d%02d", day, month, year,
                      localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
        return digits;
    }
    return {};
}

std::string FormatTimestamp(std::string_view formatName) {
    std::time_t now = std::time(nullptr);
    std::tm localTime{};
    if (const std::tm* broken = std::localtime(&now)) localTime = *broken;
    return FormatTimestampAt(formatName, localTime);
}
