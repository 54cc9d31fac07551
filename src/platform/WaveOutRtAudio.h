#pragma once
// The wave-out backend on RtAudio (PulseAudio, ALSA or JACK).

#include "platform/WaveOut.h"

namespace platform::waveout {
Backend& rtAudioBackend();
}
