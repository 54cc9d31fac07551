# Shared by fuzz.sh and test.sh: the fuzz tree and one run of one fuzz target.

# The fuzz tree: clang, every library with the fuzzer's hooks and the sanitizers, only the
# targets of fuzz/ and what they link.
configure_fuzz() {
  cmake -S "$1" -B "$1/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBL_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
}

# The seconds one input may take before a run stops on it, in ./test.sh and ./fuzz.sh
# alike: long enough that a loaded machine does not stop a run on an input that replays
# in a fraction of a second.
FUZZ_INPUT_TIMEOUT=10

# The targets, one per folder of fuzz/corpus/.
fuzz_targets() {
  local folder
  for folder in "$1"/fuzz/corpus/*/; do basename "$folder"; done
}

# fuzz_run ROOT TARGET SECONDS SCRATCH [libFuzzer flags...]: fuzzes TARGET from its seeds.
# New inputs go to SCRATCH/corpus (the first corpus folder, the one libFuzzer writes),
# crash inputs to SCRATCH/artifacts/, the files the target hands the program to a
# folder of the temporary folder; nothing is written into the source tree.
fuzz_run() {
  local root=$1 target=$2 seconds=$3 scratch=$4
  shift 4
  mkdir -p "$scratch/corpus" "$scratch/artifacts"
  # The target's own files on a memory file system when there is one: the settings
  # store syncs every write.
  local work=${TMPDIR:-/tmp}
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=/dev/shm; fi
  local dict=()
  if [ -f "$root/fuzz/$target.dict" ]; then dict=(-dict="$root/fuzz/$target.dict"); fi
  TMPDIR=$work ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$root/build-fuzz/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/" "${dict[@]}" "$@" \
    "$scratch/corpus" "$root/fuzz/corpus/$target"
}
