#!/usr/bin/env bash
# Cross-builds the Windows console program SlidePub_ODBC.exe and its tests
# with mingw-w64 and runs the tests under Wine, headless, in a Wine prefix of
# its own that is removed at the end. Installs what is missing; safe to run
# again; exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh g++-mingw-w64-x86-64 wine64

build=${SLIDEPUB_WINDOWS_BUILD_DIR:-build-windows}
# Optimised as on Linux, but without debug information: linking it into
# every static test program costs a third of the build time.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" ${SLIDEPUB_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"

source scripts/wine-prefix.sh
trap wine_prefix_stop EXIT
# One server for all the test programs instead of one started per program.
wine_prefix_start
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
