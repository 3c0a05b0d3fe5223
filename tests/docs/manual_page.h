#pragma once

#include <string>
#include <vector>

// One entry of a manual page's EXIT STATUS section: its tag ("98",
// "130, 143, 129", "any other"), the codes the tag names, and its text with
// the roff requests and escapes taken out.
struct ExitStatusEntry {
    std::string Tag;
    std::vector<int> Codes;
    std::string Meaning;
};

// The tagged paragraphs (.TP) of the EXIT STATUS section of a man(7) page,
// in order; empty when the page has no such section.
std::vector<ExitStatusEntry> ExitStatusEntries(const std::string& page);
