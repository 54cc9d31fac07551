#!/usr/bin/env bash
# The real program on an X server: it shows its window and then the start-up open
# dialog, holds one undo file while it runs, closes on Alt+F4 and leaves its settings
# where outside tools can read them.
#   MainWindowUnderX.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/XSession.sh"

if [ "${1:-}" = --inside ]; then
  # On the server: start, wait for the window, check the undo file, close.
  program=$2
  timeout 50 "$program" &
  pid=$!
  window=$(wait_for_window Brackenloop) ||
    { echo "no window titled 'Brackenloop'" >&2; kill "$pid"; exit 1; }
  cancel_start_up_open || { kill "$pid"; exit 1; }
  undo=$(find "$TMPDIR" -maxdepth 1 -name 'BLT*' | wc -l)
  if [ "$undo" -ne 1 ]; then
    echo "while running: $undo undo files, expected 1" >&2
    kill "$pid"
    exit 1
  fi
  mode=$(stat -c %a "$(find "$TMPDIR" -maxdepth 1 -name 'BLT*')")
  [ "$mode" = 600 ] || { echo "undo file mode $mode, expected 600" >&2; kill "$pid"; exit 1; }
  close_window "$window"
  wait "$pid"
  exit $?
fi

program=$1
require_tools Xvfb xauth mcookie xdotool python3
private_session

on_x_server timeout 60 bash "$0" --inside "$program"

left=$(find "$TMPDIR" -maxdepth 1 -name 'BLT*' | wc -l)
[ "$left" -eq 0 ] || { echo "after exit: $left undo files left" >&2; exit 1; }

python3 - "$work/config" "$work/home" <<'PY'
import configparser, shutil, sys
folder, home = sys.argv[1], sys.argv[2]
section = "SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config"

def read(name):
    parser = configparser.RawConfigParser()
    parser.optionxform = str
    parser.read(folder + "/" + name, encoding="utf-8")
    return parser

values = dict(read("HKLM.ini").items(section))
expected = {
    "Width": "640", "Height": "480", "Left": "54", "Top": "104", "Max": "false",
    "THold": "20", "WaveID": "-1", "Seconds": "4", "EnableUndo": "true", "ShowTips": "true",
    "OpenDir": home, "SaveDir": home,
    # The mixer and the sample editor are the desktop's own where they are installed.
    "CPLoc": "pavucontrol" if shutil.which("pavucontrol") else "",
    "EditLoc": "audacity" if shutil.which("audacity") else "",
    "BGColour": "$00804000", "LineColour": "clBlack", "SegColour": "$00C08000",
    "AutoPlay": "true",
}
wrong = {name: values.get(name) for name, text in expected.items() if values.get(name) != text}
layout = read("HKCU.ini")
ok = len(values) == 55 and not wrong and layout.has_option(section, "Layout")
if not ok:
    print("values:", len(values), "wrong:", wrong, "layout:", layout.has_option(section, "Layout"),
          file=sys.stderr)
sys.exit(0 if ok else 1)
PY
