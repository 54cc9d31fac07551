#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: ./test.sh
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"
source "$here/scripts/fuzzing.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)

# The Release tree of run.sh, with the benchmarks.
configure_release "$here"
cmake --build "$here/build" -j "$jobs"

# Bench smoke: every program of bench/ runs once from the Release tree with a minimal
# time, so none can rot; no figure is checked.
for bench_src in "$here"/bench/*.cpp; do
  "$here/build/bin/$(basename "$bench_src" .cpp)" --benchmark_min_time=0.01
done

# The test tree, under the address and undefined-behaviour sanitizers.
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBL_SANITIZE=ON >/dev/null
cmake --build "$here/build-test" -j "$jobs"

# A private sound server with a null sink, so the RtAudio cases play on no sound card;
# without it they skip. It and its folder go when this script ends.
pulse_dir=""
pulse_pid=""
stop_test_sound_server() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  if [ -n "$pulse_dir" ]; then rm -rf "$pulse_dir"; fi
}
start_test_sound_server() {
  pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/blpulse-XXXXXX")
  chmod 700 "$pulse_dir"
  trap stop_test_sound_server EXIT
  HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" XDG_CONFIG_HOME="$pulse_dir" \
    pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --realtime=no \
    --high-priority=no --disable-shm=yes -L "module-null-sink sink_name=test_out" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    >"$pulse_dir/pulse.log" 2>&1 </dev/null &
  pulse_pid=$!
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" \
      timeout 2 pactl -s "unix:$pulse_dir/native" info >/dev/null 2>&1; then
      export PULSE_SERVER="unix:$pulse_dir/native"
      return 0
    fi
    sleep 0.5
  done
  echo "The test sound server did not start; the RtAudio cases skip. Its log ends:"
  tail -n 20 "$pulse_dir/pulse.log" || true
}
start_test_sound_server

export QT_QPA_PLATFORM=offscreen
export BRACKENLOOP_AUDIO=virtual
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
# The hit finder's and the timer's thread tests, alone under the thread sanitizer (no Qt
# code runs there).
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBL_TSAN=ON >/dev/null
cmake --build "$here/build-tsan" -j "$jobs" --target tests_hitfinder_threads tests_timer_threads
TSAN_OPTIONS="halt_on_error=1" "$here/build-tsan/bin/tests_hitfinder_threads" || status=1
TSAN_OPTIONS="halt_on_error=1" "$here/build-tsan/bin/tests_timer_threads" || status=1

# Fuzz smoke: every target of fuzz/ for 20 s, nproc at a time, from an empty scratch
# folder and its seeds, so no target can rot and every seed is replayed; a crash fails
# the run. Nothing is written into the source tree.
configure_fuzz "$here"
cmake --build "$here/build-fuzz" -j "$jobs"
fuzz_scratch=$(mktemp -d "${TMPDIR:-/tmp}/blfuzz-smoke-XXXXXX")
fuzz_smoke() {
  if fuzz_run "$here" "$1" 20 "$fuzz_scratch/$1" -timeout=10 >"$fuzz_scratch/$1.log" 2>&1; then
    echo "fuzz smoke $1: $(grep -o 'Done [0-9]* runs.*' "$fuzz_scratch/$1.log")"
    return 0
  fi
  echo "fuzz smoke $1 FAILED; its log ends:"
  tail -n 40 "$fuzz_scratch/$1.log"
  return 1
}
export -f fuzz_run fuzz_smoke
export here fuzz_scratch
fuzz_targets "$here" | xargs -P "$jobs" -I{} bash -c 'fuzz_smoke "$1"' _ {} || status=1
rm -rf "$fuzz_scratch"

# Every other test; its summary is the run's last word.
(cd "$here/build-test" && ctest --output-on-failure -j "$jobs") || status=1

exit "$status"
