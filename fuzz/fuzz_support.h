#pragma once

// What the fuzz targets share.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz_support {

// A property that does not hold ends the run, so the fuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// The content as a stream of its own, as the settings reader reads a file.
inline std::FILE* OpenContent(std::string_view content) {
    std::FILE* file = fmemopen(const_cast<char*>(content.data()), content.size(), "rb");
    Check(file != nullptr);
    return file;
}

}  // namespace fuzz_support
