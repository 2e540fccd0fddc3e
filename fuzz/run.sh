#!/usr/bin/env bash
# Runs one fuzzer of the `fuzz` preset on a corpus folder, which it adds to. Findings are left in the current folder.
#
#   fuzz/run.sh NAME CORPUS [SECONDS] [libFuzzer options...]
set -euo pipefail

readonly root=$(realpath "$(dirname "$0")/..") name=$1 corpus=$2 seconds=${3:-600}
words=()
case $name in
  document | editable_document | page_copy | raster_page | svg_page | cmap) words=("-dict=$root/fuzz/pdf.dict") ;;
esac
mkdir -p "$corpus"
exec "${VEXA_FUZZ_BUILD:-$root/build-fuzz}/fuzz/$name" "${words[@]}" -max_total_time="$seconds" -max_len=32768 \
  -rss_limit_mb=2048 -timeout=120 -print_final_stats=1 -artifact_prefix="$name-" "${@:4}" "$corpus"
