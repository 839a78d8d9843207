#!/usr/bin/env bash
# Installs what the game needs (on a fresh Debian 12 machine, as root), builds it and starts it
# in a window. Arguments go to the game (./play.sh --help lists them). Without a display it
# says so and plays a short headless demo instead: the autoplay bot's report and a screenshot.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
source tools/build_common.sh
brickhop_install_deps
brickhop_configure
cmake --build "$brickhop_build_dir" --parallel "$brickhop_jobs" --target brickhop

game="$brickhop_build_dir/brickhop"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" || " $* " == *" --headless "* ]]; then
    exec "$game" "$@"
fi

echo "No display found: playing a headless autoplay demo instead."
rm -rf "$brickhop_build_dir/demo-data"
report="$brickhop_build_dir/demo-report.json"
shot="$brickhop_build_dir/demo-screenshot.png"
rm -f "$report" "$shot"
status=0
# Ninety seconds of play at 30 frames a second: about a minute on a laptop.
"$game" --headless --autoplay --autoplay-miss 0.05 --seed 1 --frames 2700 --dt 0.0333333 \
    --data-dir "$brickhop_build_dir/demo-data" --report "$report" --screenshot "$shot" "$@" ||
    status=$?
# Whatever the outcome, show what the run left behind; the exit status is the game's.
[[ -f "$report" ]] && cat "$report"
[[ -f "$shot" ]] && echo "Screenshot: $(realpath "$shot")"
exit "$status"
