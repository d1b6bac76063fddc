#!/usr/bin/env bash
# Runs one fuzz target of the fuzz build for SECONDS:  scripts/fuzz_run.sh TARGET SECONDS [BUILD_DIR]
#
# The target works on a copy of fuzz/corpus/TARGET in BUILD_DIR/fuzz-corpus/TARGET (new inputs
# go there, never into the repository), with fuzz/dict/TARGET.dict when there is one. A crash,
# leak, sanitizer report or an input slower than 1 s is written to BUILD_DIR/fuzz-crashes/TARGET/
# and the script exits 1; exit 77 means the fuzz build is missing (`cmake --preset fuzz` and
# `cmake --build --preset fuzz` make it).
set -euo pipefail
target=${1:?usage: fuzz_run.sh TARGET SECONDS [BUILD_DIR]}
seconds=${2:?usage: fuzz_run.sh TARGET SECONDS [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${3:-$root/build/fuzz}
bin=$build/fuzz/fuzz_$target
seeds=$root/fuzz/corpus/$target
dict=$root/fuzz/dict/$target.dict

if [[ ! -x $bin ]]; then
  echo "no fuzz build: $bin is missing (make fuzz builds it)"
  exit 77
fi
if [[ ! -d $seeds ]]; then
  echo "no seed corpus for $target: $seeds"
  exit 1
fi

work=$build/fuzz-corpus/$target
crashes=$build/fuzz-crashes/$target
# The targets' scratch files go in a folder of this run, removed however the run ends (libFuzzer
# leaves by _exit on a finding, so a target's own clean-up does not always run).
scratch=$(mktemp -d "$build/fuzz-tmp-$target.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
mkdir -p "$work" "$crashes"
cp "$seeds"/* "$work"/

args=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=512
      -error_exitcode=1 -timeout_exitcode=1 -print_final_stats=1
      -artifact_prefix="$crashes/")
[[ -f $dict ]] && args+=(-dict="$dict")

echo "fuzz_$target: ${seconds} s over $work"
# libFuzzer exits 0 when the time is up without a finding; its own exit codes are set to 1
# above, so 77 here can only mean "skipped".
set +e
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$bin" "${args[@]}" "$work" 2>"$build/fuzz-$target.log"
rc=$?
set -e
grep -E '^Done [0-9]+ runs in [0-9]+ second' "$build/fuzz-$target.log" || true
if [[ $rc -ne 0 ]]; then
  tail -n 60 "$build/fuzz-$target.log"
  echo "fuzz_$target failed (exit $rc); the input is in $crashes/ and the log in $build/fuzz-$target.log"
  exit 1
fi
