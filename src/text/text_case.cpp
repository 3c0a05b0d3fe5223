#include "text/text_case.h"

std::string& UpperCaseText(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string& LowerCaseText(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string LowerCaseCopy(std::string_view text) {
    std::string copy(text);
    return LowerCaseText(copy);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view lowerEnding) {
    return text.size() >= lowerEnding.size() &&
           LowerCaseCopy(text.substr(text.size() - lowerEnding.size())) == lowerEnding;
}
