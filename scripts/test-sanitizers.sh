#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own (the presets "sanitize": build-sanitize/) and runs
# the whole test suite under them. Every report ends the process that made
# it, so any finding fails a test.
#
# The test preset sets the sanitizers' options; ASAN_OPTIONS, UBSAN_OPTIONS
# and LSAN_OPTIONS of the caller come after them and win. It also preloads
# unixODBC's libodbcinst: the SQLite ODBC driver loads that library to read
# its data source and unloads it when the connection closes, leaving the
# library's ini cache to a library that is gone, a leak that nothing can name
# or suppress. Preloaded, the library stays and its cache stays reachable
# (ASan's check that its runtime comes first in the library list has to let
# it pass).
#
#   SLIDEPUB_CMAKE_ARGS="-DNAME=VALUE ..."   further cache variables
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

read -ra cmake_args <<<"${SLIDEPUB_CMAKE_ARGS:-}"
cmake --preset sanitize "${cmake_args[@]}"
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"
