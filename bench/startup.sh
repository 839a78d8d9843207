#!/usr/bin/env bash
# Start-up, measured: from exec to the game's first tappable frame, beside the bare SDL floor
# (build/bench/floor_start: the same window, renderer and SDL settings, presenting as many
# frames), headless and in a window under xvfb-run. The first tappable frame is frame 10: the
# loading screen's start button is on screen at the end of frame 10, so a tap on frame 11 is the
# first one it takes (an input script `at 10 tap uiLoadView.StartBtn` finds no view yet).
#
# Each figure is the median of N runs of /usr/bin/time: wall time (exec to exit, the game's
# exit included) and CPU time (user + sys), and the ratio game / floor. Runs are pinned to the
# cores in BRICKHOP_CORES when set (taskset). Every game run gets a fresh --data-dir.
#
# usage: bench/startup.sh [BUILD_DIR] [N]    (defaults build/ and 15; build it first)
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
build=${1:-build}
runs=${2:-15}
frames=10
bench_require "$build/brickhop" "$build/bench/floor_start"
bench_make_work

# One timed run of "$@"; prints "wall_ms cpu_ms". /usr/bin/time runs it and gives the CPU
# time (user + sys); its clock reads in 10 ms steps, too coarse for the floor's few
# milliseconds, so the wall time is taken around it in nanoseconds (its own fork and exec, well
# under a millisecond, are in both figures alike).
timed() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S' -o "$work/time" "${pin[@]}" "$@" >/dev/null 2>&1 ||
        { echo "startup: '$*' failed" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v ns=$((end - start)) '{printf "%.1f %.1f\n", ns / 1e6, ($1 + $2) * 1000}' "$work/time"
}

# Medians of wall and CPU over the runs of one command line (a fresh data folder for each).
measure() {
    local label=$1
    shift
    bench_repeat "$runs" "$label" timed "${@//@DATA@/$work/data}"
    echo "$(cut -d' ' -f1 "$work/$label" | median) $(cut -d' ' -f2 "$work/$label" | median)"
}

row() {
    local name=$1 game=$2 floor=$3
    read -r gw gc <<<"$game"
    read -r fw fc <<<"$floor"
    awk -v n="$name" -v gw="$gw" -v gc="$gc" -v fw="$fw" -v fc="$fc" 'BEGIN {
        printf "%-10s game %7.1f ms wall %6.0f ms cpu | floor %6.1f ms wall %5.0f ms cpu | %4.1fx wall\n",
            n, gw, gc, fw, fc, gw / fw }'
}

if [[ -z "${STARTUP_INSIDE_XVFB:-}" ]]; then
echo "exec to frame $frames (the first tappable one), median of $runs runs"
game=$(measure headless "$build/brickhop" --headless --frames "$frames" --data-dir @DATA@)
floor=$(measure floor-headless "$build/bench/floor_start" --headless --frames "$frames")
row headless "$game" "$floor"
fi

if [[ -n "${STARTUP_INSIDE_XVFB:-}" ]]; then
    game=$(measure windowed "$build/brickhop" --frames "$frames" --data-dir @DATA@)
    floor=$(measure floor-windowed "$build/bench/floor_start" --frames "$frames")
    row windowed "$game" "$floor"
elif command -v xvfb-run >/dev/null; then
    # Every windowed run on one X server, so the server's own start is in neither figure.
    STARTUP_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 800x1400x24" "$0" "$build" "$runs" |
        grep '^windowed'
else
    echo "windowed: skipped (no xvfb-run)"
fi
