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
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -E '^e2e_'
# The desktop window run without the leak check: SDL unloads the X11 and GL libraries it opened
# before the leak report, so what they leak cannot be told apart from our own. Every other test
# (the same game code in-process) runs with it.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure --timeout 900 -R '^e2e_'
