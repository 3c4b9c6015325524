#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (in build-fuzz/) and runs each for a while.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]   default 30 s each, every harness
#   FUZZ_JOBS=N                              harnesses run at once (default 4)
# New inputs collect in build-fuzz/found/<harness>/, crashes in build-fuzz/crashes/. Fails when a
# harness finds a crash, a leak or a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

seconds=${1:-30}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(scene synth console records)
jobs=${FUZZ_JOBS:-4}
dir=build-fuzz

mkdir -p "$dir/crashes" "$dir/logs"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCRIBSHEET_FUZZ=ON \
  -DCRIBSHEET_TESTS=OFF -DCRIBSHEET_BENCH=OFF >/dev/null
if ! cmake --build "$dir" -j"$(nproc)" --target fuzz_corpus "${harnesses[@]/#/fuzz_}" >"$dir/logs/build.log" 2>&1; then
  grep -E -B2 -A6 'error|Error' "$dir/logs/build.log" | head -80
  exit 1
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
run() {
  local h=$1
  mkdir -p "$dir/found/$h"
  # -timeout: an input that takes this long is a finding (a load or render without bound).
  "$dir/tests/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="$dir/crashes/$h-" -print_final_stats=1 "$dir/found/$h" "$dir/tests/fuzz/corpus/$h" \
    >"$dir/logs/$h.log" 2>&1
}
failed=()
pids=()
names=()
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run "$h" &
  pids+=($!)
  names+=("$h")
done
for i in "${!pids[@]}"; do
  h=${names[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed+=("$h"); fi
  stats=$(grep -E '^stat::(number_of_executed_units|peak_rss_mb):' "$dir/logs/$h.log" | awk '{printf "%s ", $2}')
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$dir/logs/$h.log" | tail -1)
  echo "fuzz $h: $status (executions, peak MB: ${stats}; $cov)"
done
if [ ${#failed[@]} -gt 0 ]; then
  for h in "${failed[@]}"; do
    echo "== $h =="
    grep -E -A30 'ERROR|runtime error|deadly signal|timeout' "$dir/logs/$h.log" | head -60
  done
  echo "fuzzing found problems in: ${failed[*]} (inputs in $dir/crashes/)"
  exit 1
fi
