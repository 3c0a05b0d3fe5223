#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (the demo asks
# for its own short list with --only).
# Does nothing when they are all there, so it is safe to run again.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev
    libssl-dev
    zip unzip
    unixodbc unixodbc-dev
    odbc-postgresql postgresql
    odbc-mariadb mariadb-server mariadb-client
    libsqliteodbc sqlite3 libsqlite3-dev
    valgrind
    # slidepub-export: poppler's C++ library, pugixml, libwebp, libpng (below)
    # and zlib's header for its pictures; LibreOffice and the fonts it
    # converts with; poppler-utils for the bench
    libpoppler-cpp-dev libpugixml-dev libwebp-dev zlib1g-dev
    # the exporter reads OOXML and ODF packages itself, and probes and
    # converts their videos with ffmpeg, with which the tests make them;
    # fontconfig tells which font LibreOffice drew for one not installed
    libzip-dev ffmpeg libfontconfig-dev
    libreoffice-impress-nogui fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2
    poppler-utils
    # the player's tests: real browsers, libpng to read their screenshots,
    # a JSON library to speak to Chromium's DevTools
    chromium firefox-esr libpng-dev nlohmann-json3-dev
    # the kiosk recipe's test: a real X server, a window manager, xwd for the
    # screenshot of the whole screen
    xvfb openbox x11-apps
    # the terminals' web server, which the publishing test starts with the
    # package's configuration
    nginx
    # the lint gate (scripts/lint.sh): C++ layout, shell scripts, the player's
    # JavaScript
    clang-format shellcheck eslint
)
packages+=("$@")
# --only PACKAGE...: these and nothing else, for a script that needs little
# (the demo).
if [ "${1:-}" = "--only" ]; then
    packages=("${@:2}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "These packages are missing and I am not root: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
