/*
 * Picks the branch of an mc:AlternateContent the OOXML readers follow: ChosenBranch tries each
 * mc:Choice in order and takes the first whose Requires prefixes ChoiceUnderstood accepts, else
 * the mc:Fallback child, a null node if absent.
 */
#include "exporter/deck/ooxml_alternate.h"

#include <set>
#include <string_view>

namespace {

// The namespaces whose mc:Choice PowerPoint's readers take, as this reader
// knows their elements.
bool ChoiceUnderstood(std::string_view required) {
    static const std::set<std::string_view, std::less<>> kUnderstood = {"p",   "a",   "r",
                                                                        "p14", "p15", "a14"};
    // Prefixes are split on single spaces and empty tokens skipped; "p14 a14" passes, while "p14
    // x" or a Requires with no prefix is refused.
    std::size_t start = 0;
    bool any = false;
    while (start < required.size()) {
        std::size_t end = required.find(' ', start);
        if (end == std::string_view::npos) end = required.size();
        if (end > start) {
            if (kUnderstood.count(required.substr(start, end - start)) == 0) return false;
            any = true;
        }
        start = end + 1;
    }
    return any;
}

}  // namespace

pugi::xml_node ChosenBranch(const pugi::xml_node& alternate) {
    for (pugi::xml_node choice : alternate.children("mc:Choice")) {
        if (ChoiceUnderstood(Attribute(choice, "Requires"))) return choice;
    }
    return alternate.child("mc:Fallback");
}
