#!/usr/bin/env bash
# `make soak`: the long proof that the game stays whole.
#   1. soak: every level played by ten hostile fingers and the route bot in
#      turns, under the address and undefined-behaviour sanitizers, a million
#      frames in all (SOAK_FRAMES), every particle and transform finite;
#   2. kills: a playing game killed with SIGKILL at random moments a thousand
#      times (SOAK_KILLS); the settings file always loads and progress never
#      goes back by more than one save interval;
#   3. the off-route property test at a thousand runs a level, where the tree
#      has it (SOAK_OFFROUTE_RUNS).
# The same tests run short in `make test`. Each part runs in pieces, JOBS at a
# time, and prints what it did and how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
BUILD="${BUILD:-build}"
ASAN_BUILD="${ASAN_BUILD:-build-asan}"
SOAK_FRAMES="${SOAK_FRAMES:-1000000}"
SOAK_KILLS="${SOAK_KILLS:-1000}"
SOAK_OFFROUTE_RUNS="${SOAK_OFFROUTE_RUNS:-1000}"
# About this many frames per sanitized process (some two minutes each).
FRAMES_PER_PIECE=50000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

bash scripts/install_deps.sh
make --no-print-directory build-only BUILD="$BUILD" JOBS="$JOBS"
make --no-print-directory build-asan-only ASAN_BUILD="$ASAN_BUILD" JOBS="$JOBS"

# Runs every line of $work/<part>.jobs ("VAR=value ... binary --gtest_filter=X"),
# JOBS at a time, each into its own log; fails if any of them failed.
run_pieces() {
  local part="$1" failed=0 i=0
  : >"$work/$part.failed"
  while IFS= read -r line; do
    echo "$i $line"
    i=$((i + 1))
  done <"$work/$part.jobs" | xargs -P "$JOBS" -L 1 bash -c '
    n="$0"
    if ! env "$@" >"'"$work/$part"'.$n.log" 2>&1; then echo "$n" >>"'"$work/$part"'.failed"; fi'
  while IFS= read -r n; do
    failed=1
    echo "== $part: piece $n failed:"
    tail -n 40 "$work/$part.$n.log"
  done <"$work/$part.failed"
  return "$failed"
}

# The parameter names of one parametrized test ("Level1", "Level2", ...).
params_of() {
  "$1" --gtest_list_tests --gtest_filter="$2" | awk '/^  /{n = split($1, part, "/"); print part[n]}'
}

status=0

# 1. Soak, under the sanitizers.
start=$(date +%s)
mapfile -t levels < <(params_of "$ASAN_BUILD/wobble_tests" 'EveryLevel/SoakTest.*')
per_pass=$((${#levels[@]} * FRAMES_PER_PIECE))
passes=$(((SOAK_FRAMES + per_pass - 1) / per_pass))
frames_per_pass=$(((SOAK_FRAMES + passes - 1) / passes))
: >"$work/soak.jobs"
for ((pass = 1; pass <= passes; ++pass)); do
  for level in "${levels[@]}"; do
    echo "WOBBLE_SOAK_FRAMES=$frames_per_pass WOBBLE_SOAK_SEED=$pass $ASAN_BUILD/wobble_tests --gtest_filter=EveryLevel/SoakTest.*/$level" >>"$work/soak.jobs"
  done
done
echo "== soak: ${#levels[@]} levels x $passes passes, $frames_per_pass frames a pass, sanitized, $JOBS at a time"
run_pieces soak || status=1
cat "$work"/soak.*.log | grep '^soak:' | sort -V || true
cat "$work"/soak.*.log | awk '/^soak:/{f+=$6; w+=$11; l+=$13} END{printf "== soak: %d frames in all, %d levels won, %d lost\n", f, w, l}'
echo "== soak took $(($(date +%s) - start)) s"

# 2. Kills, in the normal build (the file's durability, at full speed).
start=$(date +%s)
pieces=$JOBS
per_piece=$(((SOAK_KILLS + pieces - 1) / pieces))
: >"$work/kill.jobs"
for ((piece = 1; piece <= pieces; ++piece)); do
  echo "WOBBLE_KILL_RUNS=$per_piece WOBBLE_KILL_SEED=$piece $BUILD/wobble_tests --gtest_filter=ProgressKillTest.*" >>"$work/kill.jobs"
done
echo "== kills: $pieces pieces of $per_piece"
run_pieces kill || status=1
cat "$work"/kill.*.log | grep '^kills:' || true
cat "$work"/kill.*.log | awk '/^kills:/{k+=$2; c+=$3} END{printf "== kills: %d in all, %d checked against the play\n", k, c}'
echo "== kills took $(($(date +%s) - start)) s"

# 3. The off-route property test, once the tree has it.
mapfile -t offroute < <(params_of "$BUILD/wobble_tests" 'EveryLevel/OffRouteTest.*' || true)
if [ "${#offroute[@]}" -gt 0 ]; then
  start=$(date +%s)
  : >"$work/offroute.jobs"
  for level in "${offroute[@]}"; do
    echo "WOBBLE_OFFROUTE_RUNS=$SOAK_OFFROUTE_RUNS $BUILD/wobble_tests --gtest_filter=EveryLevel/OffRouteTest.*/$level" >>"$work/offroute.jobs"
  done
  echo "== off-route: ${#offroute[@]} levels, $SOAK_OFFROUTE_RUNS runs each"
  run_pieces offroute || status=1
  echo "== off-route took $(($(date +%s) - start)) s"
else
  echo "== off-route: not in this tree yet"
fi

if [ "$status" -eq 0 ]; then echo "== make soak: every part passed"; else echo "== make soak: FAILED"; fi
exit "$status"
