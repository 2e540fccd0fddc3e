#!/usr/bin/env bash
# Formats the C++ sources. With --check it changes nothing, and fails when a file needs formatting.
set -euo pipefail
cd "$(dirname "$0")/.."

options=(-i)
[[ ${1:-} != --check ]] || options=(--dry-run --Werror)
git ls-files -z '*.h' '*.cpp' | xargs -0 -P "$(nproc)" -n 32 clang-format "${options[@]}"
