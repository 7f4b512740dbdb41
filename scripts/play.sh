#!/usr/bin/env bash
# Plays the game: in a window when a display is there and the program was
# built with one, otherwise headless for a while, printing where it ended.
set -euo pipefail
bin="$1"
shift
if "$bin" --help 2>/dev/null | grep -q -- "--window" && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "play: no window available here; running the game headless for 10 s of game time"
exec "$bin" --headless --frames 600 "$@"
