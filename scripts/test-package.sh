#!/usr/bin/env bash
# Builds the Debian package and the Windows zip and checks them as an operator
# meets them: the package's files and control fields, lintian, the manual
# pages; the package installed with apt, its programs run from /usr/bin and
# its pages shown by man, then purged without a trace; the zip unpacked and
# its program run under Wine. Leaves the machine as it found it: the package
# is removed also when a check fails, and the test refuses to start while
# slidepub is installed. Safe to run again; exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh dpkg-dev file lintian mandoc groff-base man-db wine64

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "test-package: FAILED: $*" >&2
    exit 1
}
pass() { echo "test-package: ok: $*"; }

package_state() { dpkg-query -W -f='${db:Status-Status}' slidepub 2>/dev/null || true; }

state=$(package_state)
if [ -n "$state" ] && [ "$state" != not-installed ]; then
    fail "slidepub is on this machine ($state); the test installs and purges it, so remove it first"
fi

source scripts/wine-prefix.sh
scratch=$(mktemp -d)
added_packages=()
cleanup() {
    local state
    state=$(package_state)
    if [ -n "$state" ] && [ "$state" != not-installed ]; then
        echo "test-package: removing slidepub ${added_packages[*]}" >&2
        "${as_root[@]}" apt-get remove --purge -y -qq slidepub "${added_packages[@]}" >&2 || true
    fi
    wine_prefix_stop
    rm -rf "$scratch"
}
trap cleanup EXIT

# -- The Debian package ------------------------------------------------------

deb=$(scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "package.sh printed '$deb', which is no file"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "slidepub_${version}_${arch}.deb" ] ||
    fail "package file name $(basename "$deb"), expected slidepub_${version}_${arch}.deb"
pass "package.sh wrote $deb"

# Every file and folder of the package, with its mode and owner.
expected=(
    "drwxr-xr-x root/root ./usr/"
    "drwxr-xr-x root/root ./usr/bin/"
    "-rwxr-xr-x root/root ./usr/bin/SlidePub_ODBC"
    "-rwxr-xr-x root/root ./usr/bin/slidepub-settings"
    "drwxr-xr-x root/root ./usr/share/"
    "drwxr-xr-x root/root ./usr/share/doc/"
    "drwxr-xr-x root/root ./usr/share/doc/slidepub/"
    "-rw-r--r-- root/root ./usr/share/doc/slidepub/README.md"
    "-rw-r--r-- root/root ./usr/share/doc/slidepub/deploying.md"
    "-rw-r--r-- root/root ./usr/share/doc/slidepub/troubleshooting.md"
    "-rw-r--r-- root/root ./usr/share/doc/slidepub/changelog.gz"
    "-rw-r--r-- root/root ./usr/share/doc/slidepub/copyright"
    "drwxr-xr-x root/root ./usr/share/man/"
    "drwxr-xr-x root/root ./usr/share/man/man1/"
    "-rw-r--r-- root/root ./usr/share/man/man1/SlidePub_ODBC.1.gz"
    "-rw-r--r-- root/root ./usr/share/man/man1/slidepub-settings.1.gz"
    "-rwxr-xr-x root/root ./usr/bin/slidepub-check"
    "-rw-r--r-- root/root ./usr/share/man/man1/slidepub-check.1.gz"
    "-rwxr-xr-x root/root ./usr/bin/slidepub-export"
    "-rw-r--r-- root/root ./usr/share/man/man1/slidepub-export.1.gz"
    "-rwxr-xr-x root/root ./usr/bin/slidepub-publish"
    "-rw-r--r-- root/root ./usr/share/man/man1/slidepub-publish.1.gz"
    "drwxr-xr-x root/root ./usr/share/slidepub/"
    "drwxr-xr-x root/root ./usr/share/slidepub/kiosk/"
    "-rwxr-xr-x root/root ./usr/share/slidepub/kiosk/slidepub-kiosk-session"
    "-rw-r--r-- root/root ./usr/share/slidepub/kiosk/slidepub-kiosk.service"
    "-rw-r--r-- root/root ./usr/share/slidepub/kiosk/slidepub-kiosk.default"
    "-rw-r--r-- root/root ./usr/share/slidepub/kiosk/chromium-policy.json"
    "-rw-r--r-- root/root ./usr/share/slidepub/kiosk/firefox-policies.json"
    "drwxr-xr-x root/root ./usr/share/slidepub/nginx/"
    "-rw-r--r-- root/root ./usr/share/slidepub/nginx/slidepub-shows.conf"
)
if ! diff -u <(printf '%s\n' "${expected[@]}" | sort -k3) \
    <(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | sort -k3); then
    fail "dpkg-deb -c: the package's files differ from the expected list (- expected, + found)"
fi
pass "dpkg-deb -c lists exactly the ${#expected[@]} intended entries"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = slidepub ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), project version $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
recommends="odbc-postgresql, unixodbc, libreoffice-impress-nogui, fonts-crosextra-carlito"
recommends+=", fonts-crosextra-caladea, fonts-liberation2, ffmpeg"
[ "$(field Recommends)" = "$recommends" ] || fail "Recommends: $(field Recommends)"
for name in Section Priority Maintainer Description; do
    [ -n "$(field "$name")" ] || fail "no $name field"
done
# Depends: zip, and the libraries that dpkg-shlibdeps found in the binaries.
depends=$(field Depends)
depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
libraries=(zip libc6 'libodbc[0-9]*' 'libssl[0-9a-z]*' 'libstdc++[0-9]*'
    'libpoppler-cpp[0-9a-z]*' 'libpugixml[0-9a-z]*' 'libzip[0-9a-z]*'
    # The slide pictures are written by libpng; zlib is libpng's, not ours.
    'libpng[0-9-]*')
for name in "${libraries[@]}"; do
    grep -qx "$name" <<<"$depends_names" || fail "Depends lacks $name: $depends"
done
if grep -qx zlib1g <<<"$depends_names"; then
    fail "Depends names zlib1g, which no binary links: $depends"
fi
grep -q '^libc6 (>= ' <<<"$(tr ',' '\n' <<<"$depends" | sed 's/^ *//')" ||
    fail "Depends names libc6 without the version dpkg-shlibdeps computes: $depends"
pass "control fields; Depends: $depends"

lintian_status=0
lintian_output=$(lintian --fail-on error "$deb" 2>&1) || lintian_status=$?
lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output" || true)
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors:"$'\n'"$lintian_output"
if [ -z "$lintian_output" ]; then
    pass "lintian: nothing to report"
else
    pass "lintian: no errors; it reports:"$'\n'"$lintian_output"
fi

# The pages as written and as packed: lint-clean for mandoc, groff and man
# (the check lintian makes), and packed unchanged.
unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
pages=(SlidePub_ODBC slidepub-settings slidepub-check slidepub-export slidepub-publish)
for page in "${pages[@]}"; do
    source_page="doc/man/$page.1"
    warnings=$({
        mandoc -T lint "$source_page" 2>&1
        groff -ww -man -z "$source_page" 2>&1
        LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
            man --warnings -E UTF-8 -l -Tutf8 -Z "$source_page" 2>&1 >/dev/null
    } || true)
    [ -z "$warnings" ] || fail "$source_page is not lint-clean:"$'\n'"$warnings"
    packed="$unpacked/usr/share/man/man1/$page.1.gz"
    zcat "$packed" | cmp -s - "$source_page" || fail "$packed differs from $source_page"
done
pass "manual pages lint-clean (mandoc -T lint, groff -ww, man --warnings) and packed unchanged"

# -- Installed with apt ------------------------------------------------------

# Folders of the package that exist before it: they stay after the purge.
existing_dirs=()
for entry in "${expected[@]}"; do
    path=${entry##* .}
    [[ $path == */ && -d $path ]] && existing_dirs+=("$path")
done
# Packages apt would add for it; they go again with it.
mapfile -t added_packages < <("${as_root[@]}" apt-get install -s "$deb" |
    awk '/^Inst / && $2 != "slidepub" {print $2}')
"${as_root[@]}" apt-get install -y -qq "$deb" >/dev/null
[ "$(package_state)" = installed ] || fail "apt-get install: slidepub is $(package_state)"
pass "apt-get install $(basename "$deb") (added besides: ${added_packages[*]:-nothing})"

# Started without arguments, in a folder two levels down with no product
# around it: the usage text and 98, nothing on standard error.
rundir="$scratch/base/a/b"
mkdir -p "$rundir"
status=0
(cd "$rundir" && /usr/bin/SlidePub_ODBC >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 98 ] || fail "SlidePub_ODBC without arguments: exit status $status, expected 98"
printf 'fehlender Parameter\nAufrufsyntax :\nSlidePub_<DBSys>.exe <User> <PresName> <Lizenz> <Mandant> [DebugFlag]\n\n' |
    cmp -s - "$scratch/out" || fail "SlidePub_ODBC usage text: $(cat "$scratch/out")"
[ ! -s "$scratch/err" ] || fail "SlidePub_ODBC wrote to standard error: $(cat "$scratch/err")"
pass "/usr/bin/SlidePub_ODBC without arguments: usage text, exit status 98"

status=0
slidepub-settings >/dev/null 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] || fail "slidepub-settings without arguments: exit status $status, expected 2"
grep -q '^usage: slidepub-settings encrypt VALUE$' "$scratch/err" ||
    fail "slidepub-settings without arguments: no usage text"
slidepub-settings --help | grep -q '^usage: slidepub-settings' ||
    fail "slidepub-settings --help: no usage text"
# The stripped tool still computes: a value goes through its cipher and back.
[ "$(slidepub-settings decrypt "$(slidepub-settings encrypt Orvantica)")" = Orvantica ] ||
    fail "slidepub-settings: encrypt and decrypt do not give the value back"
pass "/usr/bin/slidepub-settings: usage (exit 2), --help, encrypt and decrypt"

slidepub-check --help | grep -q 'slidepub-check' || fail "slidepub-check --help: no usage text"
pass "/usr/bin/slidepub-check --help"

slidepub-export --help | grep -q '^usage: slidepub-export' ||
    fail "slidepub-export --help: no usage text"
# The stripped exporter still renders: a PDF page becomes a picture.
exported="$scratch/exported"
mkdir "$exported"
slidepub-export --into "$exported" --width 320 --picture-format png \
    tests/fixtures/deck/Rundgang.pdf >/dev/null || fail "slidepub-export of a PDF failed"
file "$exported/Rundgang_slide0001.png" | grep -q 'PNG image data, 320 x' ||
    fail "slidepub-export: no picture 320 pixels wide"
# By default a slide's picture may be WebP, which libwebp wrote.
mkdir "$scratch/default"
slidepub-export --into "$scratch/default" tests/fixtures/deck/Rundgang.pdf >/dev/null ||
    fail "slidepub-export of a PDF in the default format failed"
file "$scratch"/default/Rundgang_slide0001.* | grep -qE 'Web/P image|PNG image data' ||
    fail "slidepub-export: no picture in the default format"
pass "/usr/bin/slidepub-export --help, and a PDF exported"

slidepub-publish --help | grep -q '^usage: slidepub-publish' ||
    fail "slidepub-publish --help: no usage text"
[ -f /usr/share/slidepub/nginx/slidepub-shows.conf ] ||
    fail "no /usr/share/slidepub/nginx/slidepub-shows.conf"
pass "/usr/bin/slidepub-publish --help, and nginx's server block in /usr/share/slidepub/nginx"

for page in "${pages[@]}"; do
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] ||
        fail "man -w $page: $(man -w "$page" 2>&1)"
    rendered=$(MANWIDTH=80 man -P cat "$page" 2>"$scratch/err")
    [ ! -s "$scratch/err" ] || fail "man $page: $(cat "$scratch/err")"
    grep -q '^EXIT STATUS' <<<"$rendered" || fail "man $page shows no EXIT STATUS section"
    MANWIDTH=80 man -P cat -l "/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$scratch/err"
    [ ! -s "$scratch/err" ] || fail "man -l $page: $(cat "$scratch/err")"
done
pass "man ${pages[*]} and man -l render the installed pages"

"${as_root[@]}" apt-get remove --purge -y -qq slidepub "${added_packages[@]}" >/dev/null
state=$(package_state)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after the purge slidepub is $state"
left=()
for entry in "${expected[@]}"; do
    path=${entry##* .}
    if [[ $path == */ ]]; then
        [[ " ${existing_dirs[*]} " == *" $path "* ]] && continue
    fi
    [ ! -e "$path" ] || left+=("$path")
done
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
pass "apt-get remove --purge slidepub leaves none of its ${#expected[@]} paths behind"

# -- The Windows zip ---------------------------------------------------------

zip_file=$(scripts/package-windows.sh | tail -n 1)
[ "$(basename "$zip_file")" = "slidepub-$version-windows-x64.zip" ] ||
    fail "zip file name $(basename "$zip_file"), expected slidepub-$version-windows-x64.zip"
diff -u <(printf '%s\n' DEPLOY.txt SlidePub_ODBC.exe) <(unzip -Z1 "$zip_file" | sort) ||
    fail "the zip's members differ (- expected, + found)"
unzipped="$scratch/windows"
unzip -q "$zip_file" -d "$unzipped"
deploy="$unzipped/DEPLOY.txt"
[ -s "$deploy" ] || fail "DEPLOY.txt is empty"
[ "$(LC_ALL=C grep -c $'\r$' "$deploy")" -eq "$(wc -l <"$deploy")" ] ||
    fail "DEPLOY.txt has a line without CR LF"
! LC_ALL=C grep -q $'[^\t\r -~]' "$deploy" || fail "DEPLOY.txt holds bytes other than ASCII"
pass "$(basename "$zip_file") holds SlidePub_ODBC.exe and DEPLOY.txt (ASCII, CR LF)"

wine_prefix_start
windir="$scratch/windows-base/a/b"
mkdir -p "$windir"
status=0
(cd "$windir" && "$wine" "$unzipped/SlidePub_ODBC.exe" >"$scratch/out" 2>/dev/null) || status=$?
[ "$status" -eq 98 ] || fail "SlidePub_ODBC.exe under Wine without arguments: exit status $status"
tr -d '\r' <"$scratch/out" | grep -qx 'Aufrufsyntax :' ||
    fail "SlidePub_ODBC.exe under Wine: no usage text: $(cat "$scratch/out")"
pass "SlidePub_ODBC.exe from the zip under Wine without arguments: usage text, exit status 98"

echo "test-package: all checks passed"
