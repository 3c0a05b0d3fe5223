#!/usr/bin/env bash
# Fetches the real decks with photographs that scripts/bench-export.sh
# measures: public test files of Debian source packages, taken from the
# upstream tarballs in the Debian archive that apt already uses, and two of
# LibreOffice's own templates that libreoffice-common installs. Every
# tarball and every deck is checked against its SHA-256; a deck that differs
# is not used. The decks are not the project's and are never committed.
#
#   scripts/fetch-bench-decks.sh FOLDER
#
# Writes the decks into FOLDER (made if missing) and does nothing for a deck
# already there with the right checksum. DEBIAN_MIRROR overrides the archive
# (by default the URIs of apt's bookworm source, e.g. <mirror>/debian).
set -euo pipefail

out=${1:?usage: fetch-bench-decks.sh FOLDER}
mkdir -p "$out"

mirror=${DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null ||
        true)
fi
if [ -z "$mirror" ]; then
    mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list \
        2>/dev/null || true)
fi
[ -n "$mirror" ] || { echo "fetch-bench-decks: no Debian archive found; set DEBIAN_MIRROR" >&2; exit 1; }

# The decks: file name here, source (tarball key or installed file), path
# inside the tarball, SHA-256 of the deck.
decks=(
    "deb-poi-vertiefungsvortrag.pptx poi apache-poi-4.0.1/test-data/slideshow/at.ecodesign.www_downloads_Vertiefungsvortrag_elektronik.pptx 4c9630fe85061c2bcb9d5638ad810fc18e8d7ae301a96d446f72b40995773578"
    "deb-poi-howwerefactor.pptx poi apache-poi-4.0.1/test-data/slideshow/ca.ubc.cs.people_~emhill_presentations_HowWeRefactor.pptx 54ef61cc914b0bb017f70eabe956a3e25948172ba989772dcfd6a69c2ad1620e"
    "deb-poi-key02.pptx poi apache-poi-4.0.1/test-data/slideshow/KEY02.pptx 426b532f79586c354750ba41f7ce6b0a3e153263b2a6db15c885a0c20e0fa6c4"
    "deb-poi-iisd-report.ppt poi apache-poi-4.0.1/test-data/slideshow/iisd_report.ppt 4cd7952ba5638f3863328c51f9606630563999993325f9db68fc48be7279eebf"
    "deb-tracker-powerpoint.ppt tracker tracker-miners-3.4.3/tests/functional-tests/test-extraction-data/office/powerpoint.ppt a14e6e0a29081bf6872c0b98a4be515fb4ed15467c21eaf1c6627988063644c2"
    "inst-lo-vintage.otp installed /usr/lib/libreoffice/share/template/common/presnt/Vintage.otp 0c62440bcbb8f9e024c8e32263358d096664aa2015c5bd960be12a02f2b651bf"
    "inst-lo-candy.otp installed /usr/lib/libreoffice/share/template/common/presnt/Candy.otp 5f7df016f334d277b029636426c03b479959a125c4235541c675716e4c9c5862"
)

# The tarballs: key, path in the archive, SHA-256 (as the package's .dsc
# lists them).
tarball_path() {
    case $1 in
        poi) echo pool/main/liba/libapache-poi-java/libapache-poi-java_4.0.1.orig.tar.xz ;;
        tracker) echo pool/main/t/tracker-miners/tracker-miners_3.4.3.orig.tar.xz ;;
    esac
}
tarball_sha256() {
    case $1 in
        poi) echo 54db524e2bae73658e4fdb3a6e2d69cb4137638ace71fcde93659be2695287ea ;;
        tracker) echo 8e4f3976472641b648d0f8f20debae1b1629ca5b560b8616e117d29d756fbeeb ;;
    esac
}

has_sum() { # FILE SHA256
    [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One download per tarball, only where one of its decks is missing.
declare -A wanted=()
for entry in "${decks[@]}"; do
    read -r file source path sum <<<"$entry"
    if [ "$source" != installed ] && ! has_sum "$out/$file" "$sum"; then
        wanted[$source]+="$path"$'\n'
    fi
done
for source in "${!wanted[@]}"; do
    tarball=$scratch/$source.tar.xz
    curl -fsSL --retry 3 -o "$tarball" "$mirror/$(tarball_path "$source")"
    if ! has_sum "$tarball" "$(tarball_sha256 "$source")"; then
        echo "fetch-bench-decks: $(tarball_path "$source") does not have its checksum" >&2
        exit 1
    fi
    mapfile -t paths < <(printf '%s' "${wanted[$source]}")
    tar -xJf "$tarball" -C "$scratch" "${paths[@]}"
    rm -f "$tarball"
done

missing=0
for entry in "${decks[@]}"; do
    read -r file source path sum <<<"$entry"
    has_sum "$out/$file" "$sum" && continue
    from=$scratch/$path
    [ "$source" = installed ] && from=$path
    if has_sum "$from" "$sum"; then
        cp "$from" "$out/$file"
    else
        # An installed template of another LibreOffice version: left out,
        # so that every measurement is of the same bytes.
        echo "fetch-bench-decks: $file left out: $from is missing or not the expected file" >&2
        missing=$((missing + 1))
    fi
done
echo "fetch-bench-decks: $((${#decks[@]} - missing)) decks in $out"
