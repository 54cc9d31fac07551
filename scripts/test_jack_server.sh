# Sourced by test.sh: a private JACK server on the dummy driver for the RtMidi-over-JACK
# tests, started by start_test_jack_server NAME and stopped by its pid. Without it those
# tests skip.
jack_pid=""
jack_log=""
jack_made_dir=""
stop_test_jack_server() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  if [ -n "$jack_log" ]; then rm -f "$jack_log"; fi
  # Only the folder made here, and only while no default server lives in it.
  if [ -n "$jack_made_dir" ] && [ ! -e "$jack_made_dir/jack_0" ]; then rm -rf "$jack_made_dir"; fi
}
start_test_jack_server() {
  local name=$1
  if ! command -v jackd >/dev/null 2>&1; then
    echo "No JACK server installed; the MIDI-over-JACK tests skip."
    return 0
  fi
  jack_log=$(mktemp "${TMPDIR:-/tmp}/bljack-XXXXXX")
  local uid
  uid=$(id -u)
  # jackd1 keeps its metadata in the default server's folder whatever the name, and
  # quits at the first client when that folder is missing.
  if jackd --version 2>/dev/null | grep -q '^jackd version 0\.' && [ ! -d "/dev/shm/jack-$uid/default" ]; then
    install -d -m 700 "/dev/shm/jack-$uid" "/dev/shm/jack-$uid/default" && jack_made_dir="/dev/shm/jack-$uid/default"
  fi
  # No real-time scheduling: the tests need none, and a container may refuse it.
  jackd --no-realtime -n "$name" -d dummy -r 48000 -p 256 >"$jack_log" 2>&1 </dev/null &
  jack_pid=$!
  # jackd1 and jackd2 each leave their server socket in /dev/shm once it listens.
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ -e "/dev/shm/jack-$uid/$name/jack_0" ] || compgen -G "/dev/shm/jack_${name}_${uid}_*" >/dev/null; then
      return 0
    fi
    if ! kill -0 "$jack_pid" 2>/dev/null; then break; fi
    sleep 0.2
  done
  echo "The test JACK server did not start; the MIDI-over-JACK tests skip. Its log ends:"
  tail -n 20 "$jack_log" || true
}
