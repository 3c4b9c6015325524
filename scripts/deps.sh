#!/usr/bin/env bash
# Installs the Debian packages cribsheet needs that are missing: "play" for building and
# running the game, "test" for that plus the test, benchmark and fuzzing tools (clang with its
# libFuzzer runtime) and the source checks of scripts/lint.sh (clang-format, clang-tidy).
# Uses apt-get as root, otherwise sudo, otherwise prints the one apt-get line to run.
set -euo pipefail

what=${1:-play}
packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev
  libglm-dev fonts-wqy-microhei librecast-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libstb-dev libgl1-mesa-dri libglx-mesa0)
if [ "$what" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang libclang-rt-14-dev python3
    clang-format clang-tidy)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "cribsheet needs these Debian packages. Run, as root:"
  echo "  apt-get install -y ${missing[*]}"
  exit 1
fi
