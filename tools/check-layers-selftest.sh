#!/usr/bin/env bash
# The layer check's own test: on a small tree it passes while every include points down, and
# fails, naming the file and line, once a lower layer includes a higher one.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{engine/internal,data,game/collection,ui/views,app}
printf '#include "engine/node.h"\n' > "$tree/data/table.cpp"
printf '#include "data/table.h"\n#include "ui/ui_mgr.h"\n' > "$tree/game/collection/role_mgr.cpp"
printf '#include "game/handle.h"\n' > "$tree/ui/views/ui_game_view.cpp"
"$check" "$tree" > /dev/null || { echo "FAIL: a tree of downward includes was refused"; exit 1; }

printf '#include "engine/node.h"\n\n#include "ui/views/ui_game_view.h"\n' > "$tree/game/maps_mgr.cpp"
printf '#include "engine/internal/sdl.h"\n' > "$tree/app/main.cpp"
if out=$("$check" "$tree"); then
    echo "FAIL: upward includes were let through"
    exit 1
fi
expected=("game/maps_mgr.cpp:3: includes ui/views/ui_game_view.h (ui/views is above game)"
          "app/main.cpp:1: includes engine/internal/sdl.h (engine/internal is the engine's own)")
for line in "${expected[@]}"; do
    grep -qxF "$line" <<< "$out" || { echo "FAIL: missing '$line' in:"; echo "$out"; exit 1; }
done
echo "layer check: passes a clean tree, names each upward include"
