# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine: a throwaway
# Wine prefix, headless, with one server for all the programs run in it.
#
#   source scripts/wine-prefix.sh
#   trap wine_prefix_stop EXIT
#   wine_prefix_start
#   "$wine" program.exe ...
#
# Wine itself comes from the package wine64.

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
wine_scratch=

wine_prefix_start() {
    wine_scratch=$(mktemp -d)
    export WINEPREFIX="$wine_scratch/wineprefix"
    # Wine's server keeps its socket folder there: it goes with the scratch.
    export TMPDIR="$wine_scratch"
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No menu entries, no .NET or Gecko installers, no window: nothing asks
    # for a display.
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    # The Windows code page (Windows-1252 for the product's texts) follows
    # the locale; C.UTF-8 gives it on any machine.
    export LC_ALL=C.UTF-8
    # The prefix made once, before programs may start in parallel.
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p
    "$wine" wineboot --init >/dev/null 2>&1
}

wine_prefix_stop() {
    [ -n "$wine_scratch" ] || return 0
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$wine_scratch"
    wine_scratch=
}
