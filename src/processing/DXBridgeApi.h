#pragma once
// The plug-in host library's entry points: the one list the program binds by name, our
// host library exports and the test libraries imitate. Addresses are pointer-sized; wide
// text is zero-terminated UTF-16 (wchar_t is 32-bit on Linux).
//
// Names live as long as the library; tab and class-identifier texts until the next
// SetupFilter or KillFilter. hostWidget is a QWidget* (null: no page). No callback comes
// after StopGraph or KillFilter has returned.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Processed audio: interleaved signed 16-bit PCM, GetNumOutChans channels at GetOutRate.
typedef int16_t (*DXBridgeCallback)(const void* data, int32_t bytes);

int32_t InitPlugins(int32_t zero);
int32_t GetNumPlugs(void);
const char16_t* GetNextPlugInName(int16_t index);
void SetPath(const char* dir);
void SetCallback(DXBridgeCallback cb);
void SetSampleParams(int32_t bits, int32_t rate, int32_t channels);
int16_t SetupFilter(int16_t index, void* hostWidget);
int32_t GetNumPages(void);
const char16_t* GetTabName(int16_t page);
int32_t GetSheetSizeX(int32_t zero);
int32_t GetSheetSizeY(int32_t zero);
void SetOrig(int32_t x, int32_t y);
void ShowPage(int32_t page);
void KillPage(int32_t page);
void Repaint(void);
const char* GetCLSID(void);
int32_t SavePersistData(const char* name);
int32_t LoadPersistData(const char* name);
int32_t Connect(void);
void StartGraph(void);
void StopGraph(void);
void Disconnect(void);
void* GetDevBuf(void);
int32_t GetBufferSize(void);
int32_t Deliver(int16_t bytes);
int32_t GetNumOutChans(void);
int32_t GetOutRate(void);
void ReConnectSink(void);
void KillFilter(int32_t zero);

#ifdef __cplusplus
}
#endif
