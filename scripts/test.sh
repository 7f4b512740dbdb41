#!/usr/bin/env bash
# `make test`: every stage of the project's own proof, one after another, each
# timed, so a slow machine shows where its time goes. A stage that fails stops
# the run with its exit code. Stages are added here, in the order they run.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
BUILD="${BUILD:-build}"
ASAN_BUILD="${ASAN_BUILD:-build-asan}"
WEB_BUILD="${WEB_BUILD:-build-web}"
export JOBS BUILD ASAN_BUILD WEB_BUILD

declare -a SUMMARY=()
declare -a SKIPPED=()
TOTAL_START=$(date +%s)

stage() {
  local name="$1"
  shift
  echo "== stage: $name"
  local start end
  start=$(date +%s)
  if ! "$@"; then
    end=$(date +%s)
    echo "== stage $name FAILED after $((end - start)) s"
    exit 1
  fi
  end=$(date +%s)
  SUMMARY+=("$(printf '%-36s %6d s' "$name" "$((end - start))")")
  echo "== stage $name took $((end - start)) s"
}

run_ctest() {
  local dir="$1"
  shift
  (cd "$dir" && "$@" ctest --output-on-failure -j "$JOBS")
}

stage "deps" bash scripts/install_deps.sh
stage "build ($BUILD/)" make --no-print-directory build-only
stage "build ($ASAN_BUILD/, sanitizers)" make --no-print-directory build-asan-only
stage "tests ($BUILD/)" run_ctest "$BUILD" env
stage "tests ($ASAN_BUILD/)" run_ctest "$ASAN_BUILD" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
stage "same hash in both builds" bash scripts/determinism.sh "$BUILD/wobble" "$ASAN_BUILD/wobble"
stage "fuzz build (build-fuzz/)" bash scripts/fuzz.sh build
stage "fuzz (30 s each target)" env FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash scripts/fuzz.sh run

# The web build and its browser tests. A machine that cannot have emscripten
# and Chromium fails here: a stage that could not run is not a pass. Only
# WOBBLE_SKIP_WEB=1, asked for by the person running the tests, skips them,
# and the summary says so.
if [ "${WOBBLE_SKIP_WEB:-0}" = 1 ]; then
  echo "== the web stages are skipped: WOBBLE_SKIP_WEB=1"
  SKIPPED+=("web build and browser tests (WOBBLE_SKIP_WEB=1)")
else
  stage "deps (web)" bash scripts/install_deps.sh web
  stage "build ($WEB_BUILD/, emscripten)" make --no-print-directory web-only WEB_BUILD="$WEB_BUILD"
  stage "browser tests ($WEB_BUILD/)" make --no-print-directory web-test-only WEB_BUILD="$WEB_BUILD"
fi

TOTAL_END=$(date +%s)
if [ ${#SKIPPED[@]} -eq 0 ]; then
  echo "== make test: every stage passed"
else
  echo "== make test: every stage that ran passed; ${#SKIPPED[@]} skipped on request"
fi
for line in "${SUMMARY[@]}"; do echo "   $line"; done
for line in "${SKIPPED[@]}"; do printf '   %-36s %8s\n' "$line" "SKIPPED"; done
printf '   %-36s %6d s\n' "total" "$((TOTAL_END - TOTAL_START))"
