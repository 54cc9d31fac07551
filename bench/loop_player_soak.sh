#!/usr/bin/env bash
# The loop soak on the real output, by hand (not in CI): plays through a private sound
# server's null sink, whose monitor the soak records; the server runs real-time, as a
# desktop's does, so what is heard is the player's own. Build the Release tree first; its
# folder is build in the project unless --build names another.
#   bench/loop_player_soak.sh [--build FOLDER] [--minutes N]
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"
arguments=()
while [ $# -gt 0 ]; do
  case $1 in
    --build)
      [ $# -ge 2 ] || { echo "--build needs a folder" >&2; exit 2; }
      build=$2
      shift 2
      ;;
    *)
      arguments+=("$1")
      shift
      ;;
  esac
done
program="$build/bin/loop_player_soak"
[ -x "$program" ] || { echo "no $program: build the Release tree there first" >&2; exit 1; }

source "$here/scripts/test_sound_server.sh"
start_test_sound_server --realtime
if [ -z "${PULSE_SERVER:-}" ]; then exit 1; fi
"$program" --device ${arguments[@]+"${arguments[@]}"}
