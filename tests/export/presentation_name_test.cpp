#include "export/presentation_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Beyond what no Windows file name holds, only what the archiver would take
// for an option: the empty name and a leading "-".
TEST(PresentationName, RefusesWhatNoWindowsFileNameHoldsAndOptions) {
    for (const char* good : {"Rundgang", "Rund gang", "Rundgang.v2", "...", "O'Brien",
                             "Pr\xE4sentation", "a-b_c(1)", "Rundgang-", " -Rundgang", "_x"})
        EXPECT_TRUE(IsSafePresentationName(good)) << good;
    for (const char* bad : {".", "..", "a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b",
                            "a|b", "a\tb", "a\x1F", "", "-", "-Demo", "--help", "-TmTT=touch x;y"})
        EXPECT_FALSE(IsSafePresentationName(bad)) << bad;
}

TEST(PresentationName, AcceptsUpToTheCatalogueColumnsLength) {
    EXPECT_TRUE(IsAcceptablePresentationName(std::string(kPresNameMaxLength, 'a')));
    EXPECT_FALSE(IsAcceptablePresentationName(std::string(kPresNameMaxLength + 1, 'a')));
    EXPECT_FALSE(IsAcceptablePresentationName("a/b"));
}

}  // namespace
