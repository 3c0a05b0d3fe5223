/*
 * Matches Windows-style name patterns with a greedy scan that backtracks only to the latest star.
 */
#include "platform/file_pattern.h"

namespace {

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            // On a mismatch the star takes one more byte: "a*c" against "abxc" lets the star hold
            // "b", then "bx", before "c" matches.
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
    if (pattern.size() >= 3 && pattern.substr(pattern.size() - 3) == "*.*")
        pattern.remove_suffix(2);
    return MatchesWildcard(pattern, name);
}
