#!/usr/bin/env bash
# Builds SlidePub and installs a sample presentation in a sandbox product tree,
# against an embedded SQLite catalogue, then shows what happened.
#
#   scripts/demo.sh [SANDBOX]                     (default: ./sandbox in the repository)
#   scripts/demo.sh --deck[=PRESENTATION] [SANDBOX]
#
# Plain, it installs a hand-made web export and needs only the installer's
# packages. With --deck it takes the whole path from a presentation made
# today: it also installs LibreOffice and builds slidepub-export, which turns
# the presentation (default: a small deck of the tests, saved as .pptx by
# LibreOffice first) into an export, and then installs that.
#
# Safe to run again: the sandbox is made anew on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deck=
case "${1:-}" in
    --deck) deck=default; shift ;;
    --deck=*) deck=$(realpath "${1#--deck=}"); shift ;;
esac
sandbox=$(realpath -m "${1:-$root/sandbox}")
name=Rundgang
licence=12345
client=1

packages=(cmake g++ make pkg-config libssl-dev zip unzip unixodbc unixodbc-dev
          libsqliteodbc sqlite3 libsqlite3-dev)
targets=(SlidePub_ODBC slidepub-settings ovsystem)
exporter=OFF
if [ -n "$deck" ]; then
    packages+=(libpoppler-cpp-dev libpugixml-dev libreoffice-impress-nogui
               fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2)
    targets+=(slidepub-export slidepub-check)
    exporter=ON
fi
"$root/scripts/install-deps.sh" --only "${packages[@]}"
# A build folder of its own (the presets "demo"): without the tests it needs
# neither GoogleTest nor the browsers, and the test build keeps its settings.
build="$root/build-demo"
(cd "$root" && cmake --preset demo -DSLIDEPUB_BUILD_EXPORTER="$exporter" >/dev/null &&
    cmake --build --preset demo -j"$(nproc)" --target "${targets[@]}" >/dev/null)

# Only a folder this script made is ever removed.
if [ -e "$sandbox" ]; then
    if [ ! -e "$sandbox/.slidepub-demo" ]; then
        echo "$sandbox exists and is not a SlidePub demo sandbox; choose another folder." >&2
        exit 1
    fi
    rm -rf "$sandbox"
fi
base="$sandbox/product"
workdir="$base/Programme/SlidePub"
transfer="$base/Transfer/Vidazara Dirodav"
presentations="$base/Zusatzmodule/ExternePraesentationen"
# shellcheck source=scripts/sandbox.sh
. "$root/scripts/sandbox.sh"
sandbox_product_tree "$base"
touch "$sandbox/.slidepub-demo"

# The installer.
cp "$build/SlidePub_ODBC" "$workdir/"

if [ -z "$deck" ]; then
    # A sample web export (2003 layout) as an operator saves it.
    fixture="$root/tests/fixtures/export-2003"
    for file in "$fixture"/*; do
        target="$transfer/${name}$(basename "$file" | sed 's/^NAME//')"
        sed "s/@NAME@/$name/g" "$file" >"$target"
    done
else
    if [ "$deck" = default ]; then
        # The tests' deck, saved as .pptx the way an operator's file comes.
        echo "== soffice --headless --convert-to pptx Messe.fodp"
        if ! soffice "-env:UserInstallation=file://$sandbox/libreoffice-profile" --headless \
            --convert-to pptx --outdir "$sandbox/decks" "$root/tests/fixtures/deck/Messe.fodp" \
            >"$sandbox/soffice.log" 2>&1; then
            cat "$sandbox/soffice.log" >&2
            exit 1
        fi
        deck="$sandbox/decks/Messe.pptx"
    fi
    echo "== Running in $workdir:"
    echo "   slidepub-export $(basename "$deck") $name"
    (cd "$workdir" && "$build/tools/exporter/slidepub-export" "$deck" "$name")
    echo "== The export in the transfer folder:"
    ls -A "$transfer"
    echo
    echo "== slidepub-check --export $name"
    (cd "$workdir" && "$build/tools/check/slidepub-check" --export "$name") || true
    echo
fi
# The template of the preview picture.
sandbox_preview_template "$base"

# The embedded catalogue and its ODBC data source.
catalogue="$sandbox/catalogue.db"
sandbox_catalogue_table "$catalogue"
sandbox_data_source "$sandbox/odbc" SlidePubDemo "$catalogue" \
    "$build/tools/sqlite_catalogue/libovsystem.so"

# The product's settings file with the encrypted database login.
sandbox_settings "$build/tools/settings/slidepub-settings" "$base" demo geheim SlidePubDemo

echo "== Sandbox: $sandbox"
echo "== Running in $workdir:"
echo "   SlidePub_ODBC operator $name $licence $client /D"
set +e
(cd "$workdir" && ODBCSYSINI="$sandbox/odbc" ODBCINI="$sandbox/odbc/odbc.ini" \
    ./SlidePub_ODBC operator "$name" "$licence" "$client" /D)
status=$?
set -e
echo "== Exit code: $status"
echo
echo "== Run log (Orvantica_php/log/SlidePublishLog.txt, shown as UTF-8):"
iconv -f WINDOWS-1252 -t UTF-8 "$base/Orvantica_php/log/SlidePublishLog.txt" | tr -d '\r'
echo
echo "== Archive members ($name.exc):"
unzip -Z1 "$presentations/$name.exc"
echo
echo "== Catalogue row:"
sqlite3 -header -column "$catalogue" "SELECT * FROM O2006TrmDatei"
echo
echo "== Fingerprint recomputed by hand (MD5 of the lower-cased archive name, then its bytes):"
{ printf '%s' "$(echo "$name.exc" | LC_ALL=C tr '[:upper:]' '[:lower:]')"; cat "$presentations/$name.exc"; } |
    md5sum | cut -c1-32 | tr 'a-f' 'A-F'
echo
echo "== Presentations folder:"
ls -l "$presentations"
echo
echo "== Left in the transfer folder:"
ls -A "$transfer"
if [ -n "$deck" ] && [ "$status" -eq 0 ]; then
    # What a terminal receives, unpacked: the show plays in any current browser.
    unzip -q "$presentations/$name.exc" -d "$sandbox/terminal"
    echo
    echo "== Unpacked as a terminal receives it; open it in a browser:"
    echo "   $sandbox/terminal/$name.htm"
fi
exit "$status"
