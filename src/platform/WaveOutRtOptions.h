#pragma once
// The options our RtAudio streams open with: the number of periods, and a real-time
// audio thread at a modest priority within the system's real-time limit. Where the
// system refuses real-time, RtAudio runs the thread as any other.

#include <rtaudio/RtAudio.h>
#include <sys/resource.h>

namespace platform::waveout {

// Well below the maximum (99) and the sound servers' own threads' ceilings, so the
// system's audio keeps its precedence and a user's modest limit still grants it.
constexpr int kAudioThreadPriority = 10;

// `rtLimit` is the soft RLIMIT_RTPRIO: a limit below our priority lowers it to the
// limit; 0 (no limit granted, unless the process may exceed it) leaves it.
RtAudio::StreamOptions rtStreamOptions(unsigned periods, rlim_t rtLimit);
// The same with the process's own limit.
RtAudio::StreamOptions rtStreamOptions(unsigned periods);

}  // namespace platform::waveout
