#!/usr/bin/env bash
# The loop soak on the real output, by hand (not in CI): plays through a private sound
# server's null sink, whose monitor the soak records. Build the Release tree first.
#   bench/loop_player_soak.sh [--minutes N]
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/test_sound_server.sh"
start_test_sound_server
if [ -z "${PULSE_SERVER:-}" ]; then exit 1; fi
"$here/build/bin/loop_player_soak" --device "$@"
