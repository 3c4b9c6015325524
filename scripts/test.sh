#!/usr/bin/env bash
# Builds cribsheet with its tests (in build-tests/) and runs them all with CTest.
#   --sanitize   build and test under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   --tsan       build and test the threaded parts (core, audio, the console, the textures painted
#                ahead, the game and the host) under ThreadSanitizer (build-tsan/)
# Screenshot tests need a display: without one, the run goes through xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

dir=build-tests
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
targets=()
if [ "${1:-}" = --tsan ]; then
  dir=build-tsan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIBSHEET_TSAN=ON -DCRIBSHEET_BENCH=OFF)
  targets=(--target tests_engine_core tests_engine_audio tests_engine_audio_sdl tests_engine_console tests_engine_render tests_game tests_host)
  # The long random play is for the other runs; here its threads are what matter.
  export CRIBSHEET_RANDOM_PLAY_FRAMES=${CRIBSHEET_RANDOM_PLAY_FRAMES:-2000}
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
elif [ "${1:-}" = --sanitize ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DCRIBSHEET_SANITIZE=ON -DCRIBSHEET_BENCH=OFF)
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
# CI treats warnings as errors.
if [ "${CI:-}" = true ]; then flags+=(-DCRIBSHEET_WERROR=ON); fi

cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"

if [ ${#targets[@]} -gt 0 ]; then
  # The threaded parts alone, each test program run as it is.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  for t in "${targets[@]:1}"; do "$dir/tests/$t"; done
  exit 0
fi

run=(ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  run=(xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}")
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"${run[@]}"
