#include "text/format_text.h"

#include <cstdio>
#include <vector>

std::string FormatTextList(const char* format, std::va_list args) {
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string FormatText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatTextList(format, args);
    va_end(args);
    return text;
}

std::string NumberRuns(const std::vector<int>& ascending) {
    std::string runs;
    for (std::size_t i = 0; i < ascending.size();) {
        std::size_t last = i;
        while (last + 1 < ascending.size() && ascending[last + 1] == ascending[last] + 1) ++last;
        if (!runs.empty()) runs += ", ";
        runs += std::to_string(ascending[i]);
        if (last >= i + 2) {
            runs.append("-").append(std::to_string(ascending[last]));
            i = last + 1;
        } else {
            i += 1;
        }
    }
    return runs;
}
