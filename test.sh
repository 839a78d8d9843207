#!/usr/bin/env bash
# Builds the game and its tests (Release, in build/) and runs the whole test suite.
# On a fresh Debian 12 machine it first installs the packages it needs (as root).
# Extra arguments go to ctest, e.g. ./test.sh -R Tween
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
source tools/build_common.sh
brickhop_install_deps
brickhop_configure
cmake --build "$brickhop_build_dir" --parallel "$brickhop_jobs"
ctest --test-dir "$brickhop_build_dir" --output-on-failure --parallel "$brickhop_jobs" "$@"
