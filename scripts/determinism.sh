#!/usr/bin/env bash
# Determinism across builds: one replay (tests/app/roll_replay.txt) on every
# level of the scene list, played by the normal build and by the sanitizer
# build. The summary lines, world-state hash included, must be the same.
#   scripts/determinism.sh [normal-binary] [sanitizer-binary]
set -euo pipefail
cd "$(dirname "$0")/.."

NORMAL="${1:-${BUILD:-build}/wobble}"
SANITIZED="${2:-${ASAN_BUILD:-build-asan}/wobble}"
JOBS="${JOBS:-$(nproc)}"
REPLAY="tests/app/roll_replay.txt"
FRAMES=240

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: binary, level, tag. Writes the summary line to $work/<tag>.<level>.
play() {
  local binary="$1" level="$2" tag="$3"
  ASAN_OPTIONS=detect_leaks=1 "$binary" --headless --level "$level" --frames "$FRAMES" --replay "$REPLAY" \
    --data-dir "$work/save-$tag-$level" >"$work/$tag.$level" 2>&1
}
export -f play
export FRAMES REPLAY work

# The levels: scenes 1, 2, ... until the program says the index is outside the list.
levels=()
for ((level = 1; ; ++level)); do
  if out=$("$NORMAL" --headless --level "$level" --frames 0 --data-dir "$work/probe" 2>&1); then
    levels+=("$level")
  elif grep -q "outside the scene list" <<<"$out"; then
    break
  else
    echo "determinism: level $level does not start: $out"
    exit 1
  fi
done
if [ "${#levels[@]}" -eq 0 ]; then
  echo "determinism: the scene list has no level"
  exit 1
fi

for level in "${levels[@]}"; do
  echo "$NORMAL $level normal"
  echo "$SANITIZED $level sanitized"
done | xargs -P "$JOBS" -L 1 bash -c 'play "$0" "$1" "$2"'

failed=0
for level in "${levels[@]}"; do
  normal_line=$(grep '^wobble: scene' "$work/normal.$level" || true)
  sanitized_line=$(grep '^wobble: scene' "$work/sanitized.$level" || true)
  if [ -z "$normal_line" ] || [ "$normal_line" != "$sanitized_line" ]; then
    echo "determinism: level $level differs between the builds"
    echo "  normal:    $(cat "$work/normal.$level")"
    echo "  sanitized: $(cat "$work/sanitized.$level")"
    failed=1
  else
    echo "determinism: level $level: $normal_line"
  fi
done
exit "$failed"
