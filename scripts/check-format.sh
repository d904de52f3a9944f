#!/usr/bin/env bash
# Fails when a C or C++ file of the repository differs from what clang-format 14 makes of it
# with the repository's .clang-format; prints the files that differ.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format)"
differing=()
while IFS= read -r -d '' file; do
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || differing+=("$file")
done < <(git ls-files -z '*.c' '*.cc' '*.cpp' '*.h')
if [ ${#differing[@]} -gt 0 ]; then
  echo "check-format: ${#differing[@]} file(s) differ from .clang-format (run: clang-format -i FILE):"
  printf '  %s\n' "${differing[@]}"
  exit 1
fi
echo "check-format: every C and C++ file follows .clang-format"
