#!/usr/bin/env bash
# Fuzz smoke run: builds every libFuzzer target of fuzz/ with clang in build-fuzz/ and runs each
# for a short while (BRICKHOP_FUZZ_SECONDS, default 30) starting from its seed corpus in
# fuzz/corpus/<target>/. New inputs go to a scratch folder, so the committed corpus never
# changes. Any crash, sanitizer report, leak, timeout or out-of-memory fails the script; the
# input that caused it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${BRICKHOP_FUZZ_SECONDS:-30}
build_dir=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRICKHOP_FUZZ=ON -DBRICKHOP_TESTS=OFF -DBRICKHOP_BENCH=OFF >/dev/null

targets=()
for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build_dir/artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in "${targets[@]}"; do
    echo "== fuzz $target for ${seconds}s"
    corpus=fuzz/corpus/$target
    mkdir -p "$scratch/$target"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$build_dir/artifacts/$target-")
    [[ -f fuzz/$target.dict ]] && args+=(-dict="fuzz/$target.dict")
    [[ -d $corpus ]] || corpus=
    "$build_dir/fuzz/$target" "${args[@]}" "$scratch/$target" $corpus
done
echo "== fuzz smoke: every target ran clean"
