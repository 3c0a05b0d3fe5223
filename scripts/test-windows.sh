#!/usr/bin/env bash
# Cross-builds the Windows console program SlidePub_ODBC.exe and its tests
# with mingw-w64 (the presets "windows": build-windows/) and runs the tests
# under Wine, headless, in a Wine prefix of its own that is removed at the
# end. Installs what is missing; safe to run again; exits non-zero when
# anything fails.
#
#   SLIDEPUB_CMAKE_ARGS="-DNAME=VALUE ..."   further cache variables
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh g++-mingw-w64-x86-64 wine64

read -ra cmake_args <<<"${SLIDEPUB_CMAKE_ARGS:-}"
cmake --preset windows "${cmake_args[@]}"
cmake --build --preset windows -j"$(nproc)"

# shellcheck source=scripts/wine-prefix.sh
source scripts/wine-prefix.sh
trap wine_prefix_stop EXIT
# One server for all the test programs instead of one started per program.
wine_prefix_start
ctest --preset windows -j"$(nproc)"
