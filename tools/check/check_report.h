#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The verdict of one check. A check that cannot run because an earlier one
// failed is skipped, so that one cause makes one FAILED line.
enum class Verdict { Ok, Warning, Failed, Skipped };

// The report on standard output: one line per check, then the summary.
class CheckReport {
  public:
    explicit CheckReport(std::FILE* out) : out_(out) {}

    // From now on the text stands as "***" wherever it would appear in a
    // line, driver messages included. An empty text hides nothing.
    void HideSecret(std::string secret) { secret_ = std::move(secret); }

    // Prints "<verdict> <what>: <detail>" (without ": " for an empty detail)
    // as one line, shown by the one rule of text/shown_text.h: a line end or
    // another control inside the texts, and bytes that are no UTF-8, as
    // escapes.
    void Add(Verdict verdict, std::string_view what, std::string_view detail);

    void PrintSummary();

    // 0 when no check failed, 1 otherwise.
    int ExitStatus() const { return failed_ > 0 ? 1 : 0; }

  private:
    std::FILE* out_;
    std::string secret_;
    int ok_ = 0, warning_ = 0, failed_ = 0, skipped_ = 0;
};
