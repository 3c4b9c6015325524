#!/usr/bin/env bash
# The checks CI runs on the source itself, after the tests:
#   1. the module layers (scripts/check_layers.py);
#   2. clang-format (.clang-format): every .h/.cpp of engine, game, app, host, tests and bench as
#      it would be formatted; the files that are not are listed;
#   3. clang-tidy (.clang-tidy) on the .cpp files the last commit changed, with a compile database
#      of its own (clang, the fuzz harnesses included) configured in build-lint/.
#   scripts/lint.sh [--all]   --all: clang-tidy on every .cpp file instead
# Runs every step, then fails when any of them did.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test || exit 1

all=false
if [ "${1:-}" = --all ]; then all=true; fi
failed=()

echo "== layers =="
python3 scripts/check_layers.py || failed+=(layers)

echo "== clang-format =="
mapfile -t sources < <(git ls-files -- engine game app host tests bench | grep -E '\.(h|cpp)$')
# Each file that clang-format would change, with the number of its lines that would change;
# 8 files at once.
check='clang-format --dry-run -Werror "$1" >/dev/null 2>&1 && exit 0
  echo "$1 ($(clang-format "$1" | diff "$1" - | grep -c "^[<>]") lines)"'
mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" | xargs -0 -n1 -P8 sh -c "$check" sh | sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "${#unformatted[@]} of ${#sources[@]} files need formatting (clang-format -i FILE):"
  printf '  %s\n' "${unformatted[@]}"
  failed+=(clang-format)
else
  echo "all ${#sources[@]} files formatted"
fi

echo "== clang-tidy =="
if $all; then
  mapfile -t changed < <(git ls-files -- engine game app host tests bench | grep -E '\.cpp$')
elif git rev-parse -q --verify HEAD~1 >/dev/null; then
  # A changed header is checked through the changed .cpp files that include it, if any.
  mapfile -t changed < <(git diff --name-only --diff-filter=d HEAD~1 HEAD -- engine game app host tests bench |
    grep -E '\.cpp$')
else
  mapfile -t changed < <(git ls-files -- engine game app host tests bench | grep -E '\.cpp$')
fi
dir=build-lint
if [ ${#changed[@]} -eq 0 ]; then
  echo "no .cpp file changed by the last commit"
elif ! mkdir -p "$dir" || ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCRIBSHEET_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log"
  failed+=(clang-tidy)
else
  echo "${#changed[@]} file(s)"
  # One clang-tidy a file, 8 at once; any finding fails the step. Only the findings are shown,
  # not the counts of what was left out of system headers.
  status=0
  printf '%s\0' "${changed[@]}" |
    xargs -0 -n1 -P8 clang-tidy -p "$dir" --quiet --warnings-as-errors='*' >"$dir/tidy.log" 2>&1 || status=$?
  grep -vE '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$dir/tidy.log"
  if [ "$status" -ne 0 ]; then
    failed+=(clang-tidy)
  else
    echo "no findings"
  fi
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "lint failed: ${failed[*]}"
  exit 1
fi
echo "lint passed"
