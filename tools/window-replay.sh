#!/usr/bin/env bash
# Window replay: a windowed session (its frame times measured, so they vary) recorded under
# xvfb-run, then played back headless from its record; the two must end in the same report,
# scene dump and save store, byte for byte.
#
#   tools/window-replay.sh [BRICKHOP [FRAMES [WORKDIR]]]
#
# BRICKHOP is the game binary (default build/brickhop; its brickhop.zip and streamingassets/
# beside it); FRAMES the session's length (default 600); WORKDIR keeps the outputs (default a
# temporary folder, removed afterwards). The session is the bot with misses, so runs end in
# falls, revives and results; the window has no sound card, as on CI.
#
# Prints the record's figures (lines, frame times: distinct values, shortest, longest, total)
# and "same" or what differs; exits 0 when all is the same, 1 when something differs or a run
# failed, 2 when xvfb-run or sqlite3 is missing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=${1:-$repo/build/brickhop}
frames=${2:-600}
work=${3:-}
for tool in xvfb-run sqlite3; do
    if ! command -v "$tool" >/dev/null; then
        echo "window-replay: $tool is missing (tools/deps.sh installs it)" >&2
        exit 2
    fi
done
if [[ -z "$work" ]]; then
    work=$(mktemp -d /tmp/brickhop-window-replay-XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
rm -rf "$work/window" "$work/replay"

status=0
xvfb-run -a -s "-screen 0 800x1400x24" "$game" --frames "$frames" --autoplay \
    --autoplay-miss 0.3 --data-dir "$work/window/data" --record "$work/session.record" \
    --report "$work/window/report.json" --dump-scene "$work/window/scene.txt" \
    >"$work/window.log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
    echo "window-replay: the windowed session failed (status $status); see $work/window.log" >&2
    tail -5 "$work/window.log" >&2
    exit 1
fi
"$game" --replay "$work/session.record" --data-dir "$work/replay/data" \
    --report "$work/replay/report.json" --dump-scene "$work/replay/scene.txt" \
    >"$work/replay.log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
    echo "window-replay: the replay failed (status $status); see $work/replay.log" >&2
    grep -v '^\[info\]' "$work/replay.log" | tail -5 >&2
    exit 1
fi

awk '$3 == "frametime" { n[$4]++; t = $4 + 0; if (min == "" || t < min) min = t; if (t > max) max = t }
     $1 == "at" { last = $2 }
     END { printf "record: %d lines, %d frames, frame times: %d distinct, %.4f s to %.4f s\n",
                  NR, last, length(n), min, max }' "$work/session.record"

rows() { sqlite3 "$1/store.db" 'select key, typeof(value), value from kv order by key'; }
for output in report.json scene.txt; do
    if ! cmp -s "$work/window/$output" "$work/replay/$output"; then
        echo "DIFFERENT: $output"
        diff "$work/window/$output" "$work/replay/$output" | head -20
        status=1
    fi
done
if ! diff <(rows "$work/window/data") <(rows "$work/replay/data") >/dev/null; then
    echo "DIFFERENT: the save store"
    diff <(rows "$work/window/data") <(rows "$work/replay/data") | head -20
    status=1
fi
if [[ $status -eq 0 ]]; then
    echo "same: report, scene dump and store of the windowed session and its headless replay"
    grep -o '"\(frames\|score\|best\|coins\|runs\|steps\|falls\|revives\)": [0-9]*' \
        "$work/replay/report.json" | tr '\n' ' '
    echo
fi
exit "$status"
