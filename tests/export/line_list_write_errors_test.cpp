// Write errors of the line list (POSIX: /dev/full refuses every byte with
// ENOSPC, as a full disk does).
#include <gtest/gtest.h>

#include <cstdio>

#include "export/line_list.h"

namespace {

TEST(LineListWriteErrors, AFullDiskIsReported) {
    const LineList list = {"eine Zeile"};
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(LineListWriteStream(list, full));
    std::fclose(full);

    std::FILE* sink = std::fopen("/dev/null", "wb");
    ASSERT_NE(sink, nullptr);
    EXPECT_TRUE(LineListWriteStream(list, sink));
    std::fclose(sink);
}

}  // namespace
