#include "export/presentation_name.h"

bool IsSafePresentationName(std::string_view name) {
    if (name.empty() || name.front() == '-' || name == "." || name == "..") return false;
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20) return false;
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool IsAcceptablePresentationName(std::string_view name) {
    return name.size() <= kPresNameMaxLength && IsSafePresentationName(name);
}
