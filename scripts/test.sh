#!/usr/bin/env bash
# Sets up a fresh machine, builds, checks the shipped stages and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_BUILD_DIR:-$root/build}"
export TESSOLIN_BUILD_DIR="$build"

"$root/scripts/setup.sh"

echo "== source format"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"

echo "== browser build"
"$root/scripts/web.sh" --build-only
# The browser tests' npm packages, as pinned in their lockfile.
web_tests="$root/tests/web"
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  npm ci --prefix "$web_tests" --no-audit --no-fund
fi

echo "== stage check"
"$build/tools/stages/stagetool" check "$root/assets/stages"

echo "== tests"
(cd "$build" && ctest --output-on-failure --parallel "${TESSOLIN_JOBS:-$(nproc)}" --timeout 600)

echo "== tests under ASan, UBSan and LSan (clang)"
"$root/scripts/sanitize.sh"

echo "== fuzz smoke run"
"$root/scripts/fuzz.sh" 12
