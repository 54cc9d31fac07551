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

# Runs the command on an X server of its own and gives its status. Xvfb picks a free
# display itself (-displayfd), so servers started at once, by these tests or by anything
# else on the machine, never meet on one display; a cookie of its own keeps other
# clients out. The server takes every cookie of its file, whatever display it names.
# -noreset: by default the server resets when its last client leaves, and a client that
# connects meanwhile (the program, just after a window search) is turned away.
on_x_server() {
  local auth="$work/xauthority" cookie number server status=0
  cookie=$(mcookie)
  : >"$auth"
  xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -noreset -screen 0 1024x768x24 \
    3>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  number=$(head -n 1 "$work/display")
  if [ -z "$number" ]; then
    echo "Xvfb did not start; its log:" >&2
    cat "$work/xvfb.log" >&2
    kill "$server" 2>/dev/null || true
    return 1
  fi
  xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  DISPLAY=":$number" XAUTHORITY="$auth" "$@" || status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  return "$status"
}

# The ids of the visible windows whose title matches the pattern $1. xdotool walks every
# window and dies with an X error when one closes under it (the splash, a dialog), so
# the status tells the cases apart: 0 found, 1 none, 2 the search failed.
search_windows() {
  local found status=0
  found=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>&1) || status=$?
  if [ "$status" -eq 0 ] && printf '%s\n' "$found" | grep -qvx '[0-9][0-9]*'; then
    status=2
  elif [ "$status" -eq 0 ]; then
    printf '%s\n' "$found"
  elif [ "$status" -eq 1 ] && [ -z "$found" ]; then
    :
  else
    status=2
  fi
  return "$status"
}

# Waits up to $2 seconds (30) for a visible window whose whole title is $1 and prints its
# id; a failed search is tried again.
wait_for_window() {
  local deadline=$((SECONDS + ${2:-30})) found
  while [ "$SECONDS" -lt "$deadline" ]; do
    if found=$(search_windows "^$1\$"); then
      printf '%s\n' "$found" | head -n 1
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds (30) until no visible window has the whole title $1; only a
# search that worked can say so.
wait_for_no_window() {
  local deadline=$((SECONDS + ${2:-30})) status
  while [ "$SECONDS" -lt "$deadline" ]; do
    status=0
    search_windows "^$1\$" >/dev/null || status=$?
    [ "$status" -eq 1 ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the start-up windows have come and gone: the splash is gone and the
# visible windows are the same in three searches in a row, 0.3 s apart.
settle_windows() {
  local deadline=$((SECONDS + 30)) last='' now same=0
  wait_for_no_window 'About Brackenloop' || { echo "the splash stayed" >&2; return 1; }
  while [ "$SECONDS" -lt "$deadline" ]; do
    if now=$(search_windows ''); then
      if [ "$now" = "$last" ]; then
        same=$((same + 1))
        [ "$same" -ge 2 ] && return 0
      else
        same=0
        last=$now
      fi
    fi
    sleep 0.3
  done
  echo "the windows did not settle" >&2
  return 1
}

# No window manager: the key reaches the program's own Alt+F4 shortcut.
close_window() {
  timeout 10 xdotool windowfocus --sync "$1" key alt+F4
}

# A fresh store opens the open dialog once the main window is up; Esc cancels it.
cancel_start_up_open() {
  local dialog
  dialog=$(wait_for_window 'Open Waveform') || { echo "no open dialog at start-up" >&2; return 1; }
  settle_windows || return 1
  timeout 10 xdotool windowfocus --sync "$dialog" key Escape
  wait_for_no_window 'Open Waveform' 10 || { echo "the open dialog stayed after Esc" >&2; return 1; }
  settle_windows
}
