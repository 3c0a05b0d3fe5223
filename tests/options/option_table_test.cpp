/*
 * Tests the table-driven option parser and the usage text drawn from the same table. TableFor
 * binds each option to a field of a Values struct. ParseOptions reads an argument list against
 * that table and gives back either its operands or the first wrong argument with the kind of
 * error. OptionsSynopsis, OptionsHelp and UsageLine render the same table or synopsis as text. The
 * cases cover switches, single and repeated values, bounded numbers, "--", help, and the
 * OptionsFirst rule.
 */
#include "options/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each field starts at a known default, so a test can tell an option that was read from one left
// alone; Seconds starts at 10, inside the table's bounds of 1 to 86400.
struct Values {
    bool Audit = false;
    std::string Into;
    std::vector<std::string> Exports;
    int Seconds = 10;
};

// The entries hold pointers into the given Values, so the table must not outlive them. An option
// given twice appends to Texts, as the "--export" case shows.
std::vector<OptionSpec> TableFor(Values& values) {
    return {
        {.Name = "--audit", .Help = "reads every archive", .Switch = &values.Audit},
        {.Name = "--into", .ValueName = "DIR", .Help = "the folder", .Text = &values.Into},
        {.Name = "--export", .ValueName = "NAME", .Help = "one export", .Texts = &values.Exports},
        {.Name = "--seconds",
         .ValueName = "N",
         .Help = "a slide's time,\nin seconds",
         .Number = &values.Seconds,
         .Lowest = 1,
         .Highest = 86400},
    };
}

// Argument is compared only when Error is not None, and Operands only when it is.
struct ParseCase {
    std::vector<std::string> Arguments;
    OptionError Error;
    std::string Argument;  // the one the error names
    std::vector<std::string> Operands;
};

class ParseOptionsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseOptionsTest, ReadsTheTableOrNamesTheWrongArgument) {
    const ParseCase& c = GetParam();
    Values values;
    const std::vector<OptionSpec> table = TableFor(values);
    const ParsedArguments parsed = ParseOptions(c.Arguments, table);
    EXPECT_EQ(parsed.Error, c.Error);
    if (c.Error != OptionError::None) {
        EXPECT_EQ(parsed.Argument, c.Argument);
    } else {
        EXPECT_EQ(parsed.Operands, c.Operands);
    }
}

// "86400" is the top bound itself and passes, while 0 and 86401 fall just outside. "+5", " 5" and
// "0x10" fail, so only plain decimal digits count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    testing::Values(
        ParseCase{{"deck.pptx", "--seconds", "86400", "Name"},
                  OptionError::None,
                  "",
                  {"deck.pptx", "Name"}},
        // A value is taken as it stands, a leading "-" included.
        ParseCase{{"--export", "-Demo"}, OptionError::None, "", {}},
        // "-" alone and the empty argument are operands; "--" ends the options.
        ParseCase{
            {"-", "", "--", "--audit", "-x"}, OptionError::None, "", {"-", "", "--audit", "-x"}},
        ParseCase{{"--audti"}, OptionError::Unknown, "--audti", {}},
        ParseCase{{"-x", "--audit"}, OptionError::Unknown, "-x", {}},
        ParseCase{{"--into"}, OptionError::MissingValue, "--into", {}},
        ParseCase{{"--seconds", "0"}, OptionError::BadNumber, "--seconds", {}},
        ParseCase{{"--seconds", "86401"}, OptionError::BadNumber, "--seconds", {}},
        ParseCase{{"--seconds", "+5"}, OptionError::BadNumber, "--seconds", {}},
        ParseCase{{"--seconds", " 5"}, OptionError::BadNumber, "--seconds", {}},
        ParseCase{{"--seconds", "0x10"}, OptionError::BadNumber, "--seconds", {}},
        // Ten digits would overflow on the way to the bounds.
        ParseCase{{"--seconds", "4294967306"}, OptionError::BadNumber, "--seconds", {}}));

// "000042" reads as 42, so leading zeros are no octal prefix. "--export" given twice keeps both
// values in order, and "b c" stays one value.
TEST(ParseOptions, StoresEachValueWhereItsEntrySays) {
    Values values;
    const std::vector<OptionSpec> table = TableFor(values);
    const std::vector<std::string> arguments = {"--audit",   "--into", "out",      "--export", "a",
                                                "--seconds", "000042", "--export", "b c"};
    const ParsedArguments parsed = ParseOptions(arguments, table);
    ASSERT_EQ(parsed.Error, OptionError::None);
    EXPECT_TRUE(values.Audit);
    EXPECT_EQ(values.Into, "out");
    EXPECT_EQ(values.Exports, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(values.Seconds, 42);
}

TEST(ParseOptions, HelpStopsTheReadingUnlessAfterTheOptionsEnd) {
    Values values;
    const std::vector<OptionSpec> table = TableFor(values);
    // "--wrong" stops the reading with an Unknown error before "-h" is reached, so Help stays
    // false.
    EXPECT_FALSE(ParseOptions(std::vector<std::string>{"--wrong", "-h"}, table).Help);
    // The operand "x" does not end option reading by default, so "-h" is still seen. Help stops
    // the reading before "--wrong".
    EXPECT_TRUE(ParseOptions(std::vector<std::string>{"x", "-h", "--wrong"}, table).Help);
    const ParsedArguments late = ParseOptions(std::vector<std::string>{"--", "--help"}, table);
    EXPECT_FALSE(late.Help);
    EXPECT_EQ(late.Operands, std::vector<std::string>{"--help"});
}

// A settings value may begin with "-": after the first operand, and for an
// argument that is no option of the table, nothing is read as an option.
TEST(ParseOptions, OptionsFirstTakesEverythingFromTheFirstOperandAsItStands) {
    Values values;
    const std::vector<OptionSpec> table = TableFor(values);
    // "--into x" is read before "FILE"; from "FILE" on, everything is an operand, so "--audit"
    // does not set Audit.
    const ParsedArguments parsed =
        ParseOptions(std::vector<std::string>{"--into", "x", "FILE", "--audit", "-secret"}, table,
                     OperandRule::OptionsFirst);
    ASSERT_EQ(parsed.Error, OptionError::None);
    EXPECT_FALSE(values.Audit);
    EXPECT_EQ(parsed.Operands, (std::vector<std::string>{"FILE", "--audit", "-secret"}));
    // An argument that is no option of the table counts as the first operand here, not as an
    // Unknown error.
    const ParsedArguments unknown = ParseOptions(std::vector<std::string>{"-secret", "--audit"},
                                                 table, OperandRule::OptionsFirst);
    EXPECT_EQ(unknown.Operands, (std::vector<std::string>{"-secret", "--audit"}));
}

TEST(OptionsUsage, ComesFromTheSameTable) {
    Values values;
    const std::vector<OptionSpec> table = TableFor(values);
    // Table order is kept, each option is bracketed, and its ValueName follows its name.
    EXPECT_EQ(OptionsSynopsis(table), "[--audit] [--into DIR] [--export NAME] [--seconds N]");
    // Each line is indented two spaces, and names are padded to column 18 (2 + 16). A "\n" in Help
    // continues under that same column.
    EXPECT_EQ(OptionsHelp(table),
              "  --audit         reads every archive\n"
              "  --into DIR      the folder\n"
              "  --export NAME   one export\n"
              "  --seconds N     a slide's time,\n"
              "                  in seconds\n");
}

TEST(OptionsUsage, UsageLineBreaksBeforeTheEightiethColumnUnderItsFirstWord) {
    // Adding " PRESENTATION" would take the 79-character first line to 92, so the break comes
    // there. The next line is indented 23 spaces, the width of "usage: slidepub-export ".
    EXPECT_EQ(UsageLine("tool", "[--a X] FILE"), "usage: tool [--a X] FILE\n");
    EXPECT_EQ(UsageLine("slidepub-export",
                        "[--into DIR] [--seconds N] [--width PX] [--time-limit S] "
                        "PRESENTATION [NAME]"),
              "usage: slidepub-export [--into DIR] [--seconds N] [--width PX] [--time-limit S]\n"
              "                       PRESENTATION [NAME]\n");
}

}  // namespace
