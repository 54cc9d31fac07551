# Shared by test.sh and the loop soak of bench/: a private PulseAudio server with one
# null sink (test_out), started by start_test_sound_server, which exports PULSE_SERVER.
# It and its folder go when the sourcing script ends. With --realtime the server asks
# for real-time scheduling as a desktop's does (the soak: what a musician's machine hears
# under load); the tests' server stays an ordinary process.
pulse_dir=""
pulse_pid=""
stop_test_sound_server() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  if [ -n "$pulse_dir" ]; then rm -rf "$pulse_dir"; fi
}
start_test_sound_server() {
  local scheduling=(--realtime=no --high-priority=no)
  if [ "${1:-}" = "--realtime" ]; then scheduling=(--realtime=yes --high-priority=yes); fi
  pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/blpulse-XXXXXX")
  chmod 700 "$pulse_dir"
  trap stop_test_sound_server EXIT
  HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" XDG_CONFIG_HOME="$pulse_dir" \
    pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 "${scheduling[@]}" \
    --disable-shm=yes -L "module-null-sink sink_name=test_out" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    >"$pulse_dir/pulse.log" 2>&1 </dev/null &
  pulse_pid=$!
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" \
      timeout 2 pactl -s "unix:$pulse_dir/native" info >/dev/null 2>&1; then
      export PULSE_SERVER="unix:$pulse_dir/native"
      return 0
    fi
    sleep 0.5
  done
  echo "The test sound server did not start; the RtAudio cases skip. Its log ends:"
  tail -n 20 "$pulse_dir/pulse.log" || true
}
