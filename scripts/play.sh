#!/usr/bin/env bash
# Plays the game: in a window when a display is there and the program was
# built with one. Without a display, the route bot plays the first levels
# headless (half a minute of game time, in about a second) and the last frame
# is drawn offscreen into play.png beside the program, so there is something
# to look at; it says how to play for real. The bot keeps its progress in a
# folder of its own, so the player's saved game is left as it was.
set -euo pipefail
bin="$1"
shift
# The help text is read whole: `| grep -q` would stop reading early, and
# under pipefail the program's SIGPIPE would read as "no window".
help="$("$bin" --help 2>/dev/null || true)"
if [[ "$help" == *--window* ]] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
shot="$(cd "$(dirname "$bin")" && pwd)/play.png"
frames=1800
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
echo "play: no display here, so the route bot plays the first levels headless ($((frames / 60)) s of game time)"
if ! "$bin" --autoplay --frames "$frames" --data-dir "$scratch" --screenshot "$shot" "$@"; then
  echo "play: this machine cannot draw offscreen; the bot plays without a picture"
  "$bin" --autoplay --frames "$frames" --data-dir "$scratch" "$@"
  shot=""
fi
if [ -n "$shot" ]; then
  echo "play: the last frame is in $shot (open it with any image viewer)"
fi
echo "play: to play yourself, run 'make play' on a desktop (X11 or Wayland): a portrait window opens;"
echo "      hold the left mouse button and drag, or use the arrow keys, to steer the jelly"
