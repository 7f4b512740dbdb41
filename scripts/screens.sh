#!/usr/bin/env bash
# Writes the screenshots of docs/screens/ that show how the game reads at a
# glance: the level 1 crack, level 11's slab under its fans, play in level 16
# with the hearts and keys, a hit in level 6, the locked gate of level 1 and
# the lost level 6, each at 540x960 and 1440x3200, drawn offscreen by the
# game itself from the finger scripts beside them (docs/screens/*.txt) or the
# route bot.
#   scripts/screens.sh [build dir] [out dir]   (default: build docs/screens/after)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screens/after}
mkdir -p "$out"
shoot() {  # name size wobble-args...
    local name=$1 size=$2
    shift 2
    local data
    data=$(mktemp -d)
    "$build/wobble" --screenshot "$out/${name}_${size}.png" --size "$size" --data-dir "$data" "$@" | tail -n 1
    rm -rf "$data"
}
for size in 540x960 1440x3200; do
    shoot crack_level1 "$size" --level 1 --autoplay --frames 300 &
    shoot slab_level11 "$size" --level 11 --autoplay --frames 1200 &
    shoot hud_level16 "$size" --level 16 --autoplay --frames 900 &
    shoot hit_level6 "$size" --level 6 --replay docs/screens/hold_right.txt --frames 410 &
    shoot locked_gate_level1 "$size" --level 1 --replay docs/screens/gate_level1.txt --frames 740 &
    shoot fail_level6 "$size" --level 6 --replay docs/screens/hold_right.txt --frames 1000 &
    wait
done
