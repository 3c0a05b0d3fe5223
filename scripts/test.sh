#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest,
# with the presets "default" of CMakePresets.json (the build in build/).
# Safe to run again; exits non-zero when anything fails.
#
#   SLIDEPUB_CMAKE_ARGS="-DNAME=VALUE ..."   further cache variables
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

read -ra cmake_args <<<"${SLIDEPUB_CMAKE_ARGS:-}"
cmake --preset default "${cmake_args[@]}"
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)"
