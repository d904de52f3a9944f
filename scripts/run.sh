#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts the game in a window. Without a display it
# says so and plays a headless demo of stage 1 instead, writing screenshots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_BUILD_DIR:-$root/build}"
export TESSOLIN_BUILD_DIR="$build"

"$root/scripts/setup.sh"
# Only the game: the tests, benchmarks and tools wait for scripts/test.sh.
"$root/scripts/build.sh" tessolin

game="$build/desktop/tessolin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

echo "run: no display found; playing a headless demo of stage 1 (screenshots in demo-screenshots/)"
exec python3 "$root/scripts/demo.py" --binary "$game" "$@"
