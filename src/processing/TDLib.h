#pragma once
// The plug-in host component of the main window (DllLib): loads the host library by
// name, binds its 29 entry points, and is Unavailable when any of that fails, after
// one box. Destruction releases the plug-in before the library goes.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Library.h"
#include "processing/DXBridgeApi.h"

// A missing entry point; caught where the library is bound, the user sees only the
// component's own box.
class EHandInvalid : public std::runtime_error {
 public:
  EHandInvalid() : std::runtime_error("Error initialising the plug-in host") {}
};

// The entry points, null until bound.
struct DXBridgeEntries {
  decltype(&::InitPlugins) InitPlugins = nullptr;
  decltype(&::GetNextPlugInName) GetNextPlugInName = nullptr;
  decltype(&::GetNumPlugs) GetNumPlugs = nullptr;
  decltype(&::GetDevBuf) GetDevBuf = nullptr;
  decltype(&::GetNumPages) GetNumPages = nullptr;
  decltype(&::SetupFilter) SetupFilter = nullptr;
  decltype(&::KillFilter) KillFilter = nullptr;
  decltype(&::KillPage) KillPage = nullptr;
  decltype(&::ShowPage) ShowPage = nullptr;
  decltype(&::GetSheetSizeX) GetSheetSizeX = nullptr;
  decltype(&::GetSheetSizeY) GetSheetSizeY = nullptr;
  decltype(&::GetTabName) GetTabName = nullptr;
  decltype(&::SetSampleParams) SetSampleParams = nullptr;
  decltype(&::GetBufferSize) GetBufferSize = nullptr;
  decltype(&::Deliver) Deliver = nullptr;
  decltype(&::ReConnectSink) ReConnectSink = nullptr;
  decltype(&::SetCallback) SetCallback = nullptr;
  decltype(&::SetOrig) SetOrig = nullptr;
  decltype(&::SavePersistData) SavePersistData = nullptr;
  decltype(&::LoadPersistData) LoadPersistData = nullptr;
  decltype(&::Repaint) Repaint = nullptr;
  decltype(&::GetCLSID) GetCLSID = nullptr;
  decltype(&::SetPath) SetPath = nullptr;
  decltype(&::GetOutRate) GetOutRate = nullptr;
  decltype(&::StartGraph) StartGraph = nullptr;
  decltype(&::GetNumOutChans) GetNumOutChans = nullptr;
  decltype(&::StopGraph) StopGraph = nullptr;
  decltype(&::Connect) Connect = nullptr;
  decltype(&::Disconnect) Disconnect = nullptr;
};

class TDLib : public DXBridgeEntries {
 public:
  static constexpr char kDefaultName[] = "DXBridge.dll";

  explicit TDLib(std::string_view name = kDefaultName);
  ~TDLib();
  TDLib(const TDLib&) = delete;
  TDLib& operator=(const TDLib&) = delete;

  std::optional<platform::Library> Library;
  uint8_t Unavailable = 0;

 private:
  void bindAll();
  template <class Pointer>
  void bind(Pointer& pointer, const char* name) {
    pointer = Library->function<std::remove_pointer_t<Pointer>>(name);
    if (!pointer) throw EHandInvalid();
  }
};
