/*
 * Picks the backend the ports use. The loopback comes first while it has a device list, then the
 * one in the atomic installed pointer, then the one BRACKENLOOP_MIDI names.
 */
#include "platform/MidiBackend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/MidiLoopback.h"
#include "platform/MidiRtMidi.h"

namespace platform::midi {

namespace {
std::atomic<Backend*> installed{nullptr};
}

Backend& backendNamed(const char* name) {
  if (name && std::strcmp(name, "loopback") == 0) return loopback();
  return rtMidiBackend(name && std::strcmp(name, "jack") == 0);
}

Backend& backend() {
  if (loopback().hasDevices()) return loopback();
  if (Backend* b = installed) return *b;
  // The environment is read once, on the first call that gets this far.
  static Backend& chosen = backendNamed(std::getenv("BRACKENLOOP_MIDI"));
  return chosen;
}

void installBackend(Backend* b) { installed = b; }

}  // namespace platform::midi
