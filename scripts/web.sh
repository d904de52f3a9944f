#!/usr/bin/env bash
# Sets up what the browser build needs, builds the game for the browser into build/web/ (or
# $TESSOLIN_BUILD_DIR/web) and serves it on 127.0.0.1, printing the address.
# Options: --build-only (no server), --dist (no server; says where the site's archive for a
# static host is, build/web.tar.gz: docs/deploy.md), --port N (default 8080). The game is built with -O3;
# TESSOLIN_WEB_OPTIMIZE=-Oz builds it for size instead, to compare.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_BUILD_DIR:-$root/build}"
serve=1
dist=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --dist) serve=0; dist=1 ;;
    --port) port="$2"; shift ;;
    *) echo "web: unknown option $1 (use --build-only, --dist, --port N)" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup.sh"
prefixes="$("$root/scripts/setup-web.sh" | sed -n 's/^prefixes: //p')"
export NODE_PATH=/usr/share/nodejs

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Built for speed: -Oz makes the wasm 2% smaller and its frames two to three times slower
# (docs/performance.md).
emcmake cmake -S "$root" -B "$build/web-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELEASE="${TESSOLIN_WEB_OPTIMIZE:--O3} -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="${TESSOLIN_WEB_OPTIMIZE:--O3} -DNDEBUG" \
  -DTESSOLIN_WEB_PREFIXES="$prefixes" -DTESSOLIN_WEB_OUTPUT="$build/web" >/dev/null
cmake --build "$build/web-cmake" --parallel "${TESSOLIN_WEB_JOBS:-${TESSOLIN_JOBS:-$(nproc)}}"
echo "web: built into $build/web"
[ "$dist" -eq 0 ] || echo "web: the site for a static host, with its compressed copies: $build/web.tar.gz"

[ "$serve" -eq 1 ] || exit 0
exec node "$root/web/serve.js" --root "$build/web" --port "$port"
