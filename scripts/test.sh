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
# A few real decks that others made, for the differential test against
# LibreOffice (all of them: scripts/fetch-deck-corpus.sh). Without a
# network their cases are skipped, not failed.
if ! scripts/fetch-deck-corpus.sh --only tests/deck-corpus/suite-decks.txt; then
    echo "test: the suite's real decks could not be fetched; their cases are skipped" >&2
fi
ctest --preset default -j"$(nproc)"
