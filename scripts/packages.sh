# Shared by run.sh and test.sh: the Debian packages the project needs, and the
# step that installs whichever of them are missing.

# ladspa-sdk gives the plug-in host library its header (and the tests applyplugin);
# swh-plugins are the effects a musician finds in the Plug-ins menu.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
                librtaudio-dev librtmidi-dev ladspa-sdk swh-plugins)
# clang and its runtimes (libFuzzer among them) build the fuzz tree.
# midicsv, python3-mido, python3-numpy and fluidsynth check the MIDI template files;
# sg3-utils and lsscsi the SCSI layer; gigtools (libgig's rifftree, dlsdump, gigdump,
# sf2dump and extractors) the sound banks; fonts-urw-base35 the Arial and Times that most
# desktops have, under which the windows are walked once more.
TEST_PACKAGES=(sox python3 aubio-tools locales pulseaudio pulseaudio-utils xvfb xauth xdotool xclip imagemagick
               clang libclang-rt-14-dev midicsv python3-mido python3-numpy fluidsynth sg3-utils lsscsi
               gigtools fonts-urw-base35)

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local run=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      run=(sudo)
    else
      echo "Please install these packages first (as root): ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  "${run[@]}" apt-get update -qq || return 1
  # Without Recommends: fluidsynth's would bring qsynth and a 120 MB General MIDI
  # SoundFont that no test uses; nothing else listed here needs its Recommends.
  DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" || return 1
}

# The JACK server of the MIDI-over-JACK tests: jackd1 only where no JACK server is
# installed. Never jackd2 (it replaces libjack-dev, and apt would then remove
# librtaudio-dev and librtmidi-dev); where a musician has jackd2, its jackd serves, since
# RtMidi was then built against it.
ensure_jack_server() {
  command -v jackd >/dev/null 2>&1 && return 0
  ensure_packages jackd1
}

# One configure line for the Release tree of run.sh, shared with test.sh. It holds the
# program and the benchmarks; the tests are built and run in the sanitizer trees.
configure_release() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
}
