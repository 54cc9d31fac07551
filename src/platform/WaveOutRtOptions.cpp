/*
 * Builds RtAudio stream options that ask for a real-time audio thread. The priority is capped by
 * the process's soft RLIMIT_RTPRIO when that limit can be read.
 */
#include "platform/WaveOutRtOptions.h"

namespace platform::waveout {

RtAudio::StreamOptions rtStreamOptions(unsigned periods, rlim_t rtLimit) {
  RtAudio::StreamOptions options;
  options.numberOfBuffers = periods;
  options.flags = RTAUDIO_SCHEDULE_REALTIME;
  options.priority = kAudioThreadPriority;
  // A limit of 5 gives priority 5. A limit of 0, or of 10 or more, keeps 10, so a failed getrlimit
  // also leaves 10.
  if (rtLimit > 0 && rtLimit < rlim_t(kAudioThreadPriority)) options.priority = int(rtLimit);
  return options;
}

RtAudio::StreamOptions rtStreamOptions(unsigned periods) {
  rlimit limit{};
  const rlim_t rtLimit = getrlimit(RLIMIT_RTPRIO, &limit) == 0 ? limit.rlim_cur : 0;
  return rtStreamOptions(periods, rtLimit);
}

}  // namespace platform::waveout
