#!/usr/bin/env bash
# Layer check: fails when a source file includes a header of a layer above its own. The order,
# bottom to top (docs/architecture.md): engine, data, util, pools, resources, ui (the UI shell),
# game (with game/collection), ui/views (the screens), app. A layer may include its own headers
# and those of any layer below it; engine/internal/ only from engine/.
#
#   tools/check-layers.sh [ROOT]     ROOT defaults to the repository
#
# Prints one line per offending include (file:line: what it includes and why that is up) and
# exits 1 if there is any, 0 otherwise.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

layers=(engine data util pools resources ui game ui/views app)

# The rank of the layer a repository path belongs to, or nothing for paths outside the layers.
rank_of() {
    local path=$1 i
    case $path in
        ui/views/*) path=ui/views ;;
        game/*) path=game ;;
        *) path=${path%%/*} ;;
    esac
    for i in "${!layers[@]}"; do
        [[ ${layers[$i]} == "$path" ]] && { echo "$i"; return; }
    done
}

status=0
while IFS= read -r file; do
    own=$(rank_of "$file")
    while IFS=: read -r line included; do
        target=$(rank_of "$included")
        [[ -z $target ]] && continue
        if ((target > own)); then
            echo "$file:$line: includes $included (${layers[$target]} is above ${layers[$own]})"
            status=1
        elif [[ $included == engine/internal/* && $file != engine/* ]]; then
            echo "$file:$line: includes $included (engine/internal is the engine's own)"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(find "${layers[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

if ((status == 0)); then
    echo "layers: every include points down the order (${layers[*]})"
fi
exit $status
