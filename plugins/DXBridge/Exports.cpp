// The library's entry points: each hands its call to the host.

#pragma GCC visibility push(default)
#include "processing/DXBridgeApi.h"
#pragma GCC visibility pop

#include "Host.h"

using dxbridge::host;

// The argument is ignored; every entry point only forwards to the single host object.
int32_t InitPlugins(int32_t) { return host().initPlugins(); }
int32_t GetNumPlugs(void) { return host().pluginCount(); }
const char16_t* GetNextPlugInName(int16_t index) { return host().pluginName(index); }
void SetPath(const char* dir) { host().setPath(dir); }
void SetCallback(DXBridgeCallback cb) { host().setCallback(cb); }
void SetSampleParams(int32_t bits, int32_t rate, int32_t channels) {
  host().setSampleParams(bits, rate, channels);
}
// The index and the widget go to the host unchanged, and its status comes back as is.
int16_t SetupFilter(int16_t index, void* hostWidget) { return host().setupFilter(index, hostWidget); }
int32_t GetNumPages(void) { return host().pageCount(); }
const char16_t* GetTabName(int16_t page) { return host().tabName(page); }
// The page argument is ignored here and on the next line: every sheet has the one size the host
// gives.
int32_t GetSheetSizeX(int32_t) { return host().sheetWidth(); }
int32_t GetSheetSizeY(int32_t) { return host().sheetHeight(); }
void SetOrig(int32_t x, int32_t y) { host().setOrigin(x, y); }
void ShowPage(int32_t page) { host().showPage(page); }
void KillPage(int32_t page) { host().killPage(page); }
void Repaint(void) { host().repaint(); }
const char* GetCLSID(void) { return host().clsid(); }
int32_t SavePersistData(const char* name) { return host().savePersistData(name); }
int32_t LoadPersistData(const char* name) { return host().loadPersistData(name); }
int32_t Connect(void) { return host().connect(); }
void StartGraph(void) { host().startGraph(); }
void StopGraph(void) { host().stopGraph(); }
void Disconnect(void) { host().disconnect(); }
void* GetDevBuf(void) { return host().devBuf(); }
int32_t GetBufferSize(void) { return host().bufferSize(); }
// The byte count goes to the host unchanged.
int32_t Deliver(int16_t bytes) { return host().deliver(bytes); }
int32_t GetNumOutChans(void) { return host().outChannels(); }
int32_t GetOutRate(void) { return host().outRate(); }
// Does nothing and never reaches the host.
void ReConnectSink(void) {}
// The argument is ignored; the host drops its one filter.
void KillFilter(int32_t) { host().killFilter(); }
