#include "check_report.h"

#include "check_messages.h"
#include "text/shown_text.h"

namespace {

// Wide enough for the longest verdict and a blank.
constexpr int kVerdictWidth = 8;

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return kVerdictOk;
        case Verdict::Warning:
            return kVerdictWarning;
        case Verdict::Failed:
            return kVerdictFailed;
        case Verdict::Skipped:
            return kVerdictSkipped;
    }
    return kVerdictFailed;
}

void Hide(std::string& line, const std::string& secret) {
    if (secret.empty()) return;
    const std::string_view hidden = kHiddenSecret;
    for (std::size_t at = line.find(secret); at != std::string::npos;
         at = line.find(secret, at + hidden.size())) {
        line.replace(at, secret.size(), hidden);
    }
}

}  // namespace

void CheckReport::Add(Verdict verdict, std::string_view what, std::string_view detail) {
    switch (verdict) {
        case Verdict::Ok:
            ++ok_;
            break;
        case Verdict::Warning:
            ++warning_;
            break;
        case Verdict::Failed:
            ++failed_;
            break;
        case Verdict::Skipped:
            ++skipped_;
            break;
    }
    std::string line(what);
    if (!detail.empty()) {
        line += ": ";
        line += detail;
    }
    // Names and driver messages come from outside: a line end in one (a
    // driver's message may span lines) or any other control is shown as its
    // escape, so that a report line stays one line and reaches the terminal
    // as text. Hidden before and after, so that no escape in its place lets
    // the secret through.
    Hide(line, secret_);
    line = ShownText(line);
    Hide(line, secret_);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(out_, "%-*s", kVerdictWidth, VerdictText(verdict));
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
}

void CheckReport::PrintSummary() {
    std::fprintf(out_, kSummary, ok_ + warning_ + failed_ + skipped_, ok_, warning_, failed_,
                 skipped_);
}
