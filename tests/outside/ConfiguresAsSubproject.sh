#!/usr/bin/env bash
# The project configures as a subdirectory of another CMake project, in each of its trees
# (Release with the benchmarks, the checked tree with the tests, the fuzz tree), and its
# programs land in its own build folder, not the outer project's.
#   ConfiguresAsSubproject.sh SOURCE_FOLDER
set -euo pipefail

source_folder=$1
for tool in cmake ninja clang++; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES CXX)
add_subdirectory("$source_folder" inner)
EOF

configure() {
  local name=$1 program=$2
  shift 2
  if ! cmake -S "$work" -B "$work/$name" -G Ninja -DBL_PCH=OFF "$@" >"$work/$name.log" 2>&1; then
    echo "the $name tree did not configure:" >&2
    grep -A5 'CMake Error' "$work/$name.log" >&2 || tail -n 20 "$work/$name.log" >&2
    return 1
  fi
  if ! grep -q "^build inner/bin/$program:" "$work/$name/build.ninja"; then
    echo "the $name tree does not build inner/bin/$program" >&2
    return 1
  fi
}

status=0
configure release loop_player_soak -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF || status=1
configure checked tests_analysis -DCMAKE_BUILD_TYPE=Debug -DBL_SANITIZE=ON || status=1
configure fuzz fuzz_smdi_reply -DCMAKE_BUILD_TYPE=Debug -DBL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ ||
  status=1
exit "$status"
