# Shared by the tests that run the real program on an X server: the tools they need and
# a private settings folder, home, temporary folder, plug-in folders and virtual sound device.
# Source it; it sets $work (removed at exit) and exports the environment.

require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

private_session() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/config" "$work/tmp" "$work/home" "$work/ladspa" "$work/data" "$work/cache"
  # A home of its own: the folder settings default to it.
  export HOME="$work/home"
  export BRACKENLOOP_CONFIG_DIR="$work/config" TMPDIR="$work/tmp" BRACKENLOOP_AUDIO=virtual BRACKENLOOP_SCSI=sim
  # The plug-in scan reads an empty folder; presets and the scan's cache stay here.
  export LADSPA_PATH="$work/ladspa" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  export QT_QPA_PLATFORM=xcb
}

# Waits for a visible window whose whole title is $1 and prints its id.
wait_for_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

# No window manager: the key reaches the program's own Alt+F4 shortcut.
close_window() {
  timeout 10 xdotool windowfocus --sync "$1" key alt+F4
}

# A fresh store opens the open dialog once the main window is up; Esc cancels it.
cancel_start_up_open() {
  local dialog
  dialog=$(wait_for_window 'Open Waveform')
  [ -n "$dialog" ] || { echo "no open dialog at start-up" >&2; return 1; }
  timeout 10 xdotool windowfocus --sync "$dialog" key Escape
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Open Waveform$' >/dev/null || return 0
    sleep 0.1
  done
  echo "the open dialog stayed after Esc" >&2
  return 1
}
