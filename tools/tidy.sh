#!/usr/bin/env bash
# Runs clang-tidy over the sources of src/ with the flags of the release build, and fails on any finding.
# Arguments, if any, are the files or folders to look at instead.
set -euo pipefail
cd "$(dirname "$0")/.."

[[ -f build/compile_commands.json ]] || cmake --preset release >/dev/null
(($#)) || set -- src
git ls-files -z -- "$@" | grep -z '\.cpp$' | xargs -0 -r -P "${TIDY_JOBS:-$(nproc)}" -n 4 clang-tidy -p build --quiet
