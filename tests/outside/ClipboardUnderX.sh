#!/usr/bin/env bash
# The real program on an X server shares its audio with other programs through the
# clipboard: Ctrl+C offers the open loop as audio/wav, and a file that xclip offers as
# audio/x-wav replaces the sample on Ctrl+K (Paste All And Keep) and is saved by Ctrl+S.
#   ClipboardUnderX.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/XSession.sh"

# The samples of a file as raw little-endian 16-bit.
raw() { sox "$1" -t raw -e signed -b 16 -L -; }

same_audio() {
  local a=$1 b=$2 what=$3
  for field in -r -c -b -s; do
    if [ "$(soxi "$field" "$a")" != "$(soxi "$field" "$b")" ]; then
      echo "$what: soxi $field gives $(soxi "$field" "$a"), expected $(soxi "$field" "$b")" >&2
      return 1
    fi
  done
  cmp -s <(raw "$a") <(raw "$b") || { echo "$what: the samples differ" >&2; return 1; }
}

if [ "${1:-}" = --inside ]; then
  program=$2
  sox -R -D -n -r 44100 -b 16 -c 2 "$work/loop.wav" \
    synth 0.05 whitenoise fade 0 0.05 0.045 pad 0.05 0.1 repeat 3
  cp "$work/loop.wav" "$work/original.wav"
  sox -R -D -n -r 48000 -c 2 -b 16 "$work/p.wav" synth 0.1 sine 440
  timeout 80 "$program" "$work/loop.wav" &
  pid=$!
  clip=
  trap 'kill "$pid" ${clip:+"$clip"} 2>/dev/null || true' EXIT
  window=$(wait_for_window 'loop\.wav - Brackenloop') ||
    { echo "no window titled 'loop.wav - Brackenloop'" >&2; exit 1; }
  settle_windows

  # The window takes no keys until the analysis after the load has ended.
  copied=1
  for _ in $(seq 40); do
    xdotool windowfocus --sync "$window" key ctrl+c
    if xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx 'audio/wav'; then
      copied=0
      break
    fi
    sleep 0.5
  done
  [ $copied -eq 0 ] || { echo "Ctrl+C put no audio/wav on the clipboard" >&2; exit 1; }
  xclip -selection clipboard -t audio/wav -o >"$work/c.wav"
  same_audio "$work/c.wav" "$work/original.wav" "the copy"

  # -quiet keeps xclip in the foreground, serving the clipboard, so $! is that process.
  xclip -quiet -selection clipboard -t audio/x-wav -i "$work/p.wav" >/dev/null 2>&1 &
  clip=$!
  pasted=
  for _ in $(seq 40); do
    sleep 0.5
    xdotool windowfocus --sync "$window" key ctrl+k
    if wait_for_window 'loop\.wav\* - Brackenloop' 1 >/dev/null; then
      pasted=1
      break
    fi
  done
  [ -n "$pasted" ] || { echo "Ctrl+K did not paste: no title 'loop.wav* - Brackenloop'" >&2; exit 1; }
  kill "$clip"
  clip=

  xdotool windowfocus --sync "$window" key ctrl+s
  wait_for_window 'loop\.wav - Brackenloop' >/dev/null ||
    { echo "Ctrl+S did not save: the title kept its '*'" >&2; exit 1; }
  close_window "$window"
  wait "$pid"
  trap - EXIT
  same_audio "$work/loop.wav" "$work/p.wav" "the saved paste"
  exit 0
fi

program=$1
require_tools Xvfb xauth mcookie xdotool xclip sox soxi cmp
private_session
export work
on_x_server timeout 110 bash "$0" --inside "$program"
