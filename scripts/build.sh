#!/usr/bin/env bash
# Configures and builds into build/ (or $TESSOLIN_BUILD_DIR): everything, or only the targets
# named as arguments (scripts/run.sh builds only `tessolin`).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "${TESSOLIN_JOBS:-$(nproc)}" "${targets[@]}"
