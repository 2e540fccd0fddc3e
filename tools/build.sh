#!/usr/bin/env bash
# Builds into build/.
#
#   build.sh           the module, the development tools and the C++ tests
#   build.sh module    the module alone
#   build.sh bench     everything, and the C++ benchmarks
#   build.sh package   the module of an installed package, which has no tests and installs nothing
set -euo pipefail
cd "$(dirname "$0")/.."

readonly goal=${1:-all}

[[ $goal == package ]] || tools/setup.sh
case $goal in
  package) cmake --preset release -DVEXA_BUILD_TESTS=OFF ;;
  *) [[ -f build/build.ninja ]] || cmake --preset release ;;
esac
if [[ $goal == bench ]] && ! grep -q '^VEXA_BUILD_BENCHMARKS:BOOL=ON' build/CMakeCache.txt; then
  cmake -DVEXA_BUILD_BENCHMARKS=ON "$(realpath build)"
fi
case $goal in
  module | package) cmake --build build --target vexa_node ;;
  *) cmake --build build ;;
esac
# An installed package keeps the module alone: the objects of its build are some hundred megabytes.
if [[ $goal == package ]]; then
  find build -mindepth 1 -maxdepth 1 ! -name vexa_ocr.node -exec rm -rf {} +
fi
