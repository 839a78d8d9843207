#!/usr/bin/env bash
# Peak memory, measured: the maximum resident set of a 3,600-frame headless autoplay (a minute
# of play at 60 frames a second), from /usr/bin/time, median of N runs, each on a fresh
# --data-dir. Also the same with every frame drawn (--draw-every-frame), the memory of a run
# whose frames are all seen. Runs are pinned to the cores in BRICKHOP_CORES when set.
#
# usage: bench/peak-memory.sh [BUILD_DIR] [N]    (defaults build/ and 3; build it first)
set -euo pipefail
build=${1:-build}
runs=${2:-3}
[[ -x "$build/brickhop" ]] || { echo "peak-memory: $build/brickhop is missing; build first" >&2; exit 1; }
pin=()
[[ -n "${BRICKHOP_CORES:-}" ]] && pin=(taskset -c "$BRICKHOP_CORES")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

measure() {
    local label=$1
    shift
    : >"$work/$label"
    for ((i = 0; i < runs; ++i)); do
        rm -rf "$work/data"
        /usr/bin/time -f '%M' -o "$work/time" "${pin[@]}" "$build/brickhop" --headless \
            --frames 3600 --autoplay --seed 7 --data-dir "$work/data" "$@" >/dev/null 2>&1 ||
            { echo "peak-memory: the run failed" >&2; exit 1; }
        cat "$work/time" >>"$work/$label"
    done
    awk '{printf "%.1f\n", $1 / 1024}' "$work/$label" | median
}

echo "max RSS of a 3,600-frame headless autoplay, median of $runs runs"
echo "drawn when asked (default)  $(measure asked) MB"
echo "every frame drawn           $(measure every --draw-every-frame) MB"
