#!/usr/bin/env bash
# The idle main menu's CPU in a window, beside the floor of a bare SDL program with the same
# window and renderer (bench/floor_idle.cpp): one that presents one frame and sleeps on events,
# and one that clears at 60 frames a second. Each runs in a fresh Xvfb (xvfb-run); its CPU
# (user + system, all threads, from /proc/PID/stat) is read after a warm-up (start-up, the
# loading screen's start button tapped by a script, the menu's slide-in) and again SECONDS
# later. Then a run: the same script goes on to start a run and steps with the key 1, and the
# game's exit line says how many frames it presented in how long.
#
# usage: bench/idle-cpu.sh [BUILD_DIR] [SECONDS] [GAME]
#        (default build/, 20 s, BUILD_DIR/brickhop; build first, e.g. ./test.sh)
# Pin it for steadier figures: taskset -c 0-2 bench/idle-cpu.sh
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

if [[ "${1:-}" == --measure ]]; then
    # Inside xvfb-run: --measure WARMUP SECONDS COMMAND...
    warmup=$2 seconds=$3
    shift 3
    "$@" >"$BENCH_LOG" 2>&1 &
    pid=$!
    ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
    sleep "$warmup"
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN {printf "%.3f cores (%.2f s of CPU in %d s)\n", t / hz / s, t / hz, s}'
    exit 0
fi

build=${1:-build}
seconds=${2:-20}
game=${3:-$build/brickhop}
floor=$build/bench/floor_idle
bench_require "$game" "$floor" "$build/brickhop.zip" "$build/streamingassets"
command -v xvfb-run >/dev/null || { echo "idle-cpu: xvfb-run is missing" >&2; exit 1; }

bench_make_work
warmup=10
screen=(-s "-screen 0 800x1400x24")
# The loading screen's start button leads to the main menu, which then stands still.
printf 'at 30 tap uiLoadView.StartBtn\n' >"$work/menu.txt"
game_args=(--package "$build/brickhop.zip" --bundles "$build/streamingassets")

measure() {
    local label=$1
    shift
    printf '%-34s ' "$label"
    BENCH_LOG="$work/log" xvfb-run -a "${screen[@]}" "$0" --measure "$warmup" "$seconds" "$@"
}

echo "Idle CPU over $seconds s after $warmup s of warm-up, in Xvfb:"
rm -rf "$work/data"
measure "brickhop, main menu" "$game" "${game_args[@]}" --data-dir "$work/data" \
    --script "$work/menu.txt"
grep -h "frames presented" "$work/log" | sed 's/^/    /' || true
measure "floor: present once, wait" "$floor" wait $((warmup + seconds + 5))
measure "floor: clear at 60 fps" "$floor" clear60 $((warmup + seconds + 5))

# A run: from the menu into endless mode, then the key 1 every 20 frames (a hop lasts about
# 0.3 s). Played twice, to the quit line at frame 300 and at frame 1500: the difference between
# the two, in frames presented and in wall time, is the run's own rate.
run_to() {
    {
        printf 'at 30 tap uiLoadView.StartBtn\n'
        printf 'at 80 tap uiMainView.EndlessModelBtn\n'
        for ((f = 120; f < $1; f += 20)); do printf 'at %d key 1\n' "$f"; done
        printf 'at %d quit\n' "$1"
    } >"$work/run.txt"
    rm -rf "$work/data"
    local start end
    start=$(date +%s%N)
    xvfb-run -a "${screen[@]}" "$game" "${game_args[@]}" --data-dir "$work/data" \
        --script "$work/run.txt" >"$work/log" 2>&1 || true
    end=$(date +%s%N)
    local presented
    presented=$(sed -n 's/.*Window: \([0-9]*\) frames presented.*/\1/p' "$work/log")
    echo "${presented:--} $(((end - start) / 1000000))"
}
read -r p1 t1 < <(run_to 300)
read -r p2 t2 < <(run_to 1500)
echo "A run (script: start, endless mode, key 1 every 20 frames):"
echo "    to frame 300: $p1 frames presented in $t1 ms; to frame 1500: $p2 in $t2 ms"
awk -v t=$((t2 - t1)) 'BEGIN {printf "    frames 300-1500: 1200 run in %d ms: %.1f a second\n", t, 1200000 / t}'
if [[ "$p1" != - && "$p2" != - ]]; then
    awk -v p=$((p2 - p1)) -v t=$((t2 - t1)) \
        'BEGIN {printf "    of them %d presented: %.1f a second\n", p, p * 1000 / t}'
else
    echo "    (this build logs no count of presented frames: it presents every frame it runs)"
fi
