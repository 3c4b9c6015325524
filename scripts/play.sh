#!/usr/bin/env bash
# Builds cribsheet (release build in build/) and starts the game at the main menu.
# Extra arguments go to the game, e.g. scripts/play.sh --scene Level_1
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIBSHEET_TESTS=OFF -DCRIBSHEET_BENCH=OFF >/dev/null
cmake --build build --target cribsheet -j"$(nproc)"
exec build/app/cribsheet "$@"
