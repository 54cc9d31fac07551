/*
 * Loads the plug-in host library and binds every entry point through bind, which throws on a
 * missing one. On any failure the object is marked Unavailable, the entry pointers are nulled and
 * one error box is shown. The destructor releases the plug-in through KillFilter only when the
 * library was bound.
 */
#include "processing/TDLib.h"

#include <cfenv>

#include "platform/Dialogs.h"

namespace {

void maskFloatingPointExceptions() { fedisableexcept(FE_ALL_EXCEPT); }

}  // namespace

TDLib::TDLib(std::string_view name) {
  maskFloatingPointExceptions();
  try {
    Library = platform::Library::load(name);
    // Masked again once the library is loaded, so the setting holds after the load.
    maskFloatingPointExceptions();
    if (Library) bindAll();
  } catch (const std::exception&) {
    Library.reset();
  }
  if (!Library) {
    Unavailable = 1;
    // Nulls every entry point so that none keeps an address from a library that failed part way
    // through binding.
    static_cast<DXBridgeEntries&>(*this) = DXBridgeEntries{};
    platform::messageBox(platform::BoxIcon::Error, "Error initialising plug-ins!");
  }
}

TDLib::~TDLib() {
  if (!Unavailable && KillFilter) KillFilter(0);
}

// In the order the host library has always been bound in.
void TDLib::bindAll() {
  bind(InitPlugins, "InitPlugins");
  bind(GetNextPlugInName, "GetNextPlugInName");
  bind(GetNumPlugs, "GetNumPlugs");
  bind(GetDevBuf, "GetDevBuf");
  bind(GetNumPages, "GetNumPages");
  bind(SetupFilter, "SetupFilter");
  bind(KillFilter, "KillFilter");
  bind(KillPage, "KillPage");
  bind(ShowPage, "ShowPage");
  bind(GetSheetSizeX, "GetSheetSizeX");
  bind(GetSheetSizeY, "GetSheetSizeY");
  bind(GetTabName, "GetTabName");
  bind(SetSampleParams, "SetSampleParams");
  bind(GetBufferSize, "GetBufferSize");
  bind(Deliver, "Deliver");
  bind(ReConnectSink, "ReConnectSink");
  bind(SetCallback, "SetCallback");
  bind(SetOrig, "SetOrig");
  bind(SavePersistData, "SavePersistData");
  bind(LoadPersistData, "LoadPersistData");
  bind(Repaint, "Repaint");
  bind(GetCLSID, "GetCLSID");
  bind(SetPath, "SetPath");
  bind(GetOutRate, "GetOutRate");
  bind(StartGraph, "StartGraph");
  bind(GetNumOutChans, "GetNumOutChans");
  bind(StopGraph, "StopGraph");
  bind(Connect, "Connect");
  bind(Disconnect, "Disconnect");
}
