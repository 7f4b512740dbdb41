#!/usr/bin/env bash
# Drives scripts/install_deps.sh against stand-in dpkg-query, apt-cache,
# apt-get and sudo on the PATH, so what it decides (nothing to do, install
# these, this system cannot) is checked without touching the machine.
set -uo pipefail
SCRIPT="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install_deps.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
BIN="$WORK/bin"
mkdir -p "$BIN"

# dpkg-query: the packages in $FAKE_INSTALLED (space separated) are installed.
cat > "$BIN/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
for p in $FAKE_INSTALLED; do
  if [ "$p" = "$pkg" ]; then printf 'install ok installed'; exit 0; fi
done
echo "dpkg-query: no packages found matching $pkg" >&2
exit 1
STUB
# apt-cache policy: a candidate for every package but those in
# $FAKE_UNAVAILABLE; the candidate line comes first and is followed by a long
# version table, as on a machine with many sources, so a reader that stops at
# the first match leaves the writer to die of SIGPIPE.
cat > "$BIN/apt-cache" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
echo "$pkg:"
echo "  Installed: (none)"
for p in $FAKE_UNAVAILABLE; do
  if [ "$p" = "$pkg" ]; then echo "  Candidate: (none)"; exit 0; fi
done
echo "  Candidate: 1.2.3-1"
echo "  Version table:"
for i in $(seq 1 20000); do echo "     1.2.$i-1 500        500 http://deb.example/debian bookworm/main amd64 Packages"; done
STUB
# apt-get and sudo: record what they were asked.
cat > "$BIN/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >> "$FAKE_LOG"
STUB
cat > "$BIN/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
chmod +x "$BIN"/*

DESKTOP="build-essential cmake ninja-build pkg-config nlohmann-json3-dev libstb-dev libgtest-dev libgmock-dev
libbenchmark-dev libsdl2-dev libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libbullet-dev
fonts-dejavu-core libimgui-dev clang libclang-rt-14-dev llvm"

failures=0
# run NAME EXPECTED_RC INSTALLED UNAVAILABLE ARGS... ; leaves output in $OUT, apt-get calls in $LOG
run() {
  local name="$1" want="$2" installed="$3" unavailable="$4"
  shift 4
  : > "$WORK/log"
  OUT="$(PATH="$BIN:$PATH" FAKE_INSTALLED="$installed" FAKE_UNAVAILABLE="$unavailable" FAKE_LOG="$WORK/log" \
         bash "$SCRIPT" "$@" 2>&1)"
  local rc=$?
  LOG="$(cat "$WORK/log")"
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL $name: exit $rc, expected $want"; echo "$OUT" | sed 's/^/    /'
    failures=$((failures + 1))
    return 1
  fi
  return 0
}
expect() { # NAME HAYSTACK NEEDLE
  if [[ "$2" != *"$3"* ]]; then
    echo "FAIL $1: expected to see \"$3\" in:"; echo "$2" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}
expect_not() {
  if [[ "$2" == *"$3"* ]]; then
    echo "FAIL $1: did not expect \"$3\" in:"; echo "$2" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# Everything there: nothing is installed, nothing is asked of apt.
if run "all present" 0 "$DESKTOP" ""; then
  expect "all present" "$OUT" "all system packages present"
  expect_not "all present" "$LOG" "apt-get"
fi

# The desktop set with one package missing: installs just that one.
if run "desktop missing" 0 "${DESKTOP/libimgui-dev/}" ""; then
  expect "desktop missing" "$LOG" "install -y -qq --no-install-recommends libimgui-dev"
fi

# The web packages missing but installable: a long policy listing must not
# make them look unavailable (the SIGPIPE fault).
if run "web installable" 0 "$DESKTOP" "" web; then
  expect "web installable" "$LOG" "apt-get update"
  expect "web installable" "$LOG" "emscripten chromium"
  expect_not "web installable" "$OUT" "do not have"
fi

# A web package the lists cannot offer: exit 3, named, and nothing installed.
if run "web unavailable" 3 "$DESKTOP" "emscripten" web; then
  expect "web unavailable" "$OUT" "needs emscripten, which this system's package lists do not have"
  expect_not "web unavailable" "$LOG" "install"
fi

if [ "$failures" -ne 0 ]; then
  echo "install_deps_test: $failures failure(s)"
  exit 1
fi
echo "install_deps_test: all cases passed"
