#!/usr/bin/env bash
# Builds the Debian package slidepub_<version>_<arch>.deb with CPack: a
# Release build without the tests (the presets "package": build-package/),
# compiled with Debian's hardening flags, its install rules packed by the DEB
# generator (stripped binaries, dependencies found by dpkg-shlibdeps).
# Installs what it needs and is safe to run again. Progress goes to standard error; the package's path is
# the one line on standard output, so it is also the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
exec 3>&1 1>&2

# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: how CPack tells the
# binaries among the installed files.
scripts/install-deps.sh dpkg-dev file

build="build-package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Debian's flags choose the optimisation (-O2, as for every Debian package);
# Release adds only NDEBUG. The debug information of -g goes when CPack strips.
cmake --preset package "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
cmake --build --preset package -j"$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package="$root/$build/slidepub_${version}_$(dpkg --print-architecture).deb"
rm -f "$package"
# Files made by this script are the package's files: no group or world write.
umask 022
(cd "$build" && cpack -G DEB)
if [ ! -f "$package" ]; then
    echo "package.sh: CPack did not write $package" >&2
    exit 1
fi
echo "$package" >&3
