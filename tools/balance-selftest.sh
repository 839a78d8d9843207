#!/usr/bin/env bash
# Check of tools/balance: the same short sessions played twice (or drawn again with --redraw)
# give the same report folder, byte for byte; its page has the four sections, with plots and with runs that fell; bad
# arguments are refused with status 2.
#
#   tools/balance-selftest.sh GAME_BINARY
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=${1:?usage: balance-selftest.sh GAME_BINARY}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "balance-selftest: $*" >&2
    exit 1
}

play() {
    "$repo/tools/balance" --sessions 8 --frames 1500 --jobs 2 --miss-rates 0.2,0.5 \
        --first-seed 5 --game "$game" --out "$1" >/dev/null
}

play "$tmp/first"
play "$tmp/second"
diff -r "$tmp/first" "$tmp/second" >"$tmp/diff" || {
    head -20 "$tmp/diff" >&2
    fail "the same seeds gave different reports"
}

# Drawn again from the sessions it kept, the page and its plots come out the same.
"$repo/tools/balance" --redraw "$tmp/second" >/dev/null
diff -r "$tmp/first" "$tmp/second" >/dev/null || fail "--redraw drew a different report"

page="$tmp/first/index.html"
for section in scores falls coins revives; do
    grep -q "<h2 id=\"$section\">" "$page" || fail "index.html has no section \"$section\""
done
for plot in $(grep -o 'src="[^"]*"' "$page" | cut -d'"' -f2); do
    grep -q '<svg' "$tmp/first/$plot" || fail "the page shows $plot, which is not a plot"
done
[[ $(grep -c '<img' "$page") -ge 5 ]] || fail "index.html shows fewer than five plots"
[[ $(wc -l <"$tmp/first/sessions.jsonl") -eq 8 ]] || fail "sessions.jsonl has not 8 sessions"
# Runs that fell, with a cause: the sessions were long enough to show something.
grep -Eq ',(gap|brick)( |,)' "$tmp/first/runs.csv" || fail "runs.csv has no fall"

for bad in "--sessions 0" "--miss-rates 0.1,x" "--miss-rates 2" "--game $tmp/none"; do
    status=0
    # shellcheck disable=SC2086
    "$repo/tools/balance" --sessions 1 --out "$tmp/bad" $bad >/dev/null 2>&1 || status=$?
    [[ $status -eq 2 ]] || fail "'$bad' gave status $status, not 2"
done
[[ ! -e "$tmp/bad" ]] || fail "a refused run wrote a report"
echo "balance-selftest: ok"
