#pragma once
// The scripted stand-in for the plug-in host library, for the program's tests: every
// entry point, each call logged with its arguments, results and behaviour set by script.
//
// A script is lines of key=value, applied in order on top of what was set before:
//   reset                    everything back to the start (log included)
//   names=A|B|C              the plug-in names (UTF-8)
//   tabs=One|Two             the pages' titles (their count is the page count)
//   sheet=360,200            GetSheetSizeX, GetSheetSizeY
//   clsid=TEXT               GetCLSID
//   init=N setup=N connect=N load=N      results of those calls
//   nullbuffer=K             GetDevBuf gives null at the K-th call after Connect
//   deliver=K:N              Deliver answers N at the K-th block
//   hold=K                   the K-th Deliver waits until a script says release
//   release
//   factor=F                 output frames = input frames × F
//   rate=N channels=N        the output's format (channels 0: as the input)
//   laterrate=N laterchannels=N   the output's format from block 2 on
//   thread=1                 callbacks come from a thread of the library's own, joined
//                            before StopGraph and KillFilter return
//   presets=text|binary      SavePersistData stores a text value naming a file it
//                            writes, or a binary value

#include <stdint.h>

extern "C" {
void FakeBridgeScript(const char* script);
// One line per call: "Name(arg, arg)"; valid until the next call into the library.
const char* FakeBridgeLog(void);
}
