#!/usr/bin/env bash
# Runs a libFuzzer binary over a scratch copy of the seed corpus for a bounded
# time. Exits non-zero when it finds a crash, a leak, undefined behaviour or a
# failed check; the scratch folder with the finding is then kept and named.
#   usage: run_bounded.sh BINARY SECONDS [CORPUS]
# CORPUS: the seed folder, fuzz/corpus when not given.
set -euo pipefail
if [ $# -ne 2 ] && [ $# -ne 3 ]; then
  echo "usage: $0 BINARY SECONDS [CORPUS]" >&2
  exit 64
fi
binary=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=${3:-$here/corpus}
[ -x "$binary" ] || { echo "$0: no fuzzer at $binary" >&2; exit 66; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kazhvan-fuzz.XXXXXX")
mkdir -p "$scratch/corpus" "$scratch/findings"
cp "$seeds"/* "$scratch/corpus/"

status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$binary" "$scratch/corpus" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/findings/" \
  >"$scratch/fuzz.log" 2>&1 || status=$?
tail -n 25 "$scratch/fuzz.log"

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/findings")" ]; then
  echo "$0: the fuzzer found something (exit $status); see $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
echo "$0: no findings in $seconds s"
