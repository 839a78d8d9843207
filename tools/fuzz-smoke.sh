#!/usr/bin/env bash
# Fuzz smoke run: builds every libFuzzer target of fuzz/ with clang in build-fuzz/ and runs each
# for a short while (BRICKHOP_FUZZ_SECONDS, default 30) starting from its seed corpus in
# fuzz/corpus/<target>/. New inputs go to a scratch folder, so the committed corpus never
# changes. Any crash, sanitizer report, leak, timeout or out-of-memory fails the script; the
# input that caused it is kept in build-fuzz/artifacts/.
#
# A libFuzzer run is one process on one core, so the targets run side by side, as many at a time
# as there are cores (BRICKHOP_FUZZ_JOBS to change that): each still has its whole 30 s on a core
# of its own, and the smoke takes a quarter of the time on two cores. Each target's output goes
# to build-fuzz/logs/<target>.log; the script prints its closing statistics when it passes and
# the whole log when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${BRICKHOP_FUZZ_SECONDS:-30}
build_dir=build-fuzz
jobs=${BRICKHOP_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRICKHOP_FUZZ=ON -DBRICKHOP_TESTS=OFF -DBRICKHOP_BENCH=OFF >/dev/null

targets=()
for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build_dir/artifacts" "$build_dir/logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fuzz() {
    local target=$1
    local corpus=fuzz/corpus/$target
    mkdir -p "$scratch/$target"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$build_dir/artifacts/$target-")
    [[ -f fuzz/$target.dict ]] && args+=(-dict="fuzz/$target.dict")
    [[ -d $corpus ]] || corpus=
    "$build_dir/fuzz/$target" "${args[@]}" "$scratch/$target" $corpus \
        >"$build_dir/logs/$target.log" 2>&1
}

declare -A target_of=()
failed=()
# Waits for one run to end and reports it.
reap() {
    local pid status=0
    wait -n -p pid || status=$?
    local target=${target_of[$pid]}
    unset "target_of[$pid]"
    if ((status == 0)); then
        echo "== fuzz $target: clean after ${seconds}s"
        # libFuzzer's closing lines: runs done and the final statistics.
        grep -E '^(Done [0-9]+ runs|stat::)' "$build_dir/logs/$target.log" || true
    else
        echo "== fuzz $target FAILED (exit $status); its log, $build_dir/logs/$target.log:"
        cat "$build_dir/logs/$target.log"
        failed+=("$target")
    fi
}

echo "== fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
for target in "${targets[@]}"; do
    while ((${#target_of[@]} >= jobs)); do
        reap
    done
    fuzz "$target" &
    target_of[$!]=$target
done
while ((${#target_of[@]} > 0)); do
    reap
done

if ((${#failed[@]} > 0)); then
    echo "== fuzz smoke: failed: ${failed[*]} (inputs kept in $build_dir/artifacts/)"
    exit 1
fi
echo "== fuzz smoke: every target ran clean"
