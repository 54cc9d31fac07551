#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: ./test.sh
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"
source "$here/scripts/fuzzing.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_jack_server

jobs=$(nproc)

# The Release tree of run.sh, with the benchmarks.
configure_release "$here"
cmake --build "$here/build" -j "$jobs"

# The tests' and benchmarks' files on a memory file system where there is one: every
# save and every setting syncs its file, which a disk makes slow.
test_tmp=""
remove_test_tmp() { if [ -n "$test_tmp" ]; then rm -rf "$test_tmp"; fi; }
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  test_tmp=$(mktemp -d /dev/shm/brackenloop-tests-XXXXXX)
  trap remove_test_tmp EXIT
  export TMPDIR=$test_tmp
fi

# Bench smoke: every program of bench/ runs once from the Release tree with a minimal
# time, so none can rot; no figure is checked.
for bench_src in "$here"/bench/*.cpp; do
  "$here/build/bin/$(basename "$bench_src" .cpp)" --benchmark_min_time=0.01
done

# The test tree, under the address and undefined-behaviour sanitizers; its JACK cases
# find this run's own JACK server by name.
jack_server="brackenloop-tests-$$"
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBL_SANITIZE=ON -DBL_TEST_JACK_SERVER="$jack_server" >/dev/null
cmake --build "$here/build-test" -j "$jobs"

# A private sound server with a null sink, so the RtAudio cases play on no sound card;
# without it they skip.
source "$here/scripts/test_sound_server.sh"
start_test_sound_server
# And a private JACK server for the MIDI cases over JACK.
source "$here/scripts/test_jack_server.sh"
start_test_jack_server "$jack_server"
# The server's trap took the place of ours: all go at the end.
trap 'stop_test_jack_server; stop_test_sound_server; remove_test_tmp' EXIT

export QT_QPA_PLATFORM=offscreen
export BRACKENLOOP_AUDIO=virtual
export BRACKENLOOP_SCSI=sim
# MIDI ports on the in-process loopback: the tests put their peers on it.
export BRACKENLOOP_MIDI=loopback
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
# Every worker thread's test, alone under the thread sanitizer (no Qt event loop runs
# there): one program per file of tests/threads/, <Name>ThreadsTest.cpp giving
# tests_<name>_threads, all built by the target tests_threads.
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBL_TSAN=ON >/dev/null
cmake --build "$here/build-tsan" -j "$jobs" --target tests_threads
for thread_src in "$here"/tests/threads/*ThreadsTest.cpp; do
  thread_name=$(basename "$thread_src" ThreadsTest.cpp)
  TSAN_OPTIONS="halt_on_error=1:suppressions=$here/tests/tsan.supp" "$here/build-tsan/bin/tests_${thread_name,,}_threads" || status=1
done

# Fuzz smoke: every target of fuzz/ for 20 s, nproc at a time, from an empty scratch
# folder and its seeds, so no target can rot and every seed is replayed; a crash fails
# the run. Nothing is written into the source tree.
configure_fuzz "$here"
cmake --build "$here/build-fuzz" -j "$jobs"
fuzz_scratch=$(mktemp -d "${TMPDIR:-/tmp}/blfuzz-smoke-XXXXXX")
fuzz_smoke() {
  if fuzz_run "$here" "$1" 20 "$fuzz_scratch/$1" -timeout="$FUZZ_INPUT_TIMEOUT" >"$fuzz_scratch/$1.log" 2>&1; then
    echo "fuzz smoke $1: $(grep -o 'Done [0-9]* runs.*' "$fuzz_scratch/$1.log")"
    return 0
  fi
  echo "fuzz smoke $1 FAILED; its log ends:"
  tail -n 40 "$fuzz_scratch/$1.log"
  return 1
}
export -f fuzz_run fuzz_smoke
export here fuzz_scratch FUZZ_INPUT_TIMEOUT
fuzz_targets "$here" | xargs -P "$jobs" -I{} bash -c 'fuzz_smoke "$1"' _ {} || status=1
rm -rf "$fuzz_scratch"

# Every other test; its summary is the run's last word.
(cd "$here/build-test" && ctest --output-on-failure -j "$jobs") || status=1

exit "$status"
