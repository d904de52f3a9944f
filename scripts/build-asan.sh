#!/usr/bin/env bash
# Configures and builds the sanitizer tree: clang with ASan + UBSan (LeakSanitizer on) and the
# fuzz targets, into build-asan/ (or $TESSOLIN_ASAN_BUILD_DIR). Extra arguments go to the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_ASAN_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSOLIN_SANITIZE=ON -DTESSOLIN_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "${TESSOLIN_JOBS:-$(nproc)}" "$@"
