#!/usr/bin/env bash
# Shared steps of the bench/ scripts (sourced, never copied): what a script needs from the build,
# its scratch folder, the pinning of its runs, and the median of a column of figures. Messages
# name the script that sourced this.
# shellcheck disable=SC2034  # its variables are for the scripts that source it

bench_name=$(basename "$0" .sh)

# Stops the script unless every path given exists (a build leaves them all).
bench_require() {
    local need
    for need in "$@"; do
        [[ -e "$need" ]] || { echo "$bench_name: $need is missing; build first" >&2; exit 1; }
    done
}

# A scratch folder in $work, removed with everything in it when the script exits.
bench_make_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# The prefix of a pinned run in the array $pin: taskset to the cores in BRICKHOP_CORES when set,
# nothing otherwise ("${pin[@]}" COMMAND...).
pin=()
[[ -n "${BRICKHOP_CORES:-}" ]] && pin=(taskset -c "$BRICKHOP_CORES")

# bench_repeat N LABEL COMMAND...: runs COMMAND N times, each on a fresh data folder ($work/data,
# removed before each run), and collects what the runs print, in order, in $work/LABEL (made
# afresh).
bench_repeat() {
    local count=$1 label=$2 i
    shift 2
    : >"$work/$label"
    for ((i = 0; i < count; ++i)); do
        rm -rf "$work/data"
        "$@" >>"$work/$label"
    done
}

# The median of the numbers on stdin, one a line (of an even count, the mean of the middle two).
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
