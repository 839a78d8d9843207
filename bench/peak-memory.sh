#!/usr/bin/env bash
# Peak memory, measured: the maximum resident set of a 3,600-frame headless autoplay (a minute
# of play at 60 frames a second), from /usr/bin/time, median of N runs, each on a fresh
# --data-dir. Also the same with every frame drawn (--draw-every-frame), the memory of a run
# whose frames are all seen. Runs are pinned to the cores in BRICKHOP_CORES when set.
#
# usage: bench/peak-memory.sh [BUILD_DIR] [N]    (defaults build/ and 3; build it first)
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
build=${1:-build}
runs=${2:-3}
bench_require "$build/brickhop"
bench_make_work

# The maximum resident set, in KB, of one run with the flags "$@".
peak_kb() {
    /usr/bin/time -f '%M' -o "$work/time" "${pin[@]}" "$build/brickhop" --headless \
        --frames 3600 --autoplay --seed 7 --data-dir "$work/data" "$@" >/dev/null 2>&1 ||
        { echo "peak-memory: the run failed" >&2; exit 1; }
    cat "$work/time"
}

# The median peak in MB of $runs runs with the flags after LABEL.
measure() {
    local label=$1
    shift
    bench_repeat "$runs" "$label" peak_kb "$@"
    awk '{printf "%.1f\n", $1 / 1024}' "$work/$label" | median
}

echo "max RSS of a 3,600-frame headless autoplay, median of $runs runs"
echo "drawn when asked (default)  $(measure asked) MB"
echo "every frame drawn           $(measure every --draw-every-frame) MB"
