#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets (fuzz/) with clang, the address and
# undefined-behaviour sanitizers in build-fuzz/, and runs each one for
# FUZZ_SECONDS (default 600), at most JOBS at a time.
#
#   scripts/fuzz.sh          build, then run every target
#   scripts/fuzz.sh build    only build
#   scripts/fuzz.sh run      only run (after a build)
#
# Each target's working corpus lives in build-fuzz/corpus/<target>/ and grows
# from run to run; it starts from the game's own data/ files, fuzz/seeds/ and
# fuzz/regressions/. Only those last two are committed. Any crash, leak,
# timeout or out-of-memory input found is copied to fuzz/regressions/<target>/
# (commit it: the ordinary tests replay it from then on) and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_BUILD="${FUZZ_BUILD:-build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-600}"
JOBS="${JOBS:-$(nproc)}"
read -r -a TARGETS <<< "${FUZZ_TARGETS:-scene_load scene_play settings finger_script}"
MODE="${1:-all}"

build() {
  if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
    echo "== configuring $FUZZ_BUILD/ (clang, libFuzzer, sanitizers)"
    cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
      -DWOBBLE_FUZZ=ON -DWOBBLE_WERROR=ON >/dev/null
  fi
  echo "== building $FUZZ_BUILD/"
  local names=()
  for t in "${TARGETS[@]}"; do names+=("fuzz_$t"); done
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target "${names[@]}"
}

# The dictionary of a target: the committed one, and for level data the names
# of every component type, field, prefab and material, read from the sources.
dictionary() {
  local t="$1" out="$FUZZ_BUILD/dicts/$1.dict"
  mkdir -p "$FUZZ_BUILD/dicts"
  case "$t" in
    scene_load|scene_play)
      {
        cat fuzz/dicts/level.dict
        grep -rhoE 'WOBBLE_COMPONENT\([A-Za-z0-9_]+\)' engine game | sed -E 's/.*\(([^)]*)\)/"\1"/'
        grep -rhoE '\.Field\("[^"]+"' engine game | sed -E 's/.*\("([^"]*)"/"\1"/'
        grep -rhoE 'Operation\("[^"]+"' engine game | sed -E 's/.*\("([^"]*)"/"\1"/'
        for f in data/prefabs/*.json data/materials/*.json; do b="$(basename "$f" .json)"; echo "\"$b\""; done
      } | awk '!seen[$0]++' > "$out"
      ;;
    *) cp "fuzz/dicts/$t.dict" "$out" ;;
  esac
  echo "$out"
}

# Seeds: the game's own files (for scenes also each prefab written inline and
# as an instance), the committed seeds and every regression input.
seed_corpus() {
  local t="$1" dir="$FUZZ_BUILD/corpus/$1"
  mkdir -p "$dir"
  case "$t" in
    scene_load|scene_play)
      for f in data/scenes/*.json data/scenes/tests/*.json; do
        [ -f "$f" ] && cp -n "$f" "$dir/data_scene_$(basename "$f")"
      done
      for f in data/prefabs/*.json; do
        b="$(basename "$f" .json)"
        [ -f "$dir/inline_$b.json" ] || { printf '{"objects": ['; cat "$f"; printf ']}\n'; } > "$dir/inline_$b.json"
        [ -f "$dir/instance_$b.json" ] || printf '{"objects": [{"prefab": "%s", "id": "x"}]}\n' "$b" > "$dir/instance_$b.json"
      done
      ;;
  esac
  if [ -d "fuzz/seeds/$t" ]; then cp -n fuzz/seeds/"$t"/* "$dir/" 2>/dev/null || true; fi
  for f in fuzz/regressions/"$t"/*; do [ -f "$f" ] && cp -n "$f" "$dir/regression_$(basename "$f")"; done
  echo "$dir"
}

max_len() {
  case "$1" in
    scene_load) echo 100000 ;;
    scene_play) echo 40000 ;;
    *) echo 8192 ;;
  esac
}

run_one() {
  local t="$1" log="$FUZZ_BUILD/logs/$1.log" artifacts="$FUZZ_BUILD/artifacts/$1/"
  mkdir -p "$FUZZ_BUILD/logs" "$artifacts"
  rm -f "$artifacts"*  # what an earlier run found was kept under fuzz/regressions/ then
  local dict corpus
  dict="$(dictionary "$t")"
  corpus="$(seed_corpus "$t")"
  local status=0
  ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$FUZZ_BUILD/fuzz_$t" "$corpus" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$t")" -dict="$dict" -artifact_prefix="$artifacts" -print_final_stats=1 \
    >"$log" 2>&1 || status=$?
  # The figures of the run: coverage, features, corpus and speed.
  local last execs
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  execs="$(grep -E 'stat::average_exec_per_sec' "$log" | awk '{print $2}' || true)"
  echo "   $t: ${last:-no progress line}; ${execs:-?} exec/s on average"
  if [ "$status" -ne 0 ]; then
    echo "== fuzz $t FOUND A FAULT (exit $status); the end of $log:"
    tail -n 40 "$log"
    mkdir -p "fuzz/regressions/$t"
    for a in "$artifacts"*; do
      [ -f "$a" ] || continue
      cp "$a" "fuzz/regressions/$t/$(basename "$a")"
      echo "== kept $a as fuzz/regressions/$t/$(basename "$a")"
    done
    return 1
  fi
}

run() {
  local parallel=$JOBS
  [ "$parallel" -ge 1 ] || parallel=1
  echo "== fuzzing ${TARGETS[*]} for $FUZZ_SECONDS s each, $parallel at a time (corpora in $FUZZ_BUILD/corpus/)"
  local failed=0 pids=() names=()
  for t in "${TARGETS[@]}"; do
    run_one "$t" &
    pids+=($!)
    names+=("$t")
    if [ "${#pids[@]}" -ge "$parallel" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  if [ "$failed" -ne 0 ]; then
    echo "== fuzz: a target found a fault (its input is kept under fuzz/regressions/)"
    return 1
  fi
  echo "== fuzz: no faults found"
}

case "$MODE" in
  build) build ;;
  run) run ;;
  all) build && run ;;
  *) echo "usage: scripts/fuzz.sh [build|run|all]" >&2; exit 2 ;;
esac
