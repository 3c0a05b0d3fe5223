#!/usr/bin/env bash
# Measures slidepub-export against the same work done by hand: LibreOffice's
# `soffice --headless --convert-to pdf`, then `pdftoppm -png` at the same
# width; and against LibreOffice's conversion to PDF alone with the
# exporter's own PDF settings (pictures at their own resolution), the floor
# under any export that takes its pictures from LibreOffice.
#
# Two sets of decks. Generated ones: .pptx made by LibreOffice from flat
# decks (scripts/make-bench-deck.py): 20 text slides; 11 slides with a
# picture each, about 0.7 MB; and 15, 30 and 45 slides with a photograph on
# three of every four (photo-like JPEGs made by ffmpeg). Real ones: public
# decks with photographs that scripts/fetch-bench-decks.sh fetches from the
# Debian archive (test files of Debian source packages, checked by SHA-256)
# and two templates that LibreOffice installs; for these the export's size
# is given too, in the default format (auto: WebP where it suits) and as
# PNG (--picture-format png).
#
# The sides alternate, and the medians of several rounds are compared. The
# hand side keeps one LibreOffice profile, warmed before the first round, as
# an operator's own LibreOffice would; the exporter makes a new private
# profile on every run, as it always does. Nothing passes or fails on a
# time.
#
#   scripts/bench-export.sh [--real-only]   (rounds: SLIDEPUB_BENCH_ROUNDS, default 5)
#
# Prints table rows per deck; scripts/bench.sh adds them to its table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

rounds=${SLIDEPUB_BENCH_ROUNDS:-5}
real_only=false
[ "${1:-}" = --real-only ] && real_only=true
build="build-bench"
width=1920
export LC_ALL=C

scripts/install-deps.sh python3 ffmpeg
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" --target slidepub-export >/dev/null
exporter=$root/$build/tools/exporter/slidepub-export

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
median() {
    sort -g | awk '{ v[NR] = $1 } END { printf "%.4f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a / b }'; }

profile=$data/hand-profile
soffice_hand() {
    soffice "-env:UserInstallation=file://$profile" --headless --convert-to "$@"
}
# The exporter's PDF settings: every picture at its own resolution.
pdf_settings='pdf:impress_pdf_Export:{"ReduceImageResolution":{"type":"boolean","value":"false"}}'

pdf_alone() { # DECK
    rm -rf "$data/hand" && mkdir "$data/hand"
    soffice_hand "$pdf_settings" --outdir "$data/hand" "$1"
}
by_hand() { # DECK
    pdf_alone "$1" &&
        pdftoppm -png -scale-to-x "$width" -scale-to-y -1 "$data/hand/$(basename "${1%.*}").pdf" \
            "$data/hand/slide"
}
exported() { # DECK [OPTION...]
    rm -rf "$data/ours" && mkdir "$data/ours"
    "$exporter" --into "$data/ours" --width "$width" "${@:2}" "$1" Bench
}
megabytes() { du -sb "$data/ours" | awk '{ printf "%.1f\n", $1 / 1e6 }'; }


if ! $real_only; then
    photos=()
    for i in $(seq 45); do
        photos+=("$data/photo$i.jpg")
        ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i "gradients=s=1600x1200:n=6:seed=$i" \
            -vf "noise=alls=14:allf=u" -frames:v 1 -q:v 3 "$data/photo$i.jpg"
    done
    scripts/make-bench-deck.py 20 0 "$data/Zwanzig.fodp"
    scripts/make-bench-deck.py 11 140 "$data/Messe.fodp"
    for slides in 15 30 45; do
        scripts/make-bench-deck.py "$slides" 0 "$data/Fotos$slides.fodp" "${photos[@]:0:$slides}"
    done
    soffice_hand pptx --outdir "$data" "$data"/{Zwanzig,Messe,Fotos15,Fotos30,Fotos45}.fodp >/dev/null 2>&1
    rm -f "$data"/*.fodp "$data"/photo*.jpg
    for deck in Zwanzig Messe Fotos15 Fotos30 Fotos45; do
        pptx=$data/$deck.pptx
        kb=$(($(stat -c %s "$pptx") / 1024))
        exported "$pptx" >/dev/null || { echo "slidepub-export of $deck.pptx failed" >&2; exit 1; }
        slides=$(find "$data/ours" -name 'Bench_slide*.*' ! -name '*.htm' ! -name '*_layer*' | wc -l)
        ours=() theirs=() floor=()
        for _ in $(seq "$rounds"); do
            ours+=("$(seconds exported "$pptx")")
            theirs+=("$(seconds by_hand "$pptx")")
            floor+=("$(seconds pdf_alone "$pptx")")
        done
        by_hand "$pptx" >/dev/null 2>&1
        [ "$(find "$data/hand" -name 'slide*.png' | wc -l)" -eq "$slides" ] ||
            { echo "by hand and slidepub-export made different numbers of pictures" >&2; exit 1; }
        ours_median=$(printf '%s\n' "${ours[@]}" | median)
        theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
        floor_median=$(printf '%s\n' "${floor[@]}" | median)
        printf '%-44s %9s %9s %7s\n' "export $slides slides, $kb KB .pptx, s (vs by hand)" \
            "$ours_median" "$theirs_median" "$(ratio "$ours_median" "$theirs_median")"
        printf '%-44s %9s %9s %7s\n' "  the same (vs LibreOffice to PDF alone)" \
            "$ours_median" "$floor_median" "$(ratio "$ours_median" "$floor_median")"
    done
fi

# The real decks: one row each, the export's size in both formats, and its
# time in the default format beside LibreOffice's and the work by hand.
scripts/fetch-bench-decks.sh "$data/real" >&2
decks=("$data"/real/*)
pdf_alone "${decks[0]}" >/dev/null 2>&1  # the hand side's profile, warmed
printf '%-34s %6s %5s %6s %11s %7s %7s %7s %5s %7s %5s\n' deck KB slides layers \
    "MB auto/png" export png-exp LO ratio hand ratio
for pptx in "${decks[@]}"; do
    kb=$(($(stat -c %s "$pptx") / 1024))
    exported "$pptx" --picture-format png >/dev/null ||
        { echo "slidepub-export of $(basename "$pptx") failed" >&2; exit 1; }
    png_mb=$(megabytes)
    exported "$pptx" >/dev/null
    auto_mb=$(megabytes)
    slides=$(find "$data/ours" -name 'Bench_slide*.*' ! -name '*.htm' ! -name '*_layer*' | wc -l)
    # The pictures of the deck's builds, over their slides.
    layers=$(find "$data/ours" -name 'Bench_slide*_layer*' | wc -l)
    ours=() pngs=() theirs=() floor=()
    for _ in $(seq "$rounds"); do
        ours+=("$(seconds exported "$pptx")")
        floor+=("$(seconds pdf_alone "$pptx")")
        pngs+=("$(seconds exported "$pptx" --picture-format png)")
        theirs+=("$(seconds by_hand "$pptx")")
    done
    ours_median=$(printf '%s\n' "${ours[@]}" | median)
    png_median=$(printf '%s\n' "${pngs[@]}" | median)
    theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
    floor_median=$(printf '%s\n' "${floor[@]}" | median)
    printf '%-34s %6s %5s %6s %11s %7.2f %7.2f %7.2f %5.2f %7.2f %5.2f\n' "$(basename "$pptx")" \
        "$kb" "$slides" "$layers" "$auto_mb/$png_mb" "$ours_median" "$png_median" "$floor_median" \
        "$(ratio "$ours_median" "$floor_median")" "$theirs_median" \
        "$(ratio "$ours_median" "$theirs_median")"
done
