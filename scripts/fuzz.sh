#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan) and runs each for SECONDS, one after another.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   CI runs 12 s each; a long run: scripts/fuzz.sh 1800
# FUZZ_PARALLEL=1 runs the targets side by side. Each target's corpus grows in
# $TESSOLIN_ASAN_BUILD_DIR/fuzz-corpus/<target>, seeded from the shipped files; its log and any
# crashing input land in .../fuzz-out/<target>. A crashing input belongs in fuzz/regressions/<target>/
# once the fault is mended (the regressions run as tests in the sanitizer build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSOLIN_ASAN_BUILD_DIR:-$root/build-asan}"
seconds="${1:-12}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(stage_file_fuzzer map_file_fuzzer sprite_sheet_fuzzer stage_checker_fuzzer script_fuzzer)

"$root/scripts/build-asan.sh" --target fuzzers

seed() {
    case "$1" in
        stage_file_fuzzer | stage_checker_fuzzer) ls "$root"/assets/stages/[0-9]*.plist ;;
        map_file_fuzzer) ls "$root"/assets/stages/selection_map.plist ;;
        sprite_sheet_fuzzer) ls "$root"/assets/images/*.plist ;;
        script_fuzzer) ls "$root"/fuzz/seeds/script_fuzzer/* ;;
    esac
    ls "$root"/fuzz/regressions/"$1"/* 2>/dev/null || true
}

run() {
    local target="$1" corpus="$build/fuzz-corpus/$1" out="$build/fuzz-out/$1"
    mkdir -p "$corpus" "$out"
    seed "$target" | xargs -I{} cp {} "$corpus"/
    # The deepest seeds are large; inputs up to 64 KB let the mutations reach them.
    "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/" >"$out/log.txt" 2>&1 && status=0 || status=$?
    echo "fuzz $target: $(grep -E '^stat::number_of_executed_units' "$out/log.txt" | awk '{print $2}') runs in ${seconds} s, exit $status"
    if [ "$status" -ne 0 ]; then
        tail -40 "$out/log.txt"
        return 1
    fi
}

failed=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
    pids=()
    for target in "${targets[@]}"; do run "$target" & pids+=($!); done
    for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
else
    for target in "${targets[@]}"; do run "$target" || failed=$((failed + 1)); done
fi
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
