#!/usr/bin/env bash
# What ships, measured: the stripped game binary, the application package (brickhop.zip) and
# the bundles (streamingassets/), with the font's bundle shown on its own. The three are copied
# to a folder of their own and the copy is played headless for a few frames under
# /usr/bin/time, so the figure is known to be everything the game needs: a copy that lacked a
# part would not start or would log errors.
#
# usage: bench/shipped-size.sh [BUILD_DIR]    (default build/; build it first, e.g. ./test.sh)
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
build=${1:-build}
bench_require "$build/brickhop" "$build/brickhop.zip" "$build/streamingassets"

bench_make_work
ship=$work
strip -o "$ship/brickhop" "$build/brickhop"
cp "$build/brickhop.zip" "$ship/"
cp -r "$build/streamingassets" "$ship/"

bytes() { find "$@" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }
binary=$(bytes "$ship/brickhop")
package=$(bytes "$ship/brickhop.zip")
bundles=$(bytes "$ship/streamingassets")
font=$(bytes "$ship/streamingassets/ui_fonts_.assetbundle" 2>/dev/null || echo 0)
total=$((binary + package + bundles))

row() { awk -v n="$1" -v b="$2" 'BEGIN {printf "%-26s %10d bytes %8.2f MB\n", n, b, b / 1e6}'; }
row "binary (stripped)" "$binary"
row "package (brickhop.zip)" "$package"
row "bundles (streamingassets/)" "$bundles"
row "  of them the font bundle" "$font"
row "what ships" "$total"
awk -v f="$font" -v t="$total" 'BEGIN {printf "font share %.1f%%\n", 100 * f / t}'

# The largest bundles, which is where a size goes.
echo "largest bundles:"
find "$ship/streamingassets" -type f -printf '%s %f\n' | sort -rn | head -5 |
    awk '{printf "  %-40s %8.1f KB\n", $2, $1 / 1e3}'

# The shipped copy alone plays: start-up time, peak memory and the errors it logged.
/usr/bin/time -f 'shipped copy, 60 headless frames: %e s wall, %M KB peak' \
    "$ship/brickhop" --headless --frames 60 --data-dir "$ship/data" \
    --report "$ship/report.json" >/dev/null 2>"$ship/stderr" || {
    cat "$ship/stderr" >&2
    echo "shipped-size: the shipped copy did not run" >&2
    exit 1
}
tail -n 1 "$ship/stderr"
grep -o '"log_errors": *[0-9]*' "$ship/report.json" | sed 's/"//g; s/^/shipped copy /'
