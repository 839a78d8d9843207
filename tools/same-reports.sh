#!/usr/bin/env bash
# Same reports: plays two builds of the game over one fixed set of headless cases and compares
# what each writes, byte for byte. A change that should not alter behaviour (a refactor, a move
# of state, a faster loop) must leave every case the same.
#
#   tools/same-reports.sh BASE NEW          each a game binary, a build folder or a git revision
#   tools/same-reports.sh --base REV NEW    the same: REV is built in a temporary worktree
#   tools/same-reports.sh --list            the cases
#
# Options: -j N (runs at a time, default the core count), --keep (keep the outputs even when
# every case is the same).
#
# A binary needs its brickhop.zip and streamingassets/ beside it, as in a build folder. A
# revision is built in Release in a `git worktree` under /tmp; its game binary and packed content
# are kept in /tmp/brickhop-rev-<commit>/ so the next check of the same commit starts at once.
#
# Every case runs in a fresh --data-dir with a fixed seed and writes --report, --dump-scene and a
# --screenshot of its last frame; script cases also write the screenshots their script asks for
# (into the case's folder). The save store is compared as its key/value rows, less the two keys
# that hold wall-clock times (the box countdown and its clock anchor). The exit code of the game
# is compared too, and a run that fails on either side fails its case.
#
# Prints each case as same or DIFFERENT (with a diff of its first differing output); exits 0 when
# every case is the same, 1 when one differs or failed, 2 on bad arguments or a failed build.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
keep=0
list=0
base_rev=""
positional=()

usage() {
    sed -n '2,25s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit 2
}

while (($#)); do
    case "$1" in
        --base) base_rev=${2:?--base needs a revision}; shift 2 ;;
        -j) jobs=${2:?-j needs a number}; shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --keep) keep=1; shift ;;
        --list) list=1; shift ;;
        -h|--help) usage ;;
        -*) echo "same-reports: unknown option $1" >&2; usage ;;
        *) positional+=("$1"); shift ;;
    esac
done

# The cases: name | coins put in the store first (- for a new player) | the game's options.
# Perfect bots for long runs along the path; misses for falls, result screens and many runs;
# a rich player so that falls end in revives; a slower frame rate for the clock and physics.
cases=(
    "perfect-s1-f5400|-|--autoplay --seed 1 --frames 5400"
    "perfect-s9-f3600|-|--autoplay --seed 9 --frames 3600"
    "miss30-s1-f3600|-|--autoplay --autoplay-miss 0.3 --seed 1 --frames 3600"
    "miss30-s2-f3600|-|--autoplay --autoplay-miss 0.3 --seed 2 --frames 3600"
    "miss30-s3-f3600|-|--autoplay --autoplay-miss 0.3 --seed 3 --frames 3600"
    "miss10-s4-f4200|-|--autoplay --autoplay-miss 0.1 --seed 4 --frames 4200"
    "rich-miss30-s5-f3600|1000|--autoplay --autoplay-miss 0.3 --seed 5 --frames 3600"
    "rich-miss10-s6-f4200|1000|--autoplay --autoplay-miss 0.1 --seed 6 --frames 4200"
    "dt30-miss20-s8-f1800|-|--autoplay --autoplay-miss 0.2 --seed 8 --dt 0.0333333 --frames 1800"
)
# Every scenario script, as a new player on seed 1, for its last frame and four seconds more.
for script in "$repo"/tests/app/scripts/*.txt; do
    [[ -f "$script" ]] || continue
    last=$(sed -nE 's/^[[:space:]]*at[[:space:]]+([0-9]+).*/\1/p' "$script" | sort -n | tail -1)
    cases+=("script-$(basename "$script" .txt)|-|--seed 1 --frames $((${last:-0} + 240)) --script $script")
done

if ((list)); then
    for c in "${cases[@]}"; do
        IFS='|' read -r name coins args <<<"$c"
        printf '%-24s coins %-5s %s\n' "$name" "$coins" "$args"
    done
    exit 0
fi

if [[ -n "$base_rev" ]]; then
    ((${#positional[@]} == 1)) || usage
    positional=("$base_rev" "${positional[0]}")
fi
((${#positional[@]} == 2)) || usage
command -v sqlite3 >/dev/null || { echo "same-reports: needs the sqlite3 command" >&2; exit 2; }

work=$(mktemp -d /tmp/same-reports-XXXXXX)
# An interrupted check stops its own runs and keeps what they wrote.
trap 'kill -TERM $(jobs -p) 2>/dev/null; wait; echo "same-reports: stopped; outputs in $work" >&2; exit 130' INT TERM
started=$SECONDS

# Builds a git revision in a worktree under /tmp and prints the folder that holds its binary.
build_revision() {
    local rev=$1 commit cache wt staging
    commit=$(git -C "$repo" rev-parse --verify --quiet "$rev^{commit}") || return 1
    cache=/tmp/brickhop-rev-$commit
    if [[ -x "$cache/brickhop" && -f "$cache/brickhop.zip" && -d "$cache/streamingassets" ]]; then
        echo "$cache"
        return 0
    fi
    wt=$(mktemp -d /tmp/brickhop-worktree-XXXXXX)
    local log=$work/build-${commit:0:12}.log
    echo "same-reports: building $rev (${commit:0:12}) in $wt; log in $log" >&2
    if ! {
        git -C "$repo" worktree add --detach "$wt" "$commit" &&
            cmake -S "$wt" -B "$wt/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DBRICKHOP_TESTS=OFF -DBRICKHOP_BENCH=OFF &&
            if ninja -C "$wt/build" -t targets all | grep -q '^brickhop_content:'; then
                ninja -C "$wt/build" -j "$jobs" brickhop brickhop_content
            else
                ninja -C "$wt/build" -j "$jobs"
            fi
    } >"$log" 2>&1; then
        echo "same-reports: the build of $rev failed:" >&2
        tail -20 "$log" >&2
        git -C "$repo" worktree remove --force "$wt" >/dev/null 2>&1 || rm -rf "$wt"
        return 3
    fi
    # Only the binary and its content are kept; the binary links its libraries statically.
    staging=$(mktemp -d /tmp/brickhop-rev-staging-XXXXXX)
    cp -a "$wt/build/brickhop" "$wt/build/brickhop.zip" "$wt/build/streamingassets" "$staging/"
    git -C "$repo" worktree remove --force "$wt" >/dev/null 2>&1 || rm -rf "$wt"
    rm -rf "$cache"
    mv "$staging" "$cache"
    echo "$cache"
}

# A binary, the binary in a build folder, or a revision to build: prints the binary's path.
resolve() {
    local what=$1 folder
    if [[ -f "$what" && -x "$what" ]]; then
        realpath "$what"
    elif [[ -d "$what" && -x "$what/brickhop" ]]; then
        realpath "$what/brickhop"
    elif git -C "$repo" rev-parse --verify --quiet "$what^{commit}" >/dev/null; then
        folder=$(build_revision "$what") || return $?
        echo "$folder/brickhop"
    else
        echo "same-reports: $what is neither a game binary, a build folder nor a revision" >&2
        return 2
    fi
}

binaries=()
for what in "${positional[@]}"; do
    binary=$(resolve "$what") || exit 2
    folder=$(dirname "$binary")
    if [[ ! -f "$folder/brickhop.zip" || ! -d "$folder/streamingassets" ]]; then
        echo "same-reports: no brickhop.zip and streamingassets/ beside $binary" >&2
        rm -rf "$work"
        exit 2
    fi
    binaries+=("$binary")
done

# One case on one side: the game's outputs in $work/<side>/<case>/.
run_one() {
    local side=$1 index=$2 binary=${binaries[$1]} name coins args out
    IFS='|' read -r name coins args <<<"${cases[$index]}"
    out=$work/$side/$name
    mkdir -p "$out"
    read -r -a argv <<<"$args"
    # Screenshots a script asks for go to the case's own folder (the game runs in it, for those
    # named without a folder), so the sides never share one.
    for i in "${!argv[@]}"; do
        if [[ "${argv[$i]}" == --script ]]; then
            sed -E "s#^([[:space:]]*at[[:space:]]+[0-9]+[[:space:]]+screenshot[[:space:]]+).*/#\\1$out/shot-#" \
                "${argv[i + 1]}" >"$work/$side-$name.script"
            argv[i + 1]=$work/$side-$name.script
        fi
    done
    mkdir -p "$work/data/$side-$name"
    if [[ "$coins" != - ]]; then
        sqlite3 "$work/data/$side-$name/store.db" \
            "CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('CoinKey', $coins);"
    fi
    local rc=0 game
    (cd "$out" && exec timeout 900 "$binary" --headless "${argv[@]}" \
        --data-dir "$work/data/$side-$name" --report "$out/report.json" \
        --dump-scene "$out/scene.txt" --screenshot "$out/last-frame.png") \
        >"$work/$side-$name.log" 2>&1 &
    game=$!
    # timeout runs the game in a process group of its own: tell it, and it tells the game.
    trap 'kill -TERM "$game" 2>/dev/null; exit 143' TERM
    wait "$game" || rc=$?
    echo "$rc" >"$out/exit"
    if [[ -f "$work/data/$side-$name/store.db" ]]; then
        sqlite3 -readonly "$work/data/$side-$name/store.db" \
            "SELECT key, quote(value) FROM kv WHERE key NOT IN ('_BoxClockAnchor', '_BoxTime')
             ORDER BY key" >"$out/store.txt" 2>&1 || echo "unreadable store" >"$out/store.txt"
    fi
}

# Both sides of every case, at most $jobs at a time, the longest cases first (listed first).
running=0
for index in "${!cases[@]}"; do
    for side in 0 1; do
        if ((running >= jobs)); then
            wait -n || true
            running=$((running - 1))
        fi
        run_one "$side" "$index" &
        running=$((running + 1))
    done
done
wait

# The outputs of a case on either side, the summaries before the pictures.
outputs_of() {
    local file
    for file in exit report.json scene.txt store.txt; do
        [[ -e "$1/$file" || -e "$2/$file" ]] && echo "$file"
    done
    { ls "$1"; ls "$2"; } 2>/dev/null | grep '\.png$' | sort -u
}

echo "base: ${binaries[0]}"
echo "new:  ${binaries[1]}"
differ=0
for c in "${cases[@]}"; do
    IFS='|' read -r name _ _ <<<"$c"
    a=$work/0/$name
    b=$work/1/$name
    first=""
    for file in $(outputs_of "$a" "$b"); do
        if ! cmp -s "$a/$file" "$b/$file"; then
            first=$file
            break
        fi
    done
    failed=""
    for side in 0 1; do
        rc=$(cat "$work/$side/$name/exit" 2>/dev/null || echo none)
        if [[ "$rc" != 0 || ! -s "$work/$side/$name/report.json" ]]; then
            failed+=" $([[ $side == 0 ]] && echo base || echo new) exit $rc (log: $work/$side-$name.log)"
        fi
    done
    if [[ -z "$first" && -z "$failed" ]]; then
        printf 'same       %s\n' "$name"
        continue
    fi
    differ=$((differ + 1))
    if [[ -n "$failed" ]]; then
        printf 'FAILED     %s:%s\n' "$name" "$failed"
    fi
    if [[ -n "$first" ]]; then
        printf 'DIFFERENT  %s: %s\n' "$name" "$first"
        if [[ ! -e "$a/$first" || ! -e "$b/$first" ]]; then
            echo "    only on one side"
        elif [[ "$first" == *.png ]]; then
            echo "    pictures differ: $a/$first $b/$first"
        else
            diff -u --label "base/$name/$first" --label "new/$name/$first" "$a/$first" "$b/$first" |
                head -30 | sed 's/^/    /' || true
        fi
    fi
done

count=${#cases[@]}
elapsed=$((SECONDS - started))
if ((differ == 0)); then
    echo "all $count cases the same (${elapsed}s)"
    if ((keep)); then echo "outputs in $work"; else rm -rf "$work"; fi
    exit 0
fi
echo "$differ of $count cases differ or failed (${elapsed}s); outputs in $work"
exit 1
