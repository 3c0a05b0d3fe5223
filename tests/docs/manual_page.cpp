#include "manual_page.h"

#include <cctype>
#include <sstream>
#include <string_view>

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A line as a reader sees it: a request's name dropped (a font request only
// sets its arguments in turn in other fonts, the quotes only group words),
// and the escapes that the pages use made plain.
std::string PlainText(std::string line) {
    if (line.starts_with('.')) {
        const std::size_t blank = line.find(' ');
        line = blank == std::string::npos ? "" : line.substr(blank + 1);
        ReplaceAll(line, "\"", "");
    }
    const std::pair<std::string_view, std::string_view> escapes[] = {
        {"\\-", "-"},   {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\(dq", "\""},
        {"\\(aq", "'"}, {"\\&", ""},     {"\\c", ""},     {"\\fR", ""},
        {"\\fP", ""},   {"\\fI", ""},    {"\\fB", ""},    {"\\e", "\\"},
    };
    for (const auto& [from, to] : escapes) ReplaceAll(line, from, to);
    return line;
}

std::vector<int> NumbersIn(std::string_view text) {
    std::vector<int> numbers;
    for (std::size_t at = 0; at < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        int number = 0;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            number = number * 10 + (text[at] - '0');
        numbers.push_back(number);
    }
    return numbers;
}

}  // namespace

std::vector<ExitStatusEntry> ExitStatusEntries(const std::string& page) {
    std::vector<ExitStatusEntry> entries;
    std::istringstream lines(page);
    std::string line;
    bool inSection = false;
    bool tagNext = false;
    ExitStatusEntry* entry = nullptr;
    while (std::getline(lines, line)) {
        if (line.starts_with(".SH")) {
            if (inSection) break;
            inSection = PlainText(line) == "EXIT STATUS";
            continue;
        }
        if (!inSection) continue;
        if (line.starts_with(".TP")) {
            tagNext = true;
        } else if (tagNext) {
            entries.push_back({PlainText(line), NumbersIn(PlainText(line)), ""});
            entry = &entries.back();
            tagNext = false;
        } else if (line.starts_with(".PP") || line.starts_with(".SS")) {
            entry = nullptr;
        } else if (entry != nullptr) {
            const std::string text = PlainText(line);
            if (!text.empty()) entry->Meaning += (entry->Meaning.empty() ? "" : " ") + text;
        }
    }
    return entries;
}
