#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when
# they are missing. Uses sudo when not run as root.
#   scripts/install_deps.sh        the desktop build, its tests and the game
#   scripts/install_deps.sh web    also the web build and its browser tests
#                                  (emscripten, Chromium, Node.js and npm);
#                                  exits 3 when this system has no such packages
#
# Command output is read whole into a variable before it is matched: a
# `producer | grep -q` pipeline under pipefail fails whenever grep stops
# reading early and the producer dies of SIGPIPE, which made a package look
# missing when it was there (tests/scripts/install_deps_test.sh).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libbullet-dev fonts-dejavu-core
  libimgui-dev
  clang libclang-rt-14-dev llvm
)

WEB=0
if [ "${1:-}" = "web" ]; then
  WEB=1
  # emscripten brings its clang, lld, binaryen and node-acorn along.
  PACKAGES+=(emscripten chromium)
  # Node.js may come from elsewhere than Debian (with its own npm): only a
  # missing command asks for Debian's.
  command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

installed() {
  local status
  status="$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)"
  [[ "$status" == *"install ok installed"* ]]
}

# A package the configured package lists can install: apt-cache policy shows a
# version as its candidate ("Candidate: (none)" when there is none).
installable() {
  local policy
  policy="$(apt-cache policy "$1" 2>/dev/null || true)"
  [[ "$policy" =~ Candidate:\ [0-9] ]]
}

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all system packages present"
  exit 0
fi

if [ "$WEB" = 1 ] && ! command -v apt-get >/dev/null 2>&1; then
  echo "deps: the web build needs ${missing[*]}, and this system has no apt-get to install them"
  exit 3
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "deps: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if [ "$WEB" = 1 ]; then
  for p in "${missing[@]}"; do
    if ! installable "$p"; then
      echo "deps: the web build needs $p, which this system's package lists do not have"
      exit 3
    fi
  done
fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
