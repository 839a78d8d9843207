#!/usr/bin/env bash
# Builds the game and its tests (Release, in build/) and runs the whole test suite.
# On a fresh Debian 12 machine it first installs the packages it needs (as root).
# Extra arguments go to ctest, e.g. ./test.sh -R Tween
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
brickhop_install_deps

build_dir=${BRICKHOP_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[[ -n "${CI:-}" ]] && werror=ON

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRICKHOP_WERROR="$werror" \
        ${BRICKHOP_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" "$@"
