#!/usr/bin/env bash
# The whole test suite under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# (clang), in build-asan/ (or $TESSOLIN_ASAN_BUILD_DIR). The benchmarks are not built there.
# Leaks are suppressed only for the third-party libraries named in tests/sanitizers/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_ASAN_BUILD_DIR:-$root/build-asan}"
export TESSOLIN_ASAN_BUILD_DIR="$build"

"$root/scripts/build-asan.sh"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
cd "$build"
# The end-to-end tests (desktop window, browser build) run in the main build only: they drive
# other programs and time their screens, and the browser test needs the web build. The same game
# code runs in-process under the sanitizers in every other test.
ctest --output-on-failure --parallel "${TESSOLIN_JOBS:-$(nproc)}" --timeout 900 -E '^e2e_'
