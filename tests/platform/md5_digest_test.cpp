/*
 * Checks Md5Digest against known MD5 values by feeding the input through DigestInRuns in runs of
 * chosen lengths. This shows that the result depends only on the bytes, not on how they were split
 * across Add calls. It also checks that a digest refuses more input and a second Finish once it
 * has been finished.
 */
#include "platform/md5_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/hex.h"
#include "text/text_case.h"

namespace {

// The reference suite writes its digests in lower case.
std::string Hex(const Md5Value& value) {
    std::string text =
        HexUpperCase(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
    return LowerCaseText(text);
}

std::string DigestInRuns(const std::string& bytes, const std::vector<std::size_t>& runs) {
    Md5Digest digest;
    std::size_t at = 0;
    // Run lengths repeat cyclically and the last run is clipped to what remains. A zero-length run
    // adds nothing and moves on, as in {0, 7, 0, 129}. Empty input skips the loop and goes
    // straight to Finish.
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t length = std::min(runs[i % runs.size()], bytes.size() - at);
        EXPECT_TRUE(digest.Add(bytes.data() + at, length));
        at += length;
    }
    Md5Value value{};
    EXPECT_TRUE(digest.Finish(value));
    return Hex(value);
}

TEST(Md5Digest, MatchesTheReferenceSuite) {
    const struct {
        std::string input;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // The fingerprint's own examples: lower-cased name, then content.
        {"demo.excabc", "ad81807c8c9a5386ca508cded3564dc0"},
        {"demo.exc", "4430e8d353726b1fcd59d80db226db32"},
        {std::string("\xC4\x00\xFF", 3), "2fbca89b98b6d9da6966ddcce8b69767"},
    };
    // A single run one longer than the input hands everything to one Add; for "" no Add happens at
    // all.
    for (const auto& c : cases) EXPECT_EQ(DigestInRuns(c.input, {c.input.size() + 1}), c.md5);
}

TEST(Md5Digest, ValueDependsOnlyOnTheBytesNotOnTheRuns) {
    EXPECT_EQ(DigestInRuns(std::string(1000000, 'a'), {1000}), "7707d6ae4e027c70eea2a935c2296f21");

    // Deterministic pseudo-random bytes: each step of the linear congruential state contributes
    // its top byte.
    std::string bytes(70000, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const std::string whole = DigestInRuns(bytes, {bytes.size()});
    // Around the 64-byte block of MD5 and the fingerprint's read block.
    for (const auto& runs : std::vector<std::vector<std::size_t>>{
             {1}, {63}, {64}, {65}, {10232, 10240}, {0, 7, 0, 129}})
        EXPECT_EQ(DigestInRuns(bytes, runs), whole);
}

TEST(Md5Digest, NothingGoesInOrComesOutAfterFinish) {
    Md5Digest digest;
    Md5Value value{};
    // Finishing a fresh digest gives the empty-input value; afterwards both Add and Finish report
    // failure.
    ASSERT_TRUE(digest.Finish(value));
    EXPECT_EQ(Hex(value), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_FALSE(digest.Add("a", 1));
    EXPECT_FALSE(digest.Finish(value));
}

}  // namespace
