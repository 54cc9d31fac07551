#!/usr/bin/env bash
# The X session of XSession.sh holds while clients and windows come and go: its server
# takes every client while others connect and leave, as the window searches do beside
# the starting program; and its window searches hold while windows are made and
# destroyed, as the program's splash and start-up dialog are: xclip runs in loops beside
# a shown window, each run making and destroying a window of its own.
#   XSearchUnderChurn.sh
set -euo pipefail
. "$(dirname "$0")/XSession.sh"

if [ "${1:-}" = --inside ]; then
  (for _ in $(seq 500); do xdotool getdisplaygeometry >/dev/null 2>&1 || echo refused; done) \
    >"$work/refused" &
  refused=0
  for _ in $(seq 500); do xdotool getdisplaygeometry >/dev/null 2>&1 || refused=$((refused + 1)); done
  wait $!
  refused=$((refused + $(wc -l <"$work/refused")))
  [ "$refused" -eq 0 ] || { echo "the server turned away $refused of 1000 clients" >&2; exit 1; }

  display -title 'Shown window' -size 40x40 xc:red &
  shown=$!
  trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
  for _ in 1 2; do
    (while :; do xclip -o -selection primary >/dev/null 2>&1 || true; done) &
  done
  first=$(wait_for_window 'Shown window') || { echo "the shown window was not found" >&2; exit 1; }
  [[ $first =~ ^[0-9]+$ ]] || { echo "the first search gave '$first'" >&2; exit 1; }

  for round in $(seq 50); do
    id=$(wait_for_window 'Shown window' 2>&1) || { echo "round $round: not found" >&2; exit 1; }
    [ "$id" = "$first" ] || { echo "round $round: the search gave '$id'" >&2; exit 1; }
    wait_for_no_window 'Never shown' 5 2>&1 ||
      { echo "round $round: a window that was never shown was seen" >&2; exit 1; }
  done
  for round in $(seq 3); do
    if wait_for_no_window 'Shown window' 1; then
      echo "round $round: the shown window was taken for gone" >&2
      exit 1
    fi
  done

  kill "$shown"
  wait_for_no_window 'Shown window' 10 || { echo "the closed window stayed" >&2; exit 1; }
  if wait_for_window 'Shown window' 1 >/dev/null; then
    echo "the closed window was found" >&2
    exit 1
  fi
  exit 0
fi

require_tools Xvfb xauth mcookie xdotool xclip display
private_session
export work
on_x_server timeout 100 bash "$0" --inside
