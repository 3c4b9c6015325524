#!/usr/bin/env bash
# Builds cribsheet with its tests (in build-tests/) and runs them all with CTest.
#   --sanitize   build and test under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
# Screenshot tests need a display: without one, the run goes through xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

dir=build-tests
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = --sanitize ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DCRIBSHEET_SANITIZE=ON -DCRIBSHEET_BENCH=OFF)
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
# CI treats warnings as errors.
if [ "${CI:-}" = true ]; then flags+=(-DCRIBSHEET_WERROR=ON); fi

cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"

run=(ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  run=(xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}")
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"${run[@]}"
