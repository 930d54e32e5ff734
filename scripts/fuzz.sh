#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan+UBSan) in build-fuzz/, replays every seed and
# every regression input through each, then fuzzes each target for a while.
#
#   scripts/fuzz.sh [SECONDS] [JOBS] [TARGET...]
#
# SECONDS per target (default 5: the regression check of the test command); JOBS targets at a
# time (default 1). A long campaign: scripts/fuzz.sh 1800 4   (30 minutes a target, 4 at once).
# The corpus each run grows is kept in build-fuzz/corpus/NAME (seeded from fuzz/corpus/NAME);
# crashing inputs land in build-fuzz/artifacts/NAME/. Exits non-zero when any target failed.
set -euo pipefail
shopt -s nullglob

seconds=${1:-5}
jobs=${2:-1}
shift $(($# > 2 ? 2 : $#))
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
all=(fbl qig bmp card idx prj book skin records)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQW_FUZZ=ON \
    -DQW_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target qw_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QUILMAR_DRIVER=headless

# One target: the replay, then the fuzzing; its output goes to build-fuzz/logs/NAME.log.
run_target() {
  local t=$1 bin="$build/fuzz/fuzz_$1" log="$build/logs/$1.log"
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local inputs=("$root/fuzz/corpus/$t"/*)
  inputs+=("$root/fuzz/regressions/$t"/*)
  # Paths are absolute: the targets work in a folder of their own.
  if ! "$bin" -artifact_prefix="$artifacts" "${inputs[@]}" >"$log" 2>&1; then
    echo "fuzz $t: replay failed (see $log)"
    return 1
  fi
  cp -n "$root/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  if ! "$bin" -artifact_prefix="$artifacts" -dict="$root/fuzz/dict/$t.dict" -max_total_time="$seconds" \
       -timeout=20 -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1 "$corpus" >>"$log" 2>&1; then
    echo "fuzz $t: failed after $(grep -c . "$log") log lines (see $log, inputs in $artifacts)"
    return 1
  fi
  local execs cov
  execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
  echo "fuzz $t: ${#inputs[@]} inputs replayed; $execs runs in ${seconds}s, $cov, corpus $(ls "$corpus" | wc -l)"
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_target "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
