#!/usr/bin/env bash
# The real program on an X server draws the waveform of a loop it opens from the command
# line once the analysis has ended. The settings give the waveform a colour nothing else
# on the screen uses, and screenshots are searched for it.
#   WaveformUnderX.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/XSession.sh"

# RGB(2,254,1), stored as the settings store keeps colours.
wave_colour='$0001FE02'

if [ "${1:-}" = --inside ]; then
  program=$2
  # A first run writes the start settings; then the waveform gets its colour.
  timeout 50 "$program" &
  pid=$!
  window=$(wait_for_window Brackenloop) ||
    { echo "no window titled 'Brackenloop'" >&2; kill "$pid"; exit 1; }
  cancel_start_up_open || { kill "$pid"; exit 1; }
  close_window "$window"
  wait "$pid"
  config="$BRACKENLOOP_CONFIG_DIR/HKLM.ini"
  grep -q '^WaveColour=' "$config" || { echo "no WaveColour in $config" >&2; exit 1; }
  sed -i "s/^WaveColour=.*/WaveColour=$wave_colour/" "$config"

  sox -R -D -n -r 44100 -b 16 -c 2 "$work/loop.wav" \
    synth 0.05 whitenoise fade 0 0.05 0.045 pad 0.25 0.2 repeat 7
  timeout 50 "$program" "$work/loop.wav" &
  pid=$!
  window=$(wait_for_window 'loop\.wav - Brackenloop') ||
    { echo "no window titled 'loop.wav - Brackenloop'" >&2; kill "$pid"; exit 1; }
  settle_windows || { kill "$pid"; exit 1; }
  found=1
  for _ in $(seq 60); do
    import -depth 8 -window "$window" ppm:"$work/shot.ppm"
    if python3 "$(dirname "$0")/colour_in_ppm.py" "$work/shot.ppm" 2 254 1; then
      found=0
      break
    fi
    sleep 0.5
  done
  close_window "$window"
  wait "$pid"
  exit $found
fi

program=$1
require_tools Xvfb xauth mcookie xdotool python3 sox import
private_session
export work
on_x_server timeout 90 bash "$0" --inside "$program"
