#!/usr/bin/env bash
# Builds the Windows zip slidepub-<version>-windows-x64.zip: SlidePub_ODBC.exe
# cross-built with mingw-w64 (Release, runtime linked statically, stripped;
# the presets "package-windows": build-package-windows/), and DEPLOY.txt, the
# deployment notes with Windows line ends. Installs what it needs and is safe to run again.
# Progress goes to standard error; the zip's path is the one line on standard
# output, so it is also the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
exec 3>&1 1>&2

scripts/install-deps.sh g++-mingw-w64-x86-64 zip

build="build-package-windows"
cmake --preset package-windows
cmake --build --preset package-windows -j"$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip_file="$root/$build/slidepub-$version-windows-x64.zip"
staging="$build/zip-staging"
rm -rf "$staging" "$zip_file"
cmake --install "$build" --prefix "$staging/install" --strip
mkdir -p "$staging/content"
cp "$staging/install/bin/SlidePub_ODBC.exe" "$staging/content/"
sed 's/$/\r/' doc/windows/DEPLOY.txt >"$staging/content/DEPLOY.txt"

# The members carry the time of the commit they were built from, so the same
# commit gives the same zip.
if stamp=$(git log -1 --format=%ct 2>/dev/null); then
    touch -d "@$stamp" "$staging/content"/*
fi
(cd "$staging/content" && zip -q -X -D "$zip_file" SlidePub_ODBC.exe DEPLOY.txt)
echo "$zip_file" >&3
