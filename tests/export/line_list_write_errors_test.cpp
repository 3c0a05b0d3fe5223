// Write errors of the line list (POSIX: /dev/full refuses every byte with
// ENOSPC, as a full disk does).
#include <gtest/gtest.h>

#include <cstdio>

#include "export/line_list.h"

namespace {

TEST(LineListWriteErrors, AFullDiskIsReported) {
    LineListHandle list;
    LineListAppend(list, "eine Zeile");
    // The stream's buffer takes the bytes; only the flush finds the disk full.
    EXPECT_EQ(LineListWrite(list, "/dev/full"), 0);

    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(LineListWriteStream(list, full), 0);
    std::fclose(full);

    std::FILE* sink = std::fopen("/dev/null", "wb");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(LineListWriteStream(list, sink), 1);
    EXPECT_EQ(LineListWriteStream(LineListHandle(), sink), 0);
    std::fclose(sink);
}

}  // namespace
