#!/usr/bin/env bash
# CPU per drawn run frame, headless, beside the floor of a bare SDL program with the same SDL
# settings (bench/floor_frame.cpp: clear + one full-screen blended copy + present).
#
# Each figure is a difference of two runs of different length, timed with /usr/bin/time (user +
# system CPU): (CPU of LONG frames - CPU of SHORT frames) / (LONG - SHORT), which leaves out
# start-up and exit. The game runs with --autoplay (the bot reaches a run within its first
# seconds and then keeps stepping, so every frame past SHORT is a frame of a run in progress:
# steps, landings, coins, bricks dropping) and --draw-every-frame (a headless run otherwise
# draws only the frames a screenshot asks for). The median of REPEATS pairs is printed, so a
# busy machine moves it little; pin it for steadier figures (taskset -c N bench/frame-cpu.sh).
#
# usage: bench/frame-cpu.sh [BUILD_DIR] [REPEATS] [SHORT] [LONG]
#        (defaults: build/ 5 300 1500; build it first, e.g. ./test.sh)
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
build=${1:-build}
repeats=${2:-5}
short=${3:-300}
long=${4:-1500}
game="$build/brickhop"
floor="$build/bench/floor_frame"
bench_require "$game" "$floor"
((long > short)) || { echo "frame-cpu: LONG must be more than SHORT" >&2; exit 2; }

bench_make_work

# CPU seconds (user + system) of one command.
cpu() {
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
        cat "$work/stderr" >&2
        echo "frame-cpu: failed: $*" >&2
        exit 1
    }
    awk '{printf "%.4f\n", $1 + $2}' "$work/time"
}

game_run() {
    rm -rf "$work/data"
    cpu "$game" --headless --autoplay --draw-every-frame --seed 1 --frames "$1" \
        --data-dir "$work/data"
}
floor_run() { cpu "$floor" "$1"; }

# Milliseconds per frame: the median of REPEATS differences.
per_frame() {
    local run=$1 i a b
    for ((i = 0; i < repeats; ++i)); do
        a=$($run "$short")
        b=$($run "$long")
        awk -v a="$a" -v b="$b" -v n=$((long - short)) 'BEGIN {printf "%.4f\n", 1000 * (b - a) / n}'
    done | median
}

floor_ms=$(per_frame floor_run)
game_ms=$(per_frame game_run)
awk -v f="$floor_ms" -v g="$game_ms" -v r="$repeats" -v s="$short" -v l="$long" 'BEGIN {
    printf "CPU per frame, median of %d differences of %d and %d frames\n", r, l, s
    printf "  floor (bare SDL: clear + full-screen blended copy + present) %7.3f ms\n", f
    printf "  brickhop run frame (headless autoplay, every frame drawn)    %7.3f ms\n", g
    printf "  ratio %.2fx\n", g / f
}'
