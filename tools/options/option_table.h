#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The options of an operator tool, each written once in a table that gives
// both the parser and the usage text, so that the two cannot disagree.
//
// An entry is a switch (no ValueName), a text, a repeated text or a whole
// number within bounds; exactly one of its targets is set:
//
//   const OptionSpec options[] = {
//       {.Name = "--into", .ValueName = "DIR", .Help = "...", .Text = &into},
//       {.Name = "--seconds", .ValueName = "N", .Help = "...",
//        .Number = &seconds, .Lowest = 1, .Highest = 86400},
//   };
struct OptionSpec {
    std::string_view Name = {};       // "--seconds"
    std::string_view ValueName = {};  // "N"; empty for a switch
    // What it does, for the usage text: lines of up to about 60 characters,
    // "\n" between them.
    std::string_view Help = {};
    bool* Switch = nullptr;
    std::string* Text = nullptr;
    std::vector<std::string>* Texts = nullptr;  // each occurrence appended
    int* Number = nullptr;
    int Lowest = 0, Highest = 0;
};

// How a program reads the arguments that are not its options.
enum class OperandRule {
    // Options and operands in any order; an argument beginning with "-" that
    // is no option of the table is wrong usage ("-" alone is an operand).
    Mixed,
    // The options come first: the first argument that is not an option of
    // the table, and everything after it, are operands as they stand, a
    // leading "-" included (a value to encrypt may begin with one).
    OptionsFirst,
};

enum class OptionError {
    None,
    Unknown,       // Argument is no option of the table
    MissingValue,  // Option takes a value and none follows
    BadNumber,     // Option's value is no whole number within its bounds
};

struct ParsedArguments {
    std::vector<std::string> Operands;
    // "--help" or "-h" before any "--": the rest is not read.
    bool Help = false;
    OptionError Error = OptionError::None;
    std::string Argument;                // the argument concerned
    const OptionSpec* Option = nullptr;  // the option concerned
};

// Reads the arguments after the program's name against the table, storing
// each option's value where its entry says. "--" ends the options.
ParsedArguments ParseOptions(std::span<const std::string> arguments,
                             std::span<const OptionSpec> table,
                             OperandRule rule = OperandRule::Mixed);

// "[--into DIR] [--seconds N]": the options as a usage line shows them.
std::string OptionsSynopsis(std::span<const OptionSpec> table);

// The options one a line, with their help aligned beside them:
//   "  --seconds N     a slide that ...\n                  seconds ...\n"
std::string OptionsHelp(std::span<const OptionSpec> table);

// The usage line "usage: PROGRAM WORDS..." broken before a word that would
// pass the 80th column, continued under the first word.
std::string UsageLine(std::string_view program, std::string_view words);
