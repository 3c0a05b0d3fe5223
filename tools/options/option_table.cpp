/*
 * Turns one table of OptionSpec entries into both a parser and usage text. ParseOptions reads the
 * arguments once from left to right, writing each value through the pointer its entry holds, and
 * returns at the first error or help request with the offending argument recorded.
 * OptionsSynopsis, OptionsHelp and UsageLine format the same table for display: help text aligned
 * at column 18, usage lines wrapped before column 80.
 */
#include "options/option_table.h"

#include <algorithm>
#include <charconv>

namespace {

// Help text starts in this column; a head of 17 or more characters moves its help to the next
// line.
constexpr std::size_t kHelpColumn = 18;
constexpr std::size_t kLineWidth = 80;

bool IsWholeNumber(std::string_view text, int& value) {
    // Digits only: no sign, no blanks, no base prefix; at most nine, so
    // that the number cannot overflow on its way to the bounds.
    if (text.empty() || text.size() > 9) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The digits were already checked, so this only parses them; the bounds are checked by the
    // caller.
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

// The first entry with exactly this name wins; a later duplicate is never reached.
const OptionSpec* Find(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& option : table)
        if (option.Name == name) return &option;
    return nullptr;
}

}  // namespace

ParsedArguments ParseOptions(std::span<const std::string> arguments,
                             std::span<const OptionSpec> table, OperandRule rule) {
    ParsedArguments parsed;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-" alone is too short to look like an option, so it is an operand.
        const bool looksLikeOption = argument.size() > 1 && argument[0] == '-';
        // After "--", or under OptionsFirst after the first operand, every argument is an operand,
        // "--" included.
        if (optionsEnd || !looksLikeOption) {
            parsed.Operands.push_back(argument);
            if (rule == OperandRule::OptionsFirst) optionsEnd = true;
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        // Checked before the table, so an entry named "--help" or "-h" is never used; values
        // stored by earlier options stay stored.
        if (argument == "--help" || argument == "-h") {
            parsed.Help = true;
            return parsed;
        }
        const OptionSpec* option = Find(table, argument);
        if (option == nullptr) {
            // Under OptionsFirst an unknown "-word" starts the operands instead of failing.
            if (rule == OperandRule::OptionsFirst) {
                parsed.Operands.push_back(argument);
                optionsEnd = true;
                continue;
            }
            parsed.Error = OptionError::Unknown;
            parsed.Argument = argument;
            return parsed;
        }
        // Set before the value is read so that MissingValue and BadNumber report this option;
        // cleared again on success.
        parsed.Argument = argument;
        parsed.Option = option;
        if (option->ValueName.empty()) {
            // A switch entry whose pointer is null is accepted and ignores its occurrence.
            if (option->Switch != nullptr) *option->Switch = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            parsed.Error = OptionError::MissingValue;
            return parsed;
        }
        // The value is taken as it stands, a leading "-" included.
        const std::string& value = arguments[++i];
        // With several targets set, Number wins, then Texts, then Text.
        if (option->Number != nullptr) {
            int number = 0;
            // With Lowest 1, "--seconds 0" fails the bounds and "--seconds +5" fails the digit
            // test; both give BadNumber.
            if (!IsWholeNumber(value, number) || number < option->Lowest ||
                number > option->Highest) {
                parsed.Error = OptionError::BadNumber;
                return parsed;
            }
            *option->Number = number;
        } else if (option->Texts != nullptr) {
            option->Texts->push_back(value);
        } else if (option->Text != nullptr) {
            *option->Text = value;
        }
    }
    // A successful parse reports no argument or option, so callers look at them only on an error.
    parsed.Argument.clear();
    parsed.Option = nullptr;
    return parsed;
}

// For entries "--into DIR" and "--all" this gives "[--into DIR] [--all]".
std::string OptionsSynopsis(std::span<const OptionSpec> table) {
    std::string synopsis;
    for (const OptionSpec& option : table) {
        if (!synopsis.empty()) synopsis += ' ';
        synopsis.append("[").append(option.Name);
        if (!option.ValueName.empty()) synopsis.append(" ").append(option.ValueName);
        synopsis += ']';
    }
    return synopsis;
}

std::string OptionsHelp(std::span<const OptionSpec> table) {
    std::string help;
    for (const OptionSpec& option : table) {
        std::string head = "  " + std::string(option.Name);
        if (!option.ValueName.empty()) head.append(" ").append(option.ValueName);
        // A head too long for the column has its help start on the next line.
        if (head.size() + 1 < kHelpColumn) {
            // "  --seconds N" is 13 characters; 13 + 1 < 18, so 5 blanks bring it to column 18.
            head.append(kHelpColumn - head.size(), ' ');
        } else {
            // "  --keep-minutes N" is 18 characters, so its help starts on the next line after 18
            // blanks.
            head.append("\n").append(kHelpColumn, ' ');
        }
        help += head;
        std::string_view rest = option.Help;
        // The loop runs at least once, so an empty Help still ends the head's line; each later
        // line is indented to the column.
        for (bool first = true; first || !rest.empty(); first = false) {
            const std::size_t end = rest.find('\n');
            if (!first) help.append(kHelpColumn, ' ');
            help.append(rest.substr(0, end)).append("\n");
            // A trailing "\n" in Help leaves rest empty and ends the loop without a blank line.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    return help;
}

std::string UsageLine(std::string_view program, std::string_view words) {
    std::string line = "usage: " + std::string(program);
    // Continuation lines get indent - 1 blanks and then the word's own leading blank, so words
    // line up under the first one.
    const std::size_t indent = line.size() + 1;
    std::size_t column = line.size();
    std::size_t start = 0;
    while (start < words.size()) {
        // A bracketed option with its value stays together.
        std::size_t end = words.find(words[start] == '[' ? ']' : ' ', start);
        // The + 1 keeps the closing bracket in the word.
        end = end == std::string_view::npos ? words.size() : end + (words[start] == '[');
        const std::string_view word = words.substr(start, end - start);
        // The column > indent test means a line never breaks before its first word, so an overlong
        // word still goes on the current line.
        if (column + 1 + word.size() > kLineWidth && column > indent) {
            line.append("\n").append(indent - 1, ' ');
            column = indent - 1;
        }
        line.append(" ").append(word);
        column += 1 + word.size();
        // Runs of blanks are skipped; trailing blanks end the loop.
        start = words.find_first_not_of(' ', end);
        if (start == std::string_view::npos) break;
    }
    return line + "\n";
}
