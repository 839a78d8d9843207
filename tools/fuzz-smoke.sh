#!/usr/bin/env bash
# Fuzz runs: builds every libFuzzer target of fuzz/ with clang in build-fuzz/ (with ASan and
# UBSan) and runs each for a while starting from its seed corpus in fuzz/corpus/<target>/.
#
#   tools/fuzz-smoke.sh                      the smoke: every target for 30 s (CI runs this)
#   tools/fuzz-smoke.sh 600                  a longer run: every target for 10 minutes
#   tools/fuzz-smoke.sh 600 template_fuzz    only the targets named
#
# The duration can also come from BRICKHOP_FUZZ_SECONDS. New inputs go to a scratch folder, so
# the committed corpus never changes. Any crash, sanitizer report, leak, timeout or
# out-of-memory fails the script; the input that caused it is kept in build-fuzz/artifacts/.
#
# Each target gets a -max_len fitting what it reads (the table max_len below): about twice the
# largest real input of its kind, and never under libFuzzer's default of 4096. The zip readers'
# inputs (packages and bundles) are several blocks of 4096 bytes long, and so are the largest
# templates, skeletons and bundle manifests.
#
# A libFuzzer run is one process on one core, so the targets run side by side, as many at a time
# as there are cores (BRICKHOP_FUZZ_JOBS to change that): each still has its whole 30 s on a core
# of its own, and the smoke takes a quarter of the time on two cores. Each target's output goes
# to build-fuzz/logs/<target>.log; the script prints its closing statistics when it passes and
# the whole log when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${BRICKHOP_FUZZ_SECONDS:-30}}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: tools/fuzz-smoke.sh [SECONDS [TARGET...]] (SECONDS a whole number above 0)" >&2
    exit 2
fi
(($# > 0)) && shift
build_dir=build-fuzz
jobs=${BRICKHOP_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The longest input of each target, from the inputs it reads.
declare -A max_len=(
    [animation_json_fuzz]=4096  # animator controllers and clips: under 1 KiB today
    [bundle_list_fuzz]=16384    # the bundle list (under 1 KiB), manifests (7 KiB: ui_atlas_common_)
    [formatter_fuzz]=4096       # table cells and records: a few hundred bytes
    [input_script_fuzz]=8192    # scripts (a few hundred bytes) and records' lines
    [package_reader_fuzz]=32768 # the package (3 KiB) and bundles (ui_prefabs_: 11 KiB)
    [skeleton_json_fuzz]=16384  # the character's skeleton: 8.3 KiB
    [stored_json_fuzz]=8192     # stored lists: every role owned is 1.5 KiB
    [table_load_fuzz]=4096      # tables: RoleConfig, the largest, is 752 bytes
    [template_fuzz]=16384       # templates: UIMainView, the largest, is 10 KiB
)

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRICKHOP_FUZZ=ON -DBRICKHOP_TESTS=OFF -DBRICKHOP_BENCH=OFF >/dev/null

targets=()
if (($# > 0)); then
    for target in "$@"; do
        if [[ ! -f fuzz/$target.cpp ]]; then
            echo "tools/fuzz-smoke.sh: no fuzz target $target (fuzz/$target.cpp)" >&2
            exit 2
        fi
        targets+=("$target")
    done
else
    for source in fuzz/*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi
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
    local args=(-max_total_time="$seconds" -max_len="${max_len[$target]:-4096}" -timeout=10
                -rss_limit_mb=2048 -print_final_stats=1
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
        # libFuzzer's closing lines: the last status line (coverage), runs done and the final
        # statistics.
        grep -E '^#[0-9]+' "$build_dir/logs/$target.log" | tail -n 1 || true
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
