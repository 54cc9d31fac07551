#!/usr/bin/env bash
# bench/loop_player_soak.sh runs the soak of the build folder --build names, with the
# other arguments and the private sound server, and refuses a folder without it.
#   SoakBuildFolder.sh SOURCE_FOLDER
set -euo pipefail

soak="$1/bench/loop_player_soak.sh"
for tool in pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/bin" "$work/empty"
# A stand-in for the soak: it notes its arguments and the sound server it was given.
cat >"$work/tree/bin/loop_player_soak" <<STUB
#!/bin/sh
printf '%s|%s\n' "\$*" "\${PULSE_SERVER:+server}" >"$work/ran"
STUB
chmod +x "$work/tree/bin/loop_player_soak"

"$soak" --minutes 1 --build "$work/tree"
ran=$(cat "$work/ran" 2>/dev/null || true)
[ "$ran" = "--device --minutes 1|server" ] || { echo "the soak ran as '$ran'" >&2; exit 1; }

rm -f "$work/ran"
if "$soak" --build "$work/empty" 2>"$work/err"; then
  echo "a folder without the soak was taken" >&2
  exit 1
fi
grep -q "$work/empty/bin/loop_player_soak" "$work/err" || { echo "no word of the missing soak" >&2; exit 1; }
exit 0
