#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts the game in a window. Without a display it
# says so and runs the window under Xvfb, writing a screenshot every few seconds of play.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_BUILD_DIR:-$root/build}"
export TESSOLIN_BUILD_DIR="$build"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

game="$build/desktop/tessolin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

echo "run: no display found; running the game under Xvfb (xvfb-run)"
exec xvfb-run -a -s "-screen 0 720x1200x24" "$game" "$@"
