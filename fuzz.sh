#!/usr/bin/env bash
# Builds the fuzz tree and fuzzes one target, or each in turn: ./fuzz.sh [target] [seconds]
# (600 s by default). New inputs are kept in a scratch folder outside the source tree
# ($BL_FUZZ_SCRATCH, else the temporary folder's brackenloop-fuzz/), so a later run goes
# on from them; a crash input is copied to fuzz/crashes/ with the command that
# reproduces it. No input may take more than the seconds ./test.sh allows
# ($FUZZ_INPUT_TIMEOUT of scripts/fuzzing.sh, or $BL_FUZZ_TIMEOUT when set).
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"
source "$here/scripts/fuzzing.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

targets=("${1:-}")
if [ -z "${targets[0]}" ]; then mapfile -t targets < <(fuzz_targets "$here"); fi
seconds=${2:-600}
for target in "${targets[@]}"; do
  if [ ! -d "$here/fuzz/corpus/$target" ]; then
    echo "No such target: $target (the targets: $(fuzz_targets "$here" | tr '\n' ' '))" >&2
    exit 2
  fi
done

configure_fuzz "$here"
cmake --build "$here/build-fuzz" -j "$(nproc)"

scratch_root=${BL_FUZZ_SCRATCH:-${TMPDIR:-/tmp}/brackenloop-fuzz}
status=0
for target in "${targets[@]}"; do
  scratch="$scratch_root/$target"
  rm -rf "$scratch/artifacts"
  echo "== $target for $seconds s; new inputs in $scratch/corpus"
  if fuzz_run "$here" "$target" "$seconds" "$scratch" -timeout="${BL_FUZZ_TIMEOUT:-$FUZZ_INPUT_TIMEOUT}"; then
    continue
  fi
  status=1
  mkdir -p "$here/fuzz/crashes"
  for input in "$scratch"/artifacts/*; do
    [ -f "$input" ] || continue
    kept="$here/fuzz/crashes/$target-$(basename "$input")"
    cp "$input" "$kept"
    echo "build-fuzz/bin/$target fuzz/crashes/$(basename "$kept")  # from the project folder" >"$kept.txt"
    echo "Crash input kept: $kept; reproduce with: $(cat "$kept.txt")"
  done
done
exit "$status"
