#!/usr/bin/env bash
# make web-test: the browser tests (web/tests/*.test.mjs, Node's test runner)
# against the web build in the folder given (default build-web/), in headless
# Chromium through playwright-core, which is installed from web/package-lock.json
# into web/node_modules/ when it is missing or the lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-web}"

if [ ! -f "$BUILD_DIR/wobble.html" ]; then
  echo "web-test: $BUILD_DIR/wobble.html is missing; make web builds it"
  exit 1
fi
if [ ! -f web/node_modules/playwright-core/package.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "web-test: installing playwright-core (web/package-lock.json)"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
# One file at a time: each drives a browser, and a small machine's two cores
# are enough for one.
WOBBLE_WEB_BUILD="$(cd "$BUILD_DIR" && pwd)" node --test --test-concurrency=1 web/tests/*.test.mjs
